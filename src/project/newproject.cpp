/*
 * Resets a TSetupData to a new project built from wizard answers or defaults. Header settings are
 * set first. Then every project table is emptied, and some are refilled with the default package,
 * the install, programs and desktop folders, registry roots and an optional BDE runtime row. The
 * importer brings in the source folder's files only after the view's tree is rebuilt, so shortcuts
 * to the main program are added afterwards by finding its imported row. ODBC sources and a .reg
 * file are imported next, and the modified flag and product-name signal come last.
 */
#include "base/errors.h"
#include "dictionary.h"
#include "memtable.h"
#include "newprojectanswers.h"
#include "newprojectimporter.h"
#include "projectview.h"
#include "setupdata.h"
#include "tablefields.h"

#include <QDir>
#include <QFileInfo>

#include "../platform/guid.h"

namespace {

using namespace TableField;

// Each folder is tied to package 1, the package row NewProject creates with that Id. An empty name
// is stored as null. The returned Id is read after post() from the table's current row.
int appendFolder(TMemTable& folders, int parent, const QString& name, const QString& displayName,
                 int uninstallOption) {
    folders.append();
    folders.setValue(TableField::PackageId, 1);
    folders.setValue(TableField::ParentId, parent);
    folders.setValue(TableField::Name, name.isEmpty() ? QVariant() : QVariant(name));
    folders.setValue(TableField::DisplayName, displayName);
    folders.setValue(TableField::UninstallOption, uninstallOption);
    folders.post();
    return folders.asInteger(TableField::Id);
}

void appendRegistryRoot(TMemTable& keys, int parent, const QString& name, int type) {
    keys.append();
    keys.setValue(TableField::PackageId, 1);
    keys.setValue(TableField::ParentId, parent);
    keys.setValue(TableField::Name, name);
    keys.setValue(TableField::IsRoot, true);
    // A type of 0 leaves the Type field unset instead of storing 0.
    if (type != 0)
        keys.setValue(TableField::Type, type);
    keys.post();
}

void appendShortcut(TMemTable& shortcuts, int folder, int target, const QString& name,
                    const QString& url) {
    shortcuts.append();
    shortcuts.setValue(TableField::FolderId, folder);
    shortcuts.setValue(TableField::TargetId, target);
    shortcuts.setValue(TableField::DisplayName, name);
    // New shortcuts use -1 for both icon fields. Url is set only when one is given.
    shortcuts.setValue(TableField::IconFileId, -1);
    shortcuts.setValue(TableField::IconIndex, -1);
    if (!url.isEmpty())
        shortcuts.setValue(TableField::Url, url);
    shortcuts.post();
}

// The row of `folder` that holds the file `path`, 0 when there is none. The import stores
// absolute paths without "." segments or doubled separators, while `path` may be relative or
// not normalised, or reach the file through other links: the paths are compared as canonical
// paths.
int importedFileId(const TMemTable& files, int folder, const QString& path) {
    const QFileInfo wanted(path);
    const QString absolute = QDir::cleanPath(wanted.absoluteFilePath());
    // The fast path matches folder and cleaned absolute path, case-insensitively. For example, a
    // relative "bin/../app.exe" becomes its absolute path without the ".." segment before the
    // lookup.
    const std::vector<TRowRef> same =
        files.rowsWhere(FolderId + QLatin1Char(';') + FileName, {folder, absolute}, true);
    if (!same.empty())
        return same.front().asInteger(Id);
    const QString canonical = wanted.canonicalFilePath();
    // canonicalFilePath() is empty when the file does not exist, so no row can match.
    if (canonical.isEmpty())
        return 0;
    // Only rows with the same file name can name the same file.
    for (const TRowRef& row : files.rowsWhere(FolderId, folder)) {
        const QFileInfo info(row.asString(FileName));
        // The cheap file-name comparison runs before canonicalFilePath(), which goes to the file
        // system for every row it is called on.
        if (info.fileName().compare(wanted.fileName(), Qt::CaseInsensitive) == 0 &&
            info.canonicalFilePath() == canonical)
            return row.asInteger(Id);
    }
    return 0;
}

} // namespace

void TSetupData::NewProject() {
    // Uses defaults only; fromWizard false leaves the new project marked unmodified.
    NewProject(TNewProjectAnswers{}, false);
}

void TSetupData::NewProject(const TNewProjectAnswers& given, bool fromWizard) {
    TNewProjectAnswers a = given;
    // The product name is settled first because the default install path below is built from it.
    // For example, "Foo" gives "<PROGRAM_FILES>\Foo".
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

    // The package row gets Id 1 explicitly, and the PackageId values of the folders, registry
    // roots and runtime row below rely on it.
    TMemTable& packages = *m_packages;
    packages.emptyTable();
    packages.append();
    packages.setValue(TableField::Id, 1);
    packages.setValue(TableField::ParentId, 0);
    packages.setValue(TableField::Name,
                      GetText(QStringLiteral("DefaultPackage"), QString::fromUtf8("默认包")));
    packages.setValue(TableField::Default, true);
    packages.setValue(TableField::Visible, false);
    packages.setValue(TableField::Customizable, false);
    // Each name in the list is a boolean field of the package row, and each is switched on.
    for (const char* group :
         {"Files", "Registrys", "Commands", "FileTypes", "ODBC", "RunTimes", "MSDatabases", "MTS"})
        packages.setValue(QString::fromLatin1(group), true);
    packages.post();

    TMemTable& folders = *m_folders;
    folders.emptyTable();
    // Display names come from special folders 1, 2 and 3 of the named lists. The product menu
    // folder exists only when a.productMenu is set; it sits under the programs folder with a null
    // name and shows the product name.
    const int appFolder =
        appendFolder(folders, 0, QStringLiteral("<INSTALL>"), m_namedLists.specialFolderName(1), 0);
    const int programsFolder = appendFolder(folders, 0, QStringLiteral("<PROGRAMS>"),
                                            m_namedLists.specialFolderName(2), 1);
    int productMenuFolder = 0;
    if (a.productMenu)
        productMenuFolder = appendFolder(folders, programsFolder, QString(), ProductName(), 0);
    const int desktopFolder =
        appendFolder(folders, 0, QStringLiteral("<DESKTOP>"), m_namedLists.specialFolderName(3), 1);

    // Files and shortcuts are refilled only by the import and the shortcut code further down.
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
        m_runTimes->setValue(TableField::PackageId, 1);
        m_runTimes->setValue(TableField::Type, 1);
        // The alias list is stored as one string with CRLF between the names.
        m_runTimes->setValue(TableField::Params, a.bdeFull ? QStringLiteral("TYPE=Full")
                                                           : QStringLiteral("TYPE=Small"));
        m_runTimes->setValue(TableField::SubParams, a.bdeAliases.join(QStringLiteral("\r\n")));
        m_runTimes->post();
    }
    m_optionals->emptyTable();

    // The tree is rebuilt before the import, because files come in through the tree's directory
    // import.
    if (m_view)
        m_view->rebuildTree();

    // Files come in through the tree's directory import (the wizard's importer).
    if (!a.sourceFolder.isEmpty() && QFileInfo(a.sourceFolder).isDir() && m_importer)
        m_importer->importDirectory(appFolder, a);

    // Returns 0 when there is no main program or source folder. Otherwise the main program's path
    // is resolved against the source folder and looked up among the rows imported into the install
    // folder.
    const auto findMainProgram = [&]() -> int {
        if (a.mainProgram.isEmpty() || a.sourceFolder.isEmpty())
            return 0;
        return importedFileId(*m_files, appFolder, QDir(a.sourceFolder).filePath(a.mainProgram));
    };
    if (a.productMenu) {
        const int target = findMainProgram();
        // The shortcut is added only when the main program was found among the imported files.
        if (target)
            appendShortcut(*m_shortCuts, productMenuFolder, target, ProductName(), QString());
        if (a.uninstallShortcut) {
            QString name = GetText(QStringLiteral("UninstallProduct"),
                                   QString::fromUtf8("卸载 <PRODUCT_NAME>"));
            // Only the first <PRODUCT_NAME> is replaced; 14 is that token's length.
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

    // Only a project from the wizard starts out modified. The signal and the view refresh come
    // after all tables are filled.
    SetModified(fromWizard);
    emit OnProducNameChange(this);
    if (m_view)
        m_view->refreshSelection();
}
