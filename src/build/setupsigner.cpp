/*
 * Signs a built setup or its runtime image with Authenticode by running osslsigncode, after
 * checking the options. sign checks the options and that the setup's size is a multiple of the
 * signature alignment. It then empties a security directory left by a signed runtime image, signs
 * into a side file and verifies that the certificate table starts exactly at the old end and runs
 * to the new end. Only then does it rename the side file over the setup. signImage only checks the
 * options and runs the tool. Messages come from the text lookup, with built-in defaults.
 */
#include "setupsigner.h"

#include "base/errors.h"
#include "boundedreader.h"
#include "containerformat.h"
#include "peheaders.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Index of the certificate entry among the PE data directories. Each entry is 8 bytes, a 32-bit
// offset and a 32-bit size, so this entry lies 32 bytes past the directories' start.
constexpr int kSecurityDirectory = 4;
// The signing program gets 300000 ms, five minutes, to finish.
constexpr int kSignTimeoutMs = 300000;

// The certificate table's offset and size from the security directory; (0, 0) when none.
std::pair<qint64, qint64> certificateTable(const QString& path) {
    QFile file(path);
    // A file that cannot be opened or parsed counts as having no table. sign then rejects it
    // because the size is 0.
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    try {
        const TBoundedReader reader(&file);
        const TPeHeaders headers = TPeHeaders::read(reader);
        const qint64 entry = headers.dataDirectoriesOffset(reader) + 8 * kSecurityDirectory;
        return {reader.u32(entry), reader.u32(entry + 4)};
    } catch (const EVexorError&) {
        return {0, 0};
    }
}

// Empties the security directory of a setup whose runtime image was signed on its own: that
// signature lies inside the image, not at the end of the setup, and signing programs refuse or
// ignore such a file. The runtime finds the image's table again when it writes the uninstaller.
bool clearSecurityDirectory(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    qint64 entry = -1;
    try {
        const TBoundedReader reader(&file);
        const TPeHeaders headers = TPeHeaders::read(reader);
        entry = headers.dataDirectoriesOffset(reader) + 8 * kSecurityDirectory;
        // A size of zero means no signature is recorded, so nothing is written and the file counts
        // as cleared.
        if (reader.u32(entry + 4) == 0)
            return true;
    } catch (const EVexorError&) {
        return true; // not a PE file: nothing to clear (osslsigncode says what is wrong)
    }
    // Both the offset and size fields are zeroed in place. A failed seek or short write is
    // reported as false.
    return file.seek(entry) && file.write(QByteArray(8, '\0')) == 8;
}

} // namespace

TSetupSigner::TSetupSigner(TSigningOptions options, TTextLookup text)
    : m_options(std::move(options)), m_text(std::move(text)) {}

QString TSetupSigner::text(const char* key, const char* defaultText) const {
    const QString def = QString::fromUtf8(defaultText);
    // Without a lookup function the built-in text is used.
    return m_text ? m_text(QString::fromLatin1(key), def) : def;
}

QString TSetupSigner::toolPath() {
    return QStandardPaths::findExecutable(QStringLiteral("osslsigncode"));
}

QString TSetupSigner::check() const {
    const TSigningOptions& o = m_options;
    // The checks run in this order and the first fault wins: both kinds given, an incomplete
    // certificate and key pair, a named file that is not a regular file, then an unset password
    // variable.
    if (!o.pkcs12File.isEmpty() && (!o.certificateFile.isEmpty() || !o.keyFile.isEmpty()))
        return text("SignBothKinds", "签名用证书和私钥，或者用 PKCS#12 文件，不能两者同时指定");
    // This also catches options with nothing set at all.
    if (o.pkcs12File.isEmpty() && (o.certificateFile.isEmpty() || o.keyFile.isEmpty()))
        return text("SignCertWithoutKey", "签名需要同时指定证书文件和私钥文件");
    for (const QString& file : {o.certificateFile, o.keyFile, o.pkcs12File})
        if (!file.isEmpty() && !QFileInfo(file).isFile())
            return text("SignFileMissing", "签名用的文件“<FILE>”不存在")
                .replace(QLatin1String("<FILE>"), file);
    // Only whether the variable is set is checked; an empty value passes.
    if (!o.passwordVariable.isEmpty() && !qEnvironmentVariableIsSet(qPrintable(o.passwordVariable)))
        return text("SignPasswordUnset", "环境变量 <NAME> 没有设置，无法取得签名密码")
            .replace(QLatin1String("<NAME>"), o.passwordVariable);
    return {};
}

void TSetupSigner::runTool(const QString& in, const QString& out) const {
    const QString tool = toolPath();
    if (tool.isEmpty())
        throw EVexorError(
            text("SignToolMissing", "找不到签名程序 osslsigncode（Debian 软件包 osslsigncode）"));
    const TSigningOptions& o = m_options;
    // SHA-256 digests, with either the PKCS#12 file or the certificate and key pair, as accepted
    // by check.
    QStringList arguments{QStringLiteral("sign"), QStringLiteral("-h"), QStringLiteral("sha256")};
    if (!o.pkcs12File.isEmpty())
        arguments << QStringLiteral("-pkcs12") << o.pkcs12File;
    else
        arguments << QStringLiteral("-certs") << o.certificateFile << QStringLiteral("-key")
                  << o.keyFile;
    // The password reaches the signing program through a pipe, never its command line.
    QByteArray password;
    if (!o.passwordVariable.isEmpty()) {
        password = qgetenv(qPrintable(o.passwordVariable));
        // The tool reads the password from its standard input, which is fed with the variable's
        // value once the process has started.
        arguments << QStringLiteral("-readpass") << QStringLiteral("/dev/stdin");
    }
    if (!o.timestampUrl.isEmpty())
        arguments << QStringLiteral("-ts") << o.timestampUrl;
    // An earlier output file is removed first, so a leftover cannot pass for this run's result.
    QFile::remove(out);
    arguments << QStringLiteral("-in") << in << QStringLiteral("-out") << out;

    QProcess process;
    // Output and errors are merged, so the failure message carries whatever the tool printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    bool finished = process.waitForStarted();
    if (finished) {
        process.write(password);
        // Closing the write channel ends the tool's input after the password.
        process.closeWriteChannel();
        finished = process.waitForFinished(kSignTimeoutMs);
    }
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    // Failure to start, a timeout, a crash and a nonzero exit code all count as failure. The
    // process is killed and the partial output removed before throwing. The message is the tool's
    // output, or QProcess's error string when there is none.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        QFile::remove(out);
        throw EVexorError(text("SignFailed", "签名失败：<ERROR>")
                              .replace(QLatin1String("<ERROR>"),
                                       output.isEmpty() ? process.errorString() : output));
    }
}

void TSetupSigner::signImage(const QString& imageFile, const QString& signedFile) const {
    const QString problem = check();
    if (!problem.isEmpty())
        throw EVexorError(problem);
    runTool(imageFile, signedFile);
}

void TSetupSigner::sign(const QString& setupFile) const {
    const QString problem = check();
    if (!problem.isEmpty())
        throw EVexorError(problem);
    const qint64 unsignedSize = QFileInfo(setupFile).size();
    // For example, with an alignment of 8, a size of 1000 passes and 1001 is rejected.
    if (unsignedSize % VolumeFormat::SignatureAlignment != 0)
        throw EVexorError(text("SignNotAligned", "安装程序“<FILE>”不是为签名生成的，无法签名")
                              .replace(QLatin1String("<FILE>"), setupFile));
    if (!clearSecurityDirectory(setupFile))
        throw EVexorError(
            text("SignFailed", "签名失败：<ERROR>").replace(QLatin1String("<ERROR>"), setupFile));
    // Signing goes to a side file, so the unsigned setup stays intact until the result has been
    // checked.
    const QString signedFile = setupFile + QStringLiteral(".signing");
    runTool(setupFile, signedFile);
    // The setup finds its trailer just before the certificate table.
    const auto [offset, size] = certificateTable(signedFile);
    // For example, an unsigned size of 4096 and a 2048-byte table need the table at offset 4096
    // and a signed file of 6144 bytes; anything else is rejected.
    if (size == 0 || offset != unsignedSize || offset + size != QFileInfo(signedFile).size()) {
        QFile::remove(signedFile);
        throw EVexorError(
            text("SignTableMisplaced", "签名没有紧接在安装数据之后，安装程序“<FILE>”未签名")
                .replace(QLatin1String("<FILE>"), setupFile));
    }
    // rename() replaces the unsigned file in one step.
    if (std::rename(QFile::encodeName(signedFile).constData(),
                    QFile::encodeName(setupFile).constData()) != 0) {
        // errno is read before QFile::remove can change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(signedFile);
        throw EVexorError(
            text("SignFailed", "签名失败：<ERROR>")
                .replace(QLatin1String("<ERROR>"), setupFile + QStringLiteral(": ") + reason));
    }
}
