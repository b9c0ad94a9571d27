/*
 * Writes a TMemTable's data fields to a little-endian binary image and reads such an image back,
 * using the layout constants in SnapshotFormat. The image holds a header, the field definitions
 * and a row count. Then, for each row, comes a null bitmap followed by the non-null values in
 * field order, and finally a CRC-32 of everything before it. read checks the magic, checksum,
 * version and every count against the bytes left before building rows, throwing EStreamError on
 * any mismatch. load rebuilds a TMemTable row by row from what read returns.
 */
#include "tablesnapshot.h"

#include "base/errors.h"
#include "memtable.h"
#include "snapshotformat.h"

#include <QSet>
#include <QStringDecoder>
#include <QtEndian>
#include <zlib.h>

#include <cstring>

namespace {

using namespace SnapshotFormat;

// Unknown field types map to 0, which read rejects as an unknown type.
quint8 typeCode(TFieldType t) {
    switch (t) {
    case TFieldType::Integer:
        return TypeInteger;
    case TFieldType::Boolean:
        return TypeBoolean;
    case TFieldType::String:
        return TypeString;
    case TFieldType::Memo:
        return TypeMemo;
    }
    return 0;
}

// UTF-8 as stored, an initial U+FEFF included: the plain decoders take it for a byte order mark
// and drop it, which would change a text that begins with one on every load.
QStringDecoder storedTextDecoder() {
    return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                    QStringDecoder::Flag::ConvertInitialBom);
}

// A value whose bytes start with EF BB BF loads with U+FEFF at its front, as storedTextDecoder
// keeps it for field names.
QString storedText(const char* bytes, qsizetype size) {
    QString text = QString::fromUtf8(bytes, size);
    if (size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        text.prepend(QChar(QChar::ByteOrderMark));
    return text;
}

class Writer {
public:
    // Multi-byte values are always written little-endian, whatever the host's byte order.
    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        m_out.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        m_out.append(b, 4);
    }
    void bytes(const QByteArray& b) { m_out.append(b); }
    QByteArray& data() { return m_out; }

private:
    QByteArray m_out;
};

class Reader {
public:
    explicit Reader(const QByteArray& in, qsizetype end) : m_in(in), m_end(end) {}

    // left counts up to m_end rather than the array's end, so the CRC at the image's tail is never
    // read as data.
    qsizetype left() const { return m_end - m_pos; }
    void need(qsizetype n, const char* what) const {
        if (n < 0 || n > left())
            throw EStreamError(QStringLiteral("Table snapshot is damaged: %1 runs past its end")
                                   .arg(QString::fromLatin1(what)));
    }
    quint8 u8(const char* what) {
        need(1, what);
        return quint8(m_in.at(m_pos++));
    }
    quint16 u16(const char* what) {
        need(2, what);
        const quint16 v = qFromLittleEndian<quint16>(m_in.constData() + m_pos);
        m_pos += 2;
        return v;
    }
    quint32 u32(const char* what) {
        need(4, what);
        const quint32 v = qFromLittleEndian<quint32>(m_in.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    QByteArray bytes(qsizetype n, const char* what) {
        need(n, what);
        QByteArray b = m_in.mid(m_pos, n);
        m_pos += n;
        return b;
    }
    // at and skip do no bounds check, so callers call need first.
    const char* at() const { return m_in.constData() + m_pos; }
    void skip(qsizetype n) { m_pos += n; }

private:
    const QByteArray& m_in;
    qsizetype m_end;
    qsizetype m_pos = 0;
};

// zlib's crc32 takes a uInt length, so large buffers are fed in pieces of at most 1 GiB,
// continuing the same running CRC.
quint32 crcOf(const char* data, qsizetype size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt chunk = uInt(qMin<qsizetype>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return quint32(crc);
}

} // namespace

namespace TableSnapshot {

QByteArray save(const TMemTable& table) {
    Writer w;
    // types is indexed below by each row value's position, in the order of these fields.
    const std::vector<int> fields = table.dataFieldIndexes();
    w.bytes(QByteArray(Magic, 4));
    w.u16(Version);
    w.u16(0);
    w.u32(quint32(fields.size()));
    std::vector<TFieldType> types;
    for (int fi : fields) {
        const TFieldDef& def = table.fieldDefs()[fi];
        const QByteArray name = def.name.toUtf8();
        // A name must be 1 to 255 UTF-8 bytes, the range that read accepts for the stored length.
        if (name.isEmpty() || name.size() > MaxNameBytes)
            throw EStreamError(
                QStringLiteral("Table snapshot: the field name \"%1\" cannot be stored")
                    .arg(def.name));
        w.u8(typeCode(def.type));
        // The size is written for every type, but read checks and keeps it only for String fields.
        w.u32(quint32(def.size));
        w.u16(quint16(name.size()));
        w.bytes(name);
        types.push_back(def.type);
    }
    // Rows are counted in a first pass because the count is written ahead of the rows.
    quint32 rows = 0;
    table.forEachRow([&](const std::vector<QVariant>&) { ++rows; });
    w.u32(rows);
    // One bit per field, rounded up to whole bytes: 9 fields take 2 bytes. Bit i % 8 of byte i / 8
    // marks field i as null.
    const int nullBytes = int((fields.size() + 7) / 8);
    table.forEachRow([&](const std::vector<QVariant>& values) {
        QByteArray nulls(nullBytes, '\0');
        for (size_t i = 0; i < values.size(); ++i)
            if (!values[i].isValid() || values[i].isNull())
                nulls[qsizetype(i / 8)] = char(quint8(nulls[qsizetype(i / 8)]) | (1u << (i % 8)));
        w.bytes(nulls);
        for (size_t i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (!v.isValid() || v.isNull())
                continue;
            switch (types[i]) {
            case TFieldType::Integer:
                w.u32(quint32(v.toInt()));
                break;
            case TFieldType::Boolean:
                w.u8(v.toBool() ? 1 : 0);
                break;
            case TFieldType::String:
            case TFieldType::Memo: {
                // Text is stored as a u32 byte length followed by the UTF-8 bytes, with no
                // terminator.
                const QByteArray text = v.toString().toUtf8();
                w.u32(quint32(text.size()));
                w.bytes(text);
                break;
            }
            }
        }
    });
    // The CRC covers every byte written before it, header included.
    w.u32(crcOf(w.data().constData(), w.data().size()));
    return w.data();
}

TStoredTable read(const QByteArray& image) {
    // The smallest image is the header, the row count and the CRC: 12 + 4 + 4 = 20 bytes.
    if (image.size() < HeaderSize + 4 + CrcSize)
        throw EStreamError(QStringLiteral("Table snapshot is truncated"));
    if (!image.startsWith(QByteArray(Magic, 4)))
        throw EStreamError(QStringLiteral("Not a table snapshot"));
    const qsizetype body = image.size() - CrcSize;
    const quint32 storedCrc = qFromLittleEndian<quint32>(image.constData() + body);
    // The checksum is checked before anything is parsed, so a later error means bytes that still
    // match their CRC.
    if (storedCrc != crcOf(image.constData(), body))
        throw EStreamError(QStringLiteral("Table snapshot is damaged (checksum mismatch)"));

    // The Reader stops at body, leaving the CRC out; skip(4) passes over the magic already
    // checked.
    Reader r(image, body);
    r.skip(4);
    const quint16 version = r.u16("header");
    if (version != Version)
        throw EStreamError(
            QStringLiteral("Table snapshot version %1 is not supported").arg(version));
    // The reserved word is read and ignored.
    r.u16("header");
    const quint32 fieldCount = r.u32("header");
    // Each definition takes at least FieldFixedSize bytes, so a count whose fixed parts alone
    // exceed the bytes left is refused before the loop. For example, 100 fields need at least 700
    // bytes.
    if (fieldCount > MaxFields || qsizetype(fieldCount) * FieldFixedSize > r.left())
        throw EStreamError(QStringLiteral("Table snapshot is damaged: field count too large"));

    QList<TFieldDef> defs;
    for (quint32 i = 0; i < fieldCount; ++i) {
        const quint8 code = r.u8("field definition");
        const quint32 size = r.u32("field definition");
        const quint16 nameLen = r.u16("field definition");
        if (nameLen == 0 || nameLen > MaxNameBytes)
            throw EStreamError(QStringLiteral("Table snapshot is damaged: bad field name length"));
        // A name that is not UTF-8 would come back from a save with every bad byte as U+FFFD,
        // longer than the format allows: refused here, as the damage it is.
        QStringDecoder utf8 = storedTextDecoder();
        const QString name = utf8(r.bytes(nameLen, "field name"));
        if (utf8.hasError())
            throw EStreamError(
                QStringLiteral("Table snapshot is damaged: a field name is not UTF-8"));
        TFieldDef def;
        def.name = name;
        switch (code) {
        case TypeInteger:
            def.type = TFieldType::Integer;
            break;
        case TypeBoolean:
            def.type = TFieldType::Boolean;
            break;
        case TypeString:
            def.type = TFieldType::String;
            // Only String keeps a size, which must be positive and fit an int. Integer, Boolean
            // and Memo leave def.size untouched.
            if (size == 0 || size > 0x7fffffffu)
                throw EStreamError(QStringLiteral("Table snapshot is damaged: bad field size"));
            def.size = int(size);
            break;
        case TypeMemo:
            def.type = TFieldType::Memo;
            break;
        default:
            throw EStreamError(
                QStringLiteral("Table snapshot is damaged: unknown field type %1").arg(code));
        }
        defs.append(def);
    }

    const quint32 rowCount = r.u32("row count");
    const qsizetype nullBytes = qsizetype((fieldCount + 7) / 8);
    // Every row takes at least its null map: refuse counts the image cannot hold.
    if (qsizetype(rowCount) * qMax<qsizetype>(nullBytes, 1) > r.left())
        throw EStreamError(QStringLiteral("Table snapshot is damaged: row count too large"));
    // For example, 1,000,000 rows of 20 fields make 20,000,000 values, which is above the limit of
    // 16,777,216.
    if (qint64(rowCount) * qint64(fieldCount) > MaxValues)
        throw EStreamError(QStringLiteral("Table snapshot is too large: %1 rows of %2 fields")
                               .arg(rowCount)
                               .arg(fieldCount));

    TStoredTable stored;
    // Names are compared lower-cased, so "Name" and "name" count as duplicates.
    QSet<QString> names;
    for (const TFieldDef& def : defs)
        names.insert(def.name.toLower());
    if (names.size() != defs.size())
        throw EStreamError(QStringLiteral("Table snapshot is damaged: duplicate field names"));
    stored.fields = defs;
    stored.rows.reserve(rowCount);
    for (quint32 row = 0; row < rowCount; ++row) {
        r.need(nullBytes, "row");
        const char* nulls = r.at();
        r.skip(nullBytes);
        std::vector<QVariant> values(fieldCount);
        for (quint32 i = 0; i < fieldCount; ++i) {
            // Same bit layout as save: bit i % 8 of byte i / 8 set means field i is null and has
            // no stored bytes.
            if (quint8(nulls[i / 8]) & (1u << (i % 8)))
                continue;
            switch (defs[int(i)].type) {
            case TFieldType::Integer:
                // Read as unsigned and cast to a signed 32-bit value, so 0xFFFFFFFF loads as -1.
                values[i] = QVariant(qint32(r.u32("integer value")));
                break;
            case TFieldType::Boolean:
                values[i] = QVariant(r.u8("boolean value") != 0);
                break;
            case TFieldType::String:
            case TFieldType::Memo: {
                const qsizetype len = qsizetype(r.u32("text length"));
                // The length is checked before storedText reads from the raw pointer.
                r.need(len, "text value");
                values[i] = QVariant(storedText(r.at(), len));
                r.skip(len);
                break;
            }
            }
        }
        stored.rows.push_back(std::move(values));
    }
    // Bytes left between the last row and the CRC mean the counts do not describe the image.
    if (r.left() != 0)
        throw EStreamError(
            QStringLiteral("Table snapshot is damaged: unexpected bytes at its end"));
    return stored;
}

std::unique_ptr<TMemTable> load(const QByteArray& image, const QString& tableName) {
    const TStoredTable stored = read(image);
    auto table = std::make_unique<TMemTable>(tableName);
    table->setDefinitions(stored.fields);
    for (const auto& values : stored.rows) {
        // Each row is appended, filled and posted before the next one is started.
        table->append();
        // Values are set by position i, in the order of stored.fields as given to setDefinitions.
        for (int i = 0; i < stored.fields.size(); ++i)
            table->setValueAt(i, values[size_t(i)]);
        table->post();
    }
    return table;
}

} // namespace TableSnapshot
