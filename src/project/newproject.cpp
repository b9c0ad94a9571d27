#include "base/errors.h"
#include "dictionary.h"
#include "memtable.h"
#include "newprojectanswers.h"
#include "newprojectimporter.h"
#include "projectview.h"
#include "setupdata.h"

#include <QDir>
#include <QFileInfo>

#include "../platform/guid.h"

namespace {

int appendFolder(TMemTable& folders, int parent, const QString& name, const QString& displayName,
                 int uninstallOption) {
    folders.append();
    folders.setValue(QStringLiteral("Package_id"), 1);
    folders.setValue(QStringLiteral("Parent_id"), parent);
    folders.setValue(QStringLiteral("Name"), name.isEmpty() ? QVariant() : QVariant(name));
    folders.setValue(QStringLiteral("DisplayName"), displayName);
    folders.setValue(QStringLiteral("UninstallOption"), uninstallOption);
    folders.post();
    return folders.asInteger(QStringLiteral("id"));
}

void appendRegistryRoot(TMemTable& keys, int parent, const QString& name, int type) {
    keys.append();
    keys.setValue(QStringLiteral("package_id"), 1);
    keys.setValue(QStringLiteral("parent_id"), parent);
    keys.setValue(QStringLiteral("name"), name);
    keys.setValue(QStringLiteral("isRoot"), true);
    if (type != 0)
        keys.setValue(QStringLiteral("type"), type);
    keys.post();
}

void appendShortcut(TMemTable& shortcuts, int folder, int target, const QString& name,
                    const QString& url) {
    shortcuts.append();
    shortcuts.setValue(QStringLiteral("folder_id"), folder);
    shortcuts.setValue(QStringLiteral("target_id"), target);
    shortcuts.setValue(QStringLiteral("DisplayName"), name);
    shortcuts.setValue(QStringLiteral("Icon_file_id"), -1);
    shortcuts.setValue(QStringLiteral("icon_index"), -1);
    if (!url.isEmpty())
        shortcuts.setValue(QStringLiteral("URL"), url);
    shortcuts.post();
}

// The row of `folder` that holds the file `path`, 0 when there is none. The import stores
// absolute paths without "." segments or doubled separators, while `path` may be relative or
// not normalised, or reach the file through other links: the paths are compared as canonical
// paths.
int importedFileId(TMemTable& files, int folder, const QString& path) {
    const QFileInfo wanted(path);
    const QString absolute = QDir::cleanPath(wanted.absoluteFilePath());
    const QString fileId = QStringLiteral("id");
    if (files.locate(QStringLiteral("folder_id;file_name"), {folder, absolute}, true))
        return files.asInteger(fileId);
    const QString canonical = wanted.canonicalFilePath();
    if (canonical.isEmpty())
        return 0;
    // Only rows with the same file name can name the same file.
    files.setFiltered(false);
    for (files.first(); !files.eof(); files.next()) {
        if (files.asInteger(QStringLiteral("folder_id")) != folder)
            continue;
        const QFileInfo row(files.asString(QStringLiteral("file_name")));
        if (row.fileName().compare(wanted.fileName(), Qt::CaseInsensitive) == 0 &&
            row.canonicalFilePath() == canonical)
            return files.asInteger(fileId);
    }
    return 0;
}

} // namespace

void TSetupData::NewProject() {
    NewProject(TNewProjectAnswers{}, false);
}

void TSetupData::NewProject(const TNewProjectAnswers& given, bool fromWizard) {
    TNewProjectAnswers a = given;
    if (a.productName.isEmpty())
        a.productName = GetText(QStringLiteral("MyApplication"), QString::fromUtf8("我的应用软件"));
    if (a.installPath.isEmpty())
        a.installPath = QStringLiteral("<PROGRAM_FILES>\\") + a.productName;

    m_setupIcon.clear();
    m_uninstallIcon.clear();
    m_auxText.clear();

    SetProjectId(PlatformGuid::newGuidText());
    SetVolumeSize(0);
    SetCompanyName(a.companyName);
    SetProductName(QString());
    SetProductName(a.productName);
    SetVersion(a.version);
    SetInstallPath(a.installPath);
    SetUninstall(a.uninstall);
    SetPublisher(a.publisher);
    SetHelpLink(a.helpLink);
    SetContact(a.contact);
    SetSupport(a.support);
    SetReadme(a.readme);
    SetUpdate(a.update);
    SetComments(a.comments);
    SetIsPatch(false);
    SetVolumeSize(0);
    SetCompressionLevel(2);
    m_idCounter = 1000;

    TMemTable& packages = *m_packages;
    packages.emptyTable();
    packages.append();
    packages.setValue(QStringLiteral("id"), 1);
    packages.setValue(QStringLiteral("parent_id"), 0);
    packages.setValue(QStringLiteral("name"),
                      GetText(QStringLiteral("DefaultPackage"), QString::fromUtf8("默认包")));
    packages.setValue(QStringLiteral("default"), true);
    packages.setValue(QStringLiteral("visible"), false);
    packages.setValue(QStringLiteral("Customizable"), false);
    for (const char* group :
         {"Files", "Registrys", "Commands", "FileTypes", "ODBC", "RunTimes", "MSDatabases", "MTS"})
        packages.setValue(QString::fromLatin1(group), true);
    packages.post();

    TMemTable& folders = *m_folders;
    folders.emptyTable();
    const int appFolder =
        appendFolder(folders, 0, QStringLiteral("<INSTALL>"), m_namedLists.specialFolderName(1), 0);
    const int programsFolder = appendFolder(folders, 0, QStringLiteral("<PROGRAMS>"),
                                            m_namedLists.specialFolderName(2), 1);
    int productMenuFolder = 0;
    if (a.productMenu)
        productMenuFolder = appendFolder(folders, programsFolder, QString(), ProductName(), 0);
    const int desktopFolder =
        appendFolder(folders, 0, QStringLiteral("<DESKTOP>"), m_namedLists.specialFolderName(3), 1);

    m_files->emptyTable();
    m_shortCuts->emptyTable();

    TMemTable& keys = *m_registryKeys;
    keys.emptyTable();
    appendRegistryRoot(keys, 0, QStringLiteral("HKEY_CURRENT_USER"), 0);
    appendRegistryRoot(keys, 0, QStringLiteral("HKEY_LOCAL_MACHINE"), 0);
    appendRegistryRoot(keys, 1, QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI"), 1);
    appendRegistryRoot(keys, 2, QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI"), 2);
    m_registryValues->emptyTable();

    for (TMemTable* t : {m_commands, m_fileTypes, m_fileTypeCommands, m_sqlDbs, m_mtsApplications,
                         m_mtsComponents})
        t->emptyTable();

    m_runTimes->emptyTable();
    if (a.installBde) {
        m_runTimes->append();
        m_runTimes->setValue(QStringLiteral("package_id"), 1);
        m_runTimes->setValue(QStringLiteral("type"), 1);
        m_runTimes->setValue(QStringLiteral("Params"), a.bdeFull ? QStringLiteral("TYPE=Full")
                                                                 : QStringLiteral("TYPE=Small"));
        m_runTimes->setValue(QStringLiteral("SubParams"),
                             a.bdeAliases.join(QStringLiteral("\r\n")));
        m_runTimes->post();
    }
    m_optionals->emptyTable();

    if (m_view)
        m_view->rebuildTree();

    // Files come in through the tree's directory import (the wizard's importer).
    if (!a.sourceFolder.isEmpty() && QFileInfo(a.sourceFolder).isDir() && m_importer)
        m_importer->importDirectory(appFolder, a);

    const auto findMainProgram = [&]() -> int {
        if (a.mainProgram.isEmpty() || a.sourceFolder.isEmpty())
            return 0;
        return importedFileId(*m_files, appFolder, QDir(a.sourceFolder).filePath(a.mainProgram));
    };
    if (a.productMenu) {
        const int target = findMainProgram();
        if (target)
            appendShortcut(*m_shortCuts, productMenuFolder, target, ProductName(), QString());
        if (a.uninstallShortcut) {
            QString name = GetText(QStringLiteral("UninstallProduct"),
                                   QString::fromUtf8("卸载 <PRODUCT_NAME>"));
            const qsizetype at = name.indexOf(QLatin1String("<PRODUCT_NAME>"));
            if (at >= 0)
                name.replace(at, 14, ProductName());
            appendShortcut(*m_shortCuts, productMenuFolder, -2, name,
                           QStringLiteral("<UNINSTALL>"));
        }
    }
    if (a.desktopShortcut) {
        const int target = findMainProgram();
        if (target)
            appendShortcut(*m_shortCuts, desktopFolder, target, ProductName(), QString());
    }

    if (m_importer) {
        if (!a.odbcSources.isEmpty())
            m_importer->importOdbcSources(a.odbcSources);
        if (!a.regFile.isEmpty() && QFileInfo(a.regFile).isFile())
            m_importer->importRegFile(a.regFile);
    }

    SetModified(fromWizard);
    emit OnProducNameChange(this);
    if (m_view)
        m_view->refreshSelection();
}
