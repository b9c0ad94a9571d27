/*
 * Drives a whole build: it optionally signs the runtime image in a temporary folder, then copies
 * the runtime byte for byte into the volume stream. Next it writes the container through a writer
 * that feeds that stream, filling it with record groups in a fixed order and ending with the END
 * record. Cancels, build errors and closing errors all lead to the same closing sequence: finish
 * the container, apply icons, close the volumes, then sign volume 0. Report() and the content hook
 * share the atomic m_cancel and the counter m_step. The first error recorded is the one reported.
 */
#include "buildjob.h"

#include "base/errors.h"
#include "builderrors.h"
#include "commandrecords.h"
#include "containerformat.h"
#include "containerwriter.h"
#include "databaserecords.h"
#include "filetyperecords.h"
#include "mtsrecords.h"
#include "project/global.h"
#include "project/settings.h"
#include "project/setupdata.h"
#include "project/sqlserversettings.h"
#include "project/volumesizetext.h"
#include "recordwriter.h"
#include "registryrecords.h"
#include "runtimerecords.h"
#include "setupicons.h"
#include "splitfilestream.h"
#include "volumefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// right(4) of a shorter string returns the whole string, so "exe" alone does not count, while
// "a.EXE" does.
bool endsWithExe(const QString& path) {
    return path.right(4).compare(QLatin1String(".exe"), Qt::CaseInsensitive) == 0;
}

// Drops trailing slashes but keeps a lone "/". For example, "out//" becomes "out", which gets
// "/Disk1/Setup.exe" appended.
QString volumeFolderPath(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

static_assert(kFirstVolumeTrailerSize == VolumeFormat::TrailerSize);

constexpr qint64 kCopyBuffer = 1024 * 1024;
// 2^32 bytes. Sizes that reach it cannot be stored in the 32-bit fields used for the data start
// and lengths.
constexpr qint64 kMax32 = qint64(1) << 32;

} // namespace

int BuildStepTotal(const TSetupData& data) {
    return data.GetObjectCount();
}

TBuildJob::TBuildJob(TSetupData& data, TBuildParams params, QObject* parent)
    : QObject(parent), m_data(data), m_params(std::move(params)) {}

QString TBuildJob::text(const QString& key, const char* def) const {
    return m_data.GetText(key, QString::fromUtf8(def));
}

// The cancel check comes first, so a cancelled build writes nothing more. The position emitted is
// the count before this object; the step is added afterwards. For example, three reports of step 1
// emit 0, 1 and 2.
void TBuildJob::Report(const QString& status, int step) {
    if (m_cancel.load())
        throw ECompileCancel();
    emit progress(status, m_step);
    m_step += step;
}

// The runtime is copied into the temporary folder, and the icons are applied to that copy. The
// file is closed before signing, so the signer reads the final bytes. The signed output goes to a
// second file, whose path is returned.
QString TBuildJob::signedRuntimeImage(const QString& runtimePath, const QTemporaryDir& folder,
                                      const TTextLookup& lookup) const {
    const QString image = folder.filePath(QStringLiteral("runtime.exe"));
    const QString signedImage = folder.filePath(QStringLiteral("signed.exe"));
    if (!folder.isValid() || !QFile::copy(runtimePath, image))
        throw EStreamError(lookup(QStringLiteral("FileReadError"),
                                  QString::fromUtf8("无法读取文件“<FILE>”：<REASON>"))
                               .replace(QLatin1String("<FILE>"), runtimePath)
                               .replace(QLatin1String("<REASON>"), folder.errorString()));
    QFile file(image);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw EStreamError(lookup(QStringLiteral("FileWriteError"),
                                  QString::fromUtf8("无法写入文件“<FILE>”：<REASON>"))
                               .replace(QLatin1String("<FILE>"), image)
                               .replace(QLatin1String("<REASON>"), file.errorString()));
    ApplySetupIcons(&file, m_data.SetupIcon(), m_data.UninstallIcon(), lookup);
    file.close();
    TSetupSigner(m_params.signing, lookup).signImage(image, signedImage);
    return signedImage;
}

TBuildResult TBuildJob::run() {
    // Clears any cancel left from an earlier run, so a request made before this point is lost.
    m_cancel.store(false);
    m_step = 0;
    const TTextLookup lookup = [this](const QString& key, const QString& def) {
        return m_data.GetText(key, def);
    };
    const QString output = m_params.outputPath;
    const bool singleFile = endsWithExe(output);

    std::unique_ptr<TSplitFileStream> volumes;
    std::unique_ptr<TContainerWriter> container;
    std::unique_ptr<QTemporaryDir> signingFolder;
    bool success = false;
    bool cancelled = false;
    QString error;
    // Only the first message is kept. Any later call still forces success to false, so a failure
    // during closing overrides an earlier success.
    auto fail = [&](const QString& message) {
        if (error.isEmpty())
            error = message;
        success = false;
    };

    try {
        // Before anything is written: signing options that cannot work.
        if (m_params.signing.isSet()) {
            // Signing options are checked before any output exists, so a bad option leaves nothing
            // on disk.
            const TSetupSigner signer(m_params.signing, lookup);
            if (const QString problem = signer.check(); !problem.isEmpty())
                throw EVexorError(problem);
            if (TSetupSigner::toolPath().isEmpty())
                throw EVexorError(lookup(QStringLiteral("SignToolMissing"),
                                         QString::fromUtf8("找不到签名程序 osslsigncode（Debian "
                                                           "软件包 osslsigncode）")));
        }

        // A signed setup starts from the runtime image with its icons, signed on its own, so that
        // the uninstaller cut from the setup is signed too; made before the output is touched.
        QString runtimePath;
        if (m_params.signing.isSet()) {
            signingFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                            QStringLiteral("/vexor-sign-XXXXXX"));
            // The signed image replaces the project's runtime as the source of the bytes copied
            // below.
            runtimePath = signedRuntimeImage(m_data.GetSetupFile(), *signingFolder, lookup);
        }

        // The output: one file, or a folder of volumes.
        volumes = std::make_unique<TSplitFileStream>(output, lookup);
        // A single file needs only its parent folder; a volume set needs the output folder itself.
        const QString folder = singleFile ? QFileInfo(output).path() : output;
        if (!QDir().mkpath(folder))
            throw EStreamError(
                text(QStringLiteral("FileWriteError"), "无法写入文件“<FILE>”：<REASON>")
                    .replace(QLatin1String("<FILE>"), folder)
                    .replace(QLatin1String("<REASON>"), QString()));
        // A size of 0 is passed for a single-file output; otherwise the project's volume size is
        // used.
        volumes->SetVolumeSize(singleFile ? 0 : m_data.VolumeSize());
        if (m_params.signing.isSet())
            volumes->SetFirstVolumeAlignment(VolumeFormat::SignatureAlignment);

        // The setup runtime image, byte for byte; for a signed setup the image with its icons,
        // signed on its own, so that the uninstaller cut from the setup is signed too.
        if (m_params.signing.isSet())
            volumes->SetPatchResource(false);
        else
            runtimePath = m_data.GetSetupFile();
        QFile runtime(runtimePath);
        if (!runtime.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EStreamError(
                text(QStringLiteral("FileReadError"), "无法读取文件“<FILE>”：<REASON>")
                    .replace(QLatin1String("<FILE>"), runtimePath)
                    .replace(QLatin1String("<REASON>"), runtime.errorString()));
        const qint64 runtimeSize = runtime.size();
        // Rejected here because SetDataStart stores the runtime size as a quint32.
        if (runtimeSize >= kMax32)
            throw EVexorError(
                text(QStringLiteral("CompileFileTooLarge"), "文件“<FILE>”大于或等于 4 GB，无法打包")
                    .replace(QLatin1String("<FILE>"), runtimePath));
        // Known before the first byte: the first volume must hold the whole image (and the
        // trailer), else the stream refuses to start rather than spill the image into Disk2.
        volumes->SetDataStart(quint32(runtimeSize));
        QByteArray buffer(kCopyBuffer, Qt::Uninitialized);
        for (qint64 left = runtimeSize; left > 0;) {
            // Reads at most 1 MiB at a time. For example, a 2.5 MiB image takes three reads: 1, 1
            // and 0.5 MiB.
            const qint64 n = runtime.read(buffer.data(), std::min(left, kCopyBuffer));
            // A read of zero bytes before runtimeSize is reached means the file shrank, and it
            // fails like a read error.
            if (n <= 0)
                throw EStreamError(
                    text(QStringLiteral("FileReadError"), "无法读取文件“<FILE>”：<REASON>")
                        .replace(QLatin1String("<FILE>"), runtimePath)
                        .replace(QLatin1String("<REASON>"), runtime.errorString()));
            volumes->Write(buffer.constData(), n);
            left -= n;
        }
        runtime.close();

        // The container.
        TSplitFileStream* sink = volumes.get();
        // The sink keeps a raw pointer to the volume stream. Closing resets the container before
        // the volumes, so the pointer never outlives the stream.
        container = std::make_unique<TContainerWriter>(
            [sink](const char* data, qint64 count) { sink->Write(data, count); },
            TContainerWriter::methodFor(m_data.Param(QStringLiteral("CompressionLevel"))), lookup,
            m_params.compressionThreads);
        // Called by the writer during file content. Throwing ECompileCancel here stops even a
        // large file part way through.
        container->setChunkHook([this](qint64 done, qint64 size) {
            if (m_cancel.load())
                throw ECompileCancel();
            emit contentProgress(done, size);
        });
        // From here m_step counts only objects reported through Report.
        m_step = 0;
        const TRecordWriter::TReport report = [this](const QString& status, int step) {
            Report(status, step);
        };
        TRecordWriter records(m_data, *container, report, m_params.projectFolder);
        // The project info is reported with step 0, so it does not count toward BuildStepTotal.
        Report(text(QStringLiteral("CompilingProjectInfo"), "正在打包项目信息..."), 0);
        records.WritePackageList();
        records.WriteFolderList();

        // The setup component's compiled settings.
        if (!m_params.compileComponent)
            throw EVexorError(text(QStringLiteral("CompileNoComponent"), "没有可用的安装组件"));
        const QString tempFolder =
            m_data.Global() ? m_data.Global()->tempFolder() : QDir::tempPath();
        const QString tempFile = tempFolder + QLatin1Char('/') + TGlobal::NewUniqueName();
        // The component may change this path. Only an unchanged path is removed afterwards.
        QString componentFile = tempFile;
        m_params.compileComponent(m_data.SetupClassName(), m_data.SetupParams(), componentFile,
                                  m_data.Dictionary().languageId());
        const QFileInfo componentInfo(componentFile);
        if (!componentInfo.isFile())
            throw EVexorError(
                text(QStringLiteral("CompileComponentNoOutput"), "安装组件没有生成文件“<FILE>”")
                    .replace(QLatin1String("<FILE>"), componentFile));
        if (componentInfo.size() >= kMax32)
            throw EVexorError(
                text(QStringLiteral("CompileFileTooLarge"), "文件“<FILE>”大于或等于 4 GB，无法打包")
                    .replace(QLatin1String("<FILE>"), componentFile));
        // Unlike text records and file contents, the component block's length is written without
        // the XOR mask.
        container->writeComponentBlock(componentFile, componentInfo.size());
        if (componentFile == tempFile)
            QFile::remove(tempFile); // our own temporary file; a path the component chose stays

        records.WriteSummary();
        records.WriteAuxText();

        // The object groups in container order.
        TCommandRecords commands(m_data, records, *container, report);
        // The groups go out in container order: commands before install, folders, files,
        // shortcuts, registry, runtimes, file types, databases, applications, then the other
        // commands.
        commands.WriteCommandsBeforeInstall();
        records.WriteFolders();
        records.WriteFiles();
        records.WriteShortcuts();
        TRegistryRecords(m_data, *container, report).WriteRegistry();
        TRuntimeRecords(m_data, *container, records, report,
                        {m_winePrefix, m_data.Settings().programFolder()})
            .WriteRuntimes();
        TFileTypeRecords(m_data, *container, records.Paths(), report).WriteFileTypes();
        const TSqlServerSettings sql = TSqlServerSettings::load(m_data.Settings());
        TSqlServerFactory openServer = m_params.openSqlServer;
        // This default factory captures a copy of the connection. It is mutable so that the
        // session password can be set on that copy, and it runs only when the first database needs
        // it.
        if (!openServer)
            openServer = [connection = sql.connection]() mutable {
                if (connection.login == TSqlConnection::SqlLogin)
                    connection.password = SqlSessionPassword::get(connection);
                return OpenOdbcSqlServer(connection);
            };
        TDatabaseRecords(m_data, *container, records, report,
                         {openServer, sql.serverBackupFolder, sql.localBackupFolder})
            .WriteDatabases();
        TMtsRecords(m_data, *container, records, report, m_winePrefix).WriteApplications();
        commands.WriteOtherCommands();

        // END closes the container; success is set only once this record has been written.
        container->writeText(QString::fromLatin1(ContainerFormat::EndRecord));
        success = true;
    } catch (const ECompileCancel&) {
        cancelled = true;
    } catch (const EVexorError& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
    }

    TBuildResult result;
    // The setup file is recorded after a success or a cancel, using the same path rule as the
    // signing step below.
    if (success || cancelled)
        m_data.SetBuildSetupFile(
            singleFile ? output : volumeFolderPath(output) + QStringLiteral("/Disk1/Setup.exe"));

    // Closing: the rest of the compressed data, the icons (after a successful build only),
    // then the trailer and the resource patch. After a failure the first error is the one
    // reported.
    try {
        // finish() runs after any outcome, so compressed data that is still pending is flushed
        // before the volumes close.
        if (container)
            container->finish();
    } catch (const EVexorError& e) {
        fail(e.message());
    }
    // (A signed runtime image has its icons already.)
    if (success && volumes && !m_params.signing.isSet()) {
        try {
            ApplySetupIcons(*volumes, m_data.SetupIcon(), m_data.UninstallIcon(), lookup);
        } catch (const EVexorError& e) {
            fail(e.message());
        }
    }
    try {
        // The container goes first because its sink writes into the volumes.
        container.reset();
        if (volumes)
            volumes->close();
    } catch (const EVexorError& e) {
        fail(e.message());
    }
    volumes.reset();

    // Only the first volume carries the signature. A setup that was to be signed is not left
    // behind unsigned.
    if (success && error.isEmpty() && m_params.signing.isSet()) {
        const QString setup =
            singleFile ? output : volumeFolderPath(output) + QStringLiteral("/Disk1/Setup.exe");
        try {
            TSetupSigner(m_params.signing, lookup).sign(setup);
        } catch (const EVexorError& e) {
            fail(e.message());
            for (const QString& file : VolumeFiles(setup))
                QFile::remove(file);
        }
    }

    // For example, if a cancel is followed by a failed close, cancelled becomes false and success
    // stays false. The result then carries the build-failed message.
    if (cancelled && !error.isEmpty())
        cancelled = false; // closing failed: the output is unusable
    // A clean cancel counts as success, which matches the TBuildResult contract.
    result.success = success || (cancelled && error.isEmpty());
    result.cancelled = cancelled;
    if (!result.success)
        result.errorMessage =
            text(QStringLiteral("CompileFailed"), "打包失败，错误信息如下：\r\n<ERROR>")
                .replace(QLatin1String("<ERROR>"), error);
    result.setupFile = m_data.BuildSetupFile();
    return result;
}
