#pragma once

#include "gui/uiclient.h"
#include "platform/setupcomponent.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QKeyEvent;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class NodeEditors;
class TProjectTree;
class TAutoRecovery;
class TRecentFiles;
class TRecoveryStore;
class TTreeImporter;
class TSetupData;
class TUIMaster;
class TMainUpdate;

// The main window: tool bar, title strip, the project tree (left) and the list of the selected
// node's children (right), status bar and main menu. It owns the file commands (new, open, save,
// save as, recent files), the build commands (options, build, single file, test run), the setup
// component commands (choice, settings, icons), the options and help commands and the keyboard
// handling of the two views, and asks to save on close. Every command that fails shows its error in
// an error box; the window stays usable.
class TfmMain : public QMainWindow, public TUIShowHandler {
    Q_OBJECT

public:
    // Builds the window, binds it to `master` (styles and translates it), hands the document the
    // tree and list, loads the recent files and starts a blank project.
    TfmMain(TSetupData& data, TUIMaster* master, QWidget* parent = nullptr);
    // Writes the settings (SaveSettings).
    ~TfmMain() override;

    TSetupData& SetupData() const { return m_data; }
    TProjectTree* ProjectTree() const { return m_projectTree; }
    QTreeWidget* TreeView() const { return m_treeView; }
    QTreeWidget* ListView() const { return m_listView; }
    // Between the tree (left) and the list; the tree's width is kept in Config.ini.
    QSplitter* Splitter() const { return m_splitter; }
    TRecentFiles* RecentFiles() const { return m_recentFiles; }
    QLabel* LabelTitle() const { return m_labelTitle; }
    QLabel* StatusPaneFile() const { return m_statusPaneFile; }
    QMenu* miFileList() const { return m_miFileList; }
    // "选择安装程序": one radio item per listed setup component (data = its position).
    QMenu* miSetupComponents() const { return m_miSetupComponents; }
    // The components listed by the last show, in menu order.
    const QList<TSetupComponentInfo>& SetupComponents() const { return m_setupComponents; }

    // Lists the setup components into cdSetups and the menu; keeps the project's component when
    // it is listed, else chooses the first one.
    void ListSetupComponents();
    // Makes the listed component at `index` the project's component.
    void ChooseSetupComponent(int index);
    // Builds into a folder of volumes or into one "*.exe" file with the progress window.
    void BuildInto(const QString& target);

    // Path of the project file being edited; empty for a new project.
    const QString& CurrentFile() const { return m_currentFile; }

    // Opens a project file, makes it the current file and adds it to the recent files. Throws
    // on failure (the current file stays unchanged).
    void OpenProjectFile(const QString& path);
    // Saves (to the current file, or asks for one); false when nothing was saved.
    bool SaveProject();
    // Asks for a file name and saves; false when cancelled.
    bool SaveProjectAs();
    // Before a modified project is closed or replaced (new, open, a recent file): asks whether
    // to save it. Yes saves, No discards, Cancel keeps everything. True when the caller may go
    // on; false when the user cancelled, or the save failed (its error is shown) or its file
    // dialog was cancelled. An unmodified project asks nothing.
    bool QuerySaveProject();

    // Offers the recovery copies that programs which crashed or were killed left behind, newest
    // first: Yes restores one (as a modified project with its original path; the other copies
    // wait for the next start), No discards it, Cancel keeps it for the next start.
    void OfferRecovery();
    TRecoveryStore& RecoveryStore() const { return *m_recoveryStore; }
    TAutoRecovery& AutoRecovery() const { return *m_autoRecovery; }

    // Window caption "Vexor Installer  " + format version + "[" + product name + "]".
    QString Caption() const;

    // The show handler (also run by each translation of the window).
    void FormShow() override;

    // Actions by name.
    QAction* actNew() const { return m_actNew; }
    QAction* actOpen() const { return m_actOpen; }
    QAction* actSave() const { return m_actSave; }
    QAction* actSaveAs() const { return m_actSaveAs; }
    QAction* actExit() const { return m_actExit; }
    QAction* actUndo() const { return m_actUndo; }
    QAction* actRedo() const { return m_actRedo; }
    QAction* actCut() const { return m_actCut; }
    QAction* actCopy() const { return m_actCopy; }
    QAction* actDelete() const { return m_actDelete; }
    QAction* actCompileOption() const { return m_actCompileOption; }
    QAction* actMake() const { return m_actMake; }
    QAction* actMakeSingle() const { return m_actMakeSingle; }
    QAction* actTestRun() const { return m_actTestRun; }
    QAction* actConfig() const { return m_actConfig; }
    QAction* actIconConfig() const { return m_actIconConfig; }
    QAction* actOptions() const { return m_actOptions; }
    // The tool's own update: actCheckUpdate, the status bar's update panel, the update flag.
    TMainUpdate* MainUpdate() const { return m_update; }
    QAction* actWizard() const { return m_actWizard; }
    QAction* actCreateUpdate() const { return m_actCreateUpdate; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // fmmain_ui.cpp
    void createActions();
    void createMenus();
    void createToolBar();
    void createViews();
    void createStatusBar();
    QAction* newAction(const char* name, const char* category, const char* caption);
    // The width of the tree pane from Config.ini (section MainWindow, key TreeWidth); 0 when
    // none was kept.
    int keptTreeWidth() const;
    // Writes the tree pane's width into Config.ini.
    void keepTreeWidth() const;
    // Gives the tree pane `width` pixels.
    void setTreeWidth(int width);
    // The width that shows the tree's captions whole, within reason.
    int fittingTreeWidth() const;
    // Widens the tree pane to fittingTreeWidth() when it is narrower (never narrows it).
    void widenTreePane();
    // Widens the list's type column to its longest type name.
    void fitTypeColumn();

    // fmmain_commands.cpp
    void connectCommands();
    void command(const std::function<void()>& fn);
    // Runs `fn` as one undo step named after the action's text.
    void projectStep(QAction* action, const std::function<void()>& fn);
    // Shows a command's error in an error box over the window (GuardedAction's sink).
    std::function<void(const QString& message)> errorBox();
    void doNew();
    void doOpen();
    void doTestRun();
    void doOptions();
    void openRecentFile(const QString& path);
    void openHelpPage(const QString& page);
    void openHomePage();
    void openContact();
    void openWhatsNew();
    QString makerSetting(const QString& key) const;

    // fmmain_build.cpp
    QString programFolder() const;
    int languageId() const;
    // The chosen setup component; none when SetupClassName names no registered component.
    std::optional<TSetupComponentInfo> chosenComponent() const;
    void initSetupParams();
    void doConfig();
    void doIconConfig();
    void doCompileOption();
    void doMake();
    void doMakeSingle();
    void syncSetupMenu();

    // fmmain.cpp
    void setCurrentFile(const QString& path);
    void updateTitle();
    void updateSaveAction();
    // Undo and redo: enabled when there is a step, captions naming it ("撤销 删除文件夹 bin").
    void updateUndoActions();
    void nodeSelected(QTreeWidgetItem* node);
    bool handleViewKey(QTreeWidget* view, QKeyEvent* event);
    void runCommonAction(QAction* action, QTreeWidget* view);

    TSetupData& m_data;
    TUIClient* m_client = nullptr;
    // The property dialogs of the tree's nodes (the editors layer's), installed on the tree.
    std::unique_ptr<NodeEditors> m_nodeEditors;
    TProjectTree* m_projectTree = nullptr;
    std::unique_ptr<TTreeImporter> m_importer;
    TRecentFiles* m_recentFiles = nullptr;
    QString m_currentFile;
    std::unique_ptr<TRecoveryStore> m_recoveryStore;
    TAutoRecovery* m_autoRecovery = nullptr;

    QToolBar* m_toolBar = nullptr;
    QWidget* m_titleStrip = nullptr;
    QLabel* m_imgTitle = nullptr;
    QLabel* m_labelTitle = nullptr;
    QTreeWidget* m_treeView = nullptr;
    QTreeWidget* m_listView = nullptr;
    QSplitter* m_splitter = nullptr;
    QTimer* m_fitTypeColumn = nullptr;
    bool m_shown = false;
    // The language file whose captions the tree pane was last fitted to.
    QString m_paneLanguage;
    QLabel* m_statusPaneFile = nullptr;
    QMenu* m_miFileList = nullptr;
    QMenu* m_miSetupComponents = nullptr;
    QActionGroup* m_setupGroup = nullptr;
    QList<TSetupComponentInfo> m_setupComponents;
    QAction* m_actNew = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actSaveAs = nullptr;
    QAction* m_actExit = nullptr;
    QAction* m_actUndo = nullptr;
    QAction* m_actRedo = nullptr;
    QAction* m_actCut = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actCompileOption = nullptr;
    QAction* m_actMake = nullptr;
    QAction* m_actMakeSingle = nullptr;
    QAction* m_actTestRun = nullptr;
    QAction* m_actConfig = nullptr;
    QAction* m_actIconConfig = nullptr;
    QAction* m_actOptions = nullptr;
    TMainUpdate* m_update = nullptr;
    QAction* m_actWizard = nullptr;
    QAction* m_actCreateUpdate = nullptr;
};
