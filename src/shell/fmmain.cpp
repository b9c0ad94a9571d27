#include "fmmain.h"

#include "messages.h"
#include "recentfiles.h"

#include "base/errors.h"
#include "editors/editordialogs.h"
#include "gui/uimaster.h"
#include "project/setupdata.h"
#include "tree/projecttree.h"
#include "tree/setupobject.h"
#include "tree/treeimporter.h"

#include <QAction>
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
    m_projectTree = new TProjectTree(m_data, m_treeView, m_listView, this);
    m_nodeEditors = std::make_unique<EditorDialogs>();
    m_projectTree->SetNodeEditors(m_nodeEditors.get());
    m_projectTree->SetCommonActions(m_actCut, m_actCopy, m_actDelete);
    // New projects import their source folder through the tree.
    m_importer = std::make_unique<TTreeImporter>(m_data);
    m_data.SetImporter(m_importer.get());
    m_projectTree->ErrorDisplay = [this](const QString& message) {
        Messages::ShowError(this, message);
    };
    connect(m_projectTree, &TProjectTree::NodeSelected, this,
            [this](QTreeWidgetItem* node) { nodeSelected(node); });
    connect(m_projectTree, &TProjectTree::NodeRenamed, this,
            [this](QTreeWidgetItem* node) { m_labelTitle->setText(node->text(0)); });
    connect(&m_data, &TSetupData::OnModifiedChanged, this, [this] { updateSaveAction(); });

    m_recentFiles = new TRecentFiles(m_data.Settings(), m_miFileList, this);
    connect(m_recentFiles, &TRecentFiles::FileClicked, this,
            [this](const QString& path) { openRecentFile(path); });
    connectCommands();
    command([this] { m_recentFiles->Load(); });
    command([this] { doNew(); });
    updateSaveAction();
}

TfmMain::~TfmMain() {
    if (m_shown)
        keepTreeWidth();
    m_data.SetImporter(nullptr);
    // The tree lets go of the document and the node objects while the views still exist.
    delete m_projectTree;
    m_projectTree = nullptr;
    try {
        m_data.SaveSettings();
    } catch (const EVexorError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

QString TfmMain::Caption() const {
    return QStringLiteral("Vexor Installer  ") + m_data.InterVersion() + QLatin1Char('[') +
           m_data.ProductName() + QLatin1Char(']');
}

void TfmMain::updateTitle() {
    setWindowTitle(Caption());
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

void TfmMain::setCurrentFile(const QString& path) {
    m_currentFile = path;
    m_statusPaneFile->setText(path);
}

void TfmMain::FormShow() {
    if (m_shown && m_data.DictionaryFile() != m_paneLanguage) {
        // Another language: once the tree holds its captions (the tree is rebuilt after the
        // windows are translated), the pane widens if they need more room.
        m_paneLanguage = m_data.DictionaryFile();
        QTimer::singleShot(0, this, [this] { widenTreePane(); });
    }
    m_labelTitle->setText(m_data.ProductName());
    m_listView->setHeaderLabels(
        {m_data.GetText(QStringLiteral("Name"), QString::fromUtf8("名称")),
         m_data.GetText(QStringLiteral("Type"), QString::fromUtf8("类型")),
         m_data.GetText(QStringLiteral("Data"), QString::fromUtf8("数据"))});
    command([this] { ListSetupComponents(); });
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_shown) {
        // The tree pane as wide as the user left it, or wide enough for its captions.
        m_shown = true;
        m_paneLanguage = m_data.DictionaryFile();
        const int kept = keptTreeWidth();
        setTreeWidth(kept > 0 ? kept : fittingTreeWidth());
    }
    FormShow();
}

void TfmMain::nodeSelected(QTreeWidgetItem* node) {
    if (!node)
        return;
    const int index = node->data(0, SoRole::SelectedIndex).toInt();
    const QList<QIcon>& images = m_projectTree->CommonImages();
    m_imgTitle->setPixmap(index >= 0 && index < images.size() ? images[index].pixmap(32, 32)
                                                              : QPixmap());
    m_labelTitle->setText(node->text(0));
    fitTypeColumn();
}

void TfmMain::runCommonAction(QAction* action, QTreeWidget* view) {
    action->setData(view == m_treeView ? 1 : 0);
    action->trigger();
}

bool TfmMain::handleViewKey(QTreeWidget* view, QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = event->key();
    if (mods == Qt::ControlModifier && key == Qt::Key_A) {
        command([this] { m_projectTree->SelectAllListItems(); });
    } else if (mods == Qt::ControlModifier && key == Qt::Key_C) {
        runCommonAction(m_actCopy, view);
    } else if (mods == Qt::ControlModifier && key == Qt::Key_V) {
        command([this] {
            if (m_projectTree->CanPasteIntoSelected())
                m_projectTree->PasteIntoSelected();
        });
    } else if (mods == Qt::ShiftModifier && key == Qt::Key_Delete) {
        runCommonAction(m_actCut, view);
    } else if (mods == Qt::NoModifier && key == Qt::Key_Delete) {
        runCommonAction(m_actDelete, view);
    } else {
        return false;
    }
    return true;
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == m_treeView || watched == m_listView) &&
        m_projectTree)
        return handleViewKey(static_cast<QTreeWidget*>(watched), static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool TfmMain::QuerySaveProject() {
    if (!m_data.Modified())
        return true;
    const QString question =
        m_data.GetText(QStringLiteral("SaveProjectQuestion"),
                       QString::fromUtf8("<PROJECT> 的修改还没有保存，是否保存？"));
    const int at = question.indexOf(QLatin1String("<PROJECT>"));
    const QString text = at < 0 ? question : QString(question).replace(at, 9, m_data.ProductName());
    switch (Messages::Ask(this, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: {
        // Nothing is dropped unless it was saved: a failed save and a cancelled file dialog
        // keep the project as it is.
        bool saved = false;
        command([&] { saved = SaveProject(); });
        return saved;
    }
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TfmMain::closeEvent(QCloseEvent* event) {
    command([this] { m_recentFiles->Save(); });
    if (!QuerySaveProject()) {
        event->ignore();
        return;
    }
    event->accept();
}
