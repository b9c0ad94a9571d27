/*
 * A modal, fixed-size dialog that gathers the settings for importing from a folder: the folder,
 * whether subfolders count, an include or exclude list of file extensions, and whether the files
 * go into the current folder or a new one. The caller reads these through the getters after the
 * dialog is accepted. Extensions are added with the 加入 button or Enter and removed with Delete on
 * the list. OK closes the dialog only when a folder is entered; otherwise it keeps the failure
 * text in m_lastError.
 */
#include "fmsmartimport.h"

#include "base/errors.h"
#include "basicdialog.h"
#include "gui/uiclient.h"
#include "gui/uimaster.h"
#include "project/setupdata.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfmSmartImport::TfmSmartImport(TSetupData& data, QWidget* parent) : QDialog(parent), m_data(data) {
    setObjectName(QStringLiteral("fmSmartImport"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    setWindowTitle(QStringLiteral("智能导入"));

    auto* outer = new QVBoxLayout(this);

    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("导入目录"), this);
    folderLabel->setObjectName(QStringLiteral("LabelFolder"));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("BtnEditFolder"));
    m_folder->setMinimumWidth(300);
    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("BtnEditFolderButton"));
    browse->setText(QStringLiteral("..."));
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(m_folder, 1);
    folderRow->setSpacing(4);
    folderRow->addWidget(browse);
    outer->addLayout(folderRow);

    auto* group = new QGroupBox(QStringLiteral("检索条件"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(group);
    // Defaults are subfolders included, an exclude list, and import into the current folder.
    m_includeSub = new QCheckBox(QStringLiteral("包括子目录"), group);
    m_includeSub->setObjectName(QStringLiteral("CheckBoxIncludeSubFolder"));
    m_includeSub->setChecked(true);
    m_include = new QRadioButton(QStringLiteral("包括下列文件类型"), group);
    m_include->setObjectName(QStringLiteral("RadioBtnIncludeFile"));
    m_exclude = new QRadioButton(QStringLiteral("不包括下列文件类型"), group);
    m_exclude->setObjectName(QStringLiteral("RadioBtnExcludeFile"));
    m_exclude->setChecked(true);
    // Each pair of radio buttons gets its own button group, so each pair is exclusive on its own.
    auto* filterGroup = new QButtonGroup(this);
    filterGroup->addButton(m_include);
    filterGroup->addButton(m_exclude);
    m_ext = new QLineEdit(group);
    m_ext->setObjectName(QStringLiteral("EditFileExt"));
    m_add = new QPushButton(QStringLiteral("加入"), group);
    m_add->setObjectName(QStringLiteral("BtnAdd"));
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("ListBoxExts"));
    // Several entries can be selected, so Delete can remove them together.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFixedHeight(110);
    // The filter catches the Delete key on the list.
    m_list->installEventFilter(this);
    g->addWidget(m_includeSub, 0, 0, 1, 2);
    g->addWidget(m_include, 1, 0, 1, 2);
    g->addWidget(m_exclude, 2, 0, 1, 2);
    g->addWidget(m_ext, 3, 0);
    g->addWidget(m_add, 3, 1);
    g->addWidget(m_list, 4, 0, 1, 2);
    outer->addWidget(group);

    m_intoCurrent = new QRadioButton(QStringLiteral("导入到当前文件夹"), this);
    m_intoCurrent->setObjectName(QStringLiteral("rbtnIntoCurrentFolder"));
    m_intoCurrent->setChecked(true);
    m_intoNew = new QRadioButton(QStringLiteral("导入到新文件夹"), this);
    m_intoNew->setObjectName(QStringLiteral("rbtnIntoNewFolder"));
    auto* targetGroup = new QButtonGroup(this);
    targetGroup->addButton(m_intoCurrent);
    targetGroup->addButton(m_intoNew);
    outer->addWidget(m_intoCurrent);
    outer->addWidget(m_intoNew);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnOk = new QPushButton(QStringLiteral("确定"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    outer->addLayout(buttons);

    // "加入" is the default button: Enter in the extension box adds the extension.
    m_btnOk->setAutoDefault(false);
    m_btnCancel->setAutoDefault(false);
    m_add->setDefault(true);

    connect(m_add, &QPushButton::clicked, this, &TfmSmartImport::AddExtension);
    connect(browse, &QToolButton::clicked, this, &TfmSmartImport::BrowseFolder);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { tryAccept(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TUIClient* client = TUIClient::attach(this, TUIMaster::defaultMaster());
    // The size is fixed only after loaded() and a layout pass, so it fits the controls as they
    // stand at that point.
    client->loaded();
    layout()->activate();
    setFixedSize(sizeHint());
}

QString TfmSmartImport::Directory() const {
    return m_folder->text().trimmed();
}
bool TfmSmartImport::IntoNewFolder() const {
    return m_intoNew->isChecked();
}
bool TfmSmartImport::IncludeSubFolders() const {
    return m_includeSub->isChecked();
}
bool TfmSmartImport::IncludeList() const {
    return m_include->isChecked();
}

// In list order, each already upper case with a leading dot.
QStringList TfmSmartImport::Extensions() const {
    QStringList result;
    for (int i = 0; i < m_list->count(); ++i)
        result << m_list->item(i)->text();
    return result;
}

void TfmSmartImport::AddExtension() {
    // Upper-cased, trimmed and given a leading dot, so " txt " becomes ".TXT". Empty input is
    // ignored, and a duplicate is added again.
    QString ext = m_ext->text().toUpper().trimmed();
    if (ext.isEmpty())
        return;
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    m_list->addItem(ext);
    m_ext->clear();
}

void TfmSmartImport::DeleteSelectedExtensions() {
    // Deleting a QListWidgetItem removes it from the list. With nothing selected, nothing happens.
    qDeleteAll(m_list->selectedItems());
}

void TfmSmartImport::BrowseFolder() {
    // Starts at the folder already typed. A cancelled dialog returns an empty string, which leaves
    // the text unchanged.
    const QString dir = QFileDialog::getExistingDirectory(
        this, m_data.GetText(QStringLiteral("FindFolder"), QStringLiteral("查找文件夹")),
        m_folder->text());
    if (!dir.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(dir));
}

bool TfmSmartImport::eventFilter(QObject* watched, QEvent* event) {
    // Only Delete on the list is consumed. Other keys and other objects go on to the base filter.
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedExtensions();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfmSmartImport::tryAccept() {
    // Only checks that the trimmed folder text is not empty, not that the folder exists. The
    // dialog stays open on failure.
    if (Directory().isEmpty()) {
        // This message has no dictionary key.
        m_lastError = QStringLiteral("请先选择目录");
        TfmBasicDialog::showError(this, m_lastError);
        return false;
    }
    // m_lastError is empty after a successful accept.
    m_lastError.clear();
    accept();
    return true;
}
