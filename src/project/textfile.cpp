#include "textfile.h"

#include "ansicodec.h"
#include "dictionary.h"
#include "errors.h"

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

QByteArray readAll(const QString& fileName, const TDictionary* dictionary) {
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
    if (file.size() > MaxFileSize) {
        throw EStreamError(
            TDictionary::replaceTokens(message(dictionary, QStringLiteral("FileTooLarge"),
                                               QStringLiteral(u"文件“<FILE>”太大，无法读取")),
                                       {{u"<FILE>", fileName}}));
    }
    QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        throw EStreamError(
            TDictionary::replaceTokens(message(dictionary, QStringLiteral("FileReadError"),
                                               QStringLiteral(u"无法读取文件“<FILE>”：<REASON>")),
                                       {{u"<FILE>", fileName}, {u"<REASON>", file.errorString()}}));
    }
    if (bytes.size() > MaxFileSize) {
        throw EStreamError(
            TDictionary::replaceTokens(message(dictionary, QStringLiteral("FileTooLarge"),
                                               QStringLiteral(u"文件“<FILE>”太大，无法读取")),
                                       {{u"<FILE>", fileName}}));
    }
    return bytes;
}

QStringList readLines(const QString& fileName, const TDictionary* dictionary) {
    return splitLines(decode(readAll(fileName, dictionary)));
}

} // namespace TextFile
