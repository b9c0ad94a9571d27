/*
 * Builds the build options dialog and fills it from the project at construction. Only ApplyValues,
 * called by the caller after OK, writes anything back. Compression levels go through the kLevels
 * table between list positions and level numbers. Volume sizes go through ParseVolumeSizeText both
 * when an item is chosen and when a number is typed. The signing fields are read and written as
 * one TSigningOptions through ProjectSigning. Every browse button goes through FileDialogs and
 * changes its field only when a name was chosen.
 */
#include "fmcompileoption.h"

#include "filedialogs.h"
#include "messages.h"

#include "build/paralleldeflate.h"
#include "build/projectsigning.h"
#include "project/settings.h"
#include "project/setupdata.h"
#include "project/volumesizetext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a label owned by `parent` with UTF-8 text and a Latin-1 object name, the same way the
// form's other widgets are named.
QLabel* namedLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Compression level of each position of the level list.
constexpr int kLevels[] = {2, 0, 1, 3};

} // namespace

// The steps run in this order because the layout adds m_gbSigning and LoadValues writes into the
// signing edits, and both of those exist only after buildSigningGroup has run.
TfmCompileOption::TfmCompileOption(TSetupData& data, QWidget* parent)
    : TfmCommonForm(parent), m_data(data) {
    setObjectName(QStringLiteral("fmCompileOption"));
    setWindowTitle(QString::fromUtf8("生成选项"));

    m_edOutPutFolder = new QLineEdit(this);
    m_edOutPutFolder->setObjectName(QStringLiteral("edOutPutFolder"));
    m_btnOutPutFolder = new QToolButton(this);
    m_btnOutPutFolder->setObjectName(QStringLiteral("btnOutPutFolder"));
    m_btnOutPutFolder->setText(QStringLiteral("..."));
    m_comboCompressionLevel = new QComboBox(this);
    m_comboCompressionLevel->setObjectName(QStringLiteral("ComboCompressionLevel"));
    m_comboCompressionLevel->setEditable(false);
    // Positions map through kLevels: Default 2, None 0, Fastest 1, Max 3.
    m_comboCompressionLevel->addItems({QStringLiteral("Default"), QStringLiteral("None"),
                                       QStringLiteral("Fastest"), QStringLiteral("Max")});
    m_comboVolumeSize = new QComboBox(this);
    m_comboVolumeSize->setObjectName(QStringLiteral("ComboVolumeSize"));
    // Editable with NoInsert: a typed size stays as edit text and is never added as an item.
    // VolumeSizeValue later reads it through currentText.
    m_comboVolumeSize->setEditable(true);
    m_comboVolumeSize->setInsertPolicy(QComboBox::NoInsert);
    m_comboVolumeSize->addItems({QStringLiteral("0 - Single File"),
                                 QStringLiteral("1,457,664 - 3.5\""),
                                 QStringLiteral("650m - CD-650M")});
    m_comboVolumeSize->setCurrentIndex(0);
    m_spinCompressionThreads = new QSpinBox(this);
    m_spinCompressionThreads->setObjectName(QStringLiteral("SpinCompressionThreads"));
    // The lowest value, 0, shows the special "all cores" text instead of a number.
    m_spinCompressionThreads->setRange(0, TSettings::kMaxCompressionThreads);
    // 0 stands for one thread per core, and says how many that is here.
    m_spinCompressionThreads->setSpecialValueText(
        m_data
            .GetText(QStringLiteral("CompressionThreadsAll"), QString::fromUtf8("全部核心（<N>）"))
            .replace(QLatin1String("<N>"), QString::number(TParallelDeflate::defaultThreads())));
    m_btnOK = new QPushButton(QString::fromUtf8("确定"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in any field presses OK.
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(namedLabel("lbOutPutFolder", "输出文件夹：", this), 0, 0);
    grid->addWidget(m_edOutPutFolder, 0, 1);
    grid->addWidget(m_btnOutPutFolder, 0, 2);
    grid->addWidget(namedLabel("lbCompressionLevel", "压缩率：", this), 1, 0);
    grid->addWidget(m_comboCompressionLevel, 1, 1, 1, 2);
    grid->addWidget(namedLabel("lbVolumeSize", "分卷大小：", this), 2, 0);
    grid->addWidget(m_comboVolumeSize, 2, 1, 1, 2);
    grid->addWidget(namedLabel("lbCompressionThreads", "压缩线程数：", this), 3, 0);
    grid->addWidget(m_spinCompressionThreads, 3, 1, 1, 2);
    grid->setColumnMinimumWidth(1, 300);

    // Must run before m_gbSigning is added to the layout and before LoadValues. Until then
    // m_gbSigning and the signing edits are null.
    buildSigningGroup();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_gbSigning);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OK only closes the dialog with the accepted result. Storing the values is left to the
    // caller.
    connect(m_btnOK, &QPushButton::clicked, this, &TfmCompileOption::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfmCompileOption::reject);
    connect(m_btnOutPutFolder, &QToolButton::clicked, this, [this] { chooseFolder(); });

    LoadValues();
}

// Positions outside the table, including -1 for no selection, give 2, the level shown as
// "Default".
int TfmCompileOption::LevelOfPosition(int position) {
    return position >= 0 && position < int(std::size(kLevels)) ? kLevels[position] : 2;
}

// The search starts at position 1. Level 2 and any level missing from the table therefore both
// land on position 0, "Default". For example, level 3 gives position 3 and level 7 gives 0.
int TfmCompileOption::PositionOfLevel(int level) {
    for (int i = 1; i < int(std::size(kLevels)); ++i)
        if (kLevels[i] == level)
            return i;
    return 0;
}

void TfmCompileOption::LoadValues() {
    m_edOutPutFolder->setText(m_data.OutPutFolder());
    // PositionOfLevel and LevelOfPosition are inverses for the four listed levels, so a stored
    // level survives loading and applying unchanged.
    m_comboCompressionLevel->setCurrentIndex(PositionOfLevel(m_data.CompressionLevel()));
    ShowVolumeSize(m_data.VolumeSize());
    m_spinCompressionThreads->setValue(m_data.CompressionThreads());
    // All five signing fields come from one options value built by ProjectSigning from the project
    // data.
    const TSigningOptions signing = ProjectSigning::options(m_data);
    m_edSignCertificate->setText(signing.certificateFile);
    m_edSignKey->setText(signing.keyFile);
    m_edSignPkcs12->setText(signing.pkcs12File);
    m_edSignPasswordVariable->setText(signing.passwordVariable);
    m_edSignTimestampUrl->setText(signing.timestampUrl);
}

// Each item's text is parsed with the same function as typed text. A size stored from a chosen
// item therefore finds that item again.
void TfmCompileOption::ShowVolumeSize(qint64 bytes) {
    for (int i = 0; i < m_comboVolumeSize->count(); ++i) {
        if (ParseVolumeSizeText(m_comboVolumeSize->itemText(i)) == bytes) {
            m_comboVolumeSize->setCurrentIndex(i);
            m_comboVolumeSize->setEditText(m_comboVolumeSize->itemText(i));
            return;
        }
    }
    // Index -1 clears the selection. The raw byte count is shown as edit text, for example
    // "123456", so VolumeSizeValue can read it back unchanged.
    m_comboVolumeSize->setCurrentIndex(-1);
    m_comboVolumeSize->setEditText(QString::number(bytes));
}

// For an editable combo, currentText is the edit text, so chosen and typed sizes take the same
// path.
qint64 TfmCompileOption::VolumeSizeValue() {
    if (const auto bytes = ParseVolumeSizeText(m_comboVolumeSize->currentText()))
        return *bytes;
    // The warning is shown while applying. The caller then gets 0, and ApplyValues stores that as
    // the volume size.
    Messages::ShowWarning(this,
                          m_data.GetText(QStringLiteral("InvalidVolumeSize"),
                                         QString::fromUtf8("分卷大小错误，将会按照单一文件处理")));
    return 0;
}

// The output folder is trimmed before storing. The signing texts below are stored exactly as
// typed.
void TfmCompileOption::ApplyValues() {
    m_data.SetOutPutFolder(m_edOutPutFolder->text().trimmed());
    m_data.SetVolumeSize(VolumeSizeValue());
    // With no selection, the index is -1, which stores level 2.
    m_data.SetCompressionLevel(LevelOfPosition(m_comboCompressionLevel->currentIndex()));
    m_data.SetCompressionThreads(m_spinCompressionThreads->value());
    TSigningOptions signing;
    signing.certificateFile = m_edSignCertificate->text();
    signing.keyFile = m_edSignKey->text();
    signing.pkcs12File = m_edSignPkcs12->text();
    signing.passwordVariable = m_edSignPasswordVariable->text();
    signing.timestampUrl = m_edSignTimestampUrl->text();
    ProjectSigning::setOptions(m_data, signing);
}

// Builds the signing group. Each edit is owned by the group box, and each browse button is wired
// to fill its own edit.
void TfmCompileOption::buildSigningGroup() {
    m_gbSigning = new QGroupBox(QString::fromUtf8("签名"), this);
    m_gbSigning->setObjectName(QStringLiteral("gbSigning"));
    auto* grid = new QGridLayout(m_gbSigning);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(m_gbSigning);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // `filter` is captured as a bare pointer. Each call here passes a string literal, which
    // outlives the button.
    const auto browse = [this](const char* name, QLineEdit* target, const char* filter) {
        auto* b = new QToolButton(m_gbSigning);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        connect(b, &QToolButton::clicked, this,
                [this, target, filter] { chooseSigningFile(target, filter); });
        return b;
    };
    m_edSignCertificate = edit("edSignCertificate");
    m_edSignKey = edit("edSignKey");
    m_edSignPkcs12 = edit("edSignPkcs12");
    m_edSignPasswordVariable = edit("edSignPasswordVariable");
    // The placeholder suggests an environment variable name. The field holds that name, not a
    // password.
    m_edSignPasswordVariable->setPlaceholderText(QStringLiteral("VEXOR_SIGN_PASSWORD"));
    m_edSignTimestampUrl = edit("edSignTimestampUrl");
    m_edSignTimestampUrl->setPlaceholderText(QStringLiteral("http://"));
    // Pairs of description and patterns separated by "|". The trailing "*|*" adds an entry for any
    // file.
    const char* certificates = "Certificate|*.pem;*.crt;*.cer;*.der;*.spc|*|*";
    grid->addWidget(namedLabel("lbSignCertificate", "证书文件：", m_gbSigning), 0, 0);
    grid->addWidget(m_edSignCertificate, 0, 1);
    grid->addWidget(browse("btnSignCertificate", m_edSignCertificate, certificates), 0, 2);
    grid->addWidget(namedLabel("lbSignKey", "私钥文件：", m_gbSigning), 1, 0);
    grid->addWidget(m_edSignKey, 1, 1);
    grid->addWidget(browse("btnSignKey", m_edSignKey, "Key|*.pem;*.key;*.der;*.pvk|*|*"), 1, 2);
    grid->addWidget(namedLabel("lbSignPkcs12", "或 PKCS#12 文件：", m_gbSigning), 2, 0);
    grid->addWidget(m_edSignPkcs12, 2, 1);
    grid->addWidget(browse("btnSignPkcs12", m_edSignPkcs12, "PKCS#12|*.p12;*.pfx|*|*"), 2, 2);
    grid->addWidget(namedLabel("lbSignPasswordVariable", "密码所在的环境变量：", m_gbSigning), 3,
                    0);
    grid->addWidget(m_edSignPasswordVariable, 3, 1, 1, 2);
    grid->addWidget(namedLabel("lbSignTimestampUrl", "时间戳服务器：", m_gbSigning), 4, 0);
    grid->addWidget(m_edSignTimestampUrl, 4, 1, 1, 2);
}

// The chooser starts at the field's trimmed text. Cancelling leaves the field unchanged.
void TfmCompileOption::chooseSigningFile(QLineEdit* edit, const char* filter) {
    const QString file = FileDialogs::OpenFile(
        this,
        m_data.GetText(QStringLiteral("SelectSigningFile"), QString::fromUtf8("选择签名用的文件")),
        QString::fromLatin1(filter), edit->text().trimmed());
    if (!file.isEmpty())
        edit->setText(file);
}

// The folder chooser starts at the current trimmed output folder. A cancelled choice leaves the
// field as it was.
void TfmCompileOption::chooseFolder() {
    const QString folder = FileDialogs::ChooseFolder(
        this, m_data.GetText(QStringLiteral("SelectFolder"), QString::fromUtf8("选择文件夹")),
        m_edOutPutFolder->text().trimmed());
    if (!folder.isEmpty())
        m_edOutPutFolder->setText(folder);
}
