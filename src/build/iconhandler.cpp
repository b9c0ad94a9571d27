/*
 * Loads icon groups and images from an ICO file or from the resource section of an executable, and
 * keeps the source stream so that image bytes can be read later when needed. LoadFromFile and
 * LoadFromStream reset the handler, then readIcoFile or readExecutable fill two lists. m_images
 * owns every image found. m_groups owns the groups, whose Images lists only point into m_images.
 * The group functions rebuild a group as ICO bytes from the stored offsets and sizes, then decode
 * those bytes with Qt's image reader to give QImage and QIcon results. Each image keeps the stream
 * pointer, so the stream must stay open while groups are used.
 */
#include "iconhandler.h"

#include "base/errors.h"
#include "boundedreader.h"
#include "icoformat.h"
#include "peformat.h"
#include "peheaders.h"
#include "resourcetree.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>
#include <limits>
#include <memory>

namespace {

// Writes the value as two little-endian bytes, the byte order that ICO headers and directory
// entries use.
void appendU16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// Four-byte little-endian counterpart of appendU16, used for entry sizes and data offsets.
void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// File offset of resource data: R + data address - V; -1 when that is not a 32-bit offset.
qint64 resourceFileOffset(const TPeSection& section, quint32 address) {
    // Computed in 64 bits so the sum cannot wrap. For example, RawPointer 1024, VirtualAddress
    // 4096 and address 4656 give file offset 1584. A negative result passes through unchanged.
    const qint64 offset =
        qint64(section.RawPointer) + qint64(address) - qint64(section.VirtualAddress);
    return offset <= qint64(std::numeric_limits<quint32>::max()) ? offset : -1;
}

} // namespace

TIconHandler::TIconHandler() = default;

// clear frees groups and images before the stream goes away. Only a stream the handler opened or
// was told it owns is deleted.
TIconHandler::~TIconHandler() {
    clear();
    if (m_ownsStream)
        delete m_stream;
}

// Group lists only borrow their images, so each image is deleted once, through m_images, and
// groups are deleted separately.
void TIconHandler::clear() {
    qDeleteAll(m_groups);
    m_groups.clear();
    qDeleteAll(m_images);
    m_images.clear();
}

// The old stream is released before the new file opens. Ownership passes to the handler only after
// a successful load. If LoadFromStream throws, its cleanup does not delete this file (the handler
// does not own it yet), and the unique_ptr closes it instead.
void TIconHandler::LoadFromFile(const QString& fileName) {
    releaseStream();
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EStreamError(
            QStringLiteral("Cannot open file %1: %2").arg(fileName, file->errorString()));
    // "app.exe" and "lib.dll" are read as executables; "a.ico" and "A.ICO" are read as ICO files.
    const bool executable = !fileName.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive);
    LoadFromStream(file.get(), executable);
    m_stream = file.release();
    m_ownsStream = true;
}

void TIconHandler::LoadFromStream(QIODevice* stream, bool executable) {
    // Reloading the stream the handler owns keeps it owned.
    const bool owned = m_ownsStream && stream == m_stream;
    // A stream the handler does not already own is dropped (and deleted if it was owned) before
    // the new one is adopted. A caller's stream is never deleted here.
    if (!owned)
        releaseStream();
    // Needed for the owned-reload case, where releaseStream was skipped and the old groups and
    // images are still present.
    clear();
    m_stream = stream;
    m_ownsStream = owned;
    try {
        const TBoundedReader reader(stream);
        if (executable)
            readExecutable(reader);
        else
            readIcoFile(reader);
    } catch (...) {
        releaseStream(); // a failed load leaves no stream behind
        throw;
    }
}

// Groups and images are freed first, because images hold the stream pointer that is about to be
// deleted.
void TIconHandler::releaseStream() {
    clear();
    if (m_ownsStream)
        delete m_stream;
    m_stream = nullptr;
    m_ownsStream = false;
}

// An ICO file becomes exactly one group holding every directory entry in file order. The header's
// reserved and type fields are checked before the count is trusted, and the whole directory is
// bounds-checked before it is read.
void TIconHandler::readIcoFile(const TBoundedReader& reader) {
    using namespace IcoFormat;
    if (!reader.contains(0, kHeaderSize))
        throw EStreamError(QStringLiteral("The icon file is too short"));
    const QByteArray header = reader.read(0, kHeaderSize);
    if (TBoundedReader::u16(header, kHeaderReserved) != 0 ||
        TBoundedReader::u16(header, kHeaderType) != kTypeIcon)
        throw EStreamError(QStringLiteral("This is not a valid icon file"));
    // The count is 16-bit, so at most 65535 entries. The size product is taken in 64 bits; for
    // example, a count of 3 needs 3 * kFileEntrySize bytes after the header.
    const int count = TBoundedReader::u16(header, kHeaderCount);
    if (!reader.contains(kHeaderSize, qint64(count) * kFileEntrySize))
        throw EStreamError(QStringLiteral("The icon file's directory is truncated"));
    const QByteArray entries = reader.read(kHeaderSize, qint64(count) * kFileEntrySize);

    // The group's offset is where its directory starts, right after the header.
    auto* group = new TIconData;
    group->Offset = kHeaderSize;
    group->Stream = reader.device();
    m_groups.append(group);
    for (int i = 0; i < count; ++i) {
        const qint64 e = qint64(i) * kFileEntrySize;
        auto* image = new TIconImage;
        // The image joins m_images before its bounds check. If the check throws, the image is
        // still freed by clear during LoadFromStream's cleanup.
        m_images.append(image);
        image->Width = quint8(entries.at(e + kEntryWidth));
        image->Height = quint8(entries.at(e + kEntryHeight));
        image->ColorCount = quint8(entries.at(e + kEntryColorCount));
        image->BitCount = TBoundedReader::u16(entries, e + kEntryBitCount);
        image->Size = TBoundedReader::u32(entries, e + kEntryBytesInRes);
        image->Offset = TBoundedReader::u32(entries, e + kFileEntryOffset);
        // Ids run from 1 to count in directory order; the ICO format itself stores no ids.
        image->Id = quint32(i + 1);
        image->Stream = reader.device();
        // Each image's offset and size are checked here, so groupAsIcon's later reads stay inside
        // the file.
        if (!reader.contains(image->Offset, image->Size))
            throw EStreamError(
                QStringLiteral("The data of icon image %1 lies outside the file").arg(i + 1));
        group->Images.append(image);
    }
}

// Walks the resource tree from the root, through a type directory (icon or group icon), then an id
// or name entry, then a language, down to a data entry. Data addresses are turned into file
// offsets through the resource section.
void TIconHandler::readExecutable(const TBoundedReader& reader) {
    using namespace PeFormat;
    const TPeHeaders headers = TPeHeaders::read(reader);
    const std::optional<TPeSection> section =
        headers.findSection(reader, QByteArray(kResourceSectionName), true);
    if (!section)
        return; // no resources, no icons

    // Tree offsets are taken relative to the resource section's start in the file.
    TResourceTree tree(reader, section->RawPointer);
    const QList<TResourceEntry> root = tree.directory(0);
    QList<TResourceEntry> iconTypes;
    QList<TResourceEntry> groupTypes;
    bool haveIcons = false;
    bool haveGroups = false;
    for (const TResourceEntry& e : root) {
        // Only type directories with numeric ids count. A second entry with the same type id is
        // ignored because of the haveIcons/haveGroups flags.
        if (e.Named || !e.IsDirectory)
            continue;
        if (e.NameOrId == kRtIcon && !haveIcons) {
            iconTypes = tree.directory(e.Offset);
            haveIcons = true;
        } else if (e.NameOrId == kRtGroupIcon && !haveGroups) {
            groupTypes = tree.directory(e.Offset);
            haveGroups = true;
        }
    }

    // Images: every id entry of the icon directory, every language of it.
    QHash<quint32, TIconImage*> imageById;
    for (const TResourceEntry& icon : std::as_const(iconTypes)) {
        if (icon.Named)
            continue;
        if (!icon.IsDirectory)
            throw EStreamError(
                QStringLiteral("Icon resource %1 has no language directory").arg(icon.NameOrId));
        // Each numeric language entry of an icon becomes its own image, so one id can yield
        // several images.
        for (const TResourceEntry& language : tree.directory(icon.Offset)) {
            if (language.Named)
                continue;
            if (language.IsDirectory)
                throw EStreamError(
                    QStringLiteral("Icon resource %1 is nested too deep").arg(icon.NameOrId));
            const TResourceData data = tree.data(language.Offset);
            const qint64 offset = resourceFileOffset(*section, data.Address);
            if (!reader.contains(offset, data.Size))
                throw EStreamError(
                    QStringLiteral("The data of icon resource %1 lies outside the file")
                        .arg(icon.NameOrId));
            auto* image = new TIconImage;
            image->Offset = quint32(offset);
            image->Size = data.Size;
            image->Id = icon.NameOrId;
            image->Stream = reader.device();
            m_images.append(image);
            // For an id that has several languages, groups use the first one read. The other
            // languages stay only in m_images.
            if (!imageById.contains(image->Id))
                imageById.insert(image->Id, image);
        }
    }

    // Groups: named entries first, then id entries; the first language of each.
    using namespace IcoFormat;
    // No Named check here, so group entries of both kinds are taken, in the order the tree
    // directory lists them.
    for (const TResourceEntry& groupEntry : std::as_const(groupTypes)) {
        if (!groupEntry.IsDirectory)
            throw EStreamError(QStringLiteral("An icon group resource has no language directory"));
        const QList<TResourceEntry> languages = tree.directory(groupEntry.Offset);
        // Points into the local `languages` list and is only used while that list lives.
        const TResourceEntry* language = nullptr;
        for (const TResourceEntry& l : languages) {
            if (!l.Named) {
                language = &l;
                break;
            }
        }
        // A group that has only named languages is skipped and gets no group index.
        if (!language)
            continue;
        if (language->IsDirectory)
            throw EStreamError(QStringLiteral("An icon group resource is nested too deep"));
        const TResourceData data = tree.data(language->Offset);
        const qint64 offset = resourceFileOffset(*section, data.Address);
        // The message uses m_groups.size(), which is the zero-based index this group would have
        // received.
        if (!reader.contains(offset, kHeaderSize))
            throw EStreamError(
                QStringLiteral("The directory of icon group %1 lies outside the file")
                    .arg(m_groups.size()));
        // Reads the count straight from the stream at the directory's file offset, after the
        // header has been bounds-checked.
        const int count = reader.u16(offset + kHeaderCount);
        if (!reader.contains(offset + kHeaderSize, qint64(count) * kGroupEntrySize))
            throw EStreamError(
                QStringLiteral("The directory of icon group %1 runs past the end of the file")
                    .arg(m_groups.size()));
        const QByteArray entries =
            reader.read(offset + kHeaderSize, qint64(count) * kGroupEntrySize);

        auto* group = new TIconData;
        group->Offset = quint32(offset);
        group->Stream = reader.device();
        m_groups.append(group);
        for (int i = 0; i < count; ++i) {
            const qint64 e = qint64(i) * kGroupEntrySize;
            // Group entries name images by a 16-bit resource id. Ids with no matching icon
            // resource are skipped, so a group can hold fewer images than its directory lists. The
            // entry's fields are written into the shared image, so when two groups list the same
            // id, the later group's values remain.
            TIconImage* image = imageById.value(TBoundedReader::u16(entries, e + kGroupEntryId));
            if (!image)
                continue;
            image->Width = quint8(entries.at(e + kEntryWidth));
            image->Height = quint8(entries.at(e + kEntryHeight));
            image->ColorCount = quint8(entries.at(e + kEntryColorCount));
            image->BitCount = TBoundedReader::u16(entries, e + kEntryBitCount);
            group->Images.append(image);
        }
    }
}

// Every public group function goes through this check, so an out-of-range index throws before
// anything is read.
const TIconData& TIconHandler::group(int groupIndex) const {
    if (groupIndex < 0 || groupIndex >= m_groups.size())
        throw EStreamError(QStringLiteral("Icon %1 does not exist (the file holds %2 icons)")
                               .arg(groupIndex)
                               .arg(m_groups.size()));
    return *m_groups.at(groupIndex);
}

// Sums the image sizes first so the size limit is enforced before any allocation. For two images
// of 1000 and 2000 bytes, the entries give offsets 38 and 1038 (6 + 16 * 2 = 38), and the output
// is 3038 bytes.
QByteArray TIconHandler::groupAsIcon(int groupIndex) const {
    using namespace IcoFormat;
    const TIconData& g = group(groupIndex);
    qint64 total = 0;
    for (const TIconImage* image : g.Images) {
        total += image->Size;
        // Checked inside the loop, so the sum stops at the first image that crosses the limit.
        if (total > kMaxGroupBytes)
            throw EStreamError(QStringLiteral("Icon %1 is too large").arg(groupIndex));
    }
    const int count = g.Count();
    QByteArray out;
    out.reserve(kHeaderSize + count * kFileEntrySize + total);
    appendU16(out, 0);
    appendU16(out, kTypeIcon);
    appendU16(out, quint16(count));
    quint32 offset = quint32(kHeaderSize + count * kFileEntrySize);
    for (const TIconImage* image : g.Images) {
        out.append(char(image->Width));
        out.append(char(image->Height));
        out.append(char(image->ColorCount));
        // The reserved byte of each entry is zero. The plane count comes from a constant rather
        // than the source data.
        out.append(char(0));
        appendU16(out, kPlanes);
        appendU16(out, image->BitCount);
        appendU32(out, image->Size);
        appendU32(out, offset);
        offset += image->Size;
    }
    for (const TIconImage* image : g.Images)
        out.append(TBoundedReader(image->Stream).read(image->Offset, image->Size));
    return out;
}

// The ICO bytes are built before the stream is checked, so an invalid group index is reported
// ahead of a bad stream. On a random-access device, the bytes are appended at the end.
void TIconHandler::SaveGroupAsIcon(QIODevice* stream, int groupIndex) const {
    const QByteArray bytes = groupAsIcon(groupIndex);
    if (!stream || !stream->isWritable())
        throw EStreamError(QStringLiteral("The stream is not open for writing"));
    if (!stream->isSequential() && !stream->seek(stream->size()))
        throw EStreamError(QStringLiteral("Cannot seek to the end of the stream"));
    // A short write counts as a failure.
    if (stream->write(bytes) != bytes.size())
        throw EStreamError(QStringLiteral("Stream write error: %1").arg(stream->errorString()));
}

// Decodes through Qt's "ico" reader over an in-memory buffer. A failed jumpToImage leaves a null
// image, which keeps the positions aligned with the group's images.
QList<QImage> TIconHandler::groupImages(int groupIndex) const {
    QByteArray bytes = groupAsIcon(groupIndex);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QList<QImage> images;
    const int count = group(groupIndex).Count();
    for (int i = 0; i < count; ++i) {
        QImage image;
        if (reader.jumpToImage(i))
            image = reader.read();
        images.append(image);
    }
    return images;
}

// For a 32x32 request with images of 16, 48 and 64 pixels: 48 replaces 16 because it fits, and 64
// fits but is larger, so 48 stays. If only 16 and 24 exist, neither fits and the larger, 24, wins.
// On equal areas the earlier image is kept.
QImage TIconHandler::groupImage(int groupIndex, const QSize& size) const {
    QImage best;
    for (const QImage& image : groupImages(groupIndex)) {
        if (image.isNull())
            continue;
        if (best.isNull()) {
            best = image;
            continue;
        }
        const bool fits = image.width() >= size.width() && image.height() >= size.height();
        const bool bestFits = best.width() >= size.width() && best.height() >= size.height();
        const qint64 area = qint64(image.width()) * image.height();
        const qint64 bestArea = qint64(best.width()) * best.height();
        if ((fits && (!bestFits || area < bestArea)) || (!fits && !bestFits && area > bestArea))
            best = image;
    }
    return best;
}

QIcon TIconHandler::groupIcon(int groupIndex) const {
    QIcon icon;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return icon; // pixmaps need a GUI application
    // Images that could not be decoded are left out, so the icon holds only pixmaps that decoded.
    for (const QImage& image : groupImages(groupIndex))
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// Any EVexorError thrown while opening or parsing gives 0; other exception types propagate.
int TIconHandler::iconCount(const QString& fileName) {
    try {
        TIconHandler handler;
        handler.LoadFromFile(fileName);
        return int(handler.Groups().size());
    } catch (const EVexorError&) {
        return 0;
    }
}

// An index out of range gives a null icon rather than the exception that group() would throw.
QIcon TIconHandler::iconFromFile(const QString& fileName, int index) {
    try {
        TIconHandler handler;
        handler.LoadFromFile(fileName);
        if (index < 0 || index >= handler.Groups().size())
            return QIcon();
        return handler.groupIcon(index);
    } catch (const EVexorError&) {
        return QIcon();
    }
}
