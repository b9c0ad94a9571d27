/*
 * Keeps the process-wide ANSI code page as one state record: its number, its Qt converter name and
 * the widest character in bytes. Each conversion builds a QStringEncoder or QStringDecoder from
 * that name. setCodePage swaps the whole record, but only when the name is known and Qt can build
 * an encoder for it. representable, byteLength and truncate all work by encoding with the current
 * record.
 */
#include "ansicodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

struct CodecState {
    int codePage = 936;
    QByteArray name = "GBK";
    int maxBytesPerChar = 2;
};

CodecState& state() {
    static CodecState s;
    return s;
}

QByteArray converterName(int codePage) {
    switch (codePage) {
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 932:
        return "Shift_JIS";
    case 949:
        return "windows-949";
    case 54936:
        return "GB18030";
    case 65001:
        return "UTF-8";
    case 20127:
        return "US-ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        // For example, 1252 gives "windows-1252". Any other number yields an empty name, which
        // setCodePage rejects.
        if (codePage >= 1250 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return {};
    }
}

// Only truncate's fast path uses this bound.
int maxBytesFor(int codePage) {
    if (codePage == 54936 || codePage == 65001)
        return 4;
    if (codePage == 936 || codePage == 950 || codePage == 932 || codePage == 949)
        return 2;
    return 1;
}

} // namespace

namespace AnsiCodec {

bool setCodePage(int codePage) {
    const QByteArray name = converterName(codePage);
    if (name.isEmpty() || !QStringEncoder(name.constData()).isValid())
        return false;
    state() = CodecState{codePage, name, maxBytesFor(codePage)};
    return true;
}

int codePage() {
    return state().codePage;
}

QByteArray encode(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringEncoder enc(state().name.constData());
    return enc.encode(text);
}

QString decode(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    QStringDecoder dec(state().name.constData());
    return dec.decode(bytes);
}

bool representable(const QString& text) {
    // Every supported code page holds ASCII as it is.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    // Non-ASCII text passes only when the round trip gives it back unchanged. Empty text counts as
    // ASCII.
    return ascii || decode(encode(text)) == text;
}

qsizetype byteLength(const QString& text) {
    return encode(text).size();
}

QString truncate(const QString& text, qsizetype maxBytes) {
    if (maxBytes <= 0)
        return {};
    // Fast path: even the widest characters cannot exceed the limit.
    if (text.size() * state().maxBytesPerChar <= maxBytes)
        return text;
    QStringEncoder enc(state().name.constData());
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and kept as one unit. For example, with GBK, a limit of 5
        // and "ab中文": 1+1+2 makes 4 bytes, and the next 2 would make 6, so "ab中" comes back.
        const qsizetype step = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const qsizetype len = QByteArray(enc.encode(QStringView(text).mid(i, step))).size();
        if (used + len > maxBytes)
            break;
        used += len;
        i += step;
    }
    return text.left(i);
}

} // namespace AnsiCodec
