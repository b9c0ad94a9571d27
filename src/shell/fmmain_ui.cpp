// The window's components: actions, menus, tool bar, title strip, views and status bar.

#include "fmmain.h"
#include "mainupdate.h"
#include "updatestatuspanel.h"

#include "gui/guardedaction.h"

#include "project/inifile.h"
#include "project/setupdata.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// Tool bar images are this size. A standard icon may lack it (and would be drawn smaller, with
// its label out of line with the others): each is made from its largest image.
constexpr int kToolIconSize = 24;
// Widths of the tree pane: the tree is never narrower by default, nor wider than this share
// of the window.
constexpr int kDefaultTreeWidth = 230;
constexpr int kMaxTreeShare = 45; // percent
// The type column: never narrower than its default width, nor wider than this.
constexpr int kTypeColumnWidth = 100;
constexpr int kMaxTypeColumnWidth = 400;

// Section and key in the settings file under which keepTreeWidth stores the tree pane width and
// keptTreeWidth reads it back.
const QString kLayoutSection = QStringLiteral("MainWindow");
const QString kTreeWidthKey = QStringLiteral("TreeWidth");

// Asks the standard icon for a 256 x 256 pixmap, which gives its largest image (or a smaller one
// if that is all it has). When the icon has no image at all, the standard icon is returned
// unchanged. Otherwise a new icon is built from 16, 24 and 32 pixel copies of that one image, so
// the tool bar finds an exact match at kToolIconSize.
QIcon toolIcon(QStyle* style, QStyle::StandardPixmap which) {
    const QIcon standard = style->standardIcon(which);
    const QPixmap largest = standard.pixmap(QSize(256, 256));
    if (largest.isNull())
        return standard;
    QIcon icon;
    // Every size is scaled from the same largest image, with its aspect ratio kept and smooth
    // filtering.
    for (const int size : {16, kToolIconSize, 32})
        icon.addPixmap(largest.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

} // namespace

// The window is the action's parent, so Qt deletes the action with the window. The caption is read
// as UTF-8 because the captions are non-Latin literals. The name and the "category" property are
// plain Latin-1. No slot is connected here.
QAction* TfmMain::newAction(const char* name, const char* category, const char* caption) {
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("category", QString::fromLatin1(category));
    return action;
}

// Besides the actions, this creates m_update. createMenus needs its actCheckUpdate() and
// createStatusBar needs its Panel(), so this must run before both of them and before
// createToolBar, which adds the action pointers set here.
void TfmMain::createActions() {
    QStyle* s = style();
    m_actNew = newAction("actNew", "File", "空白方案");
    m_actNew->setIcon(toolIcon(s, QStyle::SP_FileIcon));
    m_actNew->setShortcut(QKeySequence::New);
    m_actOpen = newAction("actOpen", "File", "打开(&O)");
    m_actOpen->setIcon(toolIcon(s, QStyle::SP_DialogOpenButton));
    m_actOpen->setShortcut(QKeySequence::Open);
    m_actSave = newAction("actSave", "File", "保存");
    m_actSave->setIcon(toolIcon(s, QStyle::SP_DialogSaveButton));
    m_actSave->setShortcut(QKeySequence::Save);
    m_actSaveAs = newAction("actSaveAs", "File", "另存为");
    m_actExit = newAction("actExit", "File", "退出(&X)");
    m_actExit->setIcon(toolIcon(s, QStyle::SP_DialogCloseButton));
    m_actUndo = newAction("actUndo", "Edit", "撤销");
    m_actUndo->setShortcut(QKeySequence::Undo);
    m_actRedo = newAction("actRedo", "Edit", "重做");
    // Two shortcuts. The first, Ctrl+Shift+Z, is the primary one that a menu shows; Ctrl+Y also
    // triggers redo.
    m_actRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The keys of cut, copy and delete belong to the two views (eventFilter), not to the
    // window: an in-place rename editor keeps its own Delete and Ctrl+C.
    m_actCut = newAction("actCut", "ListView", "剪切");
    m_actCopy = newAction("actCopy", "ListView", "复制");
    m_actDelete = newAction("actDelete", "ListView", "删除");
    for (QAction* a : {m_actCut, m_actCopy, m_actDelete})
        a->setData(0);
    m_actCompileOption = newAction("actCompileOption", "Compile", "生成选项");
    m_actMake = newAction("actMake", "Compile", "生成");
    m_actMake->setIcon(toolIcon(s, QStyle::SP_DriveHDIcon));
    m_actMakeSingle = newAction("actMakeSingle", "Compile", "生成单一程序");
    m_actTestRun = newAction("actTestRun", "Compile", "测试");
    m_actTestRun->setIcon(toolIcon(s, QStyle::SP_MediaPlay));
    m_actConfig = newAction("actConfig", "Setup", "设置");
    m_actIconConfig = newAction("actIconConfig", "Setup", "图标设置");
    m_actOptions = newAction("actOptions", "Options", "选项");
    m_update = new TMainUpdate(m_data, this);
    m_actWizard = newAction("actWizard", "File", "通过向导创建");
    m_actWizard->setIcon(toolIcon(s, QStyle::SP_FileDialogContentsView));
    m_actCreateUpdate = newAction("actCreateUpdate", "File", "本项目升级包");
}

// Each submenu is parented to the bar or to its enclosing menu, so it is deleted with them.
// Actions appear in the order they are added, and separators split them into groups.
void TfmMain::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    const auto menu = [this](QWidget* parent, const char* name, const char* title) {
        auto* m = new QMenu(QString::fromUtf8(title), parent);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* miFile = menu(bar, "miFile", "文件(&F)");
    QMenu* miNew = menu(miFile, "miNew", "新建");
    miNew->addAction(m_actNew);
    miNew->addActions({m_actWizard, m_actCreateUpdate});
    miFile->addMenu(miNew);
    miFile->addAction(m_actOpen);
    miFile->addAction(m_actSave);
    miFile->addAction(m_actSaveAs);
    // The recent-files submenu is added empty; the member is the only handle kept to it.
    m_miFileList = menu(miFile, "miFileList", "最近打开的文件");
    miFile->addMenu(m_miFileList);
    miFile->addSeparator();
    miFile->addAction(m_actExit);
    bar->addMenu(miFile);

    QMenu* miEdit = menu(bar, "miEdit", "编辑(&E)");
    miEdit->addAction(m_actUndo);
    miEdit->addAction(m_actRedo);
    bar->addMenu(miEdit);

    QMenu* miCompile = menu(bar, "miCompile", "编译");
    miCompile->addAction(m_actCompileOption);
    miCompile->addSeparator();
    miCompile->addAction(m_actMake);
    miCompile->addAction(m_actMakeSingle);
    miCompile->addSeparator();
    miCompile->addAction(m_actTestRun);
    bar->addMenu(miCompile);

    QMenu* miSetup = menu(bar, "miSetup", "安装程序");
    m_miSetupComponents = menu(miSetup, "miSetupComponents", "选择安装程序");
    // The exclusive group gets no actions here. syncSetupMenu is connected to aboutToShow, so it
    // runs each time the submenu is about to open instead of the contents being built once.
    m_setupGroup = new QActionGroup(this);
    m_setupGroup->setExclusive(true);
    connect(m_miSetupComponents, &QMenu::aboutToShow, this, [this] { syncSetupMenu(); });
    miSetup->addMenu(m_miSetupComponents);
    miSetup->addSeparator();
    miSetup->addAction(m_actConfig);
    miSetup->addAction(m_actIconConfig);
    bar->addMenu(miSetup);

    QMenu* miOptions = menu(bar, "miOptions", "选项");
    miOptions->addAction(m_actOptions);
    bar->addMenu(miOptions);

    QMenu* miHelp = menu(bar, "miHelp", "帮助");
    // Adds a named entry to the Help menu. Its slot is tied to the action through
    // GuardedAction::connect, which is also given errorBox().
    const auto item = [&](const char* name, const char* caption, auto slot) {
        QAction* a = miHelp->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        GuardedAction::connect(a, this, slot, errorBox());
        return a;
    };
    item("miHomePage", "访问我的主页", [this] { openHomePage(); });
    item("miUserGuide", "Vexor使用指南", [this] { openHelpPage(QStringLiteral("/Vexor.htm")); });
    item("miSetupGuide", "默认安装程序使用指南",
         [this] { openHelpPage(QStringLiteral("/Setup.htm")); });
    miHelp->addSeparator();
    item("miWhatsNew", "查看更新历史记录", [this] { openWhatsNew(); });
    item("miContact", "与我联系", [this] { openContact(); });
    // The check-update action belongs to m_update, which must already exist; it ends the Help
    // menu.
    miHelp->addAction(m_update->actCheckUpdate());
    bar->addMenu(miHelp);
}

// The tool bar is fixed at the top and shows text under each icon. Its icon size matches the 24
// pixel images that toolIcon adds.
void TfmMain::createToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(kToolIconSize, kToolIconSize));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // widgetForAction returns the button the tool bar made for the action, or null. The button is
    // named only when it exists.
    const auto button = [this](QAction* action, const char* name) {
        m_toolBar->addAction(action);
        if (QWidget* w = m_toolBar->widgetForAction(action))
            w->setObjectName(QString::fromLatin1(name));
    };
    button(m_actNew, "BtnNew");
    button(m_actWizard, "btnWizard");
    button(m_actOpen, "BtnOpen");
    button(m_actSave, "BtnSave");
    m_toolBar->addSeparator();
    button(m_actMake, "BtnUtilities");
    button(m_actTestRun, "RzToolButton1");
    m_toolBar->addSeparator();
    button(m_actExit, "BtnExit");
}

// Lays out the central widget: the title strip above a horizontal splitter, with the tree on the
// left and the list on the right. Both views get the window as event filter at the end.
void TfmMain::createViews() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // Title strip: the selected node's image and text.
    m_titleStrip = new QWidget(central);
    m_titleStrip->setObjectName(QStringLiteral("pnlTitle"));
    // Auto fill together with a white Window colour makes the strip paint a white background
    // whatever the style draws behind it.
    m_titleStrip->setAutoFillBackground(true);
    QPalette titlePalette = m_titleStrip->palette();
    titlePalette.setColor(QPalette::Window, QColor(255, 255, 255));
    m_titleStrip->setPalette(titlePalette);
    auto* titleLayout = new QHBoxLayout(m_titleStrip);
    titleLayout->setContentsMargins(8, 4, 8, 4);
    m_imgTitle = new QLabel(m_titleStrip);
    m_imgTitle->setObjectName(QStringLiteral("imgTitle"));
    // A fixed 32 x 32 box for the image; the text label beside it gets stretch 1 and takes the
    // remaining width.
    m_imgTitle->setFixedSize(32, 32);
    m_labelTitle = new QLabel(m_titleStrip);
    m_labelTitle->setObjectName(QStringLiteral("LabelTitle"));
    titleLayout->addWidget(m_imgTitle);
    titleLayout->addWidget(m_labelTitle, 1);
    layout->addWidget(m_titleStrip);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    QSplitter* splitter = m_splitter;
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // Dragged to any width, but neither pane disappears.
    splitter->setChildrenCollapsible(false);
    m_treeView = new QTreeWidget(splitter);
    m_treeView->setObjectName(QStringLiteral("TreeView"));
    m_treeView->setHeaderHidden(true);
    m_treeView->setColumnCount(1);
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);

    m_listView = new QTreeWidget(splitter);
    m_listView->setObjectName(QStringLiteral("ListView"));
    m_listView->setColumnCount(3);
    m_listView->setHeaderLabels(
        {QString::fromUtf8("名称"), QString::fromUtf8("类型"), QString::fromUtf8("数据")});
    // No root decoration and no expanding make the list a flat table of rows with three columns.
    m_listView->setRootIsDecorated(false);
    m_listView->setItemsExpandable(false);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setUniformRowHeights(true);
    // The data column takes the rest of the list's width.
    m_listView->header()->setStretchLastSection(true);
    m_listView->setColumnWidth(0, 200);
    m_listView->setColumnWidth(1, kTypeColumnWidth);
    m_listView->setColumnWidth(2, 213);
    // Whenever the list changes, the type column is widened to its longest type name (once
    // for a whole batch of changes).
    m_fitTypeColumn = new QTimer(this);
    // Single shot with zero interval: every start() in the same event-loop pass restarts the
    // timer, so fitTypeColumn runs once when control returns to the loop. For example, adding 50
    // rows one at a time emits rowsInserted 50 times but fits the column only once.
    m_fitTypeColumn->setSingleShot(true);
    m_fitTypeColumn->setInterval(0);
    connect(m_fitTypeColumn, &QTimer::timeout, this, [this] { fitTypeColumn(); });
    QAbstractItemModel* listModel = m_listView->model();
    // qOverload<> picks the argument-less QTimer::start, so the signal's own arguments are
    // dropped.
    connect(listModel, &QAbstractItemModel::rowsInserted, m_fitTypeColumn,
            qOverload<>(&QTimer::start));
    connect(listModel, &QAbstractItemModel::dataChanged, m_fitTypeColumn,
            qOverload<>(&QTimer::start));

    splitter->addWidget(m_treeView);
    splitter->addWidget(m_listView);
    // With stretch 0 and 1, a window resize leaves the tree's width as it is and gives the whole
    // change to the list.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // QSplitter divides its real width in the ratio of these sizes. A 1520 pixel wide splitter,
    // for instance, starts as 460 and 1060.
    splitter->setSizes({kDefaultTreeWidth, 530});
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    // Key presses in either view go first to the window's eventFilter, which is where the cut,
    // copy and delete keys are handled.
    for (QTreeWidget* view : {m_treeView, m_listView})
        view->installEventFilter(this);
}

// The file label stretches over the left part of the bar; m_update's panel is added as permanent,
// so it stays at the right and is not covered by temporary messages.
void TfmMain::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    m_statusPaneFile = new QLabel(bar);
    m_statusPaneFile->setObjectName(QStringLiteral("StatusPaneFile"));
    bar->addWidget(m_statusPaneFile, 1);
    bar->addPermanentWidget(m_update->Panel());
}

void TfmMain::fitTypeColumn() {
    // (The public entry of QAbstractItemView; the tree view's own is protected.)
    const int wanted = static_cast<QAbstractItemView*>(m_listView)->sizeHintForColumn(1);
    // Clamped to 100..400. A widest type name of 150 pixels gives 150; one of 40 gives 100; one of
    // 600 gives 400.
    m_listView->setColumnWidth(1, std::clamp(wanted, kTypeColumnWidth, kMaxTypeColumnWidth));
}

// Tree width needed to show column 0 without clipping: the content hint plus both frame edges,
// room for a vertical scroll bar and 4 spare pixels. This is then clamped between
// kDefaultTreeWidth and the cap. Example: hint 300, frame 1, scroll bar 17 gives 323. A 1000 pixel
// window caps at 450, so the result is 323; a 600 pixel window caps at 270, so the result is 270.
int TfmMain::fittingTreeWidth() const {
    const int contents = static_cast<QAbstractItemView*>(m_treeView)->sizeHintForColumn(0) +
                         2 * m_treeView->frameWidth() +
                         style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // std::max keeps the upper bound at least kDefaultTreeWidth, as std::clamp requires lo <= hi;
    // in a 400 pixel window 45% would be only 180.
    const int most = std::max(kDefaultTreeWidth, width() * kMaxTreeShare / 100);
    return std::clamp(contents, kDefaultTreeWidth, most);
}

// Only ever widens. A pane that the user has dragged wider than the fitting width stays as it is.
// value(0) gives 0 when there are no sizes, so such a splitter is widened.
void TfmMain::widenTreePane() {
    const int fitting = fittingTreeWidth();
    if (fitting > m_splitter->sizes().value(0))
        setTreeWidth(fitting);
}

// total is the two panes' current sum. The splitter's own width is used instead when there are not
// exactly two panes or the sum is 0, as before the first layout. The list gets the rest, never
// less than 1. Example: 230 + 770 and width 323 give {323, 677}.
void TfmMain::setTreeWidth(int width) {
    const QList<int> sizes = m_splitter->sizes();
    const int total =
        sizes.size() == 2 && sizes[0] + sizes[1] > 0 ? sizes[0] + sizes[1] : m_splitter->width();
    m_splitter->setSizes({width, std::max(total - width, 1)});
}

// Returns 0 for "no stored width". That happens when the key is missing (default 0), when the
// value is outside 50..10000, or when reading throws; the error is printed to stderr instead of
// propagated.
int TfmMain::keptTreeWidth() const {
    try {
        const TIniFile config(m_data.Settings().configFileName(), &m_data.Dictionary());
        const int width = config.readInteger(kLayoutSection, kTreeWidthKey, 0);
        return width >= 50 && width <= 10000 ? width : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 0;
    }
}

void TfmMain::keepTreeWidth() const {
    const QList<int> sizes = m_splitter->sizes();
    // Nothing is written while there are no panes or the tree has no width, as before layout, so a
    // stored width is not replaced with 0.
    if (sizes.isEmpty() || sizes[0] <= 0)
        return;
    try {
        const QString fileName = m_data.Settings().configFileName();
        // The folder of the settings file is created first so that save() has somewhere to write.
        // Any std::exception from reading or saving only goes to stderr.
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        TIniFile config(fileName, &m_data.Dictionary());
        config.writeInteger(kLayoutSection, kTreeWidthKey, sizes[0]);
        config.save();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}
