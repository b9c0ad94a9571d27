/*
 * Builds portable executables and icon files byte by byte in memory for reader tests.
 * Builder::build lays out a ".text" section, then an optional resource section and an optional
 * export section. Each section gets the next virtual address on a 0x1000 boundary and the next raw
 * offset on a 0x200 boundary. resourceSection and exportSection first record positions in Layout
 * relative to their own section. build later turns some of those into file offsets once the raw
 * positions are known. icoFile and dib32 make standalone ICO data whose images can also serve as
 * Icon::data.
 */
#pragma once

// Builds small portable executables and icon files in memory for the reader tests: a DOS header,
// the PE headers (PE32 or PE32+), a ".text" section, a resource section with icon and icon group
// resources, and an export section. Offsets of the interesting structures are recorded so that
// tests can damage them on purpose.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace TestPe {

// Overwrites bytes in place without growing the array, so `pos + 2` must already lie inside `b`.
inline void putU16(QByteArray& b, qsizetype pos, quint16 v) {
    qToLittleEndian(v, b.data() + pos);
}
inline void putU32(QByteArray& b, qsizetype pos, quint32 v) {
    qToLittleEndian(v, b.data() + pos);
}
// Grows `b` by two zero bytes, then fills them little-endian through putU16.
inline void addU16(QByteArray& b, quint16 v) {
    b.append(2, '\0');
    putU16(b, b.size() - 2, v);
}
inline void addU32(QByteArray& b, quint32 v) {
    b.append(4, '\0');
    putU32(b, b.size() - 4, v);
}
// Rounds up to a multiple of `a`, which must be non-zero: alignUp(13, 8) is 16, and alignUp(16, 8)
// stays 16.
inline quint32 alignUp(quint32 v, quint32 a) {
    return (v + a - 1) / a * a;
}

struct Icon {
    quint16 id;
    QByteArray data;
};

struct GroupEntry {
    quint8 width;
    quint8 height;
    quint8 colors;
    quint16 bits;
    quint16 iconId;
    // Zero lets resourceSection take the size of the Icon whose id matches `iconId`; any other
    // value is written as it stands.
    quint32 bytesInRes = 0;
};

struct Group {
    QString name; // a named resource when not empty, else `id`
    quint16 id = 0;
    QList<GroupEntry> entries;
};

// Where the builder put things (file offsets unless named otherwise).
struct Layout {
    // File offset of the "PE\0\0" signature; build always puts it at 0x80.
    quint32 signature = 0;
    quint32 optionalHeader = 0;
    quint32 sectionTable = 0;
    quint32 rsrcHeader = 0; // section header of the resource section
    quint32 rsrcRaw = 0;
    quint32 rsrcVirtual = 0;
    quint32 iconTypeDir = 0;          // relative to the resource section
    quint32 groupTypeDir = 0;         // relative to the resource section
    // These and the next two lists become file offsets only at the end of build, after the
    // resource section's raw offset is known.
    QList<quint32> iconDataEntries;   // file offsets of the 16-byte data entries
    QList<quint32> iconData;          // file offsets of the icon images
    QList<quint32> groupLanguageDirs; // relative to the resource section
    QList<quint32> groupData;         // file offsets of the group directories
    quint32 exportDirectory = 0;
    quint32 exportNameTable = 0;
    QList<quint32> exportNames;
};

struct Builder {
    bool pe32Plus = false;
    bool withResources = true;
    QByteArray resourceSectionName = ".rsrc";
    QList<Icon> icons;   // ascending ids
    QList<Group> groups; // named groups first (ascending), then ids (ascending)
    QList<QByteArray> exports;
    QByteArray exportSectionName = ".edata";

    // The section is laid out in this order: root directory, type directories, one 24-byte
    // language directory per resource, 16-byte data entries, name strings, then 8-aligned icon and
    // group blobs. With one icon and one id group, the type directories sit at 32 and 56, the
    // language directories at 80 and 104, the data entries at 128 and 144, and the icon image at
    // 160.
    QByteArray resourceSection(quint32 va, Layout& l) const {
        const int rootCount = (icons.isEmpty() ? 0 : 1) + (groups.isEmpty() ? 0 : 1);
        quint32 pos = 16 + 8 * rootCount;
        l.iconTypeDir = icons.isEmpty() ? 0 : pos;
        if (!icons.isEmpty())
            pos += 16 + 8 * icons.size();
        l.groupTypeDir = groups.isEmpty() ? 0 : pos;
        if (!groups.isEmpty())
            pos += 16 + 8 * groups.size();
        QList<quint32> iconLang, groupLang, iconEntry, groupEntry, nameOffsets;
        for (int i = 0; i < icons.size(); ++i, pos += 24)
            iconLang.append(pos);
        for (int i = 0; i < groups.size(); ++i, pos += 24)
            groupLang.append(pos);
        for (int i = 0; i < icons.size(); ++i, pos += 16)
            iconEntry.append(pos);
        for (int i = 0; i < groups.size(); ++i, pos += 16)
            groupEntry.append(pos);
        // Each group gets an offset, even an unnamed one, so nameOffsets[i] lines up with
        // groups[i]; unnamed groups take no bytes.
        for (const Group& g : groups) {
            nameOffsets.append(pos);
            if (!g.name.isEmpty())
                pos += 2 + 2 * g.name.size();
        }
        pos = alignUp(pos, 8);
        QList<quint32> iconBlob, groupBlob;
        QList<QByteArray> groupBytes;
        for (const Icon& icon : icons) {
            iconBlob.append(pos);
            pos = alignUp(pos + icon.data.size(), 8);
        }
        for (const Group& g : groups) {
            QByteArray d;
            // Group directory header: reserved 0, type 1, then the entry count; each 14-byte entry
            // follows.
            addU16(d, 0);
            addU16(d, 1);
            addU16(d, quint16(g.entries.size()));
            for (const GroupEntry& e : g.entries) {
                d.append(char(e.width));
                d.append(char(e.height));
                d.append(char(e.colors));
                d.append('\0');
                addU16(d, 1);
                addU16(d, e.bits);
                // When bytesInRes is zero, this looks for the first icon with a matching id. If
                // none matches, the size stays 0.
                quint32 size = e.bytesInRes;
                for (const Icon& icon : icons)
                    if (size == 0 && icon.id == e.iconId)
                        size = quint32(icon.data.size());
                addU32(d, size);
                addU16(d, e.iconId);
            }
            groupBlob.append(pos);
            groupBytes.append(d);
            pos = alignUp(pos + d.size(), 8);
        }

        // Zero-filled, so every directory field the dir lambda leaves alone (characteristics, time
        // stamp, version) reads as 0.
        QByteArray s(pos, '\0');
        auto dir = [&](quint32 at, int named, int ids) {
            putU16(s, at + 12, quint16(named));
            putU16(s, at + 14, quint16(ids));
        };
        auto entry = [&](quint32 at, quint32 name, quint32 target) {
            putU32(s, at, name);
            putU32(s, at + 4, target);
        };
        dir(0, 0, rootCount);
        quint32 e = 16;
        if (!icons.isEmpty()) {
            // Type ids 3 and 14 are the Windows icon and icon-group resource types; the high bit
            // marks the target as a subdirectory, not a data entry.
            entry(e, 3, 0x80000000 | l.iconTypeDir);
            e += 8;
        }
        if (!groups.isEmpty())
            entry(e, 14, 0x80000000 | l.groupTypeDir);
        if (!icons.isEmpty()) {
            dir(l.iconTypeDir, 0, icons.size());
            for (int i = 0; i < icons.size(); ++i) {
                entry(l.iconTypeDir + 16 + 8 * i, icons[i].id, 0x80000000 | iconLang[i]);
                dir(iconLang[i], 0, 1);
                // Without the high bit, the language entry points at a 16-byte data entry. That
                // entry holds the image's virtual address (va plus its offset in the section) and
                // its size.
                entry(iconLang[i] + 16, 1033, iconEntry[i]);
                putU32(s, iconEntry[i], va + iconBlob[i]);
                putU32(s, iconEntry[i] + 4, quint32(icons[i].data.size()));
                s.replace(iconBlob[i], icons[i].data.size(), icons[i].data);
            }
        }
        if (!groups.isEmpty()) {
            int named = 0;
            for (const Group& g : groups)
                named += g.name.isEmpty() ? 0 : 1;
            // The directory header counts named entries first. Entries are written in list order,
            // so `groups` must keep named groups ahead of id groups.
            dir(l.groupTypeDir, named, groups.size() - named);
            for (int i = 0; i < groups.size(); ++i) {
                const Group& g = groups[i];
                quint32 name = g.id;
                if (!g.name.isEmpty()) {
                    // A named entry carries the high bit plus the offset of a length-prefixed
                    // UTF-16 string; the length is in code units and there is no terminator.
                    name = 0x80000000 | nameOffsets[i];
                    putU16(s, nameOffsets[i], quint16(g.name.size()));
                    for (int c = 0; c < g.name.size(); ++c)
                        putU16(s, nameOffsets[i] + 2 + 2 * c, g.name.at(c).unicode());
                }
                entry(l.groupTypeDir + 16 + 8 * i, name, 0x80000000 | groupLang[i]);
                dir(groupLang[i], 0, 1);
                entry(groupLang[i] + 16, 1033, groupEntry[i]);
                putU32(s, groupEntry[i], va + groupBlob[i]);
                putU32(s, groupEntry[i] + 4, quint32(groupBytes[i].size()));
                s.replace(groupBlob[i], groupBytes[i].size(), groupBytes[i]);
            }
        }
        l.groupLanguageDirs = groupLang;
        for (int i = 0; i < icons.size(); ++i) {
            l.iconDataEntries.append(iconEntry[i]);
            l.iconData.append(iconBlob[i]);
        }
        for (int i = 0; i < groups.size(); ++i)
            l.groupData.append(groupBlob[i]);
        return s;
    }

    // The layout is the 40-byte export directory, then the name pointer array at 40, the 16-bit
    // ordinals, and the function addresses aligned to 4, followed by the name strings. With two
    // exports, ordinals start at 48, functions at 52, and the first name at 60.
    QByteArray exportSection(quint32 va, Layout& l) const {
        QByteArray s(40, '\0');
        const quint32 n = quint32(exports.size());
        const quint32 names = 40;
        const quint32 ordinals = names + 4 * n;
        const quint32 functions = alignUp(ordinals + 2 * n, 4);
        s.resize(functions + 4 * n);
        putU32(s, 16, 1); // ordinal base
        putU32(s, 20, n); // number of functions
        putU32(s, 24, n); // number of names
        putU32(s, 28, va + functions);
        putU32(s, 32, va + names);
        putU32(s, 36, va + ordinals);
        for (quint32 i = 0; i < n; ++i) {
            putU16(s, ordinals + 2 * i, quint16(i));
            putU32(s, functions + 4 * i, 0x1000); // all point into .text
            // The name's address is taken before appending, so it points at the first byte of the
            // string about to be added.
            putU32(s, names + 4 * i, va + quint32(s.size()));
            l.exportNames.append(quint32(s.size()));
            s.append(exports[i]);
            s.append('\0');
        }
        // Written only after all export names so the library name lands after them; 12 is the
        // directory's name field.
        putU32(s, 12, va + quint32(s.size())); // the library's own name
        s.append("test.dll");
        s.append('\0');
        l.exportNameTable = names;
        return s;
    }

    QByteArray build(Layout* layoutOut = nullptr) const {
        Layout l;
        const quint32 fileAlign = 0x200;
        const quint32 sectionAlign = 0x1000;
        // The optional header's size is what separates PE32 (224 bytes) from PE32+ (240 bytes)
        // with 16 data directories each. The data directories start 96 or 112 bytes in.
        const quint32 optionalSize = pe32Plus ? 240 : 224;
        QList<QByteArray> names{".text"};
        QList<QByteArray> raw{QByteArray(16, char(0xC3))};
        QList<quint32> vas{0x1000};
        quint32 nextVa = 0x2000;
        int rsrcIndex = -1;
        int exportIndex = -1;
        if (withResources) {
            rsrcIndex = int(names.size());
            names.append(resourceSectionName);
            vas.append(nextVa);
            raw.append(resourceSection(nextVa, l));
            // nextVa moves by the section size rounded to 0x1000, so after the last section it is
            // the image size written at o + 56.
            nextVa += alignUp(quint32(raw.last().size()), sectionAlign);
        }
        if (!exports.isEmpty()) {
            exportIndex = int(names.size());
            names.append(exportSectionName);
            vas.append(nextVa);
            raw.append(exportSection(nextVa, l));
            nextVa += alignUp(quint32(raw.last().size()), sectionAlign);
        }

        l.signature = 0x80;
        l.optionalHeader = l.signature + 24;
        l.sectionTable = l.optionalHeader + optionalSize;
        // For PE32 with three sections, 0x80 + 24 + 224 + 120 = 496 rounds up to 0x200, where the
        // first section's raw data begins.
        const quint32 headersEnd = alignUp(l.sectionTable + 40 * quint32(names.size()), fileAlign);
        QByteArray f(headersEnd, '\0');
        f[0] = 'M';
        f[1] = 'Z';
        putU32(f, 60, l.signature);
        f.replace(l.signature, 4, QByteArray("PE\0\0", 4));
        putU16(f, l.signature + 4, pe32Plus ? 0x8664 : 0x14c);
        putU16(f, l.signature + 6, quint16(names.size()));
        putU16(f, l.signature + 20, quint16(optionalSize));
        putU16(f, l.signature + 22, 0x2102); // executable, 32-bit machine, library
        const quint32 o = l.optionalHeader;
        putU16(f, o, pe32Plus ? 0x20b : 0x10b);
        putU32(f, o + 16, 0x1000); // entry point
        putU32(f, o + 32, sectionAlign);
        putU32(f, o + 36, fileAlign);
        putU16(f, o + 40, 4);          // operating system version
        putU16(f, o + 48, 4);          // subsystem version
        putU32(f, o + 56, nextVa);     // size of image
        putU32(f, o + 60, headersEnd); // size of headers
        putU16(f, o + 68, 2);          // GUI subsystem
        // The export table is directory 0 at `dirs`, and the resource table is directory 2 at
        // `dirs + 16`.
        const quint32 dirs = o + (pe32Plus ? 112 : 96);
        putU32(f, dirs - 4, 16); // number of data directories

        quint32 rawPos = headersEnd;
        for (int i = 0; i < names.size(); ++i) {
            const quint32 h = l.sectionTable + 40 * i;
            f.replace(h, names[i].size(), names[i]);
            putU32(f, h + 8, quint32(raw[i].size()));
            putU32(f, h + 12, vas[i]);
            putU32(f, h + 16, alignUp(quint32(raw[i].size()), fileAlign));
            putU32(f, h + 20, rawPos);
            // These are the standard section flags: code, execute and read for ".text",
            // initialised data and read for the others.
            putU32(f, h + 36, i == 0 ? 0x60000020 : 0x40000040);
            if (i == rsrcIndex) {
                l.rsrcHeader = h;
                l.rsrcRaw = rawPos;
                l.rsrcVirtual = vas[i];
                putU32(f, dirs + 16, vas[i]);
                putU32(f, dirs + 20, quint32(raw[i].size()));
            }
            if (i == exportIndex) {
                l.exportDirectory = rawPos;
                // exportSection left these section-relative; the raw offset turns them into file
                // offsets. iconTypeDir, groupTypeDir and groupLanguageDirs stay section-relative.
                l.exportNameTable += rawPos;
                for (quint32& n : l.exportNames)
                    n += rawPos;
                putU32(f, dirs, vas[i]);
                putU32(f, dirs + 4, quint32(raw[i].size()));
            }
            rawPos += alignUp(quint32(raw[i].size()), fileAlign);
        }
        // Each section is padded to 0x200, matching the raw offsets and raw sizes given in the
        // headers above.
        for (int i = 0; i < names.size(); ++i) {
            QByteArray block = raw[i];
            block.append(
                QByteArray(alignUp(quint32(block.size()), fileAlign) - block.size(), '\0'));
            f.append(block);
        }
        // Done only after the header loop, since rsrcRaw is set there. Without resources the lists
        // are empty and nothing moves.
        for (quint32& p : l.iconDataEntries)
            p += l.rsrcRaw;
        for (quint32& p : l.iconData)
            p += l.rsrcRaw;
        for (quint32& p : l.groupData)
            p += l.rsrcRaw;
        if (layoutOut)
            *layoutOut = l;
        return f;
    }
};

// An ICO file: header, 16-byte entries, then the images in order.
struct IcoImage {
    quint8 width;
    quint8 height;
    quint8 colors;
    quint16 bits;
    QByteArray data;
};

// Image offsets start after the 6-byte header and the 16-byte entries. The images are appended in
// the same order, so each entry's offset is the running total of the sizes before it.
inline QByteArray icoFile(const QList<IcoImage>& images) {
    QByteArray f;
    addU16(f, 0);
    addU16(f, 1);
    addU16(f, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const IcoImage& i : images) {
        f.append(char(i.width));
        f.append(char(i.height));
        f.append(char(i.colors));
        f.append('\0');
        addU16(f, 1);
        addU16(f, i.bits);
        addU32(f, quint32(i.data.size()));
        addU32(f, offset);
        offset += quint32(i.data.size());
    }
    for (const IcoImage& i : images)
        f.append(i.data);
    return f;
}

// A 32-bit icon image (BITMAPINFOHEADER, BGRA rows bottom-up, AND mask) of one colour.
inline QByteArray dib32(int size, quint32 argb) {
    QByteArray d;
    addU32(d, 40);
    addU32(d, quint32(size));
    // The height is doubled because an icon DIB counts both the colour rows and the AND mask rows.
    addU32(d, quint32(size * 2));
    addU16(d, 1);
    addU16(d, 32);
    // Zeroes the remaining 24 bytes of the 40-byte header, so compression is none and the image
    // size and palette fields are 0.
    d.append(24, '\0');
    for (int p = 0; p < size * size; ++p)
        addU32(d, argb);
    // Each mask row is one bit per pixel padded to 32 bits. For size 16 that is 4 bytes per row,
    // 64 bytes in all, after 1024 bytes of pixels.
    d.append(((size + 31) / 32) * 4 * size, '\0');
    return d;
}

} // namespace TestPe
