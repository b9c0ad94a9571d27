/*
 * Builds a setup container's text records from the project tables and writes them, with each
 * file's content, through the container writer. The *Text methods turn rows into KEY=value lines
 * joined with CRLF, turning folder and file ids into destination paths through m_paths, and the
 * Write* methods hand each text to the writer with an item name from ItemName. Relative source
 * names are resolved against the project folder before sizes, dates and contents are read. The
 * per-item writers report progress through m_report, and WriteFolders, WriteFiles and
 * WriteShortcuts gather the row data they need before the first report.
 */
#include "recordwriter.h"

#include "base/errors.h"
#include "containerformat.h"
#include "containerwriter.h"
#include "project/ansicodec.h"
#include "project/global.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "recordtext.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// m_text forwards every lookup to the project's GetText, and m_paths resolves folder and file ids
// to destination paths from the same data and texts.
TRecordWriter::TRecordWriter(TSetupData& data, TContainerWriter& out, TReport report,
                             QString projectFolder)
    : m_data(data), m_out(out), m_report(std::move(report)),
      m_projectFolder(std::move(projectFolder)),
      m_text([&data](const QString& key, const QString& def) { return data.GetText(key, def); }),
      m_paths(data, m_text) {}

QString TRecordWriter::text(const QString& key, const char* def) const {
    // The default is decoded as UTF-8 so non-ASCII default texts keep their characters.
    return lookupText(m_text, key, QString::fromUtf8(def));
}

QString TRecordWriter::SourcePath(const QString& fileName) const {
    // Names pass unchanged when empty, absolute or without a project folder; a relative one is
    // joined and cleaned, so folder "C:/proj" and "bin/../a.dll" give "C:/proj/a.dll".
    if (m_projectFolder.isEmpty() || fileName.isEmpty() || !QDir::isRelativePath(fileName))
        return fileName;
    return QDir::cleanPath(QDir(m_projectFolder).filePath(fileName));
}

QString TRecordWriter::ItemName(const TSetupData& data, const char* kindKey,
                                const char* kindDefault, const QString& name) {
    const QString kind = data.GetText(QString::fromLatin1(kindKey), QString::fromUtf8(kindDefault));
    // An empty name gives the kind word alone, otherwise the kind, a space and the name.
    return name.isEmpty() ? kind : kind + QLatin1Char(' ') + name;
}

void TRecordWriter::ForEachRow(const TMemTable* table, const QString& indexName,
                               const std::function<void(const TRowRef&)>& visit) {
    if (!table)
        return;
    for (const TRowRef& row : table->rowsInOrder(indexName))
        visit(row);
}

// ---------------------------------------------------------------------------------------------
// Texts

QString TRecordWriter::FolderRecordText(int packageId, int id, const QString& folder, int option,
                                        bool readOnly, bool hidden) {
    using namespace RecordKey;
    // Seven lines joined with CRLF and none after the last.
    return QStringList{RecordLine(ObjectType, RecordKind::Folder),
                       RecordLine(PackageId, packageId),
                       RecordLine(Id, id),
                       RecordLine(Folder, folder),
                       RecordLine(Option, option),
                       RecordLine(FolderReadOnly, RecordBool(readOnly)),
                       RecordLine(FolderHidden, RecordBool(hidden))}
        .join(kCrLf);
}

QString TRecordWriter::FileRecordText(const TFileRecord& r) {
    using namespace RecordKey;
    return QStringList{RecordLine(ObjectType, RecordKind::File),
                       RecordLine(PackageId, r.PackageId),
                       RecordLine(Id, r.Id),
                       RecordLine(Destination, r.Destination),
                       RecordLine(Visible, RecordBool(r.Visible)),
                       RecordLine(ReadOnly, RecordBool(r.ReadOnly)),
                       RecordLine(Uninstall, RecordBool(r.Uninstall)),
                       RecordLine(Register, RecordBool(r.Register)),
                       RecordLine(ReplaceOption, r.ReplaceOption),
                       RecordLine(RecordKey::FileAge, r.FileAge)}
        .join(kCrLf);
}

QString TRecordWriter::ShortcutRecordText(const TShortcutRecord& r) {
    using namespace RecordKey;
    QString s;
    // Unlike the folder and file texts, every line here ends in CRLF, the last included, and ID
    // comes before PACKAGE_ID.
    for (const QString& line : {RecordLine(ObjectType, RecordKind::Shortcut), RecordLine(Id, r.Id),
                                RecordLine(PackageId, r.PackageId), RecordLine(Target, r.Target),
                                RecordLine(FileName, r.FileName), RecordLine(IconFile, r.IconFile),
                                RecordLine(IconIndex, r.IconIndex), RecordLine(Params, r.Params)})
        s += line + kCrLf;
    return s;
}

// One TAB-separated, CRLF-ended line per package, parents before their children, depth first,
// siblings in id order.
QString TRecordWriter::PackageListText() const {
    struct Package {
        int id;
        int parent;
        QString line;
    };
    std::vector<Package> rows;
    ForEachRow(m_data.Packages(), QString(), [&](const TRowRef& t) {
        const int id = t.asInteger(TableField::Id);
        const int parent = t.asInteger(TableField::ParentId);
        const QString line =
            QStringList{
                RecordLine(RecordKey::Id, id),
                RecordLine(RecordKey::ParentId, parent),
                RecordLine(RecordKey::Name, t.asString(TableField::Name)),
                RecordLine(RecordKey::Language, t.asString(TableField::Language)),
                RecordLine(RecordKey::Visible, RecordBool(t.asBoolean(TableField::Visible))),
                RecordLine(RecordKey::Default, RecordBool(t.asBoolean(TableField::Default))),
                RecordLine(RecordKey::Customizable,
                           RecordBool(t.asBoolean(TableField::Customizable)))}
                .join(QLatin1Char('\t')) +
            kCrLf;
        rows.push_back({id, parent, line});
    });
    // Children in id order (the order of the id index; equal ids keep their table order).
    std::vector<int> order(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order[i] = int(i);
    // Sorting indices with a stable sort keeps table order among equal ids; each children list,
    // keyed by parent id, is then filled in that order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].id < rows[b].id; });
    QHash<int, QList<int>> children;
    for (int i : order)
        children[rows[i].parent].append(i);

    // Pre-order walk from the packages whose parent is 0, without recursion; a row is listed
    // once even when the parent links loop.
    QString out;
    QSet<int> listed;
    std::vector<int> stack;
    const QList<int> roots = children.value(0);
    // Pushing in reverse makes the lowest id pop first; children are pushed the same way below.
    for (auto it = roots.crbegin(); it != roots.crend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        // The listed set stops a parent loop from listing a row twice or running forever; rows
        // that no parent-0 root leads to, such as a loop of its own, never appear.
        if (listed.contains(i))
            continue;
        listed.insert(i);
        out += rows[i].line;
        // A row with id 0 pushes no children, since its children would be the roots again.
        const QList<int> kids = rows[i].id == 0 ? QList<int>() : children.value(rows[i].id);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

// One TAB-separated, CRLF-ended line per top-level folder (parent 0) in id order: its package,
// destination path and the size of all files in it and every folder below it.
QString TRecordWriter::FolderListText() const {
    struct Folder {
        int id;
        int parent;
        int package;
    };
    std::vector<Folder> folders;
    QHash<int, int> parentOf;
    ForEachRow(m_data.Folders(), QString(), [&](const TRowRef& t) {
        const Folder f{t.asInteger(TableField::Id), t.asInteger(TableField::ParentId),
                       t.asInteger(TableField::PackageId)};
        folders.push_back(f);
        // With duplicate ids the first row's parent is used.
        if (!parentOf.contains(f.id))
            parentOf.insert(f.id, f.parent);
    });
    std::stable_sort(folders.begin(), folders.end(),
                     [](const Folder& a, const Folder& b) { return a.id < b.id; });

    // Sizes of the files directly in each folder, then added to the top-level folder above.
    QHash<int, qint64> direct;
    ForEachRow(m_data.Files(), QString(), [&](const TRowRef& t) {
        // Each file's size is taken from disk at its resolved source path.
        direct[t.asInteger(TableField::FolderId)] +=
            TGlobal::GetFileSize(SourcePath(t.asString(TableField::FileName)));
    });
    QHash<int, qint64> total;
    for (auto it = direct.cbegin(); it != direct.cend(); ++it) {
        int id = it.key();
        bool reached = false;
        // Climbing stops at parent 0, at an id with no folder row, or after parentOf.size() + 1
        // steps, which ends a parent loop; only the first adds the size, to the top-level folder
        // reached. Example: files in folder 7 with 7 under 3 and 3 under 0 add to total[3].
        for (int depth = 0; depth <= parentOf.size(); ++depth) {
            const auto p = parentOf.constFind(id);
            if (p == parentOf.cend())
                break;
            if (*p == 0) {
                reached = true;
                break;
            }
            id = *p;
        }
        if (reached)
            total[id] += it.value();
    }

    QString out;
    for (const Folder& f : folders) {
        if (f.parent != 0)
            continue;
        // The sum is a signed 32-bit number; larger totals wrap.
        const qint32 size = qint32(quint32(quint64(total.value(f.id)) & 0xFFFFFFFFu));
        out += QStringLiteral("%1\t%2\t%3").arg(f.package).arg(m_paths.FolderPath(f.id)).arg(size) +
               kCrLf;
    }
    return out;
}

QString TRecordWriter::SummaryText() const {
    int runBefore = 0;
    ForEachRow(m_data.Commands(), QString(), [&](const TRowRef& t) {
        // Commands with execute type 1 are counted for the RunBeforeInstall line.
        if (t.asInteger(TableField::ExecuteType) == 1)
            ++runBefore;
    });
    // The code page the texts are encoded with comes first, so that a reader finds it before
    // any project parameter that might carry the same name.
    QString out = QLatin1String(ContainerFormat::CodePageKey) + QLatin1Char('=') +
                  QString::number(AnsiCodec::codePage()) + kCrLf;
    out += m_data.Params().text();
    out += QStringLiteral("RunBeforeInstall=%1").arg(runBefore) + kCrLf;
    const TProjectParams& params = m_data.Params();
    if (params.contains(QStringLiteral("ICON_TARGET")) &&
        params.contains(QStringLiteral("ICON_INDEX"))) {
        bool targetOk = false;
        bool indexOk = false;
        const int target = params.value(QStringLiteral("ICON_TARGET")).trimmed().toInt(&targetOk);
        const int index = params.value(QStringLiteral("ICON_INDEX")).trimmed().toInt(&indexOk);
        // DisplayIcon is written only when both parameters parse as non-negative integers;
        // ICON_TARGET is a file id turned into its destination path, and this last line has no
        // CRLF.
        if (targetOk && indexOk && target >= 0 && index >= 0)
            out += QStringLiteral("DisplayIcon=%1,%2").arg(m_paths.FilePath(target)).arg(index);
    }
    return out;
}

// Packs the local time into an MS-DOS date (high 16 bits) and time (low 16 bits), clamping years
// outside 1980..2107 to the first or last representable moment. Seconds are stored halved, so odd
// seconds round down. Example: 2024-03-15 10:30:45 gives date 44<<9|3<<5|15 = 0x586F and time
// 10<<11|30<<5|22 = 0x53D6, so 0x586F53D6; from 2044 on the result is negative.
qint32 TRecordWriter::MsDosDateTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    QDate date = local.date();
    QTime clock = local.time();
    if (date.year() < 1980) {
        date = QDate(1980, 1, 1);
        clock = QTime(0, 0, 0);
    } else if (date.year() > 2107) {
        date = QDate(2107, 12, 31);
        clock = QTime(23, 59, 58);
    }
    const quint32 dosDate = quint32((date.year() - 1980) << 9 | date.month() << 5 | date.day());
    const quint32 dosTime = quint32(clock.hour() << 11 | clock.minute() << 5 | clock.second() / 2);
    return qint32(dosDate << 16 | dosTime);
}

qint32 TRecordWriter::FileAge(const QString& path) {
    const QFileInfo info(path);
    // Anything not a regular file, a directory or a missing path alike, gets -1.
    if (!info.isFile())
        return -1;
    return MsDosDateTime(info.lastModified());
}

// ---------------------------------------------------------------------------------------------
// Writers

void TRecordWriter::WritePackageList() {
    m_out.writeText(PackageListText(), ItemName(m_data, "otPackage", "可选包", QString()));
}

void TRecordWriter::WriteFolderList() {
    m_out.writeText(FolderListText(), ItemName(m_data, "otFolder", "文件夹", QString()));
}

void TRecordWriter::WriteSummary() {
    m_out.writeText(SummaryText());
}

void TRecordWriter::WriteAuxText() {
    m_out.writeText(m_data.AuxText());
}

void TRecordWriter::WriteFileRecord(int packageId, int id, const QString& destination,
                                    const QString& sourcePath, bool visible, bool readOnly,
                                    bool registerFile, bool uninstall, int replaceOption) {
    // The size check, age and content use the resolved path; the item name shows the name as the
    // project gives it.
    const QString source = SourcePath(sourcePath);
    const QFileInfo info(source);
    const bool exists = info.isFile();
    // A file of kMaxFileSize or more ends the build with an error naming it; a missing source is
    // not an error and is written with FILE_AGE -1 and no content.
    if (exists && info.size() >= kMaxFileSize)
        throw EVexorError(
            text(QStringLiteral("CompileFileTooLarge"), "文件“<FILE>”大于或等于 4 GB，无法打包")
                .replace(QLatin1String("<FILE>"), source));
    TFileRecord r;
    r.PackageId = packageId;
    r.Id = id;
    r.Destination = destination;
    r.Visible = visible;
    r.ReadOnly = readOnly;
    r.Uninstall = uninstall;
    r.Register = registerFile;
    r.ReplaceOption = replaceOption;
    r.FileAge = exists ? MsDosDateTime(info.lastModified()) : -1;
    m_out.writeText(FileRecordText(r), ItemName(m_data, "otFile", "文件", sourcePath));
    // The content follows its text record in the container, with the size checked above.
    m_out.writeFileContent(source, exists ? info.size() : 0);
}

void TRecordWriter::PlaceProjectFile(int packageId, int id, int folderId, const QString& sourcePath,
                                     bool visible, bool readOnly, bool registerFile, bool uninstall,
                                     int replaceOption) {
    const QString name = TDestinationPaths::FileNamePart(sourcePath);
    // Only the file-name part of the source is kept; a folder id of 0 or less puts it under
    // <TEMP>, otherwise under the folder's destination path.
    const QString destination = folderId <= 0
                                    ? QStringLiteral("<TEMP>\\") + name
                                    : m_paths.FolderPath(folderId) + QLatin1Char('\\') + name;
    WriteFileRecord(packageId, id, destination, sourcePath, visible, readOnly, registerFile,
                    uninstall, replaceOption);
}

void TRecordWriter::WriteFolders() {
    // The ids are taken first and each row is read again before it is written: reporting lets
    // the user interface run, which may change the tables.
    std::vector<int> ids;
    // The cdFolderIxid index sets the order the folders are written in.
    ForEachRow(m_data.Folders(), QStringLiteral("cdFolderIxid"),
               [&](const TRowRef& t) { ids.push_back(t.asInteger(TableField::Id)); });
    const TMemTable* folders = m_data.Folders();
    for (int folderId : ids) {
        const TRowRef folder = folders->rowById(folderId);
        if (!folder)
            continue; // gone meanwhile
        const QString name = folder.asString(TableField::DisplayName);
        const QString text = FolderRecordText(
            folder.asInteger(TableField::PackageId), folderId, m_paths.FolderPath(folderId),
            folder.asInteger(TableField::UninstallOption), folder.asBoolean(TableField::ReadOnly),
            folder.asBoolean(TableField::Hidden));
        // Each folder is reported as one step before its record is written.
        m_report(this->text(QStringLiteral("CompilingFolder"), "正在打包文件夹 <FOLDER>")
                     .replace(QLatin1String("<FOLDER>"), name),
                 1);
        m_out.writeText(text, ItemName(m_data, "otFolder", "文件夹", name));
    }
}

void TRecordWriter::WriteFiles() {
    struct File {
        int id, folderId, packageId, replaceOption;
        QString fileName;
        bool visible, readOnly, registerFile, uninstall;
    };
    std::vector<File> files;
    // All file rows are copied in cdFileIxFolderName order before the first report, for the reason
    // given in WriteFolders; a row changed meanwhile is written as it was copied.
    ForEachRow(m_data.Files(), QStringLiteral("cdFileIxFolderName"), [&](const TRowRef& t) {
        files.push_back({t.asInteger(TableField::Id), t.asInteger(TableField::FolderId),
                         t.asInteger(TableField::LookupPackageId),
                         t.asInteger(TableField::ReplaceOption), t.asString(TableField::FileName),
                         t.asBoolean(TableField::Visible), t.asBoolean(TableField::ReadOnly),
                         t.asBoolean(TableField::Register), t.asBoolean(TableField::Uninstall)});
    });
    for (const File& f : files) {
        m_report(text(QStringLiteral("CompilingFile"), "正在打包文件 <FILE_NAME>")
                     .replace(QLatin1String("<FILE_NAME>"), f.fileName),
                 1);
        PlaceProjectFile(f.packageId, f.id, f.folderId, f.fileName, f.visible, f.readOnly,
                         f.registerFile, f.uninstall, f.replaceOption);
    }
}

void TRecordWriter::WriteShortcuts() {
    struct Shortcut {
        TShortcutRecord record;
        int folderId, targetId, iconFileId;
        QString displayName, url;
    };
    std::vector<Shortcut> shortcuts;
    // Shortcut rows are copied before reporting too; only the id fields are resolved to paths in
    // the loop below.
    ForEachRow(m_data.ShortCuts(), QString(), [&](const TRowRef& t) {
        Shortcut s;
        s.record.Id = t.asInteger(TableField::Id);
        s.record.PackageId = t.asInteger(TableField::LookupPackageId);
        s.record.IconIndex = t.asInteger(TableField::IconIndex);
        s.record.Params = t.asString(TableField::Params);
        s.folderId = t.asInteger(TableField::FolderId);
        s.targetId = t.asInteger(TableField::TargetId);
        s.iconFileId = t.asInteger(TableField::IconFileId);
        s.displayName = t.asString(TableField::DisplayName);
        s.url = t.asString(TableField::Url);
        shortcuts.push_back(s);
    });
    const QString uninstaller = QStringLiteral("<INSTALL>\\Uninstall.exe");
    for (Shortcut& s : shortcuts) {
        m_report(text(QStringLiteral("CompilingShortcut"), "正在打包快捷方式 <SHORTCUT>")
                     .replace(QLatin1String("<SHORTCUT>"), s.displayName),
                 1);
        TShortcutRecord& r = s.record;
        // The target id is tried as a file, then as a folder, and the row's URL is used when
        // neither resolves.
        r.Target = m_paths.FilePath(s.targetId);
        if (r.Target.isEmpty())
            r.Target = m_paths.FolderPath(s.targetId);
        if (r.Target.isEmpty())
            r.Target = s.url;
        r.IconFile = m_paths.FilePath(s.iconFileId);
        // The <UNINSTALL> target becomes the uninstaller, which also lends icon 1 when the
        // shortcut names no icon file.
        if (r.Target == QLatin1String("<UNINSTALL>")) {
            r.Target = uninstaller;
            if (r.IconFile.isEmpty()) {
                r.IconFile = uninstaller;
                r.IconIndex = 1;
            }
        }
        // The link is named after the display name, in the shortcut's folder.
        r.FileName = m_paths.FolderPath(s.folderId) + QLatin1Char('\\') + s.displayName +
                     QStringLiteral(".lnk");
        m_out.writeText(ShortcutRecordText(r),
                        ItemName(m_data, "otShortcut", "快捷方式", s.displayName));
    }
}
