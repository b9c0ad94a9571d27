#pragma once

#include "base/textlookup.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QDialog;
class QWidget;
class TUIMaster;

// The replaceable services of the GUI layers in one object: message boxes, file and folder
// choosers, starting programs, running dialogs and showing their errors, and the forms' look
// master. Each hook is empty by default, which means "the real thing" (a modal box, a file
// dialog, ...); a test sets one to answer instead of a user.
//
// The GUI module (src/shell/guimodule.h) owns the program's services object and makes it the
// current one for its lifetime; without a GUI module a default (empty) object is current.
// Tests replace one member for a scope with ScopedService.
struct GuiServices {
    // --- Message boxes (src/shell/messages.h) ----------------------------------------------
    enum class FileDialogKind { Open, Save, Folder };
    enum class LaunchKind { OpenFolder, RunProgram };

    // Gets the icon, the text and the buttons and returns the answer instead of a box.
    using MessageResponder = std::function<QMessageBox::StandardButton(
        QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)>;
    MessageResponder messageResponder;
    // Dictionary lookup of the message boxes' button texts.
    TTextLookup messageText;

    // --- File choosers (src/shell/filedialogs.h) ----------------------------------------------
    // Gets the kind and the start text and returns the answer (empty = cancelled).
    using FileDialogResponder = std::function<QString(FileDialogKind kind, const QString& start)>;
    FileDialogResponder fileDialogResponder;

    // --- Starting things outside the program (src/shell/launcher.h) ---------------------------
    using LaunchResponder = std::function<void(LaunchKind kind, const QString& path)>;
    LaunchResponder launchResponder;

    // --- Dialogs (src/editors/dialogrunner.h, basicdialog.h) ----------------------------------
    // Gets the loaded, not shown dialog; may change its controls; true presses OK.
    using DialogResponder = std::function<bool(QDialog& dialog)>;
    DialogResponder dialogResponder;
    // Shows an error message of a dialog's OK check.
    using DialogErrorDisplay = std::function<void(QWidget* dialog, const QString& message)>;
    DialogErrorDisplay dialogErrorDisplay;

    // --- The files chooser of a folder node's "add files" (src/tree/foldernodes.h) ------------
    using FileChooser = std::function<QStringList(QWidget* parent)>;
    FileChooser fileChooser;

    // --- The look master that new forms bind to (TUIMaster::defaultMaster; not owned) --------
    TUIMaster* uiMaster = nullptr;

    // The current services object.
    static GuiServices& current();

    // Makes `services` the current object until destroyed; then the one current before is
    // current again. Installs nest.
    class Install {
    public:
        explicit Install(GuiServices& services);
        ~Install();
        Install(const Install&) = delete;
        Install& operator=(const Install&) = delete;

    private:
        GuiServices* m_previous;
    };
};

// Replaces one member of the current services object (e.g. &GuiServices::dialogResponder) for
// the lifetime of the guard and puts the previous value back on destruction.
template <class T> class ScopedService {
public:
    ScopedService(T GuiServices::*member, T value)
        : m_services(GuiServices::current()), m_member(member),
          m_previous(std::exchange(m_services.*member, std::move(value))) {}
    ~ScopedService() { m_services.*m_member = std::move(m_previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    GuiServices& m_services;
    T GuiServices::*m_member;
    T m_previous;
};
