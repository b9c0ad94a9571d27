/*
 * Writes the build output as one file, or as a series of size-limited volume files each in its own
 * numbered folder, and ends volume 0 with a trailer. The constructor deletes the volumes of an
 * earlier build and creates volume 0. Write fills the current volume up to its capacity and moves
 * on to the next, counting the logical position across all volumes. close returns to volume 0,
 * pads it to the signature alignment when it is the only volume and appends the trailer. It may
 * then patch the runtime image's resource entry to point at the data. A QFile view, made on
 * demand, shares the raw descriptor, and closeHandle drops the view before closing the descriptor.
 */
#include "splitfilestream.h"

#include "base/errors.h"
#include "boundedreader.h"
#include "containerformat.h"
#include "peformat.h"
#include "peheaders.h"
#include "resourcetree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool endsWithExe(const QString& path) {
    return path.right(4).compare(QLatin1String(".exe"), Qt::CaseInsensitive) == 0;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only decimal digits, at least one.
bool parseVolumeNumber(const QString& text, int& number) {
    // At most nine digits, so toInt cannot overflow an int. "07" gives 7, while "1a" or an empty
    // text is refused.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    number = text.toInt();
    return true;
}

} // namespace

TSplitFileStream::TSplitFileStream(const QString& basePath, TTextLookup text)
    : m_text(std::move(text)), m_basePath(basePath) {
    // Trailing slashes are dropped, keeping a lone "/", so the volume paths built from it get no
    // doubled separators.
    while (m_basePath.size() > 1 && m_basePath.endsWith(QLatin1Char('/')))
        m_basePath.chop(1);
    // Old volumes are removed before volume 0 is created, so a build with fewer volumes leaves no
    // stale later ones behind.
    deleteEarlierVolumes();
    openVolume(formVolumeName(0), true);
}

TSplitFileStream::~TSplitFileStream() {
    // The destructor must not throw: if close fails, only the descriptor is released.
    try {
        close();
    } catch (const EVexorError&) {
        closeHandle();
    }
}

QString TSplitFileStream::text(const QString& key, const char* def) const {
    return lookupText(m_text, key, QString::fromUtf8(def));
}

QString TSplitFileStream::VolumeName(int index) const {
    using namespace VolumeFormat;
    if (index == 0) {
        // With no volume size and a base path ending in .exe, the output is that single file.
        // Otherwise each volume lives in a folder numbered from 1; for example, index 2 gives
        // folder number 3 and the suffix .T02.
        if (m_volumeSize == 0 && endsWithExe(m_basePath))
            return m_basePath;
        return QStringLiteral("%1/%2%3/%4")
            .arg(m_basePath, QLatin1String(VolumeFolderPrefix), QString::number(1),
                 QLatin1String(FirstVolumeName));
    }
    return QStringLiteral("%1/%2%3/%4.T%5")
        .arg(m_basePath, QLatin1String(VolumeFolderPrefix), QString::number(index + 1),
             QLatin1String(VolumeBaseName),
             QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0')));
}

QString TSplitFileStream::formVolumeName(int index) const {
    const QString name = VolumeName(index);
    // Creates the volume's folder when needed; if that fails, the open that follows reports it.
    QDir().mkpath(QFileInfo(name).path());
    return name;
}

void TSplitFileStream::deleteEarlierVolumes() {
    // A single .exe output has only that file to delete.
    if (endsWithExe(m_basePath)) {
        QFile::remove(m_basePath);
        return;
    }
    // The volume size is still 0 here: a folder Disk<N> stands for volume N - 1.
    const QStringList folders =
        QDir(m_basePath).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& folder : folders) {
        if (folder.contains(QLatin1Char('.')))
            continue;
        int number = 0;
        if (!parseVolumeNumber(folder.mid(4), number) || number < 1)
            continue;
        QFile::remove(VolumeName(number - 1)); // a file that cannot be deleted stays
    }
}

void TSplitFileStream::openVolume(const QString& name, bool create) {
    closeHandle();
    const QByteArray native = QFile::encodeName(name);
    int flags = O_RDWR | O_CLOEXEC;
    // Only creation truncates, so reopening an existing volume keeps its bytes.
    if (create)
        flags |= O_CREAT | O_TRUNC;
    int fd;
    do {
        // open is retried when a signal interrupts it.
        fd = ::open(native.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        throw EStreamError(text(QStringLiteral("FileWriteError"), "无法写入文件“<FILE>”：<REASON>")
                               .replace(QLatin1String("<FILE>"), name)
                               .replace(QLatin1String("<REASON>"), systemError(error)));
    }
    m_handle = fd;
    m_handleName = name;
    // Write measures the room left from this position, which starts at 0 on every open.
    m_filePosition = 0;
}

void TSplitFileStream::closeHandle() {
    // The QFile view borrows the descriptor (DontCloseHandle), so it is dropped before the
    // descriptor is closed.
    m_volumeFile.reset();
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
    m_handleName.clear();
}

void TSplitFileStream::SwitchToVolume(int index) {
    // Asking for the volume already open changes nothing and keeps its position.
    if (index == m_currentVolume && m_handle >= 0)
        return;
    m_currentVolume = index;
    const QString name = formVolumeName(index);
    // An existing volume is reopened without truncation, as close does with volume 0 after later
    // volumes were written.
    openVolume(name, !QFileInfo::exists(name));
}

QFile* TSplitFileStream::VolumeFile() {
    if (m_handle < 0)
        throw EStreamError(QStringLiteral("No volume file is open"));
    if (!m_volumeFile) {
        auto file = std::make_unique<QFile>();
        // Unbuffered, so writes through the view reach the descriptor directly; closing stays with
        // closeHandle.
        if (!file->open(m_handle, QIODevice::ReadWrite | QIODevice::Unbuffered,
                        QFileDevice::DontCloseHandle))
            throw EStreamError(file->errorString());
        m_volumeFile = std::move(file);
    }
    return m_volumeFile.get();
}

qint64 TSplitFileStream::Capacity(int index) const {
    // A volume size of 0 means one volume without limit.
    if (m_volumeSize == 0)
        return std::numeric_limits<qint64>::max();
    namespace fs = std::filesystem;
    const fs::path volume(QFile::encodeName(VolumeName(index)).toStdString());
    const fs::path folder = volume.parent_path();
    qint64 others = 0;
    std::error_code ec;
    // Every other regular file under the volume's folder, at any depth, counts against the volume
    // size. An entry whose type or size cannot be read is skipped.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError)
            continue;
        if (it.depth() == 0 && it->path().filename() == volume.filename())
            continue;
        std::error_code sizeError;
        const auto size = it->file_size(sizeError);
        if (!sizeError)
            others += qint64(size);
    }
    // For example, a volume size of 10000 with 1500 bytes of other files leaves 8500, less the
    // trailer for volume 0. If that leaves 8490, an alignment of 512 cuts it to 8192.
    qint64 capacity = m_volumeSize - others;
    if (index == 0)
        capacity -= VolumeFormat::TrailerSize;
    // A full volume 0 that is to be signed ends on the alignment of a certificate table.
    if (index == 0 && m_alignment > 1 && capacity > 0)
        capacity -= capacity % m_alignment;
    // Volume 0 must hold at least the bytes before the data start, and every volume needs some
    // room.
    if ((index == 0 && capacity < qint64(m_dataStart)) || capacity <= 0)
        throw EVexorError(text(QStringLiteral("VolumeCapacityTooSmall"), "分卷 Disk<N>容量不足")
                              .replace(QLatin1String("<N>"), QString::number(index + 1)));
    return capacity;
}

void TSplitFileStream::writeAll(const char* data, qint64 count) {
    // Either every byte reaches the file or the file is cut back to where the chunk began.
    const qint64 start = m_filePosition;
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_handle, data + done, size_t(count - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 bytes is treated as a full disk.
        const int error = n < 0 ? errno : ENOSPC;
        // m_filePosition stays correct after the cut-back, since it is advanced only after every
        // byte is written.
        if (::ftruncate(m_handle, start) == 0)
            ::lseek(m_handle, start, SEEK_SET);
        throw EStreamError(text(QStringLiteral("FileWriteError"), "无法写入文件“<FILE>”：<REASON>")
                               .replace(QLatin1String("<FILE>"), m_handleName)
                               .replace(QLatin1String("<REASON>"), systemError(error)));
    }
    m_filePosition += count;
}

qint64 TSplitFileStream::Write(const char* buffer, qint64 count) {
    // Writing after close, or without an open volume, is refused.
    if (m_closed || m_handle < 0)
        throw EStreamError(QStringLiteral("The output stream is closed"));
    qint64 remaining = count;
    const char* p = buffer;
    while (remaining > 0) {
        const qint64 capacity = Capacity(m_currentVolume);
        // room can be zero or less when the volume is full. Then nothing is written in this pass
        // and the stream moves to the next volume.
        const qint64 room = capacity - m_filePosition;
        // With a volume size every chunk of 5120 bytes is checked against the room left; an
        // unlimited single volume takes the whole request in one system call.
        const qint64 limit = m_volumeSize == 0 ? remaining : qint64(VolumeFormat::ChunkSize);
        const qint64 chunk = std::min({room, limit, remaining});
        if (chunk > 0) {
            writeAll(p, chunk);
            p += chunk;
            remaining -= chunk;
            m_position += chunk;
        }
        // The stream switches only while bytes remain, so a write that exactly fills a volume
        // creates no empty next volume. m_laterVolumes marks volume 0 as not being the last
        // volume.
        if (m_filePosition >= capacity && remaining > 0) {
            SwitchToVolume(m_currentVolume + 1);
            m_laterVolumes = true;
        }
    }
    return count;
}

void TSplitFileStream::SetSize(qint64) {
    // The stream grows only through Write; every SetSize call throws.
    throw EStreamError(text(QStringLiteral("SplitStreamSetSize"), "not allow set size"));
}

void TSplitFileStream::close() {
    if (m_closed)
        return;
    // Marked closed before anything can throw, so a second close, including the destructor's, does
    // nothing.
    m_closed = true;
    // The trailer always goes at the end of volume 0, whichever volume was written last.
    SwitchToVolume(0);
    const off_t end = ::lseek(m_handle, 0, SEEK_END);
    if (end < 0)
        throw EStreamError(systemError(errno));
    m_filePosition = end;
    // Volume 0 as the last volume, to be signed: zeros after the logical end, before the trailer,
    // make it end on the alignment (a reader never reads past the logical length).
    std::vector<char> padding;
    if (m_alignment > 1 && !m_laterVolumes)
        padding.resize(std::size_t((m_alignment - end % m_alignment) % m_alignment), '\0');
    char trailer[VolumeFormat::TrailerSize];
    qToLittleEndian<quint32>(m_dataStart, trailer);
    // Only the low 32 bits of the total logical length are stored.
    qToLittleEndian<quint32>(quint32(quint64(m_position) & 0xFFFFFFFFu), trailer + 4);
    try {
        if (!padding.empty())
            writeAll(padding.data(), qint64(padding.size()));
        writeAll(trailer, sizeof trailer);
        if (m_patchResource)
            patchRuntimeImage();
    } catch (...) {
        closeHandle();
        throw;
    }
    closeHandle();
}

void TSplitFileStream::patchRuntimeImage() {
    using namespace PeFormat;
    // The image is read through the QFile view, and the patch is written later with pwrite on the
    // descriptor.
    QFile* file = VolumeFile();
    qint64 entryPos = -1;
    char patch[8];
    try {
        const TBoundedReader reader(file);
        const qint64 fileSize = reader.size();
        if (fileSize < VolumeFormat::TrailerSize)
            return;
        // The trailer's first field, just written by close, gives where the data begins.
        const quint32 dataStart = reader.u32(fileSize - VolumeFormat::TrailerSize);
        const TPeHeaders headers = TPeHeaders::read(reader);
        const std::optional<TPeSection> section =
            headers.findSection(reader, QByteArray(kResourceSectionName), true);
        if (!section)
            return;
        const qint64 r = section->RawPointer;
        TResourceTree tree(reader, r);
        std::optional<TResourceEntry> rcData;
        for (const TResourceEntry& e : tree.directory(0)) {
            // The resource type is matched by numeric id, not by name.
            if (!e.Named && e.NameOrId == VolumeFormat::RcDataType) {
                rcData = e;
                break;
            }
        }
        if (!rcData || !rcData->IsDirectory)
            return;
        const QString wanted = QString::fromUtf16(VolumeFormat::ResourceName);
        for (const TResourceEntry& e : tree.directory(rcData->Offset)) {
            if (!e.Named)
                break; // the named entries come first
            // A resource name sits at an offset from the section's raw start: a 16-bit length
            // followed by that many UTF-16 units.
            const qint64 namePos = r + e.NameOrId;
            const quint16 length = reader.u16(namePos);
            // An overlong name is skipped without being read.
            if (length > VolumeFormat::ResourceNameMaxLength)
                continue;
            const QByteArray raw = reader.read(namePos + 2, qint64(length) * 2);
            QString name(length, Qt::Uninitialized);
            for (int i = 0; i < length; ++i)
                name[i] = QChar(TBoundedReader::u16(raw, 2 * i));
            if (name != wanted)
                continue;
            if (!e.IsDirectory)
                return;
            const QList<TResourceEntry> languages = tree.directory(e.Offset);
            // Only the first language entry is patched, and it must be a data entry, not a further
            // directory.
            if (languages.isEmpty() || languages.first().IsDirectory)
                return;
            const qint64 pos = r + languages.first().Offset;
            // The data entry belongs to the runtime image, never to the data behind it.
            if (!reader.contains(pos, kResDataEntrySize) ||
                pos + kResDataEntrySize > qint64(dataStart))
                return;
            // The data's file offset becomes an address: for example, data at 0x5000 in a section
            // with raw pointer 0x400 and address 0x1000 gives 0x5C00. The size runs from the data
            // start to the end of the file, trailer included.
            qToLittleEndian<quint32>(quint32(dataStart - quint32(r) + section->VirtualAddress),
                                     patch);
            qToLittleEndian<quint32>(quint32(fileSize - qint64(dataStart)), patch + 4);
            entryPos = pos;
            break;
        }
    } catch (const EStreamError&) {
        // An image that is not a PE file or whose resource tree is damaged stays as it is.
        return;
    }
    if (entryPos < 0)
        return;
    // pwrite leaves the descriptor's offset unchanged. A short write reports the file and the
    // system error.
    if (::pwrite(m_handle, patch, sizeof patch, entryPos) != qint64(sizeof patch))
        throw EStreamError(text(QStringLiteral("FileWriteError"), "无法写入文件“<FILE>”：<REASON>")
                               .replace(QLatin1String("<FILE>"), m_handleName)
                               .replace(QLatin1String("<REASON>"), systemError(errno)));
}
