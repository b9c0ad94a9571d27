#include "containerwriter.h"

#include "base/errors.h"
#include "containerformat.h"
#include "project/ansicodec.h"
#include "project/dictionary.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

TContainerWriter::TContainerWriter(TSink sink, const TDeflateMethod& method, TTextLookup text,
                                   int threads)
    : m_deflate(std::make_unique<TParallelDeflate>(std::move(sink), method, threads)),
      m_text(std::move(text)) {}

TContainerWriter::~TContainerWriter() = default;

namespace {

// The project's CompressionLevel 0..3; anything else is the default.
int compressionLevelOf(const QString& text) {
    bool ok = false;
    const int level = text.trimmed().toInt(&ok);
    if (!ok || level < 0 || level > 3)
        return ContainerFormat::DefaultCompressionLevel;
    return level;
}

} // namespace

int TContainerWriter::zlibLevelFor(const QString& compressionLevel) {
    return ContainerFormat::ZlibLevels[compressionLevelOf(compressionLevel)];
}

TDeflateMethod TContainerWriter::methodFor(const QString& compressionLevel) {
    return DeflateMethods::ForCompressionLevel[compressionLevelOf(compressionLevel)];
}

void TContainerWriter::write(const char* data, qint64 count) {
    if (m_finished)
        throw EStreamError(QStringLiteral("The container stream is already closed"));
    m_deflate->write(data, count);
    m_totalIn += count;
}

void TContainerWriter::writeLength(quint32 value) {
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    write(bytes, 4);
}

void TContainerWriter::writeTextBytes(const QByteArray& bytes) {
    writeLength(quint32(bytes.size()) ^ ContainerFormat::LengthMask);
    write(bytes.constData(), bytes.size());
}

void TContainerWriter::writeText(const QString& text, const QString& item) {
    if (!AnsiCodec::representable(text))
        throw EVexorError(notInCodePage(text, item));
    writeTextBytes(AnsiCodec::encode(text));
}

QString TContainerWriter::notInCodePage(const QString& text, const QString& item) const {
    // The first line (of CR LF, LF or CR) that holds such a character.
    QString line = text;
    for (const QString& l : QString(text)
                                .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                .split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        if (!AnsiCodec::representable(l)) {
            line = l;
            break;
        }
    }
    const QString itemText = item.isEmpty() ? lookupText(m_text, QStringLiteral("Application"),
                                                         QString::fromUtf8("安装项目"))
                                            : item;
    return TDictionary::replaceTokens(
        lookupText(m_text, QStringLiteral("CompileTextNotInCodePage"),
                   QString::fromUtf8("<ITEM>：文字“<TEXT>”含有 ANSI 代码页 <CODE_PAGE> "
                                     "无法表示的字符")),
        {{u"<ITEM>", itemText},
         {u"<TEXT>", line},
         {u"<CODE_PAGE>", QString::number(AnsiCodec::codePage())}});
}

namespace {

QString readError(const TTextLookup& text, const QString& path, const QString& reason) {
    return lookupText(text, QStringLiteral("FileReadError"),
                      QString::fromUtf8("无法读取文件“<FILE>”：<REASON>"))
        .replace(QLatin1String("<FILE>"), path)
        .replace(QLatin1String("<REASON>"), reason);
}

} // namespace

void TContainerWriter::copyFile(QFile& file, qint64 size) {
    // The bytes are read straight to where the stream keeps them until they are compressed (or,
    // stored, until they go out between their block headers): no copy of our own.
    if (m_finished)
        throw EStreamError(QStringLiteral("The container stream is already closed"));
    qint64 done = 0;
    while (done < size) {
        const qint64 nextReport = (done / kInputBuffer + 1) * kInputBuffer;
        qint64 room = 0;
        char* to = m_deflate->inputSpace(room);
        const qint64 want = std::min({room, size - done, nextReport - done});
        const qint64 n = file.read(to, want);
        if (n <= 0)
            throw EStreamError(
                readError(m_text, file.fileName(),
                          n < 0 ? file.errorString()
                                : QStringLiteral("the file became shorter while it was read")));
        m_deflate->commit(n);
        m_totalIn += n;
        done += n;
        if (m_chunkHook && (done == nextReport || done == size))
            m_chunkHook(done, size);
    }
    // The length went out before the bytes: a file that grew meanwhile would be packed cut off
    // at its old length. It fails the build instead, like one that shrank.
    char more = 0;
    const qint64 extra = file.read(&more, 1);
    if (extra != 0)
        throw EStreamError(
            readError(m_text, file.fileName(),
                      extra < 0 ? file.errorString()
                                : QStringLiteral("the file became longer while it was read")));
}

void TContainerWriter::writeItem(const QString& path, qint64 size, quint32 lengthField) {
    // The file is opened before its length goes out: a file that cannot be read leaves no
    // length behind.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EStreamError(readError(m_text, path, file.errorString()));
    writeLength(lengthField);
    copyFile(file, size);
}

void TContainerWriter::writeFileContent(const QString& path, qint64 size) {
    writeItem(path, size, quint32(size) ^ ContainerFormat::LengthMask);
}

void TContainerWriter::writeComponentBlock(const QString& path, qint64 size) {
    writeItem(path, size, quint32(size));
}

void TContainerWriter::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_deflate->finish();
}
