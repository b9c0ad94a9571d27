#include "commandlinebuild.h"

#include "buildarguments.h"
#include "terminalprogress.h"

#include "base/errors.h"
#include "build/buildjob.h"
#include "build/outputpath.h"
#include "build/projectsigning.h"
#include "build/setupcomponentlist.h"
#include "build/volumefiles.h"
#include "platform/folders.h"
#include "platform/terminal.h"
#include "project/dmmain.h"
#include "project/setupdata.h"
#include "project/sqlserversettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "vexorversion.h"

#include <optional>

namespace {

enum ExitCode { ExitBuilt = 0, ExitFailed = 1, ExitBadArguments = 2 };

// The setup component service speaks the document's language while the build object lives.
class TComponentTexts {
public:
    explicit TComponentTexts(const TSetupData& data) {
        SetupComponents::setTextLookup(
            [&data](const QString& key, const QString& def) { return data.GetText(key, def); });
    }
    ~TComponentTexts() { SetupComponents::setTextLookup({}); }
    TComponentTexts(const TComponentTexts&) = delete;
    TComponentTexts& operator=(const TComponentTexts&) = delete;
};

// The --json result (docs/command-line-build.md): one object on one line.
QByteArray jsonResult(int exitCode, const QString& setupFile, bool isSigned, qint64 milliseconds,
                      const QStringList& warnings, const QString& error) {
    QJsonArray files;
    for (const QString& file : VolumeFiles(setupFile))
        files.append(QJsonObject{{QStringLiteral("path"), QFileInfo(file).absoluteFilePath()},
                                 {QStringLiteral("size"), QFileInfo(file).size()}});
    const QJsonObject result{
        {QStringLiteral("success"), exitCode == ExitBuilt},
        {QStringLiteral("exitCode"), exitCode},
        {QStringLiteral("setupFile"), exitCode == ExitBuilt ? setupFile : QString()},
        {QStringLiteral("outputFiles"), exitCode == ExitBuilt ? files : QJsonArray()},
        {QStringLiteral("signed"), isSigned},
        {QStringLiteral("durationSeconds"), double(milliseconds) / 1000.0},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(warnings)},
        {QStringLiteral("error"), error}};
    return QJsonDocument(result).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

TCommandLineBuild::TCommandLineBuild(QStringList arguments, QIODevice* out, QIODevice* err,
                                     bool outIsTerminal, int columns)
    : m_arguments(std::move(arguments)), m_out(out), m_err(err), m_outIsTerminal(outIsTerminal),
      m_columns(columns) {}

void TCommandLineBuild::print(QIODevice* device, const QString& text) const {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!t.endsWith(QLatin1Char('\n')))
        t += QLatin1Char('\n');
    device->write(t.toUtf8());
    if (auto* file = qobject_cast<QFileDevice*>(device))
        file->flush();
}

int TCommandLineBuild::run() {
    QElapsedTimer clock;
    clock.start();
    const QString programFolder = PlatformFolders::programFolder();
    TdmMain dmMain;
    TSetupData& data = dmMain.SetupData();
    data.Settings().setProgramFolder(programFolder);
    const TComponentTexts componentTexts(data);

    // The settings name the language of every message below, so they come first; a failure
    // to read them is reported after the arguments have been checked.
    std::optional<QString> settingsError;
    try {
        data.LoadSettings();
    } catch (const EVexorError& e) {
        settingsError = e.message();
    }
    const auto text = [&data](const QString& key, const QString& def) {
        return data.GetText(key, def);
    };

    TBuildArguments arguments(text);
    if (!arguments.parse(m_arguments)) {
        print(m_err, QStringLiteral("vexor-build: ") + arguments.error());
        print(m_err, arguments.usage());
        return ExitBadArguments;
    }
    const TBuildOptions& options = arguments.options();
    if (options.help) {
        print(m_out, arguments.usage());
        return ExitBuilt;
    }
    if (options.version) {
        print(m_out, QStringLiteral("vexor-build %1").arg(QLatin1String(VEXOR_VERSION)));
        return ExitBuilt;
    }
    // With --json, stdout carries the result alone: errors also go into it, progress goes to
    // stderr.
    QStringList warnings;
    QString setupFile;
    bool isSigned = false;
    const auto finish = [&](int code, const QString& error) {
        if (!error.isEmpty())
            print(m_err, error);
        if (options.json) {
            m_out->write(jsonResult(code, setupFile, isSigned, clock.elapsed(), warnings, error));
            if (auto* file = qobject_cast<QFileDevice*>(m_out))
                file->flush();
        }
        return code;
    };
    if (settingsError)
        return finish(ExitFailed, *settingsError);
    if (const QString warning = data.Settings().interVersionWarning(); !warning.isEmpty())
        warnings.append(warning);

    const QString projectFile = QDir::current().absoluteFilePath(options.projectFile);
    QString outputPath;
    try {
        ListSetupComponents(data, programFolder, data.Dictionary().languageId());
        data.LoadFromFile(projectFile);

        // The component first: the volume size is checked against its runtime's size.
        if (!options.setupClassName.isEmpty())
            data.SetSetupClassName(options.setupClassName);
        if (options.volumeSize)
            data.SetVolumeSize(*options.volumeSize);
        if (options.compressionLevel)
            data.SetCompressionLevel(*options.compressionLevel);

        // The same place as the editor's build: "\" separators count, a relative path is taken
        // from the current directory.
        outputPath = LocalOutputPath(options.outputPath.isEmpty() ? data.OutPutFolder()
                                                                  : options.outputPath);
        if (outputPath.isEmpty())
            return finish(ExitFailed,
                          data.GetText(QStringLiteral("CliNoOutputPath"),
                                       QString::fromUtf8("项目没有设置输出文件夹，请用 --output "
                                                         "指定输出路径")));
    } catch (const EVexorError& e) {
        return finish(ExitFailed, e.message());
    }

    const QString cancelled =
        data.GetText(QStringLiteral("CliBuildCancelled"), QString::fromUtf8("打包已取消"));
    if (PlatformTerminal::interruptRequested())
        return finish(ExitFailed, cancelled);

    QIODevice* progressOut = options.json ? m_err : m_out;
    const auto mode = options.quiet                        ? TTerminalProgress::Mode::Quiet
                      : (m_outIsTerminal && !options.json) ? TTerminalProgress::Mode::SingleLine
                                                           : TTerminalProgress::Mode::Lines;
    TTerminalProgress progress(progressOut, mode, BuildStepTotal(data), m_columns);

    TBuildParams params;
    params.outputPath = outputPath;
    params.compileComponent = ComponentCompiler(programFolder);
    // Source files of a project may be named relative to the project file's folder.
    params.projectFolder = QFileInfo(projectFile).absolutePath();
    // Without --threads, the CompressionThreads setting of Config.ini (default: every core).
    params.compressionThreads = options.threads.value_or(data.CompressionThreads());
    // The command line's signing options, else the project's (the build options dialog).
    params.signing = options.signing.isSet() ? options.signing : ProjectSigning::options(data);
    // The SQL Server password of a SQL login comes from the environment (never a file or an
    // argument, which others could read).
    if (const QByteArray password = qgetenv("VEXOR_SQL_PASSWORD"); !password.isNull()) {
        const TSqlServerSettings sql = TSqlServerSettings::load(data.Settings());
        SqlSessionPassword::set(sql.connection, QString::fromLocal8Bit(password));
    }
    TBuildJob job(data, params);
    QObject::connect(&job, &TBuildJob::progress, [&](const QString& status, int position) {
        // Ctrl+C: the job stops at its next report.
        if (PlatformTerminal::interruptRequested())
            job.cancel();
        progress.report(status, position);
    });
    QObject::connect(&job, &TBuildJob::contentProgress, [&](qint64 done, qint64 size) {
        if (PlatformTerminal::interruptRequested())
            job.cancel();
        progress.reportContent(done, size);
    });
    const TBuildResult result = job.run();
    progress.finish();

    if (!result.success) {
        // Ctrl+C on a terminal also reaches the component's server, which then fails the build.
        if (PlatformTerminal::interruptRequested())
            return finish(ExitFailed, result.errorMessage + QLatin1Char('\n') + cancelled);
        return finish(ExitFailed, result.errorMessage);
    }
    if (result.cancelled)
        return finish(ExitFailed, cancelled);
    isSigned = params.signing.isSet();
    setupFile = result.setupFile;
    if (!options.quiet && !options.json) {
        QString done = data.GetText(QStringLiteral("CliBuildFinished"),
                                    QString::fromUtf8("安装程序已生成：<FILE>"));
        done.replace(QLatin1String("<FILE>"), result.setupFile);
        print(m_out, done);
    }
    return finish(ExitBuilt, QString());
}
