/*
 * Finds setup components through small INI-style descriptor files in two folders, and runs a
 * component's server program once for each operation. ReadDescriptor reads the SetupFile and
 * Server keys of the [Component] section and resolves them against the descriptor's folder. scan
 * collects the descriptors folder by folder; List drops duplicate class names and sorts, and Find
 * picks an exact class name. TSetupComponent::run starts the server with the operation's
 * arguments, writes the input to its standard input and returns its standard output. Start
 * failures, timeouts, crashes and non-zero exits become EVexorError. GetCaption, Init, Execute and
 * Compile build the arguments for run and read its answer, and every message goes through the
 * lookup installed with setTextLookup.
 */
#include "setupcomponent.h"

#include "base/errors.h"
#include "componentprotocol.h"
#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// Descriptors are a few lines; anything larger is not one.
constexpr qint64 kMaxDescriptorBytes = 64 * 1024;
// Time for the operating system to start the server, and to reap it after a kill.
constexpr int kStartTimeoutMs = 30000;
constexpr int kReapTimeoutMs = 5000;

// Holds the lookup installed by setTextLookup. The function-local static is created on first use,
// and while it holds no function, text falls back to the built-in defaults.
TTextLookup& lookupFunction() {
    static TTextLookup lookup;
    return lookup;
}

QString text(const QString& key, const QString& defaultText) {
    const auto& lookup = lookupFunction();
    return lookup ? lookup(key, defaultText) : defaultText;
}

// The placeholders are replaced after the lookup, so a translated text may put them anywhere.
// Without a fileName argument, any <FILE_NAME> in the text becomes empty.
QString message(const QString& key, const char* defaultText, const QString& className,
                const QString& fileName = {}) {
    QString m = text(key, QString::fromUtf8(defaultText));
    m.replace(QLatin1String("<CLASS_NAME>"), className);
    m.replace(QLatin1String("<FILE_NAME>"), fileName);
    return m;
}

// An absolute value stays as it is, and a relative one is joined to base before cleanPath folds
// "." and "..". For example, base /opt/app/SetupComponents with "../bin/srv" gives
// /opt/app/bin/srv.
QString resolve(const QDir& base, const QString& value) {
    return QDir::cleanPath(base.absoluteFilePath(value));
}

// Drops one trailing line end (LF or CR LF) that a server prints after a single-line answer.
QString withoutLineEnd(QString s) {
    // LF is checked before CR, so "abc\r\n" and "abc\n" both give "abc". Only one line end goes,
    // so "abc\n\n" keeps one "\n".
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}

// The operation comes first, then the language option and the number. Execute and Compile append
// their own options after these three.
QStringList languageArguments(const QString& operation, int languageId) {
    return {operation, QLatin1String(ComponentProtocol::LanguageOption),
            QString::number(languageId)};
}

} // namespace

namespace SetupComponents {

void setTextLookup(TTextLookup lookup) {
    lookupFunction() = std::move(lookup);
}

QString Text(const QString& key, const QString& defaultText) {
    return text(key, defaultText);
}

// The program's folder comes first and the user data folder second. scan follows this order, and
// List and Find keep the first match, so a descriptor in the program folder wins over one with the
// same class name in the user folder.
QStringList Folders(const QString& programFolder) {
    return {QDir::cleanPath(programFolder + QStringLiteral("/SetupComponents")),
            PlatformFolders::userDataFolder() + QStringLiteral("/SetupComponents")};
}

// Gives nullopt when the file can't be opened, is larger than kMaxDescriptorBytes, or lacks a
// non-empty SetupFile or Server in a [Component] section.
std::optional<TSetupComponentInfo> ReadDescriptor(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDescriptorBytes)
        return std::nullopt;
    // Reads no more than the limit even if the file has grown since the size check.
    QString content = QString::fromUtf8(file.read(kMaxDescriptorBytes));
    // A UTF-8 byte order mark decodes to U+FEFF. Removing it lets a first line such as
    // "[Component]" start with '[' and be seen as a section.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);

    QString setupFile, server;
    bool inComponent = false;
    // Splitting on LF alone leaves the CR of CR LF line ends, which trimmed() then removes.
    for (QString line : content.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith('#'))
            continue;
        // inComponent is true only inside a section named Component, ignoring case and spaces
        // inside the brackets, so "[ component ]" counts. Any other section ends it, and a later
        // [Component] section starts it again.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inComponent = line.mid(1, line.size() - 2)
                              .trimmed()
                              .compare(QLatin1String("Component"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without '=' and lines with an empty key such as "=x", as well as
        // every key outside the Component section.
        if (!inComponent || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // The first line of a key wins.
        if (key.compare(QLatin1String("SetupFile"), Qt::CaseInsensitive) == 0 && setupFile.isNull())
            setupFile = value;
        else if (key.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0 && server.isNull())
            server = value;
    }
    if (setupFile.isEmpty() || server.isEmpty())
        return std::nullopt;

    // The class name is the file name without its last extension: "my.tool.ini" gives "my.tool".
    const QFileInfo info(fileName);
    const QDir base = info.absoluteDir();
    return TSetupComponentInfo{info.completeBaseName(), resolve(base, setupFile),
                               resolve(base, server)};
}

namespace {
// Usable descriptors in folder order; within a folder in file name order.
QList<TSetupComponentInfo> scan(const QString& programFolder) {
    // Each folder lists only readable *.ini files, sorted by name. A missing folder gives no
    // entries, and a descriptor that ReadDescriptor rejects is skipped without a message.
    QList<TSetupComponentInfo> result;
    for (const QString& folder : Folders(programFolder)) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : names) {
            if (auto info = ReadDescriptor(dir.filePath(name)))
                result.append(*info);
        }
    }
    return result;
}
} // namespace

// Class names are compared ignoring case, and the first one in scan order is kept. So "Foo" in the
// program folder hides "foo" in the user data folder. The result is then sorted by class name,
// ignoring case.
QList<TSetupComponentInfo> List(const QString& programFolder) {
    QList<TSetupComponentInfo> result;
    for (const TSetupComponentInfo& info : scan(programFolder)) {
        const bool known = std::any_of(result.cbegin(), result.cend(), [&](const auto& other) {
            return other.className.compare(info.className, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            result.append(info);
    }
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        const int c = a.className.compare(b.className, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.className < b.className;
    });
    return result;
}

// Unlike List, this match is case-sensitive: "Foo" does not find a component named "foo". It
// returns the first match in scan order and reads the folders again on every call.
std::optional<TSetupComponentInfo> Find(const QString& programFolder, const QString& className) {
    for (const TSetupComponentInfo& info : scan(programFolder)) {
        if (info.className == className)
            return info;
    }
    return std::nullopt;
}

} // namespace SetupComponents

TSetupComponent::TSetupComponent(TSetupComponentInfo info) : m_info(std::move(info)) {}

// The exit code decides success; standard error only supplies message text. When waitForUser is
// set, an event loop keeps the application's windows painted while the server runs, and the wait
// has no time limit.
QByteArray TSetupComponent::run(const QString& operation, const QStringList& arguments,
                                const QByteArray& input, bool waitForUser) {
    // Checked before starting, so a missing or non-executable server gives the same start-failed
    // message, naming the server's path.
    const QFileInfo serverInfo(m_info.server);
    if (!serverInfo.isFile() || !serverInfo.isExecutable())
        throw EVexorError(message(QStringLiteral("SetupComponentStartFailed"),
                                  "无法启动安装组件 <CLASS_NAME> 的服务程序 <FILE_NAME>",
                                  m_info.className, m_info.server));

    QProcess process;
    process.setProgram(serverInfo.absoluteFilePath());
    process.setArguments(arguments);
    // The server runs in its own folder, so relative paths it uses resolve there.
    process.setWorkingDirectory(serverInfo.absolutePath());
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        // Kills the process and waits up to kReapTimeoutMs before throwing, so a server that came
        // up late is not left running.
        process.kill();
        process.waitForFinished(kReapTimeoutMs);
        throw EVexorError(message(QStringLiteral("SetupComponentStartFailed"),
                                  "无法启动安装组件 <CLASS_NAME> 的服务程序 <FILE_NAME>",
                                  m_info.className, m_info.server));
    }
    // The whole input is queued, then the write channel is closed, so the server sees the end of
    // its input after the last byte. Qt delivers the queued bytes while waiting below.
    process.write(input);
    process.closeWriteChannel();

    bool finished;
    if (!waitForUser) {
        // Without a user dialog the server gets at most m_timeoutMs.
        finished = process.waitForFinished(m_timeoutMs);
    } else if (QCoreApplication::instance()) {
        // The dialog may stay open for long: keep our own windows painted meanwhile, but
        // take no user input until the server has answered.
        QEventLoop loop;
        // Either finishing or a process error ends the loop. The state check below skips the loop
        // when the process has already ended, because no signal would come to end it.
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Once the loop has ended the process is normally no longer running, so the NotRunning
        // state also counts as finished.
        finished = process.waitForFinished(-1) || process.state() == QProcess::NotRunning;
    } else {
        // Without a Qt application there is no loop to run, so this blocks until the server exits.
        finished = process.waitForFinished(-1);
    }
    // Only a process that is still running is a timeout; one that has ended is judged by its exit
    // status below.
    if (!finished && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kReapTimeoutMs);
        QString m = message(QStringLiteral("SetupComponentTimeout"),
                            "安装组件 <CLASS_NAME> 没有及时响应（<OPERATION>）", m_info.className);
        throw EVexorError(m.replace(QLatin1String("<OPERATION>"), operation));
    }

    // Standard error is read once and serves both the crash message and the failure message.
    const QString errorText = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (process.exitStatus() == QProcess::CrashExit) {
        QString m =
            message(QStringLiteral("SetupComponentCrashed"),
                    "安装组件 <CLASS_NAME> 的服务程序异常终止（<OPERATION>）", m_info.className);
        m.replace(QLatin1String("<OPERATION>"), operation);
        if (!errorText.isEmpty())
            m += QStringLiteral("\r\n") + errorText;
        throw EVexorError(m);
    }
    if (process.exitCode() != 0) {
        // A non-zero exit with error text uses that text alone. Without it, the message gets the
        // operation and the exit code, for example <CODE> becomes "3" for exit code 3.
        if (!errorText.isEmpty())
            throw EVexorError(errorText);
        QString m = message(QStringLiteral("SetupComponentFailed"),
                            "安装组件 <CLASS_NAME> 执行失败（<OPERATION>，退出码 <CODE>）",
                            m_info.className);
        m.replace(QLatin1String("<OPERATION>"), operation);
        throw EVexorError(m.replace(QLatin1String("<CODE>"), QString::number(process.exitCode())));
    }
    // The raw bytes are returned; each caller decodes them as UTF-8.
    return process.readAllStandardOutput();
}

// Sends no input and returns the printed caption without its trailing line end.
QString TSetupComponent::GetCaption(int languageId) {
    const QString op = QLatin1String(ComponentProtocol::Caption);
    return withoutLineEnd(QString::fromUtf8(run(op, languageArguments(op, languageId), {}, false)));
}

// settings is both input and output: it goes to the server as UTF-8 and is replaced by everything
// the server prints. If run throws, settings keeps its old value, because it is assigned only
// after run returns.
void TSetupComponent::Init(QString& settings, int languageId) {
    const QString op = QLatin1String(ComponentProtocol::Init);
    settings =
        QString::fromUtf8(run(op, languageArguments(op, languageId), settings.toUtf8(), false));
}

// The object list reaches the server as a temporary file, passed after the objects option. The
// call waits for the user, so it has no time limit.
void TSetupComponent::Execute(QString& settings, const QString& objectList, int languageId) {
    QTemporaryFile objects(QDir::tempPath() + QStringLiteral("/vexor-objects-XXXXXX.txt"));
    // The temporary file is deleted when `objects` goes out of scope, whether run returns or
    // throws, so it exists for the whole server call.
    objects.setAutoRemove(true);
    if (!objects.open() || objects.write(objectList.toUtf8()) < 0 || !objects.flush())
        throw EVexorError(message(QStringLiteral("SetupComponentTempFile"),
                                  "无法写入临时文件 <FILE_NAME>", m_info.className,
                                  objects.fileName()));
    // Closing releases this process's handle; the file itself stays on disk until `objects` is
    // destroyed.
    objects.close();

    const QString op = QLatin1String(ComponentProtocol::Execute);
    QStringList arguments = languageArguments(op, languageId);
    arguments << QLatin1String(ComponentProtocol::ObjectsOption) << objects.fileName();
    settings = QString::fromUtf8(run(op, arguments, settings.toUtf8(), true));
}

// outputFile proposes a name. The server may print another path, and an empty answer keeps the
// proposal. The chosen path must be an existing file, and outputFile is changed only when it is.
void TSetupComponent::Compile(const QString& settings, QString& outputFile, int languageId) {
    const QString op = QLatin1String(ComponentProtocol::Compile);
    QStringList arguments = languageArguments(op, languageId);
    arguments << QLatin1String(ComponentProtocol::OutputOption) << outputFile;
    const QString printed =
        withoutLineEnd(QString::fromUtf8(run(op, arguments, settings.toUtf8(), false)));
    const QString result = printed.isEmpty() ? outputFile : printed;
    if (!QFileInfo(result).isFile())
        throw EVexorError(message(QStringLiteral("SetupComponentNoOutput"),
                                  "安装组件 <CLASS_NAME> 没有生成文件 <FILE_NAME>",
                                  m_info.className, result));
    outputFile = result;
}
