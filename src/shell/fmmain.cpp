/*
 * Builds the main window and carries it through its life. The constructor creates the widgets and
 * binds the look. It then wires the document's signals to the title, save and undo actions, and
 * sets up the tree, importer, auto-recovery and recent files before starting a blank project. Each
 * non-spontaneous show fits the tree pane the first time and then runs FormShow, which re-applies
 * the translated captions and relists the setup components. Key presses on the tree and list pass
 * from eventFilter to handleViewKey, which turns them into the shared cut, copy, delete and paste
 * commands. Closing asks to save, and the destructor drops the recovery copy and writes the
 * settings.
 */
#include "fmmain.h"

#include "mainupdate.h"
#include "messages.h"
#include "recentfiles.h"

#include "base/errors.h"
#include "editors/editordialogs.h"
#include "gui/uimaster.h"
#include "project/autorecovery.h"
#include "project/recoverystore.h"
#include "project/setupdata.h"
#include "tree/projecttree.h"
#include "tree/setupobject.h"
#include "tree/treeimporter.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

TfmMain::TfmMain(TSetupData& data, TUIMaster* master, QWidget* parent)
    : QMainWindow(parent), m_data(data) {
    setObjectName(QStringLiteral("fmMain"));
    resize(800, 560);
    createActions();
    createMenus();
    createToolBar();
    createViews();
    createStatusBar();
    setWindowTitle(Caption());

    // The look styles and translates the window (which runs the show handler) before the rest
    // of the set-up.
    m_client = new TUIClient(this);
    m_client->setMaster(master);

    connect(&m_data, &TSetupData::OnProducNameChange, this, [this] { updateTitle(); });
    // The tree is given m_treeView and m_listView, so createViews must have run before this line,
    // and it gets m_actCut, m_actCopy and m_actDelete from createActions.
    m_projectTree = new TProjectTree(m_data, m_treeView, m_listView, this);
    // The editors are owned here and lent to the tree. The destructor deletes the tree in its
    // body, before member destruction frees these editors, so the tree never holds a dangling
    // pointer.
    m_nodeEditors = std::make_unique<EditorDialogs>();
    m_projectTree->SetNodeEditors(m_nodeEditors.get());
    m_projectTree->SetCommonActions(m_actCut, m_actCopy, m_actDelete);
    // New projects import their source folder through the tree.
    m_importer = std::make_unique<TTreeImporter>(m_data);
    // The document only borrows the importer; the destructor unregisters it before m_importer is
    // destroyed with the other members.
    m_data.SetImporter(m_importer.get());
    // Errors raised inside the tree are shown in an error box over this window.
    m_projectTree->ErrorDisplay = [this](const QString& message) {
        Messages::ShowError(this, message);
    };
    connect(m_projectTree, &TProjectTree::NodeSelected, this,
            [this](QTreeWidgetItem* node) { nodeSelected(node); });
    connect(m_projectTree, &TProjectTree::NodeRenamed, this,
            [this](QTreeWidgetItem* node) { m_labelTitle->setText(node->text(0)); });
    // The save action follows the document's modified flag, and the undo captions are refreshed on
    // every history change.
    connect(&m_data, &TSetupData::OnModifiedChanged, this, [this] { updateSaveAction(); });
    connect(&m_data.UndoStack(), &TUndoStack::changed, this, [this] { updateUndoActions(); });

    m_recoveryStore = std::make_unique<TRecoveryStore>();
    m_autoRecovery = new TAutoRecovery(m_data, *m_recoveryStore, this);
    // The path is read at each write rather than copied now, so every recovery copy records the
    // file that is current at that moment; it is empty for a new project.
    m_autoRecovery->originalPath = [this] { return m_currentFile; };
    // A failed recovery write only prints to stderr, so editing goes on without a box.
    m_autoRecovery->onError = [](const QString& message) {
        std::fprintf(stderr, "vexor: no recovery copy: %s\n", qPrintable(message));
    };

    m_recentFiles = new TRecentFiles(m_data.Settings(), m_miFileList, this);
    connect(m_recentFiles, &TRecentFiles::FileClicked, this,
            [this](const QString& path) { openRecentFile(path); });
    connectCommands();
    // Both steps go through command, so a failure shows an error box instead of leaving the
    // constructor. doNew can rethrow a component failure after the blank project already exists.
    command([this] { m_recentFiles->Load(); });
    command([this] { doNew(); });
    m_update->Check();
    // Sets the initial enabled states directly, because no modified change or history change has
    // happened yet to trigger them.
    updateSaveAction();
    updateUndoActions();
}

TfmMain::~TfmMain() {
    // The tree width is written only after the first show has sized the pane.
    if (m_shown)
        keepTreeWidth();
    m_data.SetImporter(nullptr);
    // A clean close: nothing to recover.
    delete m_autoRecovery;
    m_autoRecovery = nullptr;
    m_recoveryStore->remove();
    // The tree lets go of the document and the node objects while the views still exist.
    delete m_projectTree;
    m_projectTree = nullptr;
    // Failures are printed rather than rethrown, since an exception leaving a destructor would
    // terminate the program.
    try {
        m_data.SaveSettings();
    } catch (const EVexorError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

QString TfmMain::Caption() const {
    // For version V and product P this gives "Vexor Installer  V[P]": two spaces before the
    // version and none before the bracket.
    return QStringLiteral("Vexor Installer  ") + m_data.InterVersion() + QLatin1Char('[') +
           m_data.ProductName() + QLatin1Char(']');
}

void TfmMain::updateTitle() {
    setWindowTitle(Caption());
    // Top-level item 0 is taken as the project node. With an empty tree, only the window caption
    // changes.
    if (QTreeWidgetItem* projectNode = m_treeView->topLevelItem(0)) {
        projectNode->setText(0, m_data.ProductName());
        // The title strip shows the selected node's text.
        if (m_treeView->currentItem() == projectNode)
            m_labelTitle->setText(projectNode->text(0));
    }
}

void TfmMain::updateSaveAction() {
    m_actSave->setEnabled(m_data.Modified());
}

void TfmMain::updateUndoActions() {
    TUndoStack& history = m_data.UndoStack();
    // With no step, or an unnamed one, the action gets its plain translated text keyed "TfmMain."
    // plus its object name. Otherwise the translated template has <STEP> replaced by the step's
    // caption, so the default template with step "删除文件夹 bin" gives "撤销 删除文件夹 bin".
    const auto show = [this](QAction* action, bool possible, const char* key, const char* plain,
                             const char* captionKey, const char* captionDefault,
                             const QString& step) {
        action->setEnabled(possible);
        if (!possible || step.isEmpty()) {
            action->setText(m_data.GetText(QStringLiteral("TfmMain.") + action->objectName(),
                                           QString::fromUtf8(plain)));
            return;
        }
        action->setText(
            m_data.GetText(QString::fromLatin1(captionKey), QString::fromUtf8(captionDefault))
                .replace(QLatin1String("<STEP>"), step));
        Q_UNUSED(key);
    };
    show(m_actUndo, history.canUndo(), "actUndo", "撤销", "UndoCaption", "撤销 <STEP>",
         history.undoCaption());
    show(m_actRedo, history.canRedo(), "actRedo", "重做", "RedoCaption", "重做 <STEP>",
         history.redoCaption());
}

void TfmMain::setCurrentFile(const QString& path) {
    // The status bar's file pane always shows the same path. An empty path marks a new project,
    // which SaveProject sends to Save As.
    m_currentFile = path;
    m_statusPaneFile->setText(path);
}

void TfmMain::FormShow() {
    // showEvent records the language on the first show, so this branch runs only when a later
    // translation brings a different dictionary file.
    if (m_shown && m_data.DictionaryFile() != m_paneLanguage) {
        // Another language: once the tree holds its captions (the tree is rebuilt after the
        // windows are translated), the pane widens if they need more room.
        m_paneLanguage = m_data.DictionaryFile();
        // The zero-delay timer runs widenTreePane from the event loop, after the current
        // translation pass has returned.
        QTimer::singleShot(0, this, [this] { widenTreePane(); });
    }
    m_labelTitle->setText(m_data.ProductName());
    m_actWizard->setIconText(
        m_data.GetText(QStringLiteral("WizardButton"), QString::fromUtf8("向导")));
    m_listView->setHeaderLabels(
        {m_data.GetText(QStringLiteral("Name"), QString::fromUtf8("名称")),
         m_data.GetText(QStringLiteral("Type"), QString::fromUtf8("类型")),
         m_data.GetText(QStringLiteral("Data"), QString::fromUtf8("数据"))});
    // Relisting goes through command, so a failing component list shows an error box instead of
    // leaving the show handler.
    command([this] { ListSetupComponents(); });
    m_update->FormShow();
    updateUndoActions();
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Shows that come from outside the program, such as restoring a minimised window, skip both
    // the pane fitting and the caption refresh.
    if (event->spontaneous())
        return;
    if (!m_shown) {
        // The tree pane as wide as the user left it, or wide enough for its captions.
        m_shown = true;
        m_paneLanguage = m_data.DictionaryFile();
        const int kept = keptTreeWidth();
        // A kept width of 0 or less means none was kept, so the width that fits the captions is
        // used.
        setTreeWidth(kept > 0 ? kept : fittingTreeWidth());
    }
    FormShow();
}

void TfmMain::nodeSelected(QTreeWidgetItem* node) {
    if (!node)
        return;
    // The node's SelectedIndex picks its icon from the tree's common images. An index outside the
    // list, such as -1, clears the title picture.
    const int index = node->data(0, SoRole::SelectedIndex).toInt();
    const QList<QIcon>& images = m_projectTree->CommonImages();
    m_imgTitle->setPixmap(index >= 0 && index < images.size() ? images[index].pixmap(32, 32)
                                                              : QPixmap());
    m_labelTitle->setText(node->text(0));
    // The list now shows this node's children, so its type column is fitted again.
    fitTypeColumn();
}

void TfmMain::runCommonAction(QAction* action, QTreeWidget* view) {
    // The data tells the action's handler which view the key came from: 1 for the tree and 0 for
    // the list. trigger() then runs the connected handler.
    action->setData(view == m_treeView ? 1 : 0);
    action->trigger();
}

bool TfmMain::handleViewKey(QTreeWidget* view, QKeyEvent* event) {
    // Only Ctrl, Shift and Alt are compared, and they must match exactly. Ctrl+Shift+C therefore
    // matches nothing, while a keypad key with Ctrl still counts as Ctrl.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = event->key();
    if (mods == Qt::ControlModifier && key == Qt::Key_A) {
        command([this] { m_projectTree->SelectAllListItems(); });
    } else if (mods == Qt::ControlModifier && key == Qt::Key_C) {
        runCommonAction(m_actCopy, view);
    } else if (mods == Qt::ControlModifier && key == Qt::Key_V) {
        // Paste runs only when the tree reports that the selected node can take it.
        command([this] {
            if (m_projectTree->CanPasteIntoSelected())
                m_projectTree->PasteIntoSelected();
        });
    } else if (mods == Qt::ShiftModifier && key == Qt::Key_Delete) {
        runCommonAction(m_actCut, view);
    } else if (mods == Qt::NoModifier && key == Qt::Key_Delete) {
        runCommonAction(m_actDelete, view);
    } else {
        // Returning false lets the view handle the key itself.
        return false;
    }
    return true;
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    // m_projectTree is null after the destructor deletes it, so keys arriving during teardown go
    // to the default filter.
    if (event->type() == QEvent::KeyPress && (watched == m_treeView || watched == m_listView) &&
        m_projectTree)
        return handleViewKey(static_cast<QTreeWidget*>(watched), static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::OfferRecovery() {
    for (const TRecoveryStore::Orphan& orphan : m_recoveryStore->orphans()) {
        QString text = m_data.GetText(
            QStringLiteral("RecoveryFound"),
            QString::fromUtf8(
                "<FILE> 有 <TIME> 时未保存的修改，是否恢复？#13#10选择“否”将放弃这些修改。"));
        // <FILE> becomes the original path, or a translated untitled text for a project that was
        // never saved. <TIME> becomes the copy's local time.
        text.replace(QLatin1String("<FILE>"),
                     orphan.originalPath.isEmpty()
                         ? m_data.GetText(QStringLiteral("RecoveryUntitled"),
                                          QString::fromUtf8("未保存的新方案"))
                         : orphan.originalPath)
            .replace(QLatin1String("<TIME>"),
                     orphan.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const QMessageBox::StandardButton answer =
            Messages::Ask(this, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::No) {
            m_recoveryStore->discard(orphan);
            continue;
        }
        // Cancel, a closed box, or a refused save of the open project leave this copy in the store
        // and move on to the next one.
        if (answer != QMessageBox::Yes || !QuerySaveProject())
            continue;
        const QByteArray bytes = m_recoveryStore->read(orphan);
        // The copy is loaded from an in-memory buffer, so the project is read the same way as from
        // a file.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        m_data.LoadFromStream(buffer);
        setCurrentFile(orphan.originalPath);
        // Restored changes are unsaved ones: no state of the history is the saved one.
        m_data.UndoStack().restoreCleanIndex(-1);
        m_data.SetModified(true);
        // The restored copy is dropped and a new one is written at once, so the restored changes
        // are covered again by this run's recovery copy.
        m_recoveryStore->discard(orphan);
        m_autoRecovery->writeNow();
        // Only one copy is restored per call; the remaining copies stay for the next start.
        return;
    }
}

bool TfmMain::QuerySaveProject() {
    if (!m_data.Modified())
        return true;
    const QString question =
        m_data.GetText(QStringLiteral("SaveProjectQuestion"),
                       QString::fromUtf8("<PROJECT> 的修改还没有保存，是否保存？"));
    const int at = question.indexOf(QLatin1String("<PROJECT>"));
    // <PROJECT> is 9 characters long, and only its first occurrence is replaced. With product
    // "Demo", "<PROJECT> …" becomes "Demo …"; a text without the token is asked as it stands.
    const QString text = at < 0 ? question : QString(question).replace(at, 9, m_data.ProductName());
    switch (Messages::Ask(this, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: {
        // Nothing is dropped unless it was saved: a failed save and a cancelled file dialog
        // keep the project as it is.
        bool saved = false;
        // saved is captured by reference. If SaveProject throws, command handles the failure and
        // saved stays false.
        command([&] { saved = SaveProject(); });
        return saved;
    }
    case QMessageBox::No:
        return true;
    // Cancel or a closed box keeps everything and tells the caller to stop.
    default:
        return false;
    }
}

void TfmMain::closeEvent(QCloseEvent* event) {
    // The recent files are written before the question, so they are saved even when the close is
    // then refused.
    command([this] { m_recentFiles->Save(); });
    // The close goes ahead only when the save question and the update component both allow it.
    if (!QuerySaveProject() || !m_update->CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}
