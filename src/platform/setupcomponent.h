#pragma once

#include "base/textlookup.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A registered setup component: the Windows runtime image that starts every built setup program
// and the server program that answers the component's four operations (caption, init, execute,
// compile). Registration and protocol are described in docs/setup-components.md.
struct TSetupComponentInfo {
    QString className; // descriptor file's base name, e.g. "VexorSetup.Default"
    QString
        setupFile;  // absolute path of the runtime image (SetupFile=, relative to the descriptor)
    QString server; // absolute path of the server program (Server=, relative to the descriptor)
};

namespace SetupComponents {

// Dictionary lookup for the messages of this service (key, built-in default) -> text. The
// program installs the language dictionary's lookup at start-up; without one the built-in
// defaults are used.
void setTextLookup(TTextLookup lookup);
// The installed lookup's text for `key`, or `defaultText` without one.
QString Text(const QString& key, const QString& defaultText);

// The folders searched for descriptors "<ClassName>.ini", in search order:
// <programFolder>/SetupComponents, then $XDG_DATA_HOME/vexor/SetupComponents.
QStringList Folders(const QString& programFolder);

// Every usable descriptor of both folders in case-insensitive order of ClassName. A descriptor
// needs a [Component] section with non-empty SetupFile= and Server=; others are left out. When
// two descriptors have the same ClassName (ignoring case), the one found first in folder order
// is listed.
QList<TSetupComponentInfo> List(const QString& programFolder);

// The first usable descriptor, in folder order, whose ClassName equals `className` exactly.
std::optional<TSetupComponentInfo> Find(const QString& programFolder, const QString& className);

// Reads one descriptor file; none when it cannot be read or lacks SetupFile= or Server=.
std::optional<TSetupComponentInfo> ReadDescriptor(const QString& fileName);

} // namespace SetupComponents

// One setup component, reached by running its server program once per call (never through a
// shell). Every call throws EVexorError: with the server's error output when it exits with a
// non-zero code, or with a clear message when the server cannot be started, crashes, times out
// or (Compile) leaves no output file.
class TSetupComponent {
public:
    // Time allowed for caption, init and compile; execute shows a dialog and waits for the
    // user (but returns as soon as the server ends, also when it dies).
    static constexpr int kDefaultTimeoutMs = 60000;

    explicit TSetupComponent(TSetupComponentInfo info);

    const TSetupComponentInfo& Info() const { return m_info; }
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // The component's menu caption in the language `languageId`.
    QString GetCaption(int languageId);
    // Settings of a new project: `settings` is replaced by what the server prints.
    void Init(QString& settings, int languageId);
    // The component's own settings dialog; `objectList` is handed over in a temporary file
    // that is removed afterwards. `settings` is replaced by what the server prints.
    void Execute(QString& settings, const QString& objectList, int languageId);
    // Writes the component's block to `outputFile` (the server may name another path, which
    // then replaces `outputFile`); the file must exist afterwards.
    void Compile(const QString& settings, QString& outputFile, int languageId);

private:
    QByteArray run(const QString& operation, const QStringList& arguments, const QByteArray& input,
                   bool waitForUser);

    TSetupComponentInfo m_info;
    int m_timeoutMs = kDefaultTimeoutMs;
};
