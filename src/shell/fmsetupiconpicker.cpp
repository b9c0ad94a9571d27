/*
 * Dialog that opens a file holding icons, lists its icon groups and, on OK, turns the chosen group
 * into ICO bytes kept in m_icon. LoadFile adds one list item per group in group order, so the list
 * row is the group index that CheckAndTakeIcon uses later. OK, Enter and a double-click all reach
 * tryAccept. It runs CheckAndTakeIcon inside Messages::RunCommand, and any EVexorError keeps the
 * dialog open with m_icon empty. A group is refused when CountMatches of the first icon group of
 * the setup runtime file finds no matching image in it.
 */
#include "fmsetupiconpicker.h"

#include "filedialogs.h"
#include "messages.h"

#include "base/errors.h"
#include "build/iconhandler.h"
#include "project/setupdata.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmSetupIconPicker::TfmSetupIconPicker(TSetupData& data, QWidget* parent)
    : TfmCommonForm(parent), m_data(data) {
    setObjectName(QStringLiteral("fmSetupIconPicker"));
    setWindowTitle(QString::fromUtf8("选择图标"));

    m_edFileName = new QLineEdit(this);
    m_edFileName->setObjectName(QStringLiteral("edFileName"));
    m_edFileName->setReadOnly(true);
    m_btnBrowse = new QPushButton(QString::fromUtf8("浏览"), this);
    m_btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    m_lvIcons = new QListWidget(this);
    m_lvIcons->setObjectName(QStringLiteral("lvIcons"));
    m_lvIcons->setViewMode(QListView::IconMode);
    m_lvIcons->setIconSize(QSize(32, 32));
    m_lvIcons->setGridSize(QSize(72, 64));
    m_lvIcons->setResizeMode(QListView::Adjust);
    m_lvIcons->setMovement(QListView::Static);
    m_lvIcons->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lvIcons->setMinimumSize(380, 220);
    m_btnOK = new QPushButton(QString::fromUtf8("确定"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_edFileName, 1);
    fileRow->addWidget(m_btnBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(m_lvIcons, 1);
    layout->addLayout(buttons);

    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_btnOK, &QPushButton::clicked, this, &TfmSetupIconPicker::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfmSetupIconPicker::reject);
    connect(m_lvIcons, &QListWidget::itemDoubleClicked, this, &TfmSetupIconPicker::accept);
}

// Looks up the dictionary text under a Latin-1 key; the UTF-8 default is used when the dictionary
// has none.
QString TfmSetupIconPicker::text(const char* key, const char* def) const {
    return m_data.GetText(QString::fromLatin1(key), QString::fromUtf8(def));
}

void TfmSetupIconPicker::LoadFile(const QString& fileName) {
    m_fileName = fileName;
    m_edFileName->setText(fileName);
    // The list and m_icon are cleared before loading. A file that fails to load therefore leaves
    // an empty list, while its name still shows in the edit.
    m_lvIcons->clear();
    m_icon.clear();
    TIconHandler handler;
    try {
        handler.LoadFromFile(fileName);
    } catch (const EVexorError&) {
        // A file that cannot be read lists no icons.
        return;
    }
    for (int i = 0; i < handler.Groups().size(); ++i) {
        const QImage picture = handler.groupImage(i, QSize(32, 32));
        // A group whose 32 x 32 image cannot be made still gets an item, with an empty icon, so
        // each row number stays equal to its group index.
        const QIcon icon = picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
        auto* item = new QListWidgetItem(icon, QStringLiteral("Icon ") + QString::number(i));
        m_lvIcons->addItem(item);
    }
}

void TfmSetupIconPicker::browse() {
    const QString fileName = FileDialogs::OpenFile(
        this, windowTitle(), text("IconFileFilter", "图标文件|*.exe;*.dll;*.ico"), m_fileName);
    if (!fileName.isEmpty())
        LoadFile(fileName);
}

// m_icon is cleared first, so every throw below leaves it empty. A current row alone is not
// enough; the current item must also be selected.
void TfmSetupIconPicker::CheckAndTakeIcon() {
    m_icon.clear();
    const int index = m_lvIcons->currentRow();
    if (index < 0 || !m_lvIcons->currentItem() || !m_lvIcons->currentItem()->isSelected())
        throw EVexorError(text("PleaseSelectIcon", "请先选择一个图标"));

    TIconHandler runtime;
    // Errors from loading the runtime file are not rewrapped and surface with their own message.
    runtime.LoadFromFile(m_data.GetSetupFile());
    const QString invalid = text("InvalidIconFile", "图标文件可能被压缩，读取失败");
    TIconHandler chosen;
    try {
        // The file is read again here instead of reusing what LoadFile read. Any load error is
        // reported as the "invalid icon file" text.
        chosen.LoadFromFile(m_fileName);
    } catch (const EVexorError&) {
        throw EVexorError(invalid);
    }
    // A row beyond the group count, as when the file changed after listing, is rejected as
    // invalid.
    if (index >= chosen.Groups().size())
        throw EVexorError(invalid);
    // With no groups in the runtime file, the count is 0 and every choice is refused.
    const int matches = runtime.Groups().isEmpty()
                            ? 0
                            : runtime.Groups().first()->CountMatches(*chosen.Groups()[index]);
    if (matches == 0)
        throw EVexorError(text("NoValidIconImage",
                               "选择的图标内没有合适的格式\r\n图标必须包含48X40,32X32,24X24,"
                               "16X16,256色的图像"));
    // The group is written into the buffer's own array. m_icon is set only after SaveGroupAsIcon
    // succeeds.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        chosen.SaveGroupAsIcon(&buffer, index);
    } catch (const EVexorError&) {
        throw EVexorError(invalid);
    }
    m_icon = buffer.data();
}

bool TfmSetupIconPicker::tryAccept() {
    if (!Messages::RunCommand(this, [this] { CheckAndTakeIcon(); }))
        return false;
    // Closes through the base class's accept; calling this->accept would enter tryAccept again.
    TfmCommonForm::accept();
    return true;
}

void TfmSetupIconPicker::accept() {
    // The OK button and double-clicking an item both land here; the bool result is dropped.
    tryAccept();
}
