/*
 * Edits the project's properties: company and product details, default install path, uninstall
 * flag, project icon and project ID. SetProperties fills the widgets from a TProjectProperties
 * record, and Properties reads them back trimmed; checkInput requires a product name. Typing a
 * company or product rebuilds the default path from both. The icon is kept as a file id plus an
 * icon index and previewed from that file. The project ID stays read-only until the pop-up menu's
 * Edit unlocks it, and the event filter locks it again on focus loss or Enter.
 */
#include "fmproject.h"

#include "base/errors.h"
#include "build/iconhandler.h"
#include "dialogrunner.h"
#include "editorimages.h"
#include "fmiconpicker.h"
#include "frameiconpicker.h"
#include "gui/guardedaction.h"
#include "platform/guid.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

TfmProject::TfmProject(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmProject"));
    setWindowTitle(QStringLiteral("安装项目属性"));

    auto* outer = new QHBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);

    auto* iconColumn = new QVBoxLayout;
    m_imgIcon = new QLabel(body());
    m_imgIcon->setObjectName(QStringLiteral("ImgIcon"));
    m_imgIcon->setFixedSize(32, 32);
    m_imgIcon->setPixmap(EditorImages::defaultProgram().pixmap(32, 32));
    iconColumn->addWidget(m_imgIcon, 0, Qt::AlignHCenter);
    m_changeIcon = new QPushButton(QStringLiteral("更改图标"), body());
    m_changeIcon->setObjectName(QStringLiteral("RzBitBtn3"));
    iconColumn->addWidget(m_changeIcon);
    iconColumn->addStretch(1);
    outer->addLayout(iconColumn);

    m_grid = new QGridLayout;
    outer->addLayout(m_grid, 1);

    // Project number: greyed text with a button opening the pop-up menu.
    auto* idLabel = new QLabel(QStringLiteral("项目编号"), body());
    idLabel->setObjectName(QStringLiteral("LabelProjectID"));
    m_edProjectId = new QLineEdit(body());
    m_edProjectId->setObjectName(QStringLiteral("edProjectID"));
    m_edProjectId->setMinimumWidth(280);
    // The dialog watches this edit's events in eventFilter, which ends editing of the project ID.
    m_edProjectId->installEventFilter(this);
    m_btnProjectId = new QToolButton(body());
    m_btnProjectId->setObjectName(QStringLiteral("edProjectIDButton"));
    m_btnProjectId->setText(QStringLiteral("..."));
    auto* idRow = new QHBoxLayout;
    idRow->setSpacing(2);
    idRow->addWidget(m_edProjectId, 1);
    idRow->addWidget(m_btnProjectId);
    m_grid->addWidget(idLabel, 0, 0);
    m_grid->addLayout(idRow, 0, 1);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // GuardedAction::addEntry gets this callback so it can show its refusal message in an error
    // box over the dialog.
    const auto showRefusal = [this](const QString& message) { showError(this, message); };
    GuardedAction::addEntry(
        m_popup, QStringLiteral("miNew"), text(QStringLiteral("New"), QStringLiteral("新建")),
        [this] { NewProjectId(); }, showRefusal);
    GuardedAction::addEntry(
        m_popup, QStringLiteral("miEdit"), text(QStringLiteral("Edit"), QStringLiteral("修改")),
        [this] { EditProjectId(); }, showRefusal);
    // The menu opens at the mouse position, not anchored to the button.
    connect(m_btnProjectId, &QToolButton::clicked, this,
            [this] { m_popup->popup(QCursor::pos()); });

    m_company = addEdit("EditCompany", "LabelCompany", QStringLiteral("公司名称"));
    m_product = addEdit("EditProductName", "LabelProductName", QStringLiteral("产品名称"));
    m_version = addEdit("EditVersion", "LabelVersion", QStringLiteral("版本"));
    m_publisher = addEdit("EditPublisher", "LabelPublisher", QStringLiteral("发行者"));
    m_helpLink = addEdit("EditHelpLink", "LabelHelpLink", QStringLiteral("发行者链接"));
    m_contact = addEdit("EditContact", "LabelContact", QStringLiteral("联系人"));
    m_support = addEdit("EditSupport", "LabelSupport", QStringLiteral("支持信息"));
    m_readme = addEdit("EditReadme", "LabelReadme", QStringLiteral("自述"));
    m_update = addEdit("EditUpdate", "LabelUpdate", QStringLiteral("产品更新"));
    m_comments = addEdit("EditComments", "LabelComments", QStringLiteral("注册"));

    auto* pathLabel = new QLabel(QStringLiteral("默认安装路径"), body());
    pathLabel->setObjectName(QStringLiteral("LabelDefaultPath"));
    m_defaultPath = new QComboBox(body());
    m_defaultPath->setObjectName(QStringLiteral("ComboDefaultPath"));
    m_defaultPath->setEditable(true);
    // NoInsert keeps typed paths out of the drop-down, which keeps only the fixed choices.
    m_defaultPath->setInsertPolicy(QComboBox::NoInsert);
    m_defaultPath->addItems(DefaultPathChoices());
    // Starts with an empty path rather than the first choice.
    m_defaultPath->setEditText(QString());
    // rowCount is one past the last used row, so the path row goes below the ten text rows and the
    // check boxes go below it.
    const int row = m_grid->rowCount();
    m_grid->addWidget(pathLabel, row, 0);
    m_grid->addWidget(m_defaultPath, row, 1);

    m_patch = new QCheckBox(QStringLiteral("是升级包"), body());
    m_patch->setObjectName(QStringLiteral("CheckBoxPatch"));
    // Always disabled here, so the patch flag is shown but only SetProperties sets it.
    m_patch->setEnabled(false);
    m_uninstall = new QCheckBox(QStringLiteral("支持反安装"), body());
    m_uninstall->setObjectName(QStringLiteral("CheckBoxUninstall"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_patch);
    checks->addWidget(m_uninstall);
    checks->addStretch(1);
    m_grid->addLayout(checks, row + 1, 1);

    // Every edit of company or product overwrites any default path the user typed.
    connect(m_company, &QLineEdit::textChanged, this, &TfmProject::updateDefaultPath);
    connect(m_product, &QLineEdit::textChanged, this, &TfmProject::updateDefaultPath);
    connect(m_changeIcon, &QPushButton::clicked, this, &TfmProject::ChangeIcon);

    setProjectIdReadOnly(true);
    finishCreate();
}

QStringList TfmProject::DefaultPathChoices() {
    return {QStringLiteral("<DESKTOP>"),
            QStringLiteral("<SYSTEM>"),
            QStringLiteral("<INSTALL>"),
            QStringLiteral("<PROGRAMS>"),
            QStringLiteral("<COMMON_DESKTOP>"),
            QStringLiteral("<COMMON_PROGRAMS>"),
            QStringLiteral("<COMMON_START_MENU>"),
            QStringLiteral("<COMMON_STARTUP>"),
            QStringLiteral("<COMMON_FILES>"),
            QStringLiteral("<FONTS>"),
            QStringLiteral("<PROGRAM_FILES>"),
            QStringLiteral("<APPLICATION_DATA>"),
            QStringLiteral("<FAVORITES>"),
            QStringLiteral("<SENT_TO>"),
            QStringLiteral("<START_MENU>"),
            QStringLiteral("<STARTUP>"),
            QStringLiteral("<TEMPLATES>"),
            QStringLiteral("<WINDOWS>"),
            QStringLiteral("<TEMP>")};
}

// Appends a label and a line edit as a new bottom row of the grid; with the project ID in row 0,
// the first call lands in row 1.
QLineEdit* TfmProject::addEdit(const char* name, const char* labelName, const QString& label) {
    auto* l = new QLabel(label, body());
    l->setObjectName(QString::fromLatin1(labelName));
    auto* e = new QLineEdit(body());
    e->setObjectName(QString::fromLatin1(name));
    const int row = m_grid->rowCount();
    m_grid->addWidget(l, row, 0);
    m_grid->addWidget(e, row, 1);
    return e;
}

void TfmProject::SetProperties(const Editors::TProjectProperties& v) {
    m_company->setText(v.companyName);
    m_product->setText(v.productName);
    m_version->setText(v.version);
    m_publisher->setText(v.publisher);
    m_helpLink->setText(v.helpLink);
    m_contact->setText(v.contact);
    m_support->setText(v.support);
    m_readme->setText(v.readme);
    m_update->setText(v.update);
    m_comments->setText(v.comments);
    m_uninstall->setChecked(v.uninstall);
    m_patch->setChecked(v.isPatch);
    // Set after company and product, whose textChanged has just rebuilt the path; this order lets
    // the stored path win.
    m_defaultPath->setEditText(v.installPath);
    SetIconTarget(v.iconTarget);
    SetIconIndex(v.iconIndex);
    m_edProjectId->setText(v.projectId);
}

Editors::TProjectProperties TfmProject::Properties() const {
    Editors::TProjectProperties v;
    v.companyName = m_company->text().trimmed();
    v.productName = m_product->text().trimmed();
    v.version = m_version->text().trimmed();
    v.publisher = m_publisher->text().trimmed();
    v.helpLink = m_helpLink->text().trimmed();
    v.contact = m_contact->text().trimmed();
    v.support = m_support->text().trimmed();
    v.readme = m_readme->text().trimmed();
    v.update = m_update->text().trimmed();
    v.comments = m_comments->text().trimmed();
    v.uninstall = m_uninstall->isChecked();
    v.isPatch = m_patch->isChecked();
    v.installPath = m_defaultPath->currentText().trimmed();
    v.iconTarget = m_iconTarget;
    v.iconIndex = m_iconIndex;
    v.projectId = m_edProjectId->text().trimmed();
    return v;
}

void TfmProject::updateDefaultPath() {
    const QString company = m_company->text().trimmed();
    // For example, company "Acme" and product "Tool" give "<PROGRAM_FILES>\Acme\Tool", and a blank
    // company gives "<PROGRAM_FILES>\Tool".
    QString path = QStringLiteral("<PROGRAM_FILES>\\");
    if (!company.isEmpty())
        path += m_company->text() + QLatin1Char('\\');
    path += m_product->text();
    m_defaultPath->setEditText(path);
}

void TfmProject::SetIconTarget(int fileId) {
    m_iconTarget = fileId;
    refreshPreview();
}

void TfmProject::SetIconIndex(int index) {
    m_iconIndex = index;
    refreshPreview();
}

void TfmProject::refreshPreview() {
    // A negative target or index, such as -1 for the default icon, leaves the current preview as
    // it is.
    if (m_iconTarget < 0 || m_iconIndex < 0)
        return;
    const TRowRef file = SetupData().Files()->rowById(m_iconTarget);
    if (!file)
        return;
    const QString fileName = file.asString(TableField::FileName);
    // The index must be below the file's icon count: with 3 icons, indexes 0 to 2 are shown and 3
    // leaves the preview unchanged.
    if (TIconHandler::iconCount(fileName) > m_iconIndex)
        m_imgIcon->setPixmap(TIconHandler::iconFromFile(fileName, m_iconIndex).pixmap(32, 32));
}

void TfmProject::ChangeIcon() {
    TfmIconPicker picker(SetupData(), this);
    picker.FrameIconPicker()->SetPackageId(1);
    // The picker starts with "use default" on when the index is -1.
    picker.SetUseDefault(m_iconIndex == -1);
    picker.FrameIconPicker()->SetTarget(m_iconTarget);
    picker.FrameIconPicker()->SetIconIndex(m_iconIndex);
    if (!Editors::RunDialog(picker))
        return;
    m_iconTarget = picker.FrameIconPicker()->GetTarget();
    // Choosing the default stores index -1, which refreshPreview then skips, while the chosen
    // target is still kept.
    m_iconIndex = picker.UseDefault() ? -1 : picker.FrameIconPicker()->GetIconIndex();
    refreshPreview();
}

void TfmProject::NewProjectId() {
    m_edProjectId->setText(PlatformGuid::newGuidText());
}

void TfmProject::setProjectIdReadOnly(bool readOnly) {
    m_edProjectId->setReadOnly(readOnly);
    QPalette p = m_edProjectId->palette();
    // When read-only, the edit takes the dialog's button colour so it looks greyed; when editable,
    // it gets the default base colour from a fresh palette.
    p.setColor(QPalette::Base,
               readOnly ? palette().color(QPalette::Button) : QPalette().color(QPalette::Base));
    m_edProjectId->setPalette(p);
}

void TfmProject::EditProjectId() {
    setProjectIdReadOnly(false);
    // Focus moves into the edit, so that leaving it, which ends editing, reaches eventFilter.
    m_edProjectId->setFocus();
}

void TfmProject::EndEditProjectId() {
    setProjectIdReadOnly(true);
}

bool TfmProject::eventFilter(QObject* watched, QEvent* event) {
    // Acts only while the ID is being edited; a read-only edit passes every event on.
    if (watched == m_edProjectId && !m_edProjectId->isReadOnly()) {
        if (event->type() == QEvent::FocusOut) {
            EndEditProjectId();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EndEditProjectId();
                // The event is consumed so that Enter only ends editing and does not reach the
                // dialog, where it could press the default button.
                return true;
            }
        }
    }
    // All other events go on to the base class's filter.
    return TfmBasicDialog::eventFilter(watched, event);
}

void TfmProject::checkInput() {
    // Only the product name is required; all other fields may be left empty.
    if (m_product->text().trimmed().isEmpty())
        throw EVexorError(
            text(QStringLiteral("ProductNameNeeded"), QStringLiteral("产品名称不能为空")));
}
