/*
 * Pairs icon images by width, colour count and data size, and rewrites an executable's icon group
 * in place. ReplaceImages copies each matched image's data over its own bytes through Stream,
 * drops unmatched images from Images, then writes a new group directory at Offset.
 */
#include "icondata.h"

#include "base/errors.h"
#include "boundedreader.h"
#include "icoformat.h"

#include <QIODevice>
#include <QtEndian>

bool TIconImage::matches(const TIconImage& other) const {
    return Width == other.Width && ColorCount == other.ColorCount && Size == other.Size;
}

int TIconData::CountMatches(const TIconData& other) const {
    int count = 0;
    // Every matching pair is counted, so one image that matches two images of `other` adds 2.
    for (const TIconImage* mine : Images)
        for (const TIconImage* theirs : other.Images)
            if (mine->matches(*theirs))
                ++count;
    return count;
}

void TIconData::ReplaceImages(const TIconData& source) {
    using namespace IcoFormat;
    if (!Stream || !Stream->isWritable())
        throw EStreamError(QStringLiteral("The icon's stream is not open for writing"));
    // A failed seek or a short write throws, giving the offset and the stream's error text.
    auto writeAt = [this](qint64 pos, const QByteArray& bytes) {
        if (!Stream->seek(pos) || Stream->write(bytes) != bytes.size())
            throw EStreamError(QStringLiteral("Cannot write the icon at offset %1: %2")
                                   .arg(pos)
                                   .arg(Stream->errorString()));
    };
    // The loop runs backwards so removeAt(i) shifts only entries already visited. The first
    // matching image of `source` is taken. Since matches() compares Size, the copied data is
    // exactly as long as the space it overwrites.
    for (qsizetype i = Images.size() - 1; i >= 0; --i) {
        TIconImage* mine = Images.at(i);
        const TIconImage* match = nullptr;
        for (const TIconImage* theirs : source.Images) {
            if (mine->matches(*theirs)) {
                match = theirs;
                break;
            }
        }
        if (!match) {
            Images.removeAt(i);
            continue;
        }
        writeAt(mine->Offset, TBoundedReader(match->Stream).read(match->Offset, match->Size));
    }
    // The buffer starts zero-filled and is sized for the remaining images. For example, three
    // images give 6 + 3 × 14 = 48 bytes.
    QByteArray directory(kHeaderSize + Images.size() * kGroupEntrySize, '\0');
    char* d = directory.data();
    qToLittleEndian<quint16>(0, d + kHeaderReserved);
    qToLittleEndian<quint16>(kTypeIcon, d + kHeaderType);
    qToLittleEndian<quint16>(quint16(Images.size()), d + kHeaderCount);
    for (qsizetype i = 0; i < Images.size(); ++i) {
        const TIconImage* image = Images.at(i);
        char* e = d + kHeaderSize + i * kGroupEntrySize;
        e[kEntryWidth] = char(image->Width);
        e[kEntryHeight] = char(image->Height);
        e[kEntryColorCount] = char(image->ColorCount);
        e[kEntryReserved] = 0;
        qToLittleEndian<quint16>(kPlanes, e + kEntryPlanes);
        qToLittleEndian<quint16>(image->BitCount, e + kEntryBitCount);
        qToLittleEndian<quint32>(image->Size, e + kEntryBytesInRes);
        // The group entry holds the id in 16 bits, so the id is cut to its low 16 bits.
        qToLittleEndian<quint16>(quint16(image->Id), e + kGroupEntryId);
    }
    writeAt(Offset, directory);
}
