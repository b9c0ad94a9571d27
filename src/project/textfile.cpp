#include "textfile.h"

#include "ansicodec.h"
#include "base/errors.h"
#include "dictionary.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

QString message(const TDictionary* dictionary, const QString& key, const QString& def) {
    return dictionary ? dictionary->getText(key, def) : TDictionary::expandLineBreaks(def);
}

} // namespace

namespace TextFile {

QString decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8.decode(QByteArrayView(bytes).sliced(3));
    }
    return AnsiCodec::decode(bytes);
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray readAll(const QString& fileName, const TDictionary* dictionary, qint64 maxSize) {
    // Anything but a regular file (a folder, a pipe, a device) is refused before it is opened, so
    // that reading can neither block nor run on forever.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        throw EStreamError(TDictionary::replaceTokens(
            message(dictionary, QStringLiteral("NotAFile"), QStringLiteral(u"“<FILE>”不是文件")),
            {{u"<FILE>", fileName}}));
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EStreamError(
            TDictionary::replaceTokens(message(dictionary, QStringLiteral("FileReadError"),
                                               QStringLiteral(u"无法读取文件“<FILE>”：<REASON>")),
                                       {{u"<FILE>", fileName}, {u"<REASON>", file.errorString()}}));
    }
    const auto tooLarge = [&] {
        return EStreamError(
            TDictionary::replaceTokens(message(dictionary, QStringLiteral("FileTooLarge"),
                                               QStringLiteral(u"文件“<FILE>”太大，无法读取")),
                                       {{u"<FILE>", fileName}}));
    };
    const auto readError = [&] {
        return EStreamError(
            TDictionary::replaceTokens(message(dictionary, QStringLiteral("FileReadError"),
                                               QStringLiteral(u"无法读取文件“<FILE>”：<REASON>")),
                                       {{u"<FILE>", fileName}, {u"<REASON>", file.errorString()}}));
    };
    // Refused by its size before anything is read; then exactly what the file holds is read.
    const qint64 size = file.size();
    if (size > maxSize)
        throw tooLarge();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qsizetype have = 0;
    while (have < bytes.size()) {
        const qint64 got = file.read(bytes.data() + have, bytes.size() - have);
        if (got < 0)
            throw readError();
        if (got == 0)
            break; // it shrank meanwhile
        have += qsizetype(got);
    }
    bytes.truncate(have);
    // A file that grew meanwhile (or that reports no size, as some system files do) is read on in
    // pieces up to the limit.
    char piece[16 * 1024];
    for (;;) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got < 0)
            throw readError();
        if (got == 0)
            break;
        if (bytes.size() + got > maxSize)
            throw tooLarge();
        bytes.append(piece, qsizetype(got));
    }
    return bytes;
}

QStringList readLines(const QString& fileName, const TDictionary* dictionary) {
    return splitLines(decode(readAll(fileName, dictionary)));
}

} // namespace TextFile
