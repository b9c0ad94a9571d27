// The window's commands: file commands, recent files, test run, options and help.

#include "fmmain.h"

#include "gui/guardedaction.h"

#include "filedialogs.h"
#include "fmoptions.h"
#include "launcher.h"
#include "messages.h"
#include "projectsave.h"
#include "recentfiles.h"
#include "wizardproject.h"

#include "base/errors.h"
#include "build/outputpath.h"
#include "editors/dialogrunner.h"
#include "platform/shell.h"
#include "project/dictionary.h"
#include "project/inifile.h"
#include "project/setupdata.h"
#include "project/updatepackage.h"
#include "tree/stepcaption.h"
#include "tree/treeimporter.h"

#include <QAction>
#include <QFileInfo>

#include <exception>

namespace {

// The filter text holds a description, a bar, and the patterns separated by semicolons.
const QString kProjectFilter = QStringLiteral("Vexor Project|*.vpr;*.VPR");

} // namespace

void TfmMain::command(const std::function<void()>& fn) {
    // The constructor, the show handler, the save question and the recent files route their steps
    // through here, over this window.
    Messages::RunCommand(this, fn);
}

void TfmMain::projectStep(QAction* action, const std::function<void()>& fn) {
    // The scope lasts until fn returns, so every change fn makes becomes one undo step named after
    // the action's plain text.
    TUndoScope step(&m_data.UndoStack(), StepCaption::plain(action->text()));
    fn();
}

std::function<void(const QString& message)> TfmMain::errorBox() {
    return [this](const QString& message) { Messages::ShowError(this, message); };
}

void TfmMain::connectCommands() {
    const auto bind = [this](QAction* action, std::function<void()> fn) {
        // Every command goes through GuardedAction with errorBox as its sink, so a thrown error
        // ends in a box over the window.
        GuardedAction::connect(action, this, std::move(fn), errorBox());
    };
    bind(m_actNew, [this] {
        // New, open, wizard and update only go ahead once the save question allows it.
        if (QuerySaveProject())
            doNew();
    });
    bind(m_actOpen, [this] {
        if (QuerySaveProject())
            doOpen();
    });
    bind(m_actSave, [this] { SaveProject(); });
    bind(m_actSaveAs, [this] { SaveProjectAs(); });
    bind(m_actUndo, [this] { m_data.Undo(); });
    bind(m_actRedo, [this] { m_data.Redo(); });
    bind(m_actCompileOption,
         [this] { projectStep(m_actCompileOption, [this] { doCompileOption(); }); });
    bind(m_actMake, [this] { doMake(); });
    bind(m_actMakeSingle, [this] { doMakeSingle(); });
    bind(m_actTestRun, [this] { doTestRun(); });
    bind(m_actConfig, [this] { projectStep(m_actConfig, [this] { doConfig(); }); });
    bind(m_actIconConfig, [this] { projectStep(m_actIconConfig, [this] { doIconConfig(); }); });
    bind(m_actOptions, [this] { doOptions(); });
    // Exit closes the window, so closeEvent's save question still runs.
    connect(m_actExit, &QAction::triggered, this, &QWidget::close);
    bind(m_actWizard, [this] {
        if (QuerySaveProject())
            WizardProject::run(this, m_data, m_importer.get(), [this] { setCurrentFile({}); });
    });
    bind(m_actCreateUpdate, [this] {
        UpdatePackage::check(m_data);
        if (QuerySaveProject())
            UpdatePackage::create(m_data, [this] { doNew(); });
    });
}

void TfmMain::doNew() {
    m_data.NewProject();
    // The chosen setup component's settings of a new project; the project is a new one also
    // when the component fails.
    std::exception_ptr failure;
    // A failure is held until setCurrentFile and the cleared flag have run, then rethrown for the
    // caller's error box.
    try {
        initSetupParams();
    } catch (...) {
        failure = std::current_exception();
    }
    setCurrentFile({});
    // Cleared last, so the component's initial settings do not count as unsaved changes.
    m_data.SetModified(false);
    if (failure)
        std::rethrow_exception(failure);
}

void TfmMain::doOpen() {
    const QString path = FileDialogs::OpenFile(
        this, m_data.GetText(QStringLiteral("OpenProjectTitle"), QString::fromUtf8("打开")),
        kProjectFilter, m_data.ProjectRootFolder());
    // A cancelled dialog returns an empty path, and nothing is opened.
    if (!path.isEmpty())
        OpenProjectFile(path);
}

void TfmMain::OpenProjectFile(const QString& path) {
    // The load runs first. If it throws, the current file and the recent list are left unchanged.
    m_data.LoadFromFile(path);
    setCurrentFile(path);
    m_recentFiles->Add(path);
}

bool TfmMain::SaveProject() {
    // A current file that no longer exists, or is not a regular file, goes through Save As
    // instead.
    if (!m_currentFile.isEmpty() && QFileInfo(m_currentFile).isFile()) {
        SaveProjectAndWarn(this, m_data, m_currentFile);
        return true;
    }
    return SaveProjectAs();
}

bool TfmMain::SaveProjectAs() {
    QString start = m_currentFile;
    // For a new project, the dialog starts at the root folder and product name, for example "C:/P"
    // and "Demo" give "C:/P/Demo.vpr".
    if (start.isEmpty() && !m_data.ProjectRootFolder().isEmpty())
        start = m_data.ProjectRootFolder() + QLatin1Char('/') + m_data.ProductName() +
                QStringLiteral(".vpr");
    const QString path = FileDialogs::SaveFile(
        this, m_data.GetText(QStringLiteral("SaveProjectTitle"), QString::fromUtf8("另存为")),
        kProjectFilter, QStringLiteral("vpr"), start);
    if (path.isEmpty())
        return false;
    // If the save throws, the new path is neither adopted nor added to the recent files.
    SaveProjectAndWarn(this, m_data, path);
    setCurrentFile(path);
    m_recentFiles->Add(path);
    return true;
}

void TfmMain::openRecentFile(const QString& path) {
    if (!QuerySaveProject())
        return;
    try {
        OpenProjectFile(path);
    } catch (const std::exception&) {
        // The unopenable path is removed, and the list is saved and reloaded so the menu drops it
        // too.
        command([&] {
            m_recentFiles->Remove(path);
            m_recentFiles->Save();
            m_recentFiles->Load();
        });
        const QString message = TDictionary::replaceTokens(
            m_data.GetText(QStringLiteral("FileNotExist"), QString::fromUtf8("<FILE> 已经不存在!")),
            {{u"<FILE>", path}});
        Messages::ShowError(this, message);
    }
}

void TfmMain::doTestRun() {
    const QString setupFile = LocalOutputPath(m_data.BuildSetupFile());
    // A blank setting or a missing setup file asks the user to build first.
    if (setupFile.trimmed().isEmpty() || !QFileInfo(setupFile).isFile())
        throw EVexorError(
            m_data.GetText(QStringLiteral("NeedCompile"), QString::fromUtf8("请先生成安装程序")));
    Launcher::RunProgram(setupFile);
}

void TfmMain::doOptions() {
    TfmOptions dialog(m_data, this);
    Editors::RunDialog(dialog);
}

QString TfmMain::makerSetting(const QString& key) const {
    // Reads the Info section of the tool's version file.
    const TIniFile ini(m_data.Settings().versionFileName(), &m_data.Dictionary());
    return ini.readString(QStringLiteral("Info"), key, {});
}

void TfmMain::openHelpPage(const QString& page) {
    QString home = makerSetting(QStringLiteral("HomePage"));
    // Trailing slashes are dropped, so "site/" and "site" give the same base before page is
    // appended.
    while (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    if (home.isEmpty())
        throw EVexorError(
            m_data.GetText(QStringLiteral("NoHomePage"), QString::fromUtf8("没有设置主页地址")));
    PlatformShell::openUrl(home + page);
}

void TfmMain::openHomePage() {
    openHelpPage({});
}

void TfmMain::openContact() {
    const QString address = makerSetting(QStringLiteral("Contact"));
    if (address.isEmpty())
        throw EVexorError(m_data.GetText(QStringLiteral("NoContactAddress"),
                                         QString::fromUtf8("没有设置联系地址")));
    PlatformShell::openMail(address);
}

void TfmMain::openWhatsNew() {
    PlatformShell::openFile(m_data.Settings().programFolder() + QStringLiteral("/Whatsnew.txt"));
}
