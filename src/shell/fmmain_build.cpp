// The window's build and setup component commands: the component menu, the component's settings,
// the setup icons, the build options, the builds and their progress.

#include "fmmain.h"

#include "gui/guardedaction.h"

#include "filedialogs.h"
#include "fmcompileoption.h"
#include "fmcompileprogress.h"
#include "fmsetupicon.h"
#include "launcher.h"

#include "base/errors.h"
#include "build/outputpath.h"
#include "build/projectsigning.h"
#include "build/setupcomponentlist.h"
#include "editors/dialogrunner.h"
#include "editors/sqlserverprompt.h"
#include "project/memtable.h"
#include "project/optionallist.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/stepcaption.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

QString TfmMain::programFolder() const {
    return m_data.Settings().programFolder();
}

int TfmMain::languageId() const {
    return m_data.Dictionary().languageId();
}

// An empty class name gives none without a lookup; otherwise the name is searched for in the
// program folder.
std::optional<TSetupComponentInfo> TfmMain::chosenComponent() const {
    const QString className = m_data.SetupClassName();
    if (className.isEmpty())
        return std::nullopt;
    return SetupComponents::Find(programFolder(), className);
}

void TfmMain::ListSetupComponents() {
    // The old items are taken out of the group and deleted before the menu is cleared, so the
    // group holds only this listing's actions.
    const QList<QAction*> old = m_setupGroup->actions();
    for (QAction* action : old) {
        m_setupGroup->removeAction(action);
        delete action;
    }
    m_miSetupComponents->clear();
    m_setupComponents.clear();
    m_setupComponents = ::ListSetupComponents(m_data, programFolder(), languageId());

    const TMemTable* setups = m_data.Setups();
    for (int i = 0; i < m_setupComponents.size(); ++i) {
        QString caption = m_setupComponents[i].className;
        // The caption comes from the Setups row whose id equals the list position i. With no table
        // or no such row, the class name is shown.
        if (const TRowRef setup = setups ? setups->rowById(i) : TRowRef())
            caption = setup.asString(TableField::Caption);
        auto* action = new QAction(caption, m_setupGroup);
        action->setCheckable(true);
        action->setData(i);
        m_miSetupComponents->addAction(action);
        GuardedAction::connect(
            action, this,
            [this, i, caption] {
                // Choosing from the menu is one undo step, named after the menu's plain title, a
                // space and the item's caption.
                TUndoScope step(&m_data.UndoStack(),
                                StepCaption::plain(m_miSetupComponents->title()) +
                                    QLatin1Char(' ') + caption);
                ChooseSetupComponent(i);
            },
            errorBox());
    }

    // The project keeps its component while it is registered; otherwise the first one listed.
    const QString current = m_data.SetupClassName();
    for (int i = 0; i < m_setupComponents.size(); ++i) {
        // A listed current component keeps its place, and only the check marks are refreshed.
        if (m_setupComponents[i].className == current) {
            syncSetupMenu();
            return;
        }
    }
    // With nothing listed, the project's class name is left as it is.
    if (!m_setupComponents.isEmpty())
        ChooseSetupComponent(0);
}

void TfmMain::ChooseSetupComponent(int index) {
    // An index outside the listing is ignored.
    if (index < 0 || index >= m_setupComponents.size())
        return;
    m_data.SetSetupClassName(m_setupComponents[index].className);
    syncSetupMenu();
}

void TfmMain::syncSetupMenu() {
    const QString current = m_data.SetupClassName();
    // Without the exclusive rule for a moment, so that no item may be checked.
    m_setupGroup->setExclusive(false);
    for (QAction* action : m_setupGroup->actions()) {
        const int i = action->data().toInt();
        // Exactly the item whose listed class name equals the project's is checked. If the
        // project's component is not listed, none is.
        action->setChecked(i >= 0 && i < m_setupComponents.size() &&
                           m_setupComponents[i].className == current);
    }
    m_setupGroup->setExclusive(true);
}

void TfmMain::initSetupParams() {
    const std::optional<TSetupComponentInfo> info = chosenComponent();
    if (!info)
        return;
    TSetupComponent component(*info);
    const QString before = m_data.SetupParams();
    // The component edits a copy, and the project is updated only when the text actually changed.
    QString settings = before;
    component.Init(settings, languageId());
    if (settings != before)
        m_data.SetSetupParams(settings);
}

void TfmMain::doConfig() {
    const std::optional<TSetupComponentInfo> info = chosenComponent();
    // The error is thrown so that the command's guard shows it in a box.
    if (!info)
        throw EVexorError(
            m_data.GetText(QStringLiteral("WrongSetupFile"), QString::fromUtf8("安装文件错误")));
    TSetupComponent component(*info);
    const QString before = m_data.SetupParams();
    QString settings = before;
    // The component edits the settings with the project's optional list at hand.
    component.Execute(settings, GetOptionalList(m_data), languageId());
    if (settings != before)
        m_data.SetSetupParams(settings);
}

void TfmMain::doIconConfig() {
    TfmSetupIcon dialog(m_data, this);
    // The dialog's values are applied only when RunDialog reports that it was accepted.
    if (Editors::RunDialog(dialog))
        dialog.ApplyValues();
}

void TfmMain::doCompileOption() {
    TfmCompileOption dialog(m_data, this);
    if (Editors::RunDialog(dialog))
        dialog.ApplyValues();
}

void TfmMain::doMake() {
    // Output to a folder builds there directly; otherwise the user picks a single setup file.
    if (m_data.BuildToOutputFolder())
        BuildInto(LocalOutputPath(m_data.OutPutFolder()));
    else
        doMakeSingle();
}

void TfmMain::doMakeSingle() {
    QString start = m_data.BuildSetupFile();
    // An empty or blank setup file starts the dialog at "Setup.exe" in the output root folder.
    if (start.trimmed().isEmpty())
        start = m_data.OutputRootFolder() + QStringLiteral("/Setup.exe");
    const QString filter =
        m_data.GetText(QStringLiteral("ExeFile"), QString::fromUtf8("可执行文件")) +
        QStringLiteral("|*.exe;*.EXE");
    const QString target =
        FileDialogs::SaveFile(this, m_actMakeSingle->text().remove(QLatin1Char('&')), filter,
                              QStringLiteral("exe"), LocalOutputPath(start));
    // An empty target means the dialog was cancelled, and nothing is built.
    if (!target.isEmpty())
        BuildInto(target);
}

void TfmMain::BuildInto(const QString& target) {
    TBuildParams params;
    params.outputPath = target;
    params.compressionThreads = m_data.CompressionThreads();
    params.compileComponent = ComponentCompiler(programFolder());
    params.signing = ProjectSigning::options(m_data);
    params.openSqlServer = SqlServerPrompt::factory(this, m_data);
    // Relative source paths are relative to the project file.
    if (!m_currentFile.isEmpty())
        params.projectFolder = QFileInfo(m_currentFile).absolutePath();
    RunBuildWithProgress(this, m_data, std::move(params));
}
