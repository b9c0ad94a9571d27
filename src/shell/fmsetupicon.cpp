/*
 * Dialog with two alike sections, one for the setup program and one for the uninstaller. Each
 * offers a default-or-custom radio choice, a 32 x 32 preview and a browse button. The constructor
 * builds both with buildSection and fills them from the document through showIcon. Browse runs
 * TfmSetupIconPicker, and a non-empty result is put in the section by SetIcon. Each section keeps
 * its ICO bytes in icon even when the default is checked. Those bytes, or an empty array for
 * default, reach the document only when the caller runs ApplyValues after OK.
 */
#include "fmsetupicon.h"

#include "fmsetupiconpicker.h"

#include "base/errors.h"
#include "build/iconhandler.h"
#include "editors/dialogrunner.h"
#include "project/setupdata.h"

#include <QBuffer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmSetupIcon::TfmSetupIcon(TSetupData& data, QWidget* parent)
    : TfmCommonForm(parent), m_data(data) {
    setObjectName(QStringLiteral("fmSetupIcon"));
    setWindowTitle(QString::fromUtf8("安装程序图标设置"));

    buildSection(m_setup, "Setup", "安装图标");
    buildSection(m_uninstall, "Uninstall", "卸载图标");
    m_btnOK = new QPushButton(QString::fromUtf8("确定"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_setup.box);
    layout->addWidget(m_uninstall.box);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OK only closes the dialog; nothing is written to the document here.
    connect(m_btnOK, &QPushButton::clicked, this, &TfmSetupIcon::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfmSetupIcon::reject);

    showIcon(m_setup, m_data.SetupIcon());
    showIcon(m_uninstall, m_data.UninstallIcon());
}

// Object names are part + prefix + suffix. For prefix "Setup" that gives "gbSetupIcon",
// "rbSetupDefault", "rbSetupCustom", "imgSetupIcon" and "btnBrowseSetup". Both radio buttons have
// the group box as parent, so they exclude each other only within their own section.
void TfmSetupIcon::buildSection(Section& section, const char* prefix, const char* title) {
    const auto name = [prefix](const char* part) {
        return QString::fromLatin1(part) + QString::fromLatin1(prefix);
    };
    section.box = new QGroupBox(QString::fromUtf8(title), this);
    section.box->setObjectName(name("gb") + QStringLiteral("Icon"));
    section.rbDefault = new QRadioButton(QString::fromUtf8("使用默认图标"), section.box);
    section.rbDefault->setObjectName(name("rb") + QStringLiteral("Default"));
    section.rbCustom = new QRadioButton(QString::fromUtf8("使用下面图标"), section.box);
    section.rbCustom->setObjectName(name("rb") + QStringLiteral("Custom"));
    section.preview = new QLabel(section.box);
    section.preview->setObjectName(name("img") + QStringLiteral("Icon"));
    section.preview->setFixedSize(36, 36);
    section.preview->setAlignment(Qt::AlignCenter);
    section.preview->setFrameShape(QFrame::StyledPanel);
    section.btnBrowse = new QPushButton(QString::fromUtf8("浏览.."), section.box);
    section.btnBrowse->setObjectName(name("btnBrowse"));

    auto* grid = new QGridLayout(section.box);
    grid->addWidget(section.rbDefault, 0, 0, 1, 3);
    grid->addWidget(section.rbCustom, 1, 0, 1, 3);
    grid->addWidget(section.preview, 2, 0);
    grid->addWidget(section.btnBrowse, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(2, 180);

    // section is captured by reference. It is m_setup or m_uninstall, members that live as long as
    // the dialog and its button.
    connect(section.btnBrowse, &QPushButton::clicked, this, [this, &section] { browse(section); });
}

// Decodes the ICO bytes and draws the first icon group at 32 x 32. Any failure gives a null
// pixmap, which leaves the preview blank: empty bytes, a buffer that cannot open, no groups, a
// null image, or an EVexorError. The bytes are copied because QBuffer works on a non-const array.
QPixmap TfmSetupIcon::Preview(const QByteArray& icon) {
    if (icon.isEmpty())
        return QPixmap();
    QByteArray bytes = icon;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QPixmap();
    try {
        TIconHandler handler;
        handler.LoadFromStream(&buffer, false);
        if (handler.Groups().isEmpty())
            return QPixmap();
        const QImage picture = handler.groupImage(0, QSize(32, 32));
        return picture.isNull() ? QPixmap()
                                : QPixmap::fromImage(picture.scaled(32, 32, Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation));
    } catch (const EVexorError&) {
        return QPixmap();
    }
}

void TfmSetupIcon::showIcon(Section& section, const QByteArray& icon) {
    section.icon = icon;
    section.preview->setPixmap(Preview(icon));
    (icon.isEmpty() ? section.rbDefault : section.rbCustom)->setChecked(true);
}

void TfmSetupIcon::SetIcon(Section& section, const QByteArray& icon) {
    section.icon = icon;
    section.preview->setPixmap(Preview(icon));
    // Unlike showIcon, this always checks "custom", even for empty bytes.
    section.rbCustom->setChecked(true);
}

void TfmSetupIcon::browse(Section& section) {
    TfmSetupIconPicker picker(m_data, this);
    // The picker is modal and local. A cancelled picker or one that returns no bytes leaves the
    // section as it was.
    if (Editors::RunDialog(picker) && !picker.Icon().isEmpty())
        SetIcon(section, picker.Icon());
}

void TfmSetupIcon::ApplyValues() {
    // The default radio decides what is stored: when it is checked, an empty array is stored even
    // if the section still holds picked bytes.
    m_data.SetSetupIcon(m_setup.rbDefault->isChecked() ? QByteArray() : m_setup.icon);
    m_data.SetUninstallIcon(m_uninstall.rbDefault->isChecked() ? QByteArray() : m_uninstall.icon);
}
