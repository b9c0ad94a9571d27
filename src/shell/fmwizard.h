#pragma once

#include "fmcommonform.h"
#include "gui/uiclient.h"
#include "platform/bdeconfig.h"
#include "project/newprojectanswers.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TBdeAliasList;
class TSetupData;

// The project wizard: six pages, one shown at a time (general, details, files to import, BDE,
// ODBC data sources, shortcuts and .reg file), with Back, Next (Finish on the last page) and
// Cancel. The caption is the visible page's caption. Next stays disabled until a product name
// is typed; typing the company or the product name proposes the installation folder. Finish
// ends with the OK result; the caller then reads Answers(). The wizard changes nothing itself.
class TfmWizard : public TfmCommonForm, public TUIShowHandler {
    Q_OBJECT

public:
    enum Page { General, Detail, Folder, BDE, ODBC, ShortCut, PageCount };

    explicit TfmWizard(TSetupData& data, QWidget* parent = nullptr);

    // What the wizard was answered, for the new project.
    TNewProjectAnswers Answers() const;
    // The extension list, one entry a line (CR LF between them).
    QString ExtensionText() const;
    // The ticked data sources in list order, each "name=origin" (1 the user's, 2 the
    // machine's) followed by CR LF.
    QString DataSourceText() const;
    // The alias table as a BDE runtime keeps it (BdeAliases::toText).
    QString AliasText() const;

    int PageIndex() const;
    // Next: one page on, or Finish (the OK result) on the last page. Does nothing while Next is
    // disabled.
    void Next();
    // One page back; nothing on the first page.
    void Back();
    // "加入": the extension typed, upper-cased, trimmed and with a leading ".", appended to the
    // list (also when it is listed already); a blank entry adds nothing. Clears the entry.
    void AddExtension();
    // Removes the selected entries of the extension list (the Delete key in the list).
    void DeleteExtensions();
    // The main program choices: the "*.exe" files directly in the import folder when the folder
    // import takes .EXE files; the previous choice stays chosen when it is still listed.
    void RebuildMainFileList();

    // For the dialog runner: the OK result is only reached by Next on the last page.
    Q_INVOKABLE bool tryAccept();

    void FormShow() override;

    QTabWidget* PageControl1() const { return m_pages; }
    QPushButton* btnBack() const { return m_btnBack; }
    QPushButton* btnNext() const { return m_btnNext; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    QLineEdit* edCompany() const { return m_edCompany; }
    QLineEdit* edProduct() const { return m_edProduct; }
    QLineEdit* edVersion() const { return m_edVersion; }
    QComboBox* ComboDefaultPath() const { return m_comboDefaultPath; }
    QCheckBox* CheckBoxUninstall() const { return m_checkUninstall; }
    QLineEdit* BtnEditFolder() const { return m_editFolder; }
    QToolButton* btnChooseFolder() const { return m_btnChooseFolder; }
    QCheckBox* CheckBoxIncludeSubFolder() const { return m_checkSubFolders; }
    QRadioButton* RadioBtnIncludeFile() const { return m_radioInclude; }
    QRadioButton* RadioBtnExcludeFile1() const { return m_radioExclude; }
    QLineEdit* EditFileExt() const { return m_editExt; }
    QPushButton* btnAddExt() const { return m_btnAddExt; }
    QListWidget* ListBoxExts() const { return m_listExts; }
    QCheckBox* CheckBoxBDE() const { return m_checkBde; }
    QComboBox* ComboBoxBDEType() const { return m_comboBdeType; }
    TBdeAliasList* AliasList() const { return m_aliases; }
    QTreeWidget* CheckListODBC() const { return m_checkListOdbc; }
    QComboBox* ComboMainFile() const { return m_comboMainFile; }
    QCheckBox* CheckBoxCreatePrograms() const { return m_checkPrograms; }
    QCheckBox* CheckBoxCreateDesktopShortcut() const { return m_checkDesktop; }
    QCheckBox* CheckBoxUninstallShortcut() const { return m_checkUninstallShortcut; }
    QLineEdit* editRegFile() const { return m_editRegFile; }
    QToolButton* btnChooseRegFile() const { return m_btnChooseRegFile; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createGeneralPage();
    QWidget* createDetailPage();
    QWidget* createFolderPage();
    QWidget* createBdePage();
    QWidget* createOdbcPage();
    QWidget* createShortCutPage();
    void listDataSources();
    // Company or product name changed: the proposed folder and the Next button.
    void namesChanged();
    void showPage(int index);
    void chooseFolder();
    void chooseRegFile();
    // Whether the folder import takes files with the extension ".EXE".
    bool importsExeFiles() const;

    TSetupData& m_data;
    TBdeConfig m_bde;
    QTabWidget* m_pages = nullptr;
    QLabel* m_picture = nullptr;
    QPushButton* m_btnBack = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnCancel = nullptr;

    QLineEdit* m_edCompany = nullptr;
    QLineEdit* m_edProduct = nullptr;
    QLineEdit* m_edVersion = nullptr;
    QComboBox* m_comboDefaultPath = nullptr;
    QCheckBox* m_checkUninstall = nullptr;

    QLineEdit* m_editPublisher = nullptr;
    QLineEdit* m_editHelpLink = nullptr;
    QLineEdit* m_editContact = nullptr;
    QLineEdit* m_editSupport = nullptr;
    QLineEdit* m_editReadme = nullptr;
    QLineEdit* m_editUpdate = nullptr;
    QLineEdit* m_editComments = nullptr;

    QLineEdit* m_editFolder = nullptr;
    QToolButton* m_btnChooseFolder = nullptr;
    QCheckBox* m_checkSubFolders = nullptr;
    QRadioButton* m_radioInclude = nullptr;
    QRadioButton* m_radioExclude = nullptr;
    QLineEdit* m_editExt = nullptr;
    QPushButton* m_btnAddExt = nullptr;
    QListWidget* m_listExts = nullptr;

    QCheckBox* m_checkBde = nullptr;
    QComboBox* m_comboBdeType = nullptr;
    TBdeAliasList* m_aliases = nullptr;

    QTreeWidget* m_checkListOdbc = nullptr;
    QLabel* m_odbcSource = nullptr;

    QComboBox* m_comboMainFile = nullptr;
    QCheckBox* m_checkPrograms = nullptr;
    QCheckBox* m_checkDesktop = nullptr;
    QCheckBox* m_checkUninstallShortcut = nullptr;
    QLineEdit* m_editRegFile = nullptr;
    QToolButton* m_btnChooseRegFile = nullptr;
};
