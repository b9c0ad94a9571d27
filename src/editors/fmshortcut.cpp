/*
 * Edits a shortcut: a target chosen with TFrameFilePicker, a display name, parameters, and an icon
 * given as a file id plus an icon index within that file. Choosing a new target rewrites the name
 * and resets the icon index to -1, which makes the preview show the target's own picture.
 * ChangeIcon runs the icon dialog and stores the file and index it returns. SetIconIndex is the
 * only setter that refreshes the preview, so set the icon file id before it.
 */
#include "fmshortcut.h"

#include "base/errors.h"
#include "build/iconhandler.h"
#include "dialogrunner.h"
#include "editorimages.h"
#include "fmiconpicker.h"
#include "frameiconpicker.h"
#include "gui/bytelimitvalidator.h"
#include "platform/shell.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/specialfolders.h"
#include "project/tablefields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmShortCut::TfmShortCut(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmShortCut"));
    setWindowTitle(QStringLiteral("快捷方式"));
    // Image 0 is the folder picture that refreshPreview shows when the target is a folder.
    m_imageList.append(EditorImages::folderLarge());

    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    m_imgIcon = new QLabel(body());
    m_imgIcon->setObjectName(QStringLiteral("ImgIcon"));
    m_imgIcon->setFixedSize(32, 32);
    m_imgIcon->setFrameShape(QFrame::NoFrame);
    // The preview spans the picker row and the row with the name and parameters.
    grid->addWidget(m_imgIcon, 0, 0, 2, 1, Qt::AlignTop | Qt::AlignHCenter);

    m_picker = new TFrameFilePicker(body());
    m_picker->SetSetupData(&data);
    m_picker->SetShowOther(true);
    grid->addWidget(m_picker, 0, 1, 1, 2);

    auto* nameLabel = new QLabel(QStringLiteral("名称"), body());
    nameLabel->setObjectName(QStringLiteral("LabelName"));
    m_name = new QLineEdit(body());
    m_name->setObjectName(QStringLiteral("edName"));
    auto* paramsLabel = new QLabel(QStringLiteral("参数"), body());
    paramsLabel->setObjectName(QStringLiteral("LabelParams"));
    m_params = new QLineEdit(body());
    m_params->setObjectName(QStringLiteral("edParams"));
    auto* fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(paramsLabel, 1, 0);
    fields->addWidget(m_params, 1, 1);
    grid->addLayout(fields, 1, 1, 1, 2);

    m_changeIcon = new QPushButton(QStringLiteral("更改图标"), body());
    m_changeIcon->setObjectName(QStringLiteral("RzBitBtn3"));
    grid->addWidget(m_changeIcon, 2, 0, 1, 2, Qt::AlignLeft);

    // The ShortCuts fields that keep the texts.
    const TMemTable* shortcuts = data.ShortCuts();
    TByteLimitValidator::limitToField(m_name, shortcuts, TableField::DisplayName);
    TByteLimitValidator::limitToField(m_params, shortcuts, TableField::Params);
    // The target text is limited by the byte size of the Url field.
    m_picker->SetTargetByteLimit(TByteLimitValidator::fieldLimit(shortcuts, TableField::Url));

    connect(m_picker, &TFrameFilePicker::TargetChanged, this, &TfmShortCut::targetChanged);
    connect(m_changeIcon, &QPushButton::clicked, this, &TfmShortCut::ChangeIcon);
    finishCreate();
}

QString TfmShortCut::ShortcutName() const {
    return m_name->text().trimmed();
}
void TfmShortCut::SetShortcutName(const QString& name) {
    m_name->setText(name);
}
QString TfmShortCut::Params() const {
    return m_params->text().trimmed();
}
void TfmShortCut::SetParams(const QString& params) {
    m_params->setText(params);
}

void TfmShortCut::SetPackageId(int id) {
    m_packageId = id;
    m_picker->SetPackageId(id);
}

void TfmShortCut::SetIconIndex(int index) {
    m_iconIndex = index;
    refreshPreview();
}

void TfmShortCut::targetChanged() {
    const QString target = m_picker->TargetText();
    // Any change of target overwrites a name the user typed. The uninstall macro gets the
    // uninstall caption with the project's product name, and any other target is placed into the
    // ShortcutOfTarget caption.
    if (target != MacroUninstall) {
        m_name->setText(
            text(QStringLiteral("ShortcutOfTarget"), QStringLiteral("快捷方式 <TARGET>"))
                .replace(QStringLiteral("<TARGET>"), target));
    } else {
        m_name->setText(
            text(QStringLiteral("UninstallProduct"), QStringLiteral("卸载 <PRODUCT_NAME>"))
                .replace(MacroProductName.toString(), SetupData().ProductName()));
    }
    // Goes back to the default icon, which also refreshes the preview.
    SetIconIndex(-1);
}

void TfmShortCut::refreshPreview() {
    const TMemTable* files = SetupData().Files();
    const TMemTable* folders = SetupData().Folders();
    // Without a chosen icon the preview follows the target. A folder row gets the folder picture,
    // a file row gets the platform's icon for its file type, and no target or an unknown id shows
    // nothing.
    if (m_iconFileId < 0 || m_iconIndex < 0) {
        const int target = m_picker->GetTarget();
        QIcon icon;
        if (target >= 0 && folders->rowById(target))
            icon = m_imageList.value(0);
        else if (const TRowRef file = target >= 0 ? files->rowById(target) : TRowRef())
            icon = PlatformShell::fileTypeIcon(file.asString(TableField::FileName));
        m_imgIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
        return;
    }
    const TRowRef iconFile = files->rowById(m_iconFileId);
    // An icon file id with no row leaves the previous picture in place.
    if (!iconFile)
        return;
    const QString fileName = iconFile.asString(TableField::FileName);
    // An index at or beyond the file's icon count also leaves the previous picture; index 3 of a
    // file with 3 icons changes nothing.
    if (TIconHandler::iconCount(fileName) > m_iconIndex)
        m_imgIcon->setPixmap(TIconHandler::iconFromFile(fileName, m_iconIndex).pixmap(32, 32));
}

QPixmap TfmShortCut::Preview() const {
    return m_imgIcon->pixmap();
}

void TfmShortCut::ChangeIcon() {
    TfmIconPicker picker(SetupData(), this);
    picker.FrameIconPicker()->SetPackageId(m_packageId);
    // The dialog starts on the default icon when no icon index is chosen.
    picker.SetUseDefault(m_iconIndex == -1);
    picker.FrameIconPicker()->SetTarget(m_iconFileId);
    picker.FrameIconPicker()->SetIconIndex(m_iconIndex);
    // Cancelling keeps the current icon.
    if (!Editors::RunDialog(picker))
        return;
    // The file id is stored before SetIconIndex, so the refreshed preview reads the new file. With
    // the default icon chosen, the index becomes -1 and the target's picture is shown.
    m_iconFileId = picker.FrameIconPicker()->GetTarget();
    SetIconIndex(picker.UseDefault() ? -1 : picker.FrameIconPicker()->GetIconIndex());
}

void TfmShortCut::checkInput() {
    if (ShortcutName().isEmpty())
        throw EVexorError(text(QStringLiteral("BlankNameError"), QStringLiteral("名称不能为空")));
}

void TfmShortCut::lookApplied() {
    // Passes the picker's labels together with the name and parameter labels to alignLabels, so
    // they are aligned as one set.
    QList<QLabel*> labels = m_picker->findChildren<QLabel*>();
    for (const char* name : {"LabelName", "LabelParams"})
        labels.append(findChild<QLabel*>(QString::fromLatin1(name)));
    alignLabels(labels);
}
