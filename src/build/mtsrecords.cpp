/*
 * Writes the COM+ part of the setup container. For each MTSApplications row it writes an MTS_APP
 * text record; then, for each component row of that application, the component's DLL as a file
 * record followed by an MTS_COMPONENT text record. Record texts are lines from RecordLine joined
 * with CR LF. A component's DLL is found in the Wine prefix registry by going from ProgID to class
 * id to in-process server to Linux path. Messages shown to the user come from the setup data's
 * text table, with built-in defaults.
 */
#include "mtsrecords.h"

#include "base/errors.h"
#include "containerwriter.h"
#include "platform/comclasses.h"
#include "platform/registry.h"
#include "platform/winepaths.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "recordtext.h"

#include <QFileInfo>

#include <vector>

namespace {

// Every line, the last included, gets CR LF, so an empty list gives an empty string.
QString linesWithCrLf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Accepts both separators: "C:\Win\sys/x.dll" gives "x.dll". With no separator, lastIndexOf
// returns -1 and the whole string is returned.
QString fileNameOf(const QString& windowsPath) {
    const qsizetype slash = std::max(windowsPath.lastIndexOf(QLatin1Char('\\')),
                                     windowsPath.lastIndexOf(QLatin1Char('/')));
    return windowsPath.mid(slash + 1);
}

} // namespace

// The Wine prefix is resolved once, here, and every later FindDll call uses it.
TMtsRecords::TMtsRecords(TSetupData& data, TContainerWriter& out, TRecordWriter& records,
                         TRecordWriter::TReport report, QString winePrefix)
    : m_data(data), m_out(out), m_records(records), m_report(std::move(report)),
      m_prefix(TRegistry::resolvePrefix(winePrefix)) {}

QString TMtsRecords::text(const QString& key, const char* def) const {
    return m_data.GetText(key, QString::fromUtf8(def));
}

// The object-type line always comes first, followed by the application's values in a fixed order.
QString TMtsRecords::AppRecordText(const TMtsAppRecord& r) {
    using namespace MtsKey;
    return linesWithCrLf(
        {RecordLine(RecordKey::ObjectType, RecordKind::MtsApp), RecordLine(PackageId, r.packageId),
         RecordLine(Id, r.id), RecordLine(Name, r.name), RecordLine(Description, r.description),
         RecordLine(Authentication, r.authentication), RecordLine(ShutdownAfter, r.shutdownAfter),
         RecordLine(RunForever, r.runForever), RecordLine(AppSecurityEnabled, r.securityEnabled),
         RecordLine(Activation, r.activation)});
}

QString TMtsRecords::ComponentRecordText(const TMtsComponentRecord& r) {
    using namespace MtsKey;
    return linesWithCrLf({RecordLine(RecordKey::ObjectType, RecordKind::MtsComponent),
                          RecordLine(Application, r.application), RecordLine(ProgId, r.progId),
                          RecordLine(Transaction, r.transaction),
                          RecordLine(Description, r.description),
                          RecordLine(ComponentSecurityEnabled, r.securityEnabled)});
}

// Each call opens the registry of the resolved prefix anew. Errors carry localized texts, with the
// ProgID substituted for its placeholder.
QString TMtsRecords::FindDll(const QString& progId) const {
    TRegistry registry(m_prefix);
    const auto classId = ComClasses::classIdOf(registry, progId);
    if (!classId)
        throw EVexorError(
            text(QStringLiteral("ProgIDNotRegistered"), "无效的类字符串：ProgID“<PROGID>”没有注册")
                .replace(QLatin1String("<PROGID>"), progId));
    const auto server = ComClasses::inprocServer(registry, *classId);
    if (!server)
        throw EVexorError(text(QStringLiteral("DLLNotFound"), "无法找到Dll文件"));
    const QString path = WinePaths::toLinuxPath(*server, m_prefix);
    // A path that is empty or does not name a regular file is rejected.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw EVexorError(QStringLiteral("dll not exist"));
    return path;
}

// Ids are collected first and each row is looked up again by id. A row deleted while earlier
// records were being written is then skipped rather than read through a stale reference.
void TMtsRecords::WriteApplications() {
    std::vector<int> ids;
    TRecordWriter::ForEachRow(m_data.MTSApplications(), QString(), [&](const TRowRef& t) {
        ids.push_back(t.asInteger(TableField::Id));
    });
    const TMemTable* apps = m_data.MTSApplications();
    const TMemTable* components = m_data.MTSComponents();
    for (int id : ids) {
        TRowRef app = apps->rowById(id);
        if (!app)
            continue;
        m_report(text(QStringLiteral("CompilingMTSApp"), "正在打包COM+应用程序 <APPLICATION>")
                     .replace(QLatin1String("<APPLICATION>"), app.asString(TableField::Name)),
                 1);
        // Reporting lets the user interface run: the rows are read after it.
        app = apps->rowById(id);
        if (!app)
            continue;
        TMtsAppRecord a;
        a.packageId = app.asInteger(TableField::PackageId);
        a.id = id;
        a.name = app.asString(TableField::Name);
        a.description = app.asString(TableField::Description);
        a.authentication = app.asInteger(TableField::Authentication);
        a.shutdownAfter = app.asInteger(TableField::ShutdownAfter);
        a.runForever = app.asString(TableField::RunForever);
        a.securityEnabled = app.asString(TableField::SecurityEnabled);
        a.activation = app.asString(TableField::Activation);
        // The install folder is a Windows path. For folder "C:\App" and DLL "/home/u/x/foo.dll",
        // the file record's target is "C:\App\foo.dll".
        const QString folder = app.asString(TableField::InstallFolder);
        m_out.writeText(AppRecordText(a),
                        TRecordWriter::ItemName(m_data, "otMTSApp", "COM+应用程序", a.name));
        // Without a components table, only the application record is written.
        if (!components)
            continue;
        // Component ids are gathered before any file is written, for the same reason the
        // application ids are.
        std::vector<int> componentIds;
        for (const TRowRef& c : components->rowsWhere(TableField::ApplicationId, id))
            componentIds.push_back(c.asInteger(TableField::Id));
        for (int componentId : componentIds) {
            const TRowRef c = components->rowById(componentId);
            if (!c)
                continue; // gone while a file was written
            TMtsComponentRecord r;
            r.application = a.name;
            r.progId = c.asString(TableField::ProgId);
            r.transaction = c.asString(TableField::Transaction);
            r.description = c.asString(TableField::Description);
            r.securityEnabled = c.asString(TableField::SecurityEnabled);
            // A DLL that cannot be found throws, which stops the whole group after the records
            // already written.
            const QString dll = FindDll(r.progId);
            m_records.WriteFileRecord(a.packageId, componentId,
                                      folder + QLatin1Char('\\') + fileNameOf(dll), dll, true, true,
                                      true, true, 2);
            m_out.writeText(
                ComponentRecordText(r),
                TRecordWriter::ItemName(m_data, "otMTSComponent", "COM+组件", r.progId));
        }
    }
}
