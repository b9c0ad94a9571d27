/*
 * Options dialog that shows the document's language, default folders, two switches and SQL server
 * settings, and writes the edited values back. The constructor calls listLanguages before
 * LoadValues: combo entry i and m_languageFiles[i] are the same file, and LoadValues selects by
 * that position. OK, Enter on the default button, and any accept() call reach tryAccept. It runs
 * ApplyValues inside Messages::RunCommand and closes through TfmCommonForm::accept only when that
 * succeeds. The SQL server part is a TSqlServerOptions widget whose values travel through
 * TSqlServerSettings and the document's Settings().
 */
#include "fmoptions.h"

#include "filedialogs.h"
#include "messages.h"
#include "sqlserveroptions.h"

#include "project/dictionary.h"
#include "project/settings.h"
#include "project/setupdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text is decoded as UTF-8 because the captions are non-Latin literals; the object name lets
// the label be found by name.
QLabel* namedLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TfmOptions::TfmOptions(TSetupData& data, QWidget* parent) : TfmCommonForm(parent), m_data(data) {
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(QString::fromUtf8("设置"));

    m_comboLanguage = new QComboBox(this);
    m_comboLanguage->setObjectName(QStringLiteral("ComboLanguage"));
    // A non-editable combo allows only listed languages; its index is -1 while nothing is
    // selected.
    m_comboLanguage->setEditable(false);
    m_edProjectRootFolder = new QLineEdit(this);
    m_edProjectRootFolder->setObjectName(QStringLiteral("edProjectRootFolder"));
    m_edOutputRootFolder = new QLineEdit(this);
    m_edOutputRootFolder->setObjectName(QStringLiteral("edOutputRootFolder"));
    m_btnProjectRootFolder = new QToolButton(this);
    m_btnProjectRootFolder->setObjectName(QStringLiteral("btnProjectRootFolder"));
    m_btnProjectRootFolder->setText(QStringLiteral("..."));
    m_btnOutputRootFolder = new QToolButton(this);
    m_btnOutputRootFolder->setObjectName(QStringLiteral("btnOutputRootFolder"));
    m_btnOutputRootFolder->setText(QStringLiteral("..."));
    m_cbOpenOutPutFolder = new QCheckBox(QString::fromUtf8("生成后打开输出目录"), this);
    m_cbOpenOutPutFolder->setObjectName(QStringLiteral("cbOpenOutPutFolder"));
    m_cbBuildToOutputFolder = new QCheckBox(QString::fromUtf8("默认生成到输出目录"), this);
    m_cbBuildToOutputFolder->setObjectName(QStringLiteral("cbBuildToOutputFolder"));
    m_btnOK = new QPushButton(QString::fromUtf8("确定"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(namedLabel("lbLanguage", "语言:", this), 0, 0);
    grid->addWidget(m_comboLanguage, 0, 1, 1, 2);
    grid->addWidget(namedLabel("lbProjectRootFolder", "默认项目保存目录:", this), 1, 0);
    grid->addWidget(m_edProjectRootFolder, 1, 1);
    grid->addWidget(m_btnProjectRootFolder, 1, 2);
    grid->addWidget(namedLabel("lbOutputRootFolder", "默认输出目录:", this), 2, 0);
    grid->addWidget(m_edOutputRootFolder, 2, 1);
    grid->addWidget(m_btnOutputRootFolder, 2, 2);
    grid->addWidget(m_cbOpenOutPutFolder, 3, 1, 1, 2);
    grid->addWidget(m_cbBuildToOutputFolder, 4, 1, 1, 2);
    // Column 1 holds the path edits and gets at least 280 pixels; the "..." buttons sit in column
    // 2.
    grid->setColumnMinimumWidth(1, 280);

    m_sqlServer = new TSqlServerOptions(data, this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_sqlServer);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OK goes to the overridden accept, so it passes through tryAccept instead of closing
    // directly.
    connect(m_btnOK, &QPushButton::clicked, this, &TfmOptions::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfmOptions::reject);
    connect(m_btnProjectRootFolder, &QToolButton::clicked, this,
            [this] { chooseFolder(m_edProjectRootFolder); });
    connect(m_btnOutputRootFolder, &QToolButton::clicked, this,
            [this] { chooseFolder(m_edOutputRootFolder); });

    listLanguages();
    LoadValues();
}

// Adds one combo entry per language file, in the same order, using the file's display name.
// Calling it again would append duplicates after the existing entries.
void TfmOptions::listLanguages() {
    const QString programFolder = m_data.Settings().programFolder();
    m_languageFiles = TDictionary::listLanguageFiles(programFolder);
    for (const QString& file : std::as_const(m_languageFiles))
        m_comboLanguage->addItem(TDictionary::readDisplayName(file));
}

void TfmOptions::LoadValues() {
    int selected = -1;
    for (int i = 0; i < m_languageFiles.size(); ++i) {
        // File names are compared case-insensitively and the first match wins. With no match,
        // selected stays -1, the combo shows no choice, and ApplyValues then keeps the loaded
        // language.
        if (m_languageFiles[i].compare(m_data.DictionaryFile(), Qt::CaseInsensitive) == 0) {
            selected = i;
            break;
        }
    }
    m_comboLanguage->setCurrentIndex(selected);
    m_edProjectRootFolder->setText(m_data.ProjectRootFolder());
    m_edOutputRootFolder->setText(m_data.OutputRootFolder());
    m_cbOpenOutPutFolder->setChecked(m_data.OpenOutPutFolder());
    m_cbBuildToOutputFolder->setChecked(m_data.BuildToOutputFolder());
    m_sqlServer->SetValues(TSqlServerSettings::load(m_data.Settings()));
}

void TfmOptions::ApplyValues() {
    // With no language listed or none chosen, the loaded language stays.
    const int index = m_comboLanguage->currentIndex();
    // LoadDictionary runs first. If it throws, none of the setters below run, so nothing else is
    // stored.
    if (index >= 0 && index < m_languageFiles.size())
        m_data.LoadDictionary(m_languageFiles[index]);
    // Surrounding spaces are removed, so " /proj " is stored as "/proj".
    m_data.SetProjectRootFolder(m_edProjectRootFolder->text().trimmed());
    m_data.SetOutputRootFolder(m_edOutputRootFolder->text().trimmed());
    m_data.SetOpenOutPutFolder(m_cbOpenOutPutFolder->isChecked());
    m_data.SetBuildToOutputFolder(m_cbBuildToOutputFolder->isChecked());
    TSqlServerSettings::setCurrent(m_data.Settings(), m_sqlServer->Values());
}

bool TfmOptions::tryAccept() {
    // A language file that cannot be loaded keeps the dialog open.
    if (!Messages::RunCommand(this, [this] { ApplyValues(); }))
        return false;
    // The base class's accept is called directly; calling this->accept would enter tryAccept
    // again.
    TfmCommonForm::accept();
    return true;
}

void TfmOptions::accept() {
    // The bool result is dropped here; callers that need it use tryAccept.
    tryAccept();
}

void TfmOptions::chooseFolder(QLineEdit* edit) {
    // The folder dialog starts at the edit's current text. Its caption comes from the dictionary
    // key "SelectFolder", with a built-in fallback.
    const QString folder = FileDialogs::ChooseFolder(
        this, m_data.GetText(QStringLiteral("SelectFolder"), QString::fromUtf8("选择文件夹")),
        edit->text());
    // An empty result means the dialog was cancelled, and the edit is left unchanged.
    if (!folder.isEmpty())
        edit->setText(folder);
}
