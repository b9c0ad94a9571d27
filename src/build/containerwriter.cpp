#include "containerwriter.h"

#include "base/errors.h"
#include "containerformat.h"
#include "project/ansicodec.h"
#include "project/dictionary.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <zlib.h>

struct TContainerWriter::State {
    z_stream zs{};
    bool initialised = false;
    QByteArray input;
};

TContainerWriter::TContainerWriter(TSink sink, int zlibLevel, TTextLookup text)
    : m_state(std::make_unique<State>()), m_sink(std::move(sink)), m_text(std::move(text)) {
    if (deflateInit(&m_state->zs, zlibLevel) != Z_OK)
        throw EStreamError(
            QStringLiteral("The compression stream cannot be started (level %1)").arg(zlibLevel));
    m_state->initialised = true;
    m_out.resize(kOutputBuffer);
}

TContainerWriter::~TContainerWriter() {
    if (m_state->initialised)
        deflateEnd(&m_state->zs);
}

int TContainerWriter::zlibLevelFor(const QString& compressionLevel) {
    bool ok = false;
    const int level = compressionLevel.trimmed().toInt(&ok);
    if (!ok || level < 0 || level > 3)
        return ContainerFormat::ZlibLevels[ContainerFormat::DefaultCompressionLevel];
    return ContainerFormat::ZlibLevels[level];
}

void TContainerWriter::flushOutput() {
    z_stream& zs = m_state->zs;
    const qint64 pending = kOutputBuffer - qint64(zs.avail_out);
    if (pending > 0)
        m_sink(m_out.constData(), pending);
    zs.next_out = reinterpret_cast<Bytef*>(m_out.data());
    zs.avail_out = uInt(kOutputBuffer);
}

void TContainerWriter::deflateInput(const char* data, qint64 count, int flush) {
    if (m_finished)
        throw EStreamError(QStringLiteral("The container stream is already closed"));
    z_stream& zs = m_state->zs;
    if (zs.next_out == nullptr) {
        zs.next_out = reinterpret_cast<Bytef*>(m_out.data());
        zs.avail_out = uInt(kOutputBuffer);
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = uInt(count);
    for (;;) {
        const int rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR)
            throw EStreamError(QStringLiteral("Compression error"));
        if (zs.avail_out == 0) {
            flushOutput();
            continue;
        }
        if (flush == Z_FINISH ? rc == Z_STREAM_END : zs.avail_in == 0)
            break;
    }
    m_totalIn += count;
}

void TContainerWriter::write(const char* data, qint64 count) {
    // zlib counts in 32-bit units; large blocks go in slices.
    constexpr qint64 slice = 1 << 30;
    while (count > 0) {
        const qint64 n = std::min(count, slice);
        deflateInput(data, n, Z_NO_FLUSH);
        data += n;
        count -= n;
    }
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
    QByteArray& buffer = m_state->input;
    buffer.resize(kInputBuffer);
    qint64 left = size;
    while (left > 0) {
        const qint64 n = file.read(buffer.data(), std::min(left, kInputBuffer));
        if (n <= 0)
            throw EStreamError(
                readError(m_text, file.fileName(),
                          n < 0 ? file.errorString()
                                : QStringLiteral("the file became shorter while it was read")));
        write(buffer.constData(), n);
        left -= n;
    }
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
    deflateInput(nullptr, 0, Z_FINISH);
    m_finished = true;
    flushOutput();
}
