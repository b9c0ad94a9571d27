/*
 * Fuzz entry points, each taking raw bytes and feeding them to one of the program's readers:
 * project files, table snapshots, language and INI files, .reg imports, registry hives, PE icons
 * and exports, built setups, install plans and component output. A reader rejecting bad input
 * throws its own error, which the entries catch and ignore. A broken property instead calls
 * violated, which throws Violation. Most checks are round trips, where what was read is saved,
 * read again and compared. Readers that need a file name get one in a per-process temporary
 * folder. Checksummed formats are also tried with a fitting CRC-32, so that mutations reach past
 * the checksum. targets lists the entries by name, and find looks one up.
 */
#include "fuzzentries.h"

#include "base/errors.h"
#include "build/icondata.h"
#include "build/iconhandler.h"
#include "build/peexports.h"
#include "platform/registry.h"
#include "platform/setupcomponent.h"
#include "project/dictionary.h"
#include "project/dmmain.h"
#include "project/inifile.h"
#include "project/memtable.h"
#include "project/regfileimport.h"
#include "project/registryrules.h"
#include "project/setupdata.h"
#include "project/tablesnapshot.h"

#include "commandplan.h"
#include "complusplan.h"
#include "containerreader.h"
#include "databaseplan.h"
#include "installplan.h"
#include "readererror.h"
#include "runtimeplan.h"
#include "settingsblock.h"
#include "setupcheck.h"
#include "volumereader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace FuzzEntries {

namespace {

// Every broken property ends here as a Violation carrying the message.
[[noreturn]] void violated(const QString& what) {
    throw Violation(what.toStdString());
}

// One folder per process for the readers that take a file name (an absolute path, never empty).
const QString& workFolder() {
    // Static, so the folder is made once per process. The absolute-path and name checks make sure
    // removeRecursively in freshFolder only ever runs below a folder named vexor-fuzz-.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexor-fuzz-XXXXXX"));
    static const QString path = dir.isValid() ? dir.path() : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path) ||
        !QDir(path).dirName().startsWith(QLatin1String("vexor-fuzz-")))
        violated(QStringLiteral("no temporary folder"));
    return path;
}

// A sub-folder of the work folder, emptied.
QString freshFolder(const QString& name) {
    const QString path = workFolder() + QLatin1Char('/') + name;
    QDir folder(path);
    // Removes what an earlier input left, so each run starts from an empty folder.
    if (folder.exists() && !folder.removeRecursively())
        violated(QStringLiteral("cannot empty ") + path);
    if (!QDir().mkpath(path))
        violated(QStringLiteral("cannot make ") + path);
    return path;
}

QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = workFolder() + QLatin1Char('/') + name;
    QFile file(path);
    // A short write also counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        violated(QStringLiteral("cannot write ") + path);
    return path;
}

std::FILE* nullStream() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

// The rows of a table as comparable values.
std::vector<std::vector<QVariant>> rowsOf(const TMemTable& table) {
    std::vector<std::vector<QVariant>> rows;
    // Copies every row's values so that two tables can be compared with ==.
    table.forEachRow([&](const std::vector<QVariant>& values) { rows.push_back(values); });
    return rows;
}

// Compares name, type and size in order; no other field attribute is compared.
bool sameDefinitions(const QList<TFieldDef>& a, const QList<TFieldDef>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].size != b[i].size)
            return false;
    return true;
}

QByteArray saveProject(TSetupData& data) {
    QByteArray image;
    QBuffer out(&image);
    out.open(QIODevice::WriteOnly);
    data.SaveToStream(out);
    return image;
}

// A stream whose length is not known beforehand, as a pipe is.
class StreamDevice : public QIODevice {
public:
    explicit StreamDevice(const QByteArray& bytes) : m_bytes(bytes) {}
    bool isSequential() const override { return true; }
    // Reports the unread bytes plus whatever QIODevice has buffered, since a sequential device
    // offers no size to go by.
    qint64 bytesAvailable() const override {
        return m_bytes.size() - m_at + QIODevice::bytesAvailable();
    }

protected:
    // Hands out at most the remaining bytes and returns 0 once they are used up, which QIODevice
    // treats as the end of the data.
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = qMin(maxSize, qint64(m_bytes.size() - m_at));
        if (n > 0)
            memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    // Read-only: every write fails with -1.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

void loadProject(TSetupData& data, const QByteArray& image, bool sequential = false) {
    // Both devices are built over the same bytes, but only the chosen one is opened and read.
    QByteArray copy = image;
    StreamDevice stream(copy);
    QBuffer file(&copy);
    QIODevice& in = sequential ? static_cast<QIODevice&>(stream) : file;
    in.open(QIODevice::ReadOnly);
    data.LoadFromStream(in);
}

// A saved project must load again and then save to the same bytes.
void checkProjectRoundTrip(TSetupData& data) {
    const QByteArray saved = saveProject(data);
    TdmMain again;
    // Starts from a new project before loading, as loadProjectImage does.
    again.SetupData().NewProject();
    try {
        loadProject(again.SetupData(), saved);
    } catch (const EVexorError& e) {
        violated(QStringLiteral("a saved project does not load again: ") + e.message());
    }
    // Compared byte for byte, so a load that drops or alters anything that was saved is caught
    // here.
    if (saveProject(again.SetupData()) != saved)
        violated(QStringLiteral("a saved project saves differently after loading it again"));
}

// The parts of a registry hive that a walk reaches, bounded so that a hive of links stays quick.
void walkRegistry(TRegistry& registry, TRegistryRoot root, const QString& path, int depth,
                  int& budget) {
    // Stops past depth 8 or once the shared budget runs out. Each visit costs one unit even if the
    // key fails to open, and the budget is passed by reference across the whole recursion.
    if (depth > 8 || --budget < 0 || !registry.OpenKey(root, path))
        return;
    const QStringList names = registry.GetValueNames();
    for (const QString& name : names) {
        // Reads every value through each accessor, whatever its type, so every conversion runs on
        // the fuzzed data.
        if (const auto value = registry.ReadValue(name)) {
            (void)value->text();
            (void)value->strings();
            (void)value->dword();
        }
        (void)registry.ReadString(name);
    }
    // Sub-key paths are joined with backslashes; at the root, the key name stands alone.
    const QStringList keys = registry.GetKeyNames();
    for (const QString& key : keys)
        walkRegistry(registry, root, path.isEmpty() ? key : path + QLatin1Char('\\') + key,
                     depth + 1, budget);
}

// A stand-in for the runtime image of a built setup.
QByteArray fakeRuntimeImage() {
    // 64 bytes starting with "MZ"; setup and installPlan place their compressed data right after
    // it.
    QByteArray image(64, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    return image;
}

// Four bytes, least significant first: 64 gives 40 00 00 00.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray zlibCompress(const QByteArray& data) {
    // compressBound gives the worst-case size; the buffer is then cut to the length compress2
    // reports.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  Z_BEST_SPEED) != Z_OK)
        violated(QStringLiteral("zlib cannot compress"));
    out.truncate(qsizetype(size));
    return out;
}

// `image` with its last four bytes replaced by the CRC-32 of the bytes before them, as table
// snapshots and settings blocks end: a mutated input then reaches past the checksum.
QByteArray withFittingCrc(QByteArray image) {
    // Too short to hold a checksum: returned as it is.
    if (image.size() < 4)
        return image;
    const qsizetype body = image.size() - 4;
    // For a 10-byte image, the CRC covers bytes 0 to 5 and overwrites bytes 6 to 9.
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(image.constData()), uInt(body)));
    qToLittleEndian(crc, image.data() + body);
    return image;
}

// A project file image whose table snapshot sections get fitting checksums.
QByteArray withFittingSnapshotCrcs(QByteArray image) {
    // Walks length-prefixed sections, each a 32-bit little-endian length followed by that many
    // bytes. A negative length, or one that runs past the end, stops the walk and leaves the rest
    // untouched.
    qsizetype at = 0;
    while (at + 4 <= image.size()) {
        const qint32 length = qFromLittleEndian<qint32>(image.constData() + at);
        if (length < 0 || length > image.size() - at - 4)
            break;
        const qsizetype start = at + 4;
        // Only sections of at least 8 bytes that begin with "VXTB" count as snapshots, and each
        // gets the CRC in its own last four bytes. The section length does not change, so later
        // offsets stay valid.
        if (length >= 8 && image.mid(start, 4) == "VXTB")
            image.replace(start, length, withFittingCrc(image.mid(start, length)));
        at = start + length;
    }
    return image;
}

void loadProjectImage(const QByteArray& input) {
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    data.NewProject();
    try {
        // Inputs of odd length are read as a stream without a known length.
        loadProject(data, input, input.size() % 2 == 1);
    } catch (const EVexorError&) {
        // A rejected image ends the run; only images that load are round-tripped.
        return;
    }
    checkProjectRoundTrip(data);
}

void readSnapshot(const QByteArray& input) {
    std::unique_ptr<TMemTable> table;
    // A snapshot the reader rejects is ignored. One it accepts must then save and read again
    // without an error.
    try {
        table = TableSnapshot::load(input, QStringLiteral("t"));
    } catch (const EVexorError&) {
        return;
    }
    QByteArray saved;
    TStoredTable again;
    try {
        saved = TableSnapshot::save(*table);
        again = TableSnapshot::read(saved);
    } catch (const EVexorError& e) {
        violated(QStringLiteral("a snapshot that was read does not save and read again: ") +
                 e.message());
    }
    // The re-read field definitions and rows must match the table that was first loaded.
    if (!sameDefinitions(again.fields, table->fieldDefs()) || again.rows != rowsOf(*table))
        violated(QStringLiteral("a snapshot reads back different from what was saved"));
}

void decodeSettingsBlock(const QByteArray& block) {
    try {
        // A decode error only means the block was rejected.
        const auto entries = SettingsBlock::Decode(
            reinterpret_cast<const std::uint8_t*>(block.constData()), size_t(block.size()));
        // Decoding and re-encoding must give a block of the same length; equal bytes are not
        // required.
        if (SettingsBlock::Encode(entries).size() != size_t(block.size()))
            violated(QStringLiteral("a settings block encodes to another length"));
    } catch (const SettingsBlock::Error&) {
    }
}

} // namespace

void projectFile(const QByteArray& input) {
    loadProjectImage(input);
    const QByteArray fitting = withFittingSnapshotCrcs(input);
    // Reloads only when the checksum change altered bytes, so the same image is not loaded twice.
    if (fitting != input)
        loadProjectImage(fitting);
}

void tableSnapshot(const QByteArray& input) {
    readSnapshot(input);
    const QByteArray fitting = withFittingCrc(input);
    if (fitting != input)
        readSnapshot(fitting);
}

void languageFile(const QByteArray& input) {
    const QString path = writeFile(QStringLiteral("language.txt"), input);
    TDictionary dictionary;
    try {
        // If load returns false for a file that was just written, that is a violation; if load
        // throws, the file was merely rejected.
        if (!dictionary.load(path))
            violated(QStringLiteral("a written language file is not found"));
    } catch (const EVexorError&) {
        return;
    }
    (void)dictionary.getText(QStringLiteral("[DisplayName]"), QString());
    (void)dictionary.getText(QStringLiteral("TfmMain.Caption"), QStringLiteral("x"));
    // Every name before '=' on a line must be found by contains; lines without '=' are skipped.
    // For "x=y" the name checked is "x".
    for (const QString& line : dictionary.lines()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && !dictionary.contains(line.left(eq)))
            violated(QStringLiteral("a name of the file is not found: ") + line.left(eq));
    }
}

void iniFile(const QByteArray& input) {
    const QString path = writeFile(QStringLiteral("file.ini"), input);
    QStringList sections;
    QList<QList<QPair<QString, QString>>> keys;
    try {
        TIniFile ini(path);
        // Records every section's keys and values before writing, for comparison after the save.
        sections = ini.sections();
        for (const QString& section : std::as_const(sections)) {
            QList<QPair<QString, QString>> values;
            for (const QString& key : ini.sectionKeys(section))
                values.append({key, ini.readString(section, key, QString())});
            keys.append(values);
        }
        (void)ini.readInteger(QStringLiteral("Options"), QStringLiteral("Size"), 7);
        // Adds a known key, so the reload can show that a write survives save.
        ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value"));
        ini.save();
    } catch (const EVexorError&) {
        return;
    }
    try {
        const TIniFile again(path);
        for (qsizetype i = 0; i < sections.size(); ++i) {
            for (const auto& [key, value] : keys[i]) {
                // The known key is skipped, since the input may already have held a Fuzz/Key that
                // the write replaced.
                if (sections[i].compare(QStringLiteral("Fuzz"), Qt::CaseInsensitive) == 0 &&
                    key.compare(QStringLiteral("Key"), Qt::CaseInsensitive) == 0)
                    continue; // the key written above
                if (again.readString(sections[i], key, QStringLiteral("<missing>")) != value)
                    violated(QStringLiteral("[%1] %2 reads back changed after a save")
                                 .arg(sections[i], key));
            }
        }
        if (again.readString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QString()) !=
            QStringLiteral("value"))
            violated(QStringLiteral("a written key does not read back"));
    } catch (const EVexorError& e) {
        // Failing to re-read a file the reader itself saved is a violation, unlike rejecting the
        // input at first.
        violated(QStringLiteral("a saved INI file does not read again: ") + e.message());
    }
}

void regFile(const QByteArray& input) {
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    data.NewProject();
    TRegistryRules rules(data);
    TRegFileImport import(rules, 1);
    // A rejected file is ignored, but whatever the import kept in the project must still
    // round-trip.
    try {
        import.importBytes(input, QStringLiteral("fuzz.reg"));
    } catch (const EVexorError&) {
    }
    (void)TRegFileImport::skippedMessage(data, import.result().skipped);
    // Runs for every input, whether or not the import threw.
    checkProjectRoundTrip(data);
}

void wineHive(const QByteArray& input) {
    // The input becomes system.reg, and any user.reg from an earlier input is removed.
    writeFile(QStringLiteral("system.reg"), input);
    QFile::remove(workFolder() + QStringLiteral("/user.reg"));
    // The cache is cleared before opening, so a hive from an earlier input is not reused.
    TRegistry::clearCache();
    TRegistry registry(workFolder());
    // Budgets of 2000 and 500 visits bound the two walks.
    int budget = 2000;
    walkRegistry(registry, TRegistryRoot::LocalMachine, QString(), 0, budget);
    budget = 500;
    walkRegistry(registry, TRegistryRoot::ClassesRoot, QString(), 0, budget);
    (void)registry.problems();
}

void peIcons(const QByteArray& input) {
    // Each reader gets its own copy of the input. The executable's buffer is read-write because
    // replacing images writes into it.
    QByteArray exeBytes = input;
    QBuffer exe(&exeBytes);
    exe.open(QIODevice::ReadWrite);
    QByteArray icoBytes = input;
    QBuffer ico(&icoBytes);
    ico.open(QIODevice::ReadOnly);

    TIconHandler executable;
    TIconHandler iconFile;
    bool haveExecutable = false;
    bool haveIconFile = false;
    try {
        executable.LoadFromStream(&exe, true);
        haveExecutable = true;
        for (int i = 0; i < executable.Groups().size(); ++i)
            (void)executable.groupAsIcon(i);
    } catch (const EVexorError&) {
    }
    try {
        iconFile.LoadFromStream(&ico, false);
        haveIconFile = true;
        for (int i = 0; i < iconFile.Groups().size(); ++i)
            (void)iconFile.groupAsIcon(i);
    } catch (const EVexorError&) {
    }
    // The build's icon step: the executable's first group takes the icon file's images.
    if (haveExecutable && haveIconFile && !executable.Groups().isEmpty() &&
        !iconFile.Groups().isEmpty()) {
        try {
            // Replacing writes into exeBytes; whether it succeeds or throws, the executable's size
            // must not change.
            executable.Groups().first()->ReplaceImages(*iconFile.Groups().first());
        } catch (const EVexorError&) {
        }
        if (exeBytes.size() != input.size())
            violated(QStringLiteral("replacing icon images changed the executable's size"));
    }
    // Export names are read from a separate, unchanged copy of the input.
    QByteArray exportBytes = input;
    QBuffer exports(&exportBytes);
    exports.open(QIODevice::ReadOnly);
    (void)PeExports::exportNames(&exports);
}

void setup(const QByteArray& input) {
    // An empty input has no first byte to choose the layout.
    if (input.isEmpty())
        return;
    const QString folder = freshFolder(QStringLiteral("setup"));
    QDir().mkpath(folder + QStringLiteral("/Disk1"));
    QDir().mkpath(folder + QStringLiteral("/Disk2"));
    const QString volume0 = folder + QStringLiteral("/Disk1/Setup.exe");
    const QByteArray rest = input.mid(1);
    // The first byte's low bit picks the layout: if it is clear, the rest is written as Setup.exe
    // as it is; if it is set, a container is built.
    if ((quint8(input[0]) & 1) == 0) {
        writeFile(QStringLiteral("setup/Disk1/Setup.exe"), rest);
    } else {
        // rest[0] sets the cut, and the bytes after it are compressed as the data.
        const QByteArray body = rest.mid(1);
        const QByteArray logical = fakeRuntimeImage() + zlibCompress(body);
        const quint32 dataStart = quint32(fakeRuntimeImage().size());
        // Volume 0 holds at least the runtime image; the rest goes into Disk2/Setup.T01.
        const qsizetype cut =
            rest.isEmpty()
                ? logical.size()
                : qMin(logical.size(), qsizetype(dataStart) + qsizetype(quint8(rest[0])) * 16);
        // The volume ends with the data start and the logical size, each 32-bit little-endian.
        // With rest[0] = 3, volume 0 holds 64 + 48 = 112 logical bytes, and anything beyond goes
        // to Setup.T01; an empty rest keeps everything in volume 0.
        writeFile(QStringLiteral("setup/Disk1/Setup.exe"),
                  logical.left(cut) + le32(dataStart) + le32(quint32(logical.size())));
        if (cut < logical.size())
            writeFile(QStringLiteral("setup/Disk2/Setup.T01"), logical.mid(cut));
    }
    try {
        // Output goes to the null sink. A reader error that escapes CheckSetup counts as a
        // violation.
        CheckSetup(QDir::toNativeSeparators(volume0).toStdString(), true, nullStream(),
                   nullStream());
    } catch (const EReaderError&) {
        violated(QStringLiteral("a reader error escaped the setup check"));
    }
}

void installPlan(const QByteArray& input) {
    const QString folder = freshFolder(QStringLiteral("installplan"));
    // A single volume: image, compressed input, then the same trailer used by setup.
    const QByteArray logical = fakeRuntimeImage() + zlibCompress(input);
    const quint32 dataStart = quint32(fakeRuntimeImage().size());
    const std::string setupPath =
        QFile::encodeName(writeFile(QStringLiteral("installplan/Setup.exe"),
                                    logical + le32(dataStart) + le32(quint32(logical.size()))))
            .toStdString();
    // Texts as the build's code page would decode them; any byte is some character.
    const TAnsiDecoder latin1 = [](std::string_view bytes) {
        return std::u16string(bytes.begin(), bytes.end());
    };
    try {
        // What the install learns before it changes anything; a damaged container stops here.
        {
            // The scan runs with its own readers inside a block, so a fresh pair reads the file
            // from the start for planning.
            TVolumeReader volumes(setupPath);
            TContainerReader reader(volumes);
            (void)ScanContainer(reader);
        }
        TVolumeReader volumes(setupPath);
        TContainerReader reader(volumes);
        TInstallPlanner planner(reader.Header(), latin1);
        std::vector<int> all;
        // Chooses every package and the default install folder, so that every record is planned.
        for (const TPlanPackage& p : planner.Packages())
            all.push_back(p.id);
        planner.Choose(all);
        planner.SetFolder(u"<INSTALL>", planner.DefaultInstallFolder());
        // The collector names each file by the path the planner gives it.
        TComPlusCollector comPlus(
            latin1, [&](const TContainerRecord& file) { return planner.File(file).path; });
        bool comPlusRefused = false;
        std::optional<TPlanDatabase> database;
        TContainerRecord record;
        while (reader.Next(record)) {
            // COM+ records go through the collector like the install's; after its first refusal
            // the install has failed.
            if (!comPlusRefused) {
                try {
                    // A record the collector takes is not planned again.
                    if (comPlus.Take(record))
                        continue;
                } catch (const TPlanError&) {
                    comPlusRefused = true;
                }
            }
            try {
                switch (record.kind) {
                case TRecordKind::Folder:
                    (void)planner.Folder(record);
                    break;
                case TRecordKind::File:
                    (void)planner.File(record);
                    break;
                case TRecordKind::Shortcut:
                    (void)planner.Shortcut(record);
                    break;
                case TRecordKind::Registry:
                    (void)planner.Registry(record);
                    break;
                case TRecordKind::Command:
                    if (const auto command = PlanCommand(planner, record, reader.CodePage()))
                        (void)CommandFromLogFields(CommandLogFields(*command));
                    break;
                case TRecordKind::BdeAlias:
                    (void)BdeParamList(BdeAliasPlan(record));
                    break;
                case TRecordKind::Mdac:
                    (void)MdacPlan(record);
                    break;
                case TRecordKind::Database: {
                    database = DatabasePlan(record, latin1);
                    // Tries both refusal cases, with the database absent and present.
                    for (const bool exists : {false, true})
                        (void)DatabaseRefusal(*database, exists);
                    // Fixed data and log folders for building the SQL statements.
                    const TDatabaseFolders folders{u"D:\\Data", u"E:\\Logs"};
                    (void)(database->type == TDatabaseType::Restore
                               ? DatabaseSql::RestoreStatement(*database, u"C:\\Temp\\b.bak",
                                                               folders)
                               : DatabaseSql::CreateStatement(*database, folders));
                    (void)DatabaseSql::DropStatement(database->name);
                    break;
                }
                case TRecordKind::Script:
                    (void)DatabaseSql::ScriptBatches(latin1(record.text));
                    break;
                default:
                    (void)UnhandledRecordText(record);
                    break;
                }
            } catch (const TPlanError&) {
                // A record the plan refuses fails the install with its message.
            }
        }
        (void)planner.UninstallEntry(logical.size());
    } catch (const EReaderError&) {
        // The reader's refusal of a damaged container.
    }
}

void componentOutput(const QByteArray& input) {
    // Splits the input at the first NUL: the bytes before it are the component descriptor, the
    // bytes after it the printed output. "a\0b" gives descriptor "a" and output "b"; with no NUL,
    // the output is empty.
    const qsizetype nul = input.indexOf('\0');
    const QByteArray descriptor = nul < 0 ? input : input.left(nul);
    const QByteArray output = nul < 0 ? QByteArray() : input.mid(nul + 1);

    const QString path = writeFile(QStringLiteral("Fuzz.Component.ini"), descriptor);
    // A descriptor the reader accepts must name both its setup file and its server.
    if (const auto info = SetupComponents::ReadDescriptor(path)) {
        if (info->setupFile.isEmpty() || info->server.isEmpty())
            violated(QStringLiteral("a descriptor without its files was taken"));
    }

    // Printed settings become the project's setup settings, saved with the project.
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    data.NewProject();
    data.SetSetupParams(QString::fromUtf8(output));
    checkProjectRoundTrip(data);

    // A compiled block as the setup runtime reads it, also with a fitting checksum.
    decodeSettingsBlock(output);
    // The same bytes are tried again with a fitting CRC, but only when that changes them.
    const QByteArray fitting = withFittingCrc(output);
    if (fitting != output)
        decodeSettingsBlock(fitting);
}

const QList<Target>& targets() {
    // The names a fuzz target is chosen by; the list is built once, on the first call.
    static const QList<Target> all = {
        {"projectfile", projectFile},
        {"snapshot", tableSnapshot},
        {"language", languageFile},
        {"ini", iniFile},
        {"reg", regFile},
        {"winehive", wineHive},
        {"peicons", peIcons},
        {"setup", setup},
        {"installplan", installPlan},
        {"component", componentOutput},
    };
    return all;
}

// An exact, case-sensitive match; an unknown name gives nullptr.
Entry find(const QString& name) {
    for (const Target& t : targets())
        if (name == QLatin1String(t.name))
            return t.entry;
    return nullptr;
}

} // namespace FuzzEntries
