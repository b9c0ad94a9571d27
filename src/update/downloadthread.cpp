/*
 * run() picks the target path, reserves a temporary file beside it, then repeats attempt() until
 * one verifies, the user declines a retry or a stop is requested. attempt() downloads into that
 * file through TUpdateHttp, then fetches the detached signature and checks it with
 * UpdateSignature. Only after a verified attempt does run() make the file executable and rename it
 * into place. The atomic counters can be polled from another thread during the transfer, while
 * m_success and m_fileName are for reading after the thread ends.
 */
#include "downloadthread.h"

#include "updatehttp.h"
#include "updatesignature.h"
#include "updatetarget.h"

#include "platform/folders.h"
#include "project/dictionary.h"
#include "project/global.h"

#include <QFile>
#include <QFileDevice>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A signature is 64 bytes, in base64 88 characters; anything much longer is not one.
constexpr qint64 kMaxSignatureAnswer = 4096;

} // namespace

TDownloadThread::TDownloadThread(TDownloadParams params, QObject* parent)
    : TUpdateThread(parent), m_params(std::move(params)) {}

// Messages come from the caller's text table, with `def` used as the default.
QString TDownloadThread::text(const char* key, const char* def) const {
    return lookupText(m_params.text, QString::fromLatin1(key), QString::fromUtf8(def));
}

void TDownloadThread::run() {
    // The results are reset first, so any early return leaves a failed result with no file name.
    m_success = false;
    m_fileName.clear();
    const QString fallback = m_params.fallbackFolder.isEmpty() ? PlatformFolders::userDataFolder()
                                                               : m_params.fallbackFolder;
    const QString folder = UpdateTarget::folder(m_params.programFolder, fallback);
    const QString target = folder + QLatin1Char('/') + QLatin1String(UpdateTarget::kFileName);
    // A program that is still running is not replaced; the thread ends with a message before any
    // file is created.
    if (UpdateTarget::isRunning(target)) {
        emit Message(text("ExcutingUpdate", "升级程序还在执行中，不能下载"));
        return;
    }
    // Readable and writable by the user only until the signature has been checked.
    QTemporaryFile part(target + QStringLiteral(".XXXXXX.part"));
    // The temporary name lies in the target's own folder, so the later rename(2) stays on one file
    // system. On every early return, QTemporaryFile deletes the file.
    if (!part.open()) {
        emit Message(
            TDictionary::replaceTokens(text("FileWriteError", "无法写入文件“<FILE>”：<REASON>"),
                                       {{u"<FILE>", target}, {u"<REASON>", part.errorString()}}));
        return;
    }

    bool verified = false;
    {
        Client client(*this, m_params.server.referer());
        while (!stopRequested()) {
            QString reason;
            if (attempt(client.http(), part, reason)) {
                verified = true;
                break;
            }
            std::fprintf(stderr, "vexor: update download failed: %s\n", qPrintable(reason));
            // A stop during the attempt ends the loop without showing the retry question.
            if (stopRequested())
                break;
            // The answer defaults to no; only a receiver that writes through the pointer during a
            // blocking call makes the loop run again.
            bool retry = false;
            emit RetryQuestion(text("DownloadFailed", "下载失败，是否重试") +
                                   QStringLiteral("\r\n\r\n") + reason,
                               &retry);
            if (!retry)
                break;
        }
    }
    // A stop that arrives even after verification discards the download, because auto-removal is
    // still on.
    if (!verified || stopRequested())
        return;

    part.close();
    // Mode 0755: the owner may read, write and execute; the group and others may read and execute.
    const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther;
    // rename(2) replaces an older update program in one step.
    if (!part.setPermissions(executable) ||
        std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        emit Message(TDictionary::replaceTokens(
            text("FileWriteError", "无法写入文件“<FILE>”：<REASON>"),
            {{u"<FILE>", target}, {u"<REASON>", QString::fromLocal8Bit(std::strerror(errno))}}));
        return;
    }
    // Auto-removal is turned off only after the rename has succeeded; on the failure path above,
    // the temporary file is still removed on return.
    part.setAutoRemove(false);
    TGlobal::deleteAtNextStart(target);
    m_fileName = target;
    m_success = true;
}

bool TDownloadThread::attempt(TUpdateHttp& http, QFile& file, QString& reason) {
    // Each attempt resets the shared counters, so Total() and Received() describe the latest
    // attempt; -1 means no length is known yet.
    ++m_attempts;
    m_total.store(-1);
    m_received.store(0);
    // Every attempt starts from an empty file.
    if (!file.resize(0) || !file.seek(0)) {
        reason = file.errorString();
        return false;
    }
    bool started = false;
    // Runs for each received piece. TransferStarted fires once per attempt, on the first piece,
    // and returning false on a stop makes getInto break the transfer off.
    const auto progress = [&](qint64 received, qint64 total) {
        m_received.store(received);
        m_total.store(total);
        if (!started) {
            started = true;
            emit TransferStarted(total);
        }
        emit TransferProgress(received, total);
        return !stopRequested();
    };
    if (!http.getInto(m_params.server.downloadUrl(m_params.version), file, progress, reason))
        return false;
    // Flushed before verification because verifyFile reopens the file by name and must see every
    // written byte.
    if (!file.flush()) {
        reason = file.errorString();
        return false;
    }

    QByteArray answer;
    QString error;
    if (!http.getText(m_params.server.signatureUrl(m_params.version), answer, kMaxSignatureAnswer,
                      error)) {
        reason = text("UpdateSignatureMissing", "无法取得升级程序的签名") + QStringLiteral(" (") +
                 error + QLatin1Char(')');
        return false;
    }
    // Accepts the raw 64 bytes or their base64 text; anything else decodes to empty and is
    // rejected without calling verifyFile.
    const QByteArray signature = UpdateSignature::decodeSignature(answer);
    if (signature.isEmpty() ||
        !UpdateSignature::verifyFile(file.fileName(), signature, m_params.server.publicKey)) {
        reason = text("UpdateSignatureInvalid", "升级程序的签名无效，不能运行");
        return false;
    }
    return true;
}
