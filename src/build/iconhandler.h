#pragma once

#include "icondata.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

class QIODevice;
class TBoundedReader;

// Reads icons from an ICO file or from the icon resources of a portable executable (PE32 or
// PE32+: .exe, .dll, ...). An ICO file holds one group; an executable holds one group per icon
// group resource, in resource order. Malformed input throws EStreamError; every offset and
// length is checked against the stream, so hostile files cannot crash or hang the reader.
class TIconHandler {
public:
    // Upper bound of the image data of one group written out as an ICO file.
    static constexpr qint64 kMaxGroupBytes = 64 * 1024 * 1024;

    TIconHandler();
    ~TIconHandler();
    TIconHandler(const TIconHandler&) = delete;
    TIconHandler& operator=(const TIconHandler&) = delete;

    // Opens the file: ".ico" (any letter case) is read as an ICO file, anything else as an
    // executable. The handler owns the file.
    void LoadFromFile(const QString& fileName);
    // Reads from position 0 of a random-access stream that the caller keeps open.
    void LoadFromStream(QIODevice* stream, bool executable);

    // Group functions below throw EStreamError for an index outside Groups.

    // Appends group `groupIndex` as a complete ICO file to `stream`.
    void SaveGroupAsIcon(QIODevice* stream, int groupIndex) const;

    QIODevice* Stream() const { return m_stream; }
    const QList<TIconData*>& Groups() const { return m_groups; }
    const QList<TIconImage*>& Images() const { return m_images; }
    bool ownsStream() const { return m_ownsStream; }

    // Group `groupIndex` as the bytes of an ICO file: header, 16-byte entries with offsets
    // running from 6 + 16 * count in image order, then the image data.
    QByteArray groupAsIcon(int groupIndex) const;

    // The decoded pictures of a group, one per image in group order; an image that cannot be
    // decoded gives a null QImage in its place. Needs no GUI application.
    QList<QImage> groupImages(int groupIndex) const;
    // The decoded picture of a group that best fits `size`: the smallest one at least that
    // large, else the largest; null when none decodes. Needs no GUI application.
    QImage groupImage(int groupIndex, const QSize& size = QSize(32, 32)) const;
    // All decoded pictures of a group as one icon. Needs a QGuiApplication (null without one).
    QIcon groupIcon(int groupIndex) const;

    // Number of icons in a file (groups of an executable, 1 for a valid ICO file); 0 when the
    // file cannot be read or is malformed.
    static int iconCount(const QString& fileName);
    // The icon with that index of an executable or icon file when the file holds more icons
    // than the index, else a null icon. Needs a QGuiApplication (null without one).
    static QIcon iconFromFile(const QString& fileName, int index);

private:
    void clear();
    void releaseStream();
    void readIcoFile(const TBoundedReader& reader);
    void readExecutable(const TBoundedReader& reader);
    const TIconData& group(int groupIndex) const;

    QIODevice* m_stream = nullptr;
    bool m_ownsStream = false;
    QList<TIconData*> m_groups;  // owned
    QList<TIconImage*> m_images; // owned
};
