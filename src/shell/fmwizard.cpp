/*
 * Builds the new-project wizard as six pages in a tab widget whose tab bar is hidden, with Back,
 * Next and Cancel doing all navigation. The constructor creates every page first, because the page
 * builders fill the widget members that the later connections, namesChanged() and
 * listDataSources() use. showPage() is the single place that switches pages: it sets the caption
 * and the Next/Finish text, and it rebuilds the main-program list on entering the last page.
 * Answers() reads every widget into a TNewProjectAnswers; the wizard itself only collects input
 * and writes nothing to the project.
 */
#include "fmwizard.h"

#include "filedialogs.h"

#include "editors/bdealiaslist.h"
#include "gui/commonimages.h"
#include "project/bdealiases.h"
#include "project/dictionary.h"
#include "project/odbcdatasources.h"
#include "project/setupdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Width of the drawn side picture and also the fixed width of the label that shows it, so the two
// stay in step.
constexpr int kPictureWidth = 132;
// Minimum width shared by every line edit made by namedEdit() and by the main-program combo box.
constexpr int kFieldWidth = 300;

// The installation folders offered on the first page.
const char* const kInstallFolders[] = {"<DESKTOP>",
                                       "<SYSTEM>",
                                       "<INSTALL>",
                                       "<PROGRAMS>",
                                       "<COMMON_DESKTOP>",
                                       "<COMMON_PROGRAMS>",
                                       "<COMMON_START_MENU>",
                                       "<COMMON_STARTUP>",
                                       "<COMMON_FILES>",
                                       "<FONTS>",
                                       "<PROGRAM_FILES>",
                                       "<APPLICATION_DATA>",
                                       "<FAVORITES>",
                                       "<SENT_TO>",
                                       "<START_MENU>",
                                       "<STARTUP>",
                                       "<TEMPLATES>",
                                       "<WINDOWS>",
                                       "<TEMP>"};

// Compared case-insensitively in importsExeFiles(), so ".exe" and ".Exe" entries count as well.
const QString kExe = QStringLiteral(".EXE");

// The object name is set so the widget can be found by name; the caption is taken as UTF-8 because
// the callers pass Chinese literals.
QLabel* namedLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* namedEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(kFieldWidth);
    return edit;
}

// The initial checked state is passed in, and those states are the wizard's defaults that
// Answers() reports if the user never touches them.
QCheckBox* namedCheck(const char* name, const char* text, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

QToolButton* browseButton(const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    return button;
}

// The picture down the left side: a blue band with the project image.
QPixmap sidePicture(int height) {
    // The pixmap is filled completely by the gradient, so its uninitialised contents never show.
    QPixmap picture(kPictureWidth, height);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor(36, 70, 140));
    gradient.setColorAt(1, QColor(120, 160, 220));
    painter.fillRect(picture.rect(), gradient);
    const QList<QIcon>& images = CommonImages::images();
    // Guards against an image list shorter than the Project index; without the project icon, only
    // the gradient and the lines are drawn.
    if (images.size() > CommonImages::Project) {
        const QIcon& icon = images.at(CommonImages::Project);
        // Asks for the largest size the icon offers up to 256×256, then scales it down smoothly
        // into a 64×64 square centred horizontally: x = (132 − 64) / 2 = 34, y = 28.
        const QSize largest = icon.actualSize(QSize(256, 256));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect((kPictureWidth - 64) / 2, 28, 64, 64), icon.pixmap(largest));
    }
    // Semi-transparent white diagonals across the bottom 60 pixels. For a height of 360, y runs
    // 300, 308, …, 356, giving eight lines, each rising 40 pixels from left to right.
    painter.setPen(QColor(255, 255, 255, 90));
    for (int y = height - 60; y < height; y += 8)
        painter.drawLine(0, y, kPictureWidth, y - 40);
    return picture;
}

// Leading and trailing blanks are dropped from most text answers and from the name checks in
// namesChanged().
QString trimmed(const QLineEdit* edit) {
    return edit->text().trimmed();
}

} // namespace

// m_bde is built from the Wine prefix in the settings, and createBdePage() passes it to the alias
// list editor.
TfmWizard::TfmWizard(TSetupData& data, QWidget* parent)
    : TfmCommonForm(parent), m_data(data), m_bde(data.Settings().winePrefix()) {
    setObjectName(QStringLiteral("fmWizard"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The tab bar is hidden so that the user can change pages only through Back and Next, which
    // keep the button states in line with the page.
    m_pages->tabBar()->hide();
    m_pages->addTab(createGeneralPage(), QString::fromUtf8("基本信息"));
    m_pages->addTab(createDetailPage(), QString::fromUtf8("附加信息"));
    m_pages->addTab(createFolderPage(), QString::fromUtf8("指定文件位置"));
    m_pages->addTab(createBdePage(), QString::fromUtf8("BDE设置"));
    m_pages->addTab(createOdbcPage(), QString::fromUtf8("ODBC"));
    m_pages->addTab(createShortCutPage(), QString::fromUtf8("其他选项"));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedWidth(kPictureWidth);
    // The side picture is drawn 360 pixels high and scaled to whatever height the layout gives the
    // label.
    m_picture->setScaledContents(true);
    m_picture->setPixmap(sidePicture(360));

    m_btnBack = new QPushButton(QString::fromUtf8("上一步"), this);
    m_btnBack->setObjectName(QStringLiteral("btnBack"));
    m_btnNext = new QPushButton(QString::fromUtf8("下一步"), this);
    m_btnNext->setObjectName(QStringLiteral("btnNext"));
    m_btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault off, Enter never triggers Back, Next or Cancel; on the folder page it
    // reaches the Add button, which is made the default there.
    for (QPushButton* b : {m_btnBack, m_btnNext, m_btnCancel})
        b->setAutoDefault(false);
    connect(m_btnBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(m_picture);
    top->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnBack);
    buttons->addWidget(m_btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // A fixed size constraint keeps the window at its layout's size hint; FormShow() makes every
    // page equally large, so the window does not resize from page to page.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // These connections are made only after the pages exist, because createGeneralPage() sets
    // m_edCompany and m_edProduct.
    connect(m_edCompany, &QLineEdit::textChanged, this, [this] { namesChanged(); });
    connect(m_edProduct, &QLineEdit::textChanged, this, [this] { namesChanged(); });
    // Sets the first proposed install folder from the still empty names.
    namesChanged();
    listDataSources();

    m_pages->setCurrentIndex(General);
    m_btnBack->setEnabled(false);
    // Next starts disabled and is enabled by namesChanged() once a product name is typed.
    m_btnNext->setEnabled(false);
    m_btnCancel->setEnabled(true);
    // Styled and translated now, so that the captions set from the dictionary below are kept.
    UIClient1()->loaded();
    // Sets the list headers, equalises the page sizes and shows the General page, which sets the
    // caption and the Next text.
    FormShow();
}

QWidget* TfmWizard::createGeneralPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeneral"));
    auto* grid = new QGridLayout(page);
    m_edCompany = namedEdit("edCompany", page);
    m_edProduct = namedEdit("edProduct", page);
    m_edVersion = namedEdit("edVersion", page);
    m_comboDefaultPath = new QComboBox(page);
    m_comboDefaultPath->setObjectName(QStringLiteral("ComboDefaultPath"));
    // The box is editable so that any path can be typed over the listed folder tokens; NoInsert
    // keeps typed text out of the item list.
    m_comboDefaultPath->setEditable(true);
    m_comboDefaultPath->setInsertPolicy(QComboBox::NoInsert);
    for (const char* folder : kInstallFolders)
        m_comboDefaultPath->addItem(QString::fromLatin1(folder));
    m_checkUninstall = namedCheck("CheckBoxUninstall", "支持反安装", true, page);

    grid->addWidget(namedLabel("lbCompany", "公司名称", page), 0, 0);
    grid->addWidget(m_edCompany, 0, 1);
    grid->addWidget(namedLabel("lbProduct", "产品名称", page), 1, 0);
    grid->addWidget(m_edProduct, 1, 1);
    grid->addWidget(namedLabel("lbVersion", "版本", page), 2, 0);
    grid->addWidget(m_edVersion, 2, 1);
    grid->addWidget(namedLabel("lbDefaultPath", "默认安装路径", page), 3, 0);
    grid->addWidget(m_comboDefaultPath, 3, 1);
    grid->addWidget(m_checkUninstall, 4, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* TfmWizard::createDetailPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDetail"));
    auto* grid = new QGridLayout(page);
    // Each row pairs a label with an edit, and `field` points at the member that receives the
    // created edit, so the loop fills all seven members.
    const struct {
        const char* label;
        const char* caption;
        const char* edit;
        QLineEdit** field;
    } rows[] = {{"lbPublisher", "发行者", "EditPublisher", &m_editPublisher},
                {"lbHelpLink", "发行者链接", "EditHelpLink", &m_editHelpLink},
                {"lbContact", "联系人", "EditContact", &m_editContact},
                {"lbSupport", "支持信息", "EditSupport", &m_editSupport},
                {"lbReadme", "自述", "EditReadme", &m_editReadme},
                {"lbUpdate", "产品更新", "EditUpdate", &m_editUpdate},
                {"lbComments", "注册", "EditComments", &m_editComments}};
    int row = 0;
    for (const auto& r : rows) {
        *r.field = namedEdit(r.edit, page);
        grid->addWidget(namedLabel(r.label, r.caption, page), row, 0);
        grid->addWidget(*r.field, row, 1);
        ++row;
    }
    // The stretch row after the last edit keeps the rows packed at the top of the page.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TfmWizard::createFolderPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsFolder"));
    auto* layout = new QVBoxLayout(page);

    auto* folderRow = new QHBoxLayout;
    m_editFolder = namedEdit("BtnEditFolder", page);
    m_btnChooseFolder = browseButton("btnChooseFolder", page);
    connect(m_btnChooseFolder, &QToolButton::clicked, this, [this] { chooseFolder(); });
    folderRow->addWidget(namedLabel("lbFolder", "导入目录", page));
    folderRow->addWidget(m_editFolder, 1);
    folderRow->addWidget(m_btnChooseFolder);
    layout->addLayout(folderRow);

    auto* group = new QGroupBox(QString::fromUtf8("检索条件"), page);
    group->setObjectName(QStringLiteral("gbSearch"));
    auto* grid = new QGridLayout(group);
    m_checkSubFolders = namedCheck("CheckBoxIncludeSubFolder", "包括子目录", true, group);
    m_radioInclude = new QRadioButton(QString::fromUtf8("包括下列文件类型"), group);
    m_radioInclude->setObjectName(QStringLiteral("RadioBtnIncludeFile"));
    m_radioExclude = new QRadioButton(QString::fromUtf8("不包括下列文件类型"), group);
    m_radioExclude->setObjectName(QStringLiteral("RadioBtnExcludeFile1"));
    // Exclude mode with an empty list is the default, which makes importsExeFiles() true and
    // offers the .exe files as main programs.
    m_radioExclude->setChecked(true);
    m_editExt = new QLineEdit(group);
    m_editExt->setObjectName(QStringLiteral("EditFileExt"));
    m_btnAddExt = new QPushButton(QString::fromUtf8("加入"), group);
    m_btnAddExt->setObjectName(QStringLiteral("btnAddExt"));
    // Enter adds the typed extension.
    m_btnAddExt->setDefault(true);
    connect(m_btnAddExt, &QPushButton::clicked, this, [this] { AddExtension(); });
    m_listExts = new QListWidget(group);
    m_listExts->setObjectName(QStringLiteral("ListBoxExts"));
    m_listExts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listExts->setMinimumHeight(120);
    // The wizard's eventFilter() catches the Delete key in this list to remove the selected
    // extensions.
    m_listExts->installEventFilter(this);

    grid->addWidget(m_checkSubFolders, 0, 0, 1, 2);
    grid->addWidget(m_radioInclude, 1, 0, 1, 2);
    grid->addWidget(m_radioExclude, 2, 0, 1, 2);
    grid->addWidget(m_editExt, 3, 0);
    grid->addWidget(m_btnAddExt, 3, 1);
    grid->addWidget(m_listExts, 4, 0, 1, 2);
    layout->addWidget(group, 1);
    return page;
}

QWidget* TfmWizard::createBdePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsBDE"));
    auto* grid = new QGridLayout(page);
    m_checkBde = namedCheck("CheckBoxBDE", "使用BDE数据库引擎", false, page);
    m_comboBdeType = new QComboBox(page);
    m_comboBdeType->setObjectName(QStringLiteral("ComboBoxBDEType"));
    // Index 0 is the minimal install and index 1 the full one; Answers() reads only whether index
    // 1 is chosen.
    m_comboBdeType->addItems({QString::fromUtf8("精简安装"), QString::fromUtf8("完全安装")});
    m_comboBdeType->setCurrentIndex(0);
    // The alias editor works on the project data and the BDE configuration for the Wine prefix.
    // AliasText() reads its table back.
    m_aliases = new TBdeAliasList(m_data, m_bde, page);

    grid->addWidget(m_checkBde, 0, 0, 1, 2);
    grid->addWidget(namedLabel("lbBDEType", "类型", page), 1, 0);
    grid->addWidget(m_comboBdeType, 1, 1, Qt::AlignLeft);
    grid->addWidget(namedLabel("lbAlias", "别名", page), 2, 0, Qt::AlignTop);
    grid->addWidget(m_aliases, 2, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TfmWizard::createOdbcPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsODBC"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(namedLabel("lbODBC", "导出ODBC数据源", page));
    m_checkListOdbc = new QTreeWidget(page);
    m_checkListOdbc->setObjectName(QStringLiteral("CheckListODBC"));
    // Column 0 holds the name and its check box, and column 1 holds the driver; FormShow() sets
    // the header captions from the dictionary.
    m_checkListOdbc->setColumnCount(2);
    m_checkListOdbc->setRootIsDecorated(false);
    m_checkListOdbc->setItemsExpandable(false);
    m_checkListOdbc->setSelectionMode(QAbstractItemView::SingleSelection);
    m_checkListOdbc->setAllColumnsShowFocus(true);
    m_checkListOdbc->header()->resizeSection(0, 180);
    layout->addWidget(m_checkListOdbc, 1);
    m_odbcSource = new QLabel(page);
    m_odbcSource->setObjectName(QStringLiteral("LabelSource"));
    m_odbcSource->setWordWrap(true);
    layout->addWidget(m_odbcSource);
    return page;
}

QWidget* TfmWizard::createShortCutPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsShortCut"));
    auto* layout = new QVBoxLayout(page);
    auto* mainRow = new QHBoxLayout;
    m_comboMainFile = new QComboBox(page);
    m_comboMainFile->setObjectName(QStringLiteral("ComboMainFile"));
    // Not editable, so the main program can only be one of the listed .exe files, or none.
    m_comboMainFile->setEditable(false);
    m_comboMainFile->setMinimumWidth(kFieldWidth);
    mainRow->addWidget(namedLabel("lbMainFile", "主程序", page));
    mainRow->addWidget(m_comboMainFile, 1);
    layout->addLayout(mainRow);
    m_checkPrograms = namedCheck("CheckBoxCreatePrograms", "在程序菜单创建子菜单", true, page);
    m_checkDesktop = namedCheck("CheckBoxCreateDesktopShortcut", "在桌面创建快捷方式", true, page);
    m_checkUninstallShortcut =
        namedCheck("CheckBoxUninstallShortcut", "在程序菜单中创建卸载快捷方式", true, page);
    layout->addWidget(m_checkPrograms);
    layout->addWidget(m_checkDesktop);
    layout->addWidget(m_checkUninstallShortcut);
    layout->addSpacing(8);
    layout->addWidget(namedLabel("lbRegFile", "导入注册表文件(如不选择将不导入)", page));
    auto* regRow = new QHBoxLayout;
    m_editRegFile = namedEdit("editRegFile", page);
    m_btnChooseRegFile = browseButton("btnChooseRegFile", page);
    connect(m_btnChooseRegFile, &QToolButton::clicked, this, [this] { chooseRegFile(); });
    regRow->addWidget(m_editRegFile, 1);
    regRow->addWidget(m_btnChooseRegFile);
    layout->addLayout(regRow);
    layout->addStretch(1);
    return page;
}

void TfmWizard::listDataSources() {
    // Both messages show the prefix in native separators, replacing the <PREFIX> token in the
    // dictionary text.
    const TOdbcDataSources machine(m_data);
    const QString prefix = QDir::toNativeSeparators(machine.prefix());
    QList<TOdbcDataSource> sources;
    if (!machine.registryFound()) {
        m_odbcSource->setText(TDictionary::replaceTokens(
            m_data.GetText(
                QStringLiteral("NoRegistryFound"),
                QStringLiteral(u"在 <PREFIX> 中没有找到 Wine 注册表，没有可导入的数据源。")),
            {{u"<PREFIX>", prefix}}));
    } else {
        // The list stays empty when no Wine registry is found, so the tree is then cleared and
        // left with no entries.
        sources = machine.list();
        m_odbcSource->setText(TDictionary::replaceTokens(
            m_data.GetText(QStringLiteral("DataSourcesFrom"),
                           QStringLiteral(u"数据源来自 <PREFIX> 的注册表。")),
            {{u"<PREFIX>", prefix}}));
    }
    m_checkListOdbc->clear();
    for (const TOdbcDataSource& s : sources) {
        auto* item = new QTreeWidgetItem(m_checkListOdbc);
        item->setText(0, s.name);
        item->setText(1, s.driver);
        // The source's origin number is stored in the item for DataSourceText(), which writes it
        // after the name.
        item->setData(0, Qt::UserRole, s.origin);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every data source starts unticked; only ticked ones reach Answers().
        item->setCheckState(0, Qt::Unchecked);
    }
}

void TfmWizard::FormShow() {
    // Translation may come while the window is still being built.
    if (!m_edProduct || !m_btnCancel || !m_checkListOdbc)
        return;
    m_checkListOdbc->setHeaderLabels(
        {m_data.GetText(QStringLiteral("Name"), QString::fromUtf8("名称")),
         m_data.GetText(QStringLiteral("Driver"), QString::fromUtf8("驱动程序"))});
    // Every page as large as the largest, so that the window keeps its size from page to page
    // (a page's hint may depend on its width, as the wrapped label of the data source page's
    // does).
    QSize pageSize;
    for (int i = 0; i < m_pages->count(); ++i) {
        // The minimum is cleared first so that each call measures the pages from their own hints,
        // not from sizes set by an earlier call.
        m_pages->widget(i)->setMinimumSize(0, 0);
        pageSize = pageSize.expandedTo(m_pages->widget(i)->sizeHint());
    }
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setMinimumSize(pageSize);
    // Re-applies the captions of the current page, such as the window title and Next or Finish,
    // with the current dictionary texts.
    showPage(m_pages->currentIndex());
}

void TfmWizard::namesChanged() {
    const QString company = trimmed(m_edCompany);
    const QString product = trimmed(m_edProduct);
    const QString folder = QStringLiteral("<PROGRAM_FILES>\\");
    // Overwrites whatever path was typed. For example, company "Acme" and product "Tool" give
    // "<PROGRAM_FILES>\Acme\Tool", while an empty company gives "<PROGRAM_FILES>\Tool".
    m_comboDefaultPath->setCurrentText(
        company.isEmpty() ? folder + product : folder + company + QLatin1Char('\\') + product);
    // A blank or all-space product name keeps Next disabled.
    m_btnNext->setEnabled(!product.isEmpty());
}

int TfmWizard::PageIndex() const {
    return m_pages->currentIndex();
}

void TfmWizard::showPage(int index) {
    // The old index is read before switching, so the main-program list is rebuilt only on arrival
    // at the shortcut page and not when FormShow() shows that page again.
    const int previous = m_pages->currentIndex();
    m_pages->setCurrentIndex(index);
    // The tab bar is hidden, so the window title is the only place the page's caption appears.
    setWindowTitle(m_pages->tabText(index));
    // PageCount − 1 is the shortcut page, the last one, where Next reads as Finish.
    m_btnNext->setText(index == PageCount - 1
                           ? m_data.GetText(QStringLiteral("Finish"), QString::fromUtf8("完成"))
                           : m_data.GetText(QStringLiteral("Next"), QString::fromUtf8("下一步")));
    if (index == ShortCut && previous != ShortCut)
        RebuildMainFileList();
}

void TfmWizard::Next() {
    // Next() is public and may be called directly, so it repeats the button's enabled check.
    if (!m_btnNext->isEnabled())
        return;
    const int index = m_pages->currentIndex();
    // On the last page, Next ends the dialog with the OK result instead of moving on.
    if (index >= PageCount - 1) {
        accept();
        return;
    }
    m_btnBack->setEnabled(true);
    showPage(index + 1);
}

void TfmWizard::Back() {
    const int index = m_pages->currentIndex();
    if (index <= 0)
        return;
    // Back is disabled only on reaching the first page.
    m_btnBack->setEnabled(index - 1 > 0);
    m_btnNext->setEnabled(true);
    showPage(index - 1);
}

bool TfmWizard::tryAccept() {
    // A dialog that is already accepted counts as success, so repeated calls stay true.
    if (result() == QDialog::Accepted)
        return true;
    // The OK result is refused anywhere other than the last page with Next enabled.
    if (m_pages->currentIndex() != PageCount - 1 || !m_btnNext->isEnabled())
        return false;
    accept();
    return true;
}

void TfmWizard::AddExtension() {
    // For example, " exe " becomes "EXE" and then ".EXE". Duplicates are not checked, so the same
    // extension can be listed twice.
    QString ext = m_editExt->text().toUpper().trimmed();
    if (ext.isEmpty())
        return;
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    m_listExts->addItem(ext);
    m_editExt->clear();
}

void TfmWizard::DeleteExtensions() {
    // selectedItems() returns a separate list, so deleting each item, which also takes it out of
    // the list widget, does not disturb the loop.
    for (QListWidgetItem* item : m_listExts->selectedItems())
        delete item;
}

bool TfmWizard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listExts && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteExtensions();
        // The Delete key in the extension list is consumed here; every other event goes on to the
        // base class.
        return true;
    }
    return TfmCommonForm::eventFilter(watched, event);
}

bool TfmWizard::importsExeFiles() const {
    bool listed = false;
    // The loop stops at the first ".EXE" entry.
    for (int i = 0; i < m_listExts->count() && !listed; ++i)
        listed = m_listExts->item(i)->text().compare(kExe, Qt::CaseInsensitive) == 0;
    // Include mode takes .EXE only when it is listed, and exclude mode only when it is not. An
    // empty list in exclude mode, the default, gives true.
    return m_radioInclude->isChecked() ? listed : !listed;
}

void TfmWizard::RebuildMainFileList() {
    // Remembers the text only when an item is actually chosen; otherwise the rebuilt list starts
    // with no choice.
    const QString previous =
        m_comboMainFile->currentIndex() >= 0 ? m_comboMainFile->currentText() : QString();
    m_comboMainFile->clear();
    const QString folder = m_editFolder->text();
    // Nothing is listed when .EXE files are not imported or no folder is given; a folder that does
    // not exist also yields no names.
    if (importsExeFiles() && !folder.isEmpty()) {
        const QDir dir(folder);
        // Every file, hidden and system ones too; the pattern ignores letter case.
        const QStringList names =
            dir.entryList({QStringLiteral("*.exe")}, QDir::Files | QDir::Hidden | QDir::System,
                          QDir::Name | QDir::IgnoreCase);
        m_comboMainFile->addItems(names);
    }
    // findText() gives −1 when the earlier choice is gone, so the combo is then left with no
    // choice and Answers() reports an empty main program.
    m_comboMainFile->setCurrentIndex(previous.isEmpty() ? -1 : m_comboMainFile->findText(previous));
}

void TfmWizard::chooseFolder() {
    const QString folder = FileDialogs::ChooseFolder(
        this, m_data.GetText(QStringLiteral("SelectFolder"), QString::fromUtf8("选择文件夹")),
        m_editFolder->text());
    // An empty result, such as a cancelled dialog, leaves the field as it was.
    if (!folder.isEmpty())
        m_editFolder->setText(QDir::toNativeSeparators(folder));
}

void TfmWizard::chooseRegFile() {
    // The filter uses "description|patterns" pairs separated by '|', with a dictionary override
    // under WizardRegFileFilter.
    const QString file = FileDialogs::OpenFile(
        this, m_data.GetText(QStringLiteral("SelectRegFile"), QString::fromUtf8("选择注册表文件")),
        m_data.GetText(QStringLiteral("WizardRegFileFilter"),
                       QString::fromUtf8("注册表文件|*.reg;*.REG|所有文件|*.*")),
        m_editRegFile->text());
    if (!file.isEmpty())
        m_editRegFile->setText(QDir::toNativeSeparators(file));
}

QString TfmWizard::ExtensionText() const {
    QStringList lines;
    for (int i = 0; i < m_listExts->count(); ++i)
        lines << m_listExts->item(i)->text();
    // Lines are joined with CR LF and no trailing separator; an empty list gives an empty string.
    return lines.join(QStringLiteral("\r\n"));
}

QString TfmWizard::DataSourceText() const {
    QString text;
    for (int i = 0; i < m_checkListOdbc->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_checkListOdbc->topLevelItem(i);
        // Only ticked rows are written. Each is written as name, '=', the stored origin number and
        // CR LF, in the order the rows appear in the list.
        if (item->checkState(0) == Qt::Checked)
            text += item->text(0) + QLatin1Char('=') +
                    QString::number(item->data(0, Qt::UserRole).toInt()) + QStringLiteral("\r\n");
    }
    return text;
}

QString TfmWizard::AliasText() const {
    return BdeAliases::toText(m_aliases->Aliases());
}

TNewProjectAnswers TfmWizard::Answers() const {
    TNewProjectAnswers a;
    a.companyName = trimmed(m_edCompany);
    a.productName = trimmed(m_edProduct);
    a.version = m_edVersion->text();
    a.installPath = m_comboDefaultPath->currentText();
    a.uninstall = m_checkUninstall->isChecked();
    a.publisher = trimmed(m_editPublisher);
    a.helpLink = trimmed(m_editHelpLink);
    a.contact = trimmed(m_editContact);
    a.support = trimmed(m_editSupport);
    a.readme = trimmed(m_editReadme);
    a.update = trimmed(m_editUpdate);
    a.comments = trimmed(m_editComments);

    a.sourceFolder = trimmed(m_editFolder);
    a.includeSubFolders = m_checkSubFolders->isChecked();
    a.includeExtensions = m_radioInclude->isChecked();
    const QString extensions = ExtensionText();
    // Splitting an empty string would give one empty entry, so no extensions yields an empty list
    // instead.
    a.extensions = extensions.isEmpty() ? QStringList() : extensions.split(QStringLiteral("\r\n"));
    a.mainProgram =
        m_comboMainFile->currentIndex() >= 0 ? m_comboMainFile->currentText() : QString();
    a.productMenu = m_checkPrograms->isChecked();
    a.desktopShortcut = m_checkDesktop->isChecked();
    a.uninstallShortcut = m_checkUninstallShortcut->isChecked();
    a.regFile = trimmed(m_editRegFile);

    a.installBde = m_checkBde->isChecked();
    a.bdeFull = m_comboBdeType->currentIndex() == 1;
    // The whole alias table text is passed as a single list entry.
    a.bdeAliases = QStringList{AliasText()};

    // SkipEmptyParts drops the part after the last CR LF, so "A=1\r\nB=2\r\n" becomes ["A=1",
    // "B=2"].
    a.odbcSources = DataSourceText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return a;
}
