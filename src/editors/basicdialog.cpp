#include "basicdialog.h"

#include "base/errors.h"
#include "datasource.h"
#include "gui/guiservices.h"
#include "gui/uiclient.h"
#include "gui/uimaster.h"
#include "project/setupdata.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TfmBasicDialog::TfmBasicDialog(TSetupData& data, QWidget* parent) : QDialog(parent), m_data(data) {
    setObjectName(QStringLiteral("fmBasicDialog"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    setWindowTitle(text(QStringLiteral("TfmBasicDialog"), QStringLiteral("属性")));

    m_dataSource = new TDataSource(this);
    m_dataSource->setObjectName(QStringLiteral("DataSource"));

    auto* outer = new QVBoxLayout(this);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("PanelBody"));
    outer->addWidget(m_body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnOk =
        new QPushButton(text(QStringLiteral("TfmBasicDialog.btnOk"), QStringLiteral("确定")), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(
        text(QStringLiteral("TfmBasicDialog.btnCancel"), QStringLiteral("取消")), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    outer->addLayout(buttons);

    // Applied when the subclass is complete (finishCreate) or at the latest when first shown.
    TUIClient::attach(this, TUIMaster::defaultMaster());

    connect(m_btnOk, &QPushButton::clicked, this, [this] { tryAccept(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmBasicDialog::~TfmBasicDialog() = default;

QString TfmBasicDialog::text(const QString& key, const QString& def) const {
    return m_data.GetText(key, def);
}

void TfmBasicDialog::setErrorDisplay(ErrorDisplay display) {
    GuiServices::current().dialogErrorDisplay = std::move(display);
}

void TfmBasicDialog::showError(QWidget* dialog, const QString& message) {
    if (const ErrorDisplay display = GuiServices::current().dialogErrorDisplay)
        display(dialog, message);
    else
        QMessageBox::warning(dialog, QApplication::applicationDisplayName(), message);
}

void TfmBasicDialog::loadFromDataSource() {
    m_loaded = true;
    m_dataSource->load();
}

void TfmBasicDialog::showEvent(QShowEvent* event) {
    if (!m_loaded)
        loadFromDataSource();
    QDialog::showEvent(event);
}

bool TfmBasicDialog::tryAccept() {
    if (!canAccept())
        return false;
    try {
        m_dataSource->store();
        checkInput();
    } catch (const EVexorError& e) {
        m_lastError = e.message();
        showError(this, m_lastError);
        return false;
    }
    m_lastError.clear();
    accept();
    return true;
}

void TfmBasicDialog::alignLabels(const QList<QLabel*>& labels) {
    int width = 0;
    for (QLabel* l : labels) {
        l->setMinimumWidth(0);
        width = std::max(width, l->sizeHint().width());
    }
    for (QLabel* l : labels)
        l->setMinimumWidth(width);
}

void TfmBasicDialog::finishCreate() {
    // The dialog's client and those of its frames, so the size fits the translated texts.
    if (TUIClient* client = TUIClient::clientOf(this))
        client->loaded();
    for (TUIClient* client : findChildren<TUIClient*>())
        client->loaded();
    lookApplied();
    layout()->activate();
    setFixedSize(sizeHint());
}
