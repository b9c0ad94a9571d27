#pragma once

#include <QList>
#include <QtGlobal>

class QIODevice;

// One image of an icon: the fields of its directory entry and where its data lies.
struct TIconImage {
    quint8 Height = 0;
    quint8 ColorCount = 0; // 0 for 256 colours or more
    quint8 Width = 0;
    quint32 Offset = 0; // position of the image data in Stream
    quint32 Size = 0;   // length of the image data in bytes
    // In an executable the id of its icon resource; in an ICO file its 1-based position.
    quint32 Id = 0;
    quint16 BitCount = 0;
    QIODevice* Stream = nullptr; // not owned

    // Width, colour count and data size equal (height and bit count are not compared).
    bool matches(const TIconImage& other) const;
};

// One icon: a group of images with a directory header at Offset in Stream.
class TIconData {
public:
    quint32 Offset = 0;          // position of the group's 6-byte directory header
    QList<TIconImage*> Images;   // not owned
    QIODevice* Stream = nullptr; // not owned

    int Count() const { return int(Images.size()); }

    // Number of pairs (image of this group, image of `other`) that match.
    int CountMatches(const TIconData& other) const;

    // The build's replacement rule, on a group of an executable whose Stream is open for
    // writing: from the last image to the first, an image with a matching image in `source`
    // gets that image's data written over its own (same place, same length); an image without
    // one leaves the group. Then the group's directory is rewritten in place at Offset (header
    // with the new count, 14-byte entries of the remaining images); the resource's recorded
    // size stays, bytes after the shorter directory stay as they were. Throws EStreamError
    // when a read or write fails.
    void ReplaceImages(const TIconData& source);
};
