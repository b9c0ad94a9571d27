/*
 * Writes the records of the runtime components of a setup: SQL Server client files, BDE and MDAC.
 * WriteRuntimes reads the RunTimes table, reports each row and dispatches on its type. The file
 * sources are Windows paths on this machine, read through a Wine prefix: registry reads and path
 * mapping both use m_prefix, which is resolved once in the constructor. FILE records go through
 * the shared TRecordWriter, folder records and other text records go straight to the container,
 * and REGISTRY records go through TRegistryRecords. During one BDE row, m_bdeFolder, m_bdeFiles
 * and m_drivers carry state from writeBde into packDriver and exportKey.
 */
#include "runtimerecords.h"

#include "base/errors.h"
#include "containerwriter.h"
#include "platform/registry.h"
#include "platform/winepaths.h"
#include "project/memtable.h"
#include "project/runtimeparams.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "recordtext.h"
#include "registryrecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The Windows system folder as seen from the prefix; each SQL client file is looked up here after
// mapping.
const QString kSystem = QStringLiteral("C:\\windows\\system32");

QString fileNameOf(const QString& windowsPath) {
    // Takes whichever separator comes last. With none, -1 + 1 gives index 0 and the whole string.
    // Example: C:\bde\IDPDX32.DLL gives IDPDX32.DLL. A trailing separator gives an empty name.
    const qsizetype slash = std::max(windowsPath.lastIndexOf(QLatin1Char('\\')),
                                     windowsPath.lastIndexOf(QLatin1Char('/')));
    return windowsPath.mid(slash + 1);
}

} // namespace

TRuntimeRecords::TRuntimeRecords(TSetupData& data, TContainerWriter& out, TRecordWriter& records,
                                 TRecordWriter::TReport report, TRuntimeSources sources)
    : m_data(data), m_out(out), m_records(records), m_report(std::move(report)),
      m_sources(std::move(sources)), m_prefix(TRegistry::resolvePrefix(m_sources.winePrefix)) {}

QString TRuntimeRecords::text(const QString& key, const char* def) const {
    return m_data.GetText(key, QString::fromUtf8(def));
}

QString TRuntimeRecords::BdeAliasRecordText(int packageId, int id, const TBdeAlias& alias) {
    using namespace RecordKey;
    QString params = alias.Params;
    // The alias parameters may span several lines. Turning CR LF into the literal #13#10 keeps
    // them on the single Params line of the record.
    params.replace(kCrLf, QStringLiteral("#13#10"));
    return QStringList{RecordLine(ObjectType, RecordKind::BdeAlias),
                       RecordLine(PackageId, packageId),
                       RecordLine(Id, id),
                       RecordLine(AliasName, alias.Name),
                       RecordLine(DriveName, alias.DriveName),
                       RecordLine(Params, params),
                       RecordLine(Uninstall, RecordBool(alias.Uninstall))}
        .join(kCrLf);
}

QString TRuntimeRecords::MdacRecordText(int packageId, int id, const QString& params) {
    using namespace RecordKey;
    // MinVersion defaults to 2.6 only when the key is absent; a key that is present but empty
    // gives an empty version.
    const QString version = RuntimeParams::contains(params, QStringLiteral("MinVersion"))
                                ? RuntimeParams::value(params, QStringLiteral("MinVersion"))
                                : QStringLiteral("2.6");
    // AutoDetect is set only when AlwaysInstall is exactly N, and IncludeFile only when TYPE is
    // exactly Local.
    const bool autoDetect =
        RuntimeParams::value(params, QStringLiteral("AlwaysInstall")) == QLatin1String("N");
    const bool include =
        RuntimeParams::value(params, QStringLiteral("TYPE")) == QLatin1String("Local");
    QString text;
    // Unlike the other record texts, every line here ends with CR LF, the last one included.
    for (const QString& line :
         {RecordLine(ObjectType, RecordKind::Mdac), RecordLine(PackageId, packageId),
          RecordLine(Id, id), RecordLine(AutoDetect, RecordBool(autoDetect)),
          RecordLine(Version, version), RecordLine(IncludeFile, RecordBool(include))})
        text += line + kCrLf;
    return text;
}

QStringList TRuntimeRecords::BdeSmallFiles() {
    return {QStringLiteral("blw32.dll"),    QStringLiteral("idapi32.dll"),
            QStringLiteral("fareast.btl"),  QStringLiteral("usa.btl"),
            QStringLiteral("idr20009.dll"), QStringLiteral("bantam.dll"),
            QStringLiteral("charset.cvb"),  QStringLiteral("idasci32.dll"),
            QStringLiteral("iddao32.dll"),  QStringLiteral("iddbas32.dll"),
            QStringLiteral("idodbc32.dll"), QStringLiteral("idpdx32.dll"),
            QStringLiteral("idbat32.dll"),  QStringLiteral("iddr32.dll"),
            QStringLiteral("idqbe32.dll"),  QStringLiteral("idSql32.dll")};
}

QString TRuntimeRecords::BdeTargetFolder() {
    return QStringLiteral("<COMMON_FILES>\\Borland Shared\\BDE");
}

QString TRuntimeRecords::linuxPath(const QString& windowsPath) const {
    const QString path = WinePaths::toLinuxPath(windowsPath, m_prefix);
    // An unmapped path still names what was looked for in the file-open message.
    return path.isEmpty() ? windowsPath : path;
}

void TRuntimeRecords::carry(int packageId, int id, const QString& source,
                            const QString& destination, int replaceOption) {
    // Every runtime file is carried as visible, read-only, not registered and removed on
    // uninstall. Only the replace option varies: 1 for SQL client files, 0 for BDE files and 2 for
    // the MDAC installer.
    m_records.WriteFileRecord(packageId, id, destination, source, true, true, false, true,
                              replaceOption);
}

void TRuntimeRecords::WriteRuntimes() {
    struct Row {
        int id, packageId, type;
    };
    std::vector<Row> rows;
    // Only id, package and type are copied during the traversal. The parameters are fetched by id
    // after reporting, and a row that is no longer found at that point is skipped.
    TRecordWriter::ForEachRow(m_data.RunTimes(), QString(), [&](const TRowRef& t) {
        rows.push_back({t.asInteger(TableField::Id), t.asInteger(TableField::PackageId),
                        t.asInteger(TableField::Type)});
    });
    const TMemTable* table = m_data.RunTimes();
    for (const Row& r : rows) {
        // Reporting lets the user interface run: the parameters are read after it.
        switch (r.type) {
        case RuntimeKind::MSSQLClient:
            m_report(text(QStringLiteral("CompilingMSSQLClient"), "正在打包SQL SERVER客户端..."),
                     1);
            writeSqlClient(r.packageId, r.id);
            break;
        case RuntimeKind::BDE: {
            m_report(text(QStringLiteral("CompilingBDE"), "正在打包BDE..."), 1);
            const TRowRef row = table->rowById(r.id);
            if (row)
                writeBde(r.packageId, r.id, row.asString(TableField::Params),
                         row.asString(TableField::SubParams));
            break;
        }
        case RuntimeKind::MDAC: {
            m_report(text(QStringLiteral("CompilingMDAC"), "正在打包MDAC..."), 1);
            const TRowRef row = table->rowById(r.id);
            if (row)
                writeMdac(r.packageId, r.id, row.asString(TableField::Params));
            break;
        }
        // Runtime types other than these three write nothing.
        default:
            break;
        }
    }
}

void TRuntimeRecords::writeSqlClient(int packageId, int id) {
    const auto system = [this](const QString& name) {
        return linuxPath(kSystem + QLatin1Char('\\') + name);
    };
    const auto place = [&](const QString& name) {
        carry(packageId, id, system(name), QStringLiteral("<SYSTEM>\\") + name, 1);
    };
    const auto exists = [&](const QString& name) { return QFileInfo(system(name)).isFile(); };
    // These three are carried without an existence check; a missing one is left to
    // WriteFileRecord.
    for (const char* name : {"ntwdblib.dll", "dbnmpntw.dll", "dbnetlib.dll"})
        place(QString::fromLatin1(name));
    // Only the first of these two that exists is carried. Neither is carried when both are
    // missing.
    if (exists(QStringLiteral("Dbmssocn.dll")))
        place(QStringLiteral("Dbmssocn.dll"));
    else if (exists(QStringLiteral("Dbnetlib.dll")))
        place(QStringLiteral("Dbnetlib.dll"));
    for (const char* name : {"Dbmsspxn.dll", "msvcr71.dll", "msvcrt40.dll"})
        if (exists(QString::fromLatin1(name)))
            place(QString::fromLatin1(name));
}

void TRuntimeRecords::writeBde(int packageId, int id, const QString& params,
                               const QString& subParams) {
    TRegistry registry(m_prefix);
    // Without the BDE key in the prefix's registry, the build stops before anything is written for
    // this row.
    if (!registry.OpenKey(TRegistryRoot::LocalMachine,
                          QStringLiteral("Software\\Borland\\Database Engine")))
        throw EVexorError(text(QStringLiteral("BDENotFound"), "在此机器上找不到BDE，无法打包BDE"));
    m_bdeFolder = registry.ReadString(QStringLiteral("DLLPath"));
    // The trailing backslash is dropped because file names are later joined with a backslash of
    // their own.
    if (m_bdeFolder.endsWith(QLatin1Char('\\')))
        m_bdeFolder.chop(1);
    // Both sets are reset for each BDE row, so duplicate suppression covers one row only.
    m_bdeFiles.clear();
    m_drivers.clear();

    const QString target = BdeTargetFolder();
    m_out.writeText(TRecordWriter::FolderRecordText(packageId, id, target, 2, false, false),
                    TRecordWriter::ItemName(m_data, "otFolder", "文件夹", target));

    const auto carryBde = [&](const QString& name, const QString& source) {
        carry(packageId, id, source, target + QLatin1Char('\\') + name, 0);
        m_bdeFiles.insert(name.toLower());
    };
    // Full mode carries every file of the BDE folder except .cfg files, in case-insensitive name
    // order. The small set carries a fixed list, and those files are not checked for existence.
    if (RuntimeParams::bdeFull(params)) {
        const QString folder = linuxPath(m_bdeFolder);
        const QFileInfoList files = QDir(folder).entryInfoList(
            QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : files)
            if (file.suffix().compare(QLatin1String("cfg"), Qt::CaseInsensitive) != 0)
                carryBde(file.fileName(), file.filePath());
    } else {
        for (const QString& name : BdeSmallFiles())
            carryBde(name, linuxPath(m_bdeFolder + QLatin1Char('\\') + name));
    }

    TRegistryRecords registryRecords(m_data, m_out, m_report);
    // Both keys point the BDE at the target folder, with a trailing backslash, rather than at the
    // folder it was found in on this machine.
    registryRecords.WriteRegistryRecord(packageId, id, QStringLiteral("HKEY_LOCAL_MACHINE"),
                                        QStringLiteral("Software\\Borland\\BLW32"),
                                        QStringLiteral("BLAPIPATH=String:") + target +
                                            QLatin1Char('\\'));
    registryRecords.WriteRegistryRecord(packageId, id, QStringLiteral("HKEY_LOCAL_MACHINE"),
                                        QStringLiteral("Software\\Borland\\Database Engine"),
                                        QStringLiteral("DllPath=String:") + target +
                                            QLatin1Char('\\'));

    // No aliases means no drivers and no alias records.
    if (subParams.trimmed().isEmpty())
        return;
    const TTextLookup lookup = [this](const QString& key, const QString& def) {
        return m_data.GetText(key, def);
    };
    for (const TBdeAlias& alias : BdeAliases::fromText(subParams, lookup)) {
        // The alias's driver files and registry keys go out before the alias record itself.
        packDriver(packageId, id, alias.DriveName);
        m_out.writeText(BdeAliasRecordText(packageId, id, alias),
                        TRecordWriter::ItemName(m_data, "otBDEAlias", "BDE别名", alias.Name));
    }
}

void TRuntimeRecords::packDriver(int packageId, int id, const QString& driver) {
    // Driver names are compared in lower case, so each driver is packed once per BDE row, however
    // many aliases use it.
    if (m_drivers.contains(driver.toLower()))
        return;
    const QString key =
        QStringLiteral("SOFTWARE\\Borland\\Database Engine\\Settings\\DRIVERS\\") + driver;
    TRegistry registry(m_prefix);
    if (registry.OpenKey(TRegistryRoot::LocalMachine, key + QStringLiteral("\\INIT"))) {
        // DLL and DLL32 can name the same file; m_bdeFiles stops it from being carried twice, just
        // as it stops files already carried by writeBde.
        for (const QString& valueName : {QStringLiteral("DLL"), QStringLiteral("DLL32")}) {
            const QString value = registry.ReadString(valueName).trimmed();
            if (value.isEmpty())
                continue;
            // A bare file name is looked for in the BDE folder.
            const QString name = fileNameOf(value);
            const bool hasFolder =
                value.contains(QLatin1Char('\\')) || value.contains(QLatin1Char(':'));
            // A value with a backslash or colon is taken as a full Windows path. Any other value
            // is joined to the BDE folder before being mapped.
            const QString source =
                linuxPath(hasFolder ? value : m_bdeFolder + QLatin1Char('\\') + value);
            if (name.isEmpty() || !QFileInfo(source).isFile() ||
                m_bdeFiles.contains(name.toLower()))
                continue;
            carry(packageId, id, source, BdeTargetFolder() + QLatin1Char('\\') + name, 0);
            m_bdeFiles.insert(name.toLower());
        }
    }
    // Runs even when the INIT key is missing; exportKey then writes nothing if the driver key
    // itself cannot be opened either.
    exportKey(registry, packageId, id, key);
    m_drivers.insert(driver.toLower());
}

void TRuntimeRecords::exportKey(TRegistry& registry, int packageId, int id, const QString& key) {
    if (!registry.OpenKey(TRegistryRoot::LocalMachine, key))
        return;
    QString values;
    // String values become STRING:, expand strings become HEX2: with their text, and DWords become
    // INTEGER: as signed numbers (0xFFFFFFFF gives -1). Values of any other type, and DWords
    // without a value, are dropped.
    for (const QString& name : registry.GetValueNames()) {
        const std::optional<TRegistryValue> v = registry.ReadValue(name);
        if (!v)
            continue;
        if (v->type == RegKind::String)
            values += name + QStringLiteral("=STRING:") + v->text() + QStringLiteral("#13#10");
        else if (v->type == RegKind::ExpandString)
            values += name + QStringLiteral("=HEX2:") + v->text() + QStringLiteral("#13#10");
        else if (v->type == RegKind::DWord && v->dword())
            values += name + QStringLiteral("=INTEGER:") + QString::number(qint32(*v->dword())) +
                      QStringLiteral("#13#10");
    }
    // The subkey names are read before recursing, because each recursive call opens another key on
    // this same registry object.
    const QStringList subKeys = registry.GetKeyNames();
    // The key's record is written even with an empty value list, and before its subkeys, so the
    // output runs depth-first with each parent first.
    TRegistryRecords(m_data, m_out, m_report)
        .WriteRegistryRecord(packageId, id, QStringLiteral("HKEY_LOCAL_MACHINE"), key, values);
    for (const QString& sub : subKeys)
        exportKey(registry, packageId, id, key + QLatin1Char('\\') + sub);
}

void TRuntimeRecords::writeMdac(int packageId, int id, const QString& params) {
    m_out.writeText(MdacRecordText(packageId, id, params),
                    TRecordWriter::ItemName(m_data, "otMDAC", "MDAC", QString()));
    // Only the Local type carries the installer; other types get just the MDAC record.
    if (RuntimeParams::value(params, QStringLiteral("TYPE")) != QLatin1String("Local"))
        return;
    // The installer comes from the program's own RunTimes folder, not from the Wine prefix.
    const QString installer = m_sources.programFolder + QStringLiteral("/RunTimes/mdac_typ.exe");
    // Checked before the record goes out, so that a missing installer leaves no FILE record.
    QFile file(installer);
    if (!file.open(QIODevice::ReadOnly))
        throw EStreamError(text(QStringLiteral("FileReadError"), "无法读取文件“<FILE>”：<REASON>")
                               .replace(QLatin1String("<FILE>"), installer)
                               .replace(QLatin1String("<REASON>"), file.errorString()));
    file.close();
    carry(packageId, id, installer, QStringLiteral("<INSTALL>\\mdac_typ.exe"), 2);
}
