#pragma once

#include "dictionary.h"
#include "namedlists.h"
#include "projectparams.h"
#include "settings.h"
#include "undostack.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QStringList>

class TMemTable;
class TProjectView;
class TNewProjectImporter;
class TGlobal;
struct TNewProjectAnswers;

// The project document: the project tables, the parameters, the id counter, the modified flag,
// the custom icons, the auxiliary text, the dictionary and the user's settings. One instance
// lives as long as the program; new, open and wizard replace its content in place.
class TSetupData : public QObject {
    Q_OBJECT

public:
    explicit TSetupData(QObject* parent = nullptr);
    ~TSetupData() override;

    // --- Tables (handed over by the data module) ---------------------------------------------
    TMemTable* Packages() const { return m_packages; }
    TMemTable* Folders() const { return m_folders; }
    TMemTable* Files() const { return m_files; }
    TMemTable* ShortCuts() const { return m_shortCuts; }
    TMemTable* RegistryKeys() const { return m_registryKeys; }
    TMemTable* RegistryValues() const { return m_registryValues; }
    TMemTable* Commands() const { return m_commands; }
    TMemTable* FileTypes() const { return m_fileTypes; }
    TMemTable* FileTypeCommands() const { return m_fileTypeCommands; }
    TMemTable* SQLDBs() const { return m_sqlDbs; }
    TMemTable* MTSApplications() const { return m_mtsApplications; }
    TMemTable* MTSComponents() const { return m_mtsComponents; }
    TMemTable* RunTimes() const { return m_runTimes; }
    TMemTable* Optionals() const { return m_optionals; }
    TMemTable* Setups() const { return m_setups; }
    TMemTable* FolderUnInstOptions() const { return m_folderUnInstOption; }
    TMemTable* FileReplaceOptions() const { return m_fileReplace; }

    // Each setter hooks the table's after-post and after-delete to SetModified(true).
    void SetPackages(TMemTable* t);
    void SetFolders(TMemTable* t);
    void SetFiles(TMemTable* t);
    void SetShortCuts(TMemTable* t);
    void SetRegistryKeys(TMemTable* t);
    void SetRegistryValues(TMemTable* t);
    void SetCommands(TMemTable* t);
    void SetFileTypes(TMemTable* t);
    void SetFileTypeCommands(TMemTable* t);
    void SetSQLDBs(TMemTable* t);
    void SetMTSApplications(TMemTable* t);
    void SetMTSComponents(TMemTable* t);
    void SetRunTimes(TMemTable* t);
    void SetOptionals(TMemTable* t);
    // Not project data: stores the reference only.
    void SetSetups(TMemTable* t) { m_setups = t; }
    void SetLookupTables(TMemTable* folderUnInstOption, TMemTable* fileReplace);

    // The project tables in project file order.
    QList<TMemTable*> ProjectTables() const;

    void SetGlobal(TGlobal* global) { m_global = global; }
    TGlobal* Global() const { return m_global; }
    void SetView(TProjectView* view) { m_view = view; }
    TProjectView* View() const { return m_view; }
    void SetImporter(TNewProjectImporter* importer) { m_importer = importer; }

    // --- Ids and modified flag -----------------------------------------------------------------
    qint32 NewId();
    qint32 IdCounter() const { return m_idCounter; }
    void SetIdCounter(qint32 value) { m_idCounter = value; }
    bool Modified() const { return m_modified; }
    // Not modified also makes the present state the saved one of the undo history.
    void SetModified(bool value);

    // --- Undo and redo -------------------------------------------------------------------------
    // The history of the project tables and of the parameters and icons. User commands open a
    // step (TUndoScope) around what they change; opening or creating a project clears it.
    TUndoStack& UndoStack() { return m_undo; }
    // Steps back or forward, sets the modified flag from the history's clean state and lets the
    // view show the restored rows. Errors of the tables are thrown (the history is then cleared).
    void Undo();
    void Redo();

    // --- Parameters ----------------------------------------------------------------------------
    const TProjectParams& Params() const { return m_params; }
    QString Param(const QString& name) const { return m_params.value(name); }
    void SetParam(const QString& name, const QString& value) { m_params.setValue(name, value); }
    void SetParamLines(const QStringList& lines) { m_params.setLines(lines); }

    QString ProductName() const { return Param(QStringLiteral("ProductName")); }
    void SetProductName(const QString& value);
    QString CompanyName() const { return Param(QStringLiteral("CompanyName")); }
    void SetCompanyName(const QString& v) { setTextParam(QStringLiteral("CompanyName"), v); }
    QString Version() const { return Param(QStringLiteral("Version")); }
    void SetVersion(const QString& v) { setTextParam(QStringLiteral("Version"), v); }
    QString Publisher() const { return Param(QStringLiteral("Publisher")); }
    void SetPublisher(const QString& v) { setTextParam(QStringLiteral("Publisher"), v); }
    QString HelpLink() const { return Param(QStringLiteral("HelpLink")); }
    void SetHelpLink(const QString& v) { setTextParam(QStringLiteral("HelpLink"), v); }
    QString Contact() const { return Param(QStringLiteral("Contact")); }
    void SetContact(const QString& v) { setTextParam(QStringLiteral("Contact"), v); }
    QString Support() const { return Param(QStringLiteral("Support")); }
    void SetSupport(const QString& v) { setTextParam(QStringLiteral("Support"), v); }
    QString Readme() const { return Param(QStringLiteral("Readme")); }
    void SetReadme(const QString& v) { setTextParam(QStringLiteral("Readme"), v); }
    QString Comments() const { return Param(QStringLiteral("Comments")); }
    void SetComments(const QString& v) { setTextParam(QStringLiteral("Comments"), v); }
    QString Update() const { return Param(QStringLiteral("Update")); }
    void SetUpdate(const QString& v) { setTextParam(QStringLiteral("Update"), v); }
    QString InstallPath() const { return Param(QStringLiteral("InstallPath")); }
    void SetInstallPath(const QString& v) { setTextParam(QStringLiteral("InstallPath"), v); }
    QString SetupClassName() const { return Param(QStringLiteral("SetupClassName")); }
    void SetSetupClassName(const QString& v) { setTextParam(QStringLiteral("SetupClassName"), v); }
    QString BuildSetupFile() const { return Param(QStringLiteral("BuildSetupFile")); }
    void SetBuildSetupFile(const QString& v) { setTextParam(QStringLiteral("BuildSetupFile"), v); }

    // Missing: written as "True" and read as true.
    bool Uninstall();
    void SetUninstall(bool value) { setBoolParam(QStringLiteral("Uninstall"), value, true); }
    // Missing: written as "False" and read as false.
    bool IsPatch();
    void SetIsPatch(bool value) { setBoolParam(QStringLiteral("IsPatch"), value, false); }

    QString ProjectId() const { return Param(QStringLiteral("PROJECT_ID")); }
    void SetProjectId(const QString& v) { SetParam(QStringLiteral("PROJECT_ID"), v); }

    // Stored with every line break (CR LF, LF or CR) as "<BR>"; read back with CR LF.
    QString SetupParams() const;
    void SetSetupParams(const QString& value);

    // Missing: written as "0". Not a number: EConvertError.
    qint64 VolumeSize();
    // Refuses a size below the setup runtime's size (VolumeSizeTooSmall) and a missing setup
    // component (WrongSetupFile).
    void SetVolumeSize(qint64 value);

    QString OutPutFolder() const { return Param(QStringLiteral("OutPutFolder")); }
    void SetOutPutFolder(const QString& value);

    // 0 none, 1 fastest, 2 default, 3 maximum. Not a number: written as "2".
    int CompressionLevel();
    void SetCompressionLevel(int value);

    int IconTarget() const { return intParam(QStringLiteral("ICON_TARGET"), -1); }
    void SetIconTarget(int v) { SetParam(QStringLiteral("ICON_TARGET"), QString::number(v)); }
    int IconIndex() const { return intParam(QStringLiteral("ICON_INDEX"), -1); }
    void SetIconIndex(int v) { SetParam(QStringLiteral("ICON_INDEX"), QString::number(v)); }

    // --- Icons, auxiliary text, clipboard --------------------------------------------------------
    const QByteArray& SetupIcon() const { return m_setupIcon; }
    const QByteArray& UninstallIcon() const { return m_uninstallIcon; }
    void SetSetupIcon(const QByteArray& image);
    void SetUninstallIcon(const QByteArray& image);
    const QString& AuxText() const { return m_auxText; }
    void SetAuxText(const QString& text);
    QStringList& ClipboardEntries() { return m_clipboard; }

    // --- Queries -------------------------------------------------------------------------------
    // SetupFile of the cdSetups row whose ClassName is SetupClassName; WrongSetupFile if none.
    QString GetSetupFile() const;
    QString GetPackagePath(int packageId) const;
    // Root and path of a registry key row; FolderIDNotFound if there is none.
    void GetRegistryKeyPath(int keyId, QString& root, QString& path) const;
    int GetObjectCount() const;

    // --- Project -------------------------------------------------------------------------------
    // A blank project, or one made from the wizard's answers.
    void NewProject(const TNewProjectAnswers& answers, bool fromWizard);
    void NewProject();
    void SaveToStream(QIODevice& stream);
    // The same as a copy (a recovery copy): the project stays modified as it was.
    void SaveCopyToStream(QIODevice& stream);
    void LoadFromStream(QIODevice& stream);
    // Writes a temporary file beside the target and replaces the target only when complete.
    // Returns the names of the parameters that the ANSI code page cannot hold (saved with "?"
    // in place of those characters; ParamsNotInCodePage), so that the caller can warn.
    QStringList SaveToFile(const QString& fileName);
    // A file that cannot be read leaves the open project exactly as it was.
    void LoadFromFile(const QString& fileName);

    // --- Dictionary ----------------------------------------------------------------------------
    QString GetText(const QString& key, const QString& def) const;
    void LoadDictionary(const QString& fileName);
    const TDictionary& Dictionary() const { return m_dictionary; }
    const TNamedLists& NamedLists() const { return m_namedLists; }
    QString DictionaryFile() const { return m_dictionary.fileName(); }
    // Rebuilds the rows of the two lookup tables from the dictionary.
    void RebuildLookupTables();

    // --- Settings ------------------------------------------------------------------------------
    // Reads Config.ini and Vexor.ini and loads the language file they name (or the default one).
    void LoadSettings();
    void SaveSettings();
    TSettings& Settings() { return m_settings; }
    const TSettings& Settings() const { return m_settings; }
    QString ProjectRootFolder() const { return m_settings.projectRootFolder(); }
    void SetProjectRootFolder(const QString& v) { m_settings.setProjectRootFolder(v); }
    QString OutputRootFolder() const { return m_settings.outputRootFolder(); }
    void SetOutputRootFolder(const QString& v) { m_settings.setOutputRootFolder(v); }
    bool OpenOutPutFolder() const { return m_settings.openOutPutFolder(); }
    void SetOpenOutPutFolder(bool v) { m_settings.setOpenOutPutFolder(v); }
    bool BuildToOutputFolder() const { return m_settings.buildToOutputFolder(); }
    void SetBuildToOutputFolder(bool v) { m_settings.setBuildToOutputFolder(v); }
    int CompressionThreads() const { return m_settings.compressionThreads(); }
    void SetCompressionThreads(int threads) { m_settings.setCompressionThreads(threads); }
    // Format version written into project files; from Vexor.ini unless set.
    QString InterVersion() const { return m_interVersion; }
    void SetInterVersion(const QString& v) { m_interVersion = v; }

signals:
    void OnModifiedChanged(TSetupData* sender);
    void OnProducNameChange(TSetupData* sender);
    // A language file was loaded: the look re-applies every form.
    void OnDictionaryLoaded(TSetupData* sender);

private:
    friend class TProjectFile;

    void hookTable(TMemTable*& slot, TMemTable* table);
    void moveInHistory(bool forward);
    void historyMoved();
    void setTextParam(const QString& name, const QString& value);
    bool boolParam(const QString& name, bool missingValue);
    void setBoolParam(const QString& name, bool value, bool missingValue);
    int intParam(const QString& name, int missingValue) const;
    void clearTables();

    TMemTable* m_packages = nullptr;
    TMemTable* m_folders = nullptr;
    TMemTable* m_files = nullptr;
    TMemTable* m_shortCuts = nullptr;
    TMemTable* m_registryKeys = nullptr;
    TMemTable* m_registryValues = nullptr;
    TMemTable* m_commands = nullptr;
    TMemTable* m_fileTypes = nullptr;
    TMemTable* m_fileTypeCommands = nullptr;
    TMemTable* m_sqlDbs = nullptr;
    TMemTable* m_mtsApplications = nullptr;
    TMemTable* m_mtsComponents = nullptr;
    TMemTable* m_runTimes = nullptr;
    TMemTable* m_optionals = nullptr;
    TMemTable* m_setups = nullptr;
    TMemTable* m_folderUnInstOption = nullptr;
    TMemTable* m_fileReplace = nullptr;

    TGlobal* m_global = nullptr;
    TProjectView* m_view = nullptr;
    TNewProjectImporter* m_importer = nullptr;

    TProjectParams m_params;
    TUndoStack m_undo;
    qint32 m_idCounter = 0;
    bool m_modified = false;
    QByteArray m_setupIcon;
    QByteArray m_uninstallIcon;
    QString m_auxText;
    QStringList m_clipboard;

    TDictionary m_dictionary;
    TNamedLists m_namedLists;

    TSettings m_settings{&m_dictionary};
    QString m_interVersion;
};
