#pragma once

// Helpers of the build tests: a small setup runtime image made in memory (a PE32 file whose
// resource section holds icons, icon groups and a named RCDATA resource), and a plain reader of
// what a build writes (volume trailer, zlib container, record framing) written from the format
// description, independent of the writer.

#include "build/containerformat.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <zlib.h>

namespace BuildTest {

inline void putU16(QByteArray& b, qsizetype pos, quint16 v) {
    qToLittleEndian(v, b.data() + pos);
}
inline void putU32(QByteArray& b, qsizetype pos, quint32 v) {
    qToLittleEndian(v, b.data() + pos);
}
inline quint32 getU32(const QByteArray& b, qsizetype pos) {
    return qFromLittleEndian<quint32>(b.constData() + pos);
}
inline quint16 getU16(const QByteArray& b, qsizetype pos) {
    return qFromLittleEndian<quint16>(b.constData() + pos);
}
inline quint32 align(quint32 v, quint32 a) {
    return (v + a - 1) / a * a;
}

// One resource: a type id, a name (a string, or an id when the string is empty), one language.
struct Resource {
    quint16 type;
    QString name;
    quint16 id = 0;
    QByteArray data;
};

// Where the image builder put things (file offsets).
struct RuntimeLayout {
    quint32 rsrcRaw = 0;
    quint32 rsrcVirtual = 0;
    QList<quint32> dataEntries; // one per resource, in the order given
    QList<quint32> data;        // one per resource, in the order given
};

// A PE32 image with a ".text" section and a ".rsrc" section holding `resources`. Resources must
// be given sorted as a resource directory lists them: by type id; within a type named entries
// (by name) before id entries (by id).
inline QByteArray runtimeImage(const QList<Resource>& resources, RuntimeLayout* layout = nullptr) {
    const quint32 fileAlign = 0x200, rsrcVa = 0x2000;
    // Directory layout: root, one directory per type, one language directory per resource.
    QList<quint16> types;
    for (const Resource& r : resources)
        if (types.isEmpty() || types.last() != r.type)
            types.append(r.type);
    quint32 pos = 16 + 8 * quint32(types.size());
    QList<quint32> typeDirs;
    for (quint16 t : types) {
        typeDirs.append(pos);
        int n = 0;
        for (const Resource& r : resources)
            n += r.type == t ? 1 : 0;
        pos += 16 + 8 * n;
    }
    QList<quint32> langDirs, names, entries, blobs;
    for (qsizetype i = 0; i < resources.size(); ++i, pos += 24)
        langDirs.append(pos);
    for (const Resource& r : resources) {
        names.append(pos);
        if (!r.name.isEmpty())
            pos += 2 + 2 * quint32(r.name.size());
    }
    pos = align(pos, 4);
    for (qsizetype i = 0; i < resources.size(); ++i, pos += 16)
        entries.append(pos);
    for (const Resource& r : resources) {
        pos = align(pos, 8);
        blobs.append(pos);
        pos += quint32(r.data.size());
    }
    QByteArray s(align(pos, fileAlign), '\0');
    putU16(s, 14, quint16(types.size()));
    for (qsizetype t = 0; t < types.size(); ++t) {
        putU32(s, 16 + 8 * t, types[t]);
        putU32(s, 16 + 8 * t + 4, 0x80000000u | typeDirs[t]);
        int named = 0, ids = 0;
        for (qsizetype i = 0; i < resources.size(); ++i) {
            const Resource& r = resources[i];
            if (r.type != types[t])
                continue;
            const quint32 e = typeDirs[t] + 16 + 8 * quint32(named + ids);
            if (r.name.isEmpty()) {
                ++ids;
                putU32(s, e, r.id);
            } else {
                ++named;
                putU32(s, e, 0x80000000u | names[i]);
                putU16(s, names[i], quint16(r.name.size()));
                for (qsizetype c = 0; c < r.name.size(); ++c)
                    putU16(s, names[i] + 2 + 2 * c, r.name.at(c).unicode());
            }
            putU32(s, e + 4, 0x80000000u | langDirs[i]);
        }
        putU16(s, typeDirs[t] + 12, quint16(named));
        putU16(s, typeDirs[t] + 14, quint16(ids));
    }
    for (qsizetype i = 0; i < resources.size(); ++i) {
        putU16(s, langDirs[i] + 14, 1);
        putU32(s, langDirs[i] + 16, 1033);
        putU32(s, langDirs[i] + 20, entries[i]);
        putU32(s, entries[i], rsrcVa + blobs[i]);
        putU32(s, entries[i] + 4, quint32(resources[i].data.size()));
        s.replace(blobs[i], resources[i].data.size(), resources[i].data);
    }

    const quint32 sig = 0x80, optional = sig + 24, optionalSize = 224;
    const quint32 sections = optional + optionalSize;
    const quint32 headers = align(sections + 80, fileAlign);
    QByteArray f(headers, '\0');
    f[0] = 'M';
    f[1] = 'Z';
    putU32(f, 60, sig);
    f.replace(sig, 4, QByteArray("PE\0\0", 4));
    putU16(f, sig + 4, 0x14c);
    putU16(f, sig + 6, 2);
    putU16(f, sig + 20, quint16(optionalSize));
    putU16(f, sig + 22, 0x0102);
    putU16(f, optional, 0x10b);
    putU32(f, optional + 16, 0x1000);
    putU32(f, optional + 28, 0x400000);
    putU32(f, optional + 32, 0x1000);
    putU32(f, optional + 36, fileAlign);
    putU16(f, optional + 40, 4);
    putU16(f, optional + 48, 4);
    putU32(f, optional + 56, rsrcVa + align(quint32(s.size()), 0x1000));
    putU32(f, optional + 60, headers);
    putU16(f, optional + 68, 2);
    putU32(f, optional + 92, 16);
    putU32(f, optional + 96 + 16, rsrcVa); // resource data directory
    putU32(f, optional + 96 + 20, quint32(s.size()));
    const QByteArray text(fileAlign, char(0xC3));
    const quint32 textRaw = headers, rsrcRaw = headers + fileAlign;
    auto section = [&](int i, const char* name, quint32 va, quint32 size, quint32 raw,
                       quint32 flags) {
        const quint32 h = sections + 40 * i;
        f.replace(h, int(qstrlen(name)), name);
        putU32(f, h + 8, size);
        putU32(f, h + 12, va);
        putU32(f, h + 16, size);
        putU32(f, h + 20, raw);
        putU32(f, h + 36, flags);
    };
    section(0, ".text", 0x1000, fileAlign, textRaw, 0x60000020);
    section(1, ".rsrc", rsrcVa, quint32(s.size()), rsrcRaw, 0x40000040);
    f.append(text);
    f.append(s);
    if (layout) {
        layout->rsrcRaw = rsrcRaw;
        layout->rsrcVirtual = rsrcVa;
        layout->dataEntries.clear();
        layout->data.clear();
        for (qsizetype i = 0; i < resources.size(); ++i) {
            layout->dataEntries.append(rsrcRaw + entries[i]);
            layout->data.append(rsrcRaw + blobs[i]);
        }
    }
    return f;
}

// The icon group resource data for images (width, height, colours, bits, size, id).
struct GroupImage {
    quint8 width, height, colors;
    quint16 bits;
    quint32 size;
    quint16 id;
};
inline QByteArray groupDirectory(const QList<GroupImage>& images) {
    QByteArray d(6 + 14 * images.size(), '\0');
    putU16(d, 2, 1);
    putU16(d, 4, quint16(images.size()));
    for (qsizetype i = 0; i < images.size(); ++i) {
        const qsizetype e = 6 + 14 * i;
        d[e] = char(images[i].width);
        d[e + 1] = char(images[i].height);
        d[e + 2] = char(images[i].colors);
        putU16(d, e + 4, 1);
        putU16(d, e + 6, images[i].bits);
        putU32(d, e + 8, images[i].size);
        putU16(d, e + 12, images[i].id);
    }
    return d;
}

// An ICO file of images (width, height, colours, bits, data).
struct IcoImage {
    quint8 width, height, colors;
    quint16 bits;
    QByteArray data;
};
inline QByteArray icoFile(const QList<IcoImage>& images) {
    QByteArray f(6 + 16 * images.size(), '\0');
    putU16(f, 2, 1);
    putU16(f, 4, quint16(images.size()));
    quint32 offset = quint32(f.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const qsizetype e = 6 + 16 * i;
        f[e] = char(images[i].width);
        f[e + 1] = char(images[i].height);
        f[e + 2] = char(images[i].colors);
        putU16(f, e + 4, 1);
        putU16(f, e + 6, images[i].bits);
        putU32(f, e + 8, quint32(images[i].data.size()));
        putU32(f, e + 12, offset);
        offset += quint32(images[i].data.size());
    }
    for (const IcoImage& i : images)
        f.append(i.data);
    return f;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Inflates a zlib stream; `complete` tells whether the stream reached its end (Adler-32
// checked by zlib).
inline QByteArray inflateAll(const QByteArray& in, bool* complete = nullptr) {
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    QByteArray out;
    char buffer[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break;
    }
    if (complete)
        *complete = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return out;
}

// Reads the items of an inflated container one by one.
class ItemReader {
public:
    explicit ItemReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    qsizetype position() const { return m_pos; }
    // A masked item (text record or file content); false when it runs past the end.
    bool masked(QByteArray& out) { return item(out, ContainerFormat::LengthMask); }
    // The setup component block.
    bool plain(QByteArray& out) { return item(out, 0); }
    QString text() {
        QByteArray b;
        return masked(b) ? QString::fromLatin1(b) : QStringLiteral("<missing>");
    }

private:
    bool item(QByteArray& out, quint32 mask) {
        if (m_pos + 4 > m_bytes.size())
            return false;
        const quint32 length = getU32(m_bytes, m_pos) ^ mask;
        if (length > quint32(m_bytes.size() - m_pos - 4))
            return false;
        out = m_bytes.mid(m_pos + 4, length);
        m_pos += 4 + qsizetype(length);
        return true;
    }
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

} // namespace BuildTest
