/*
 * Presents a set of volume files as one logical byte sequence: volume 0 gives the bytes before its
 * trailer and any signature, and later volumes follow back to back, each found only when a read
 * reaches past the last known one. The constructor reads the trailer's data start and logical
 * size; Seek sets a logical position and Read maps it through locate to a volume and an offset in
 * it. A single ifstream is shared, and m_current and m_filePosition track which file it has open
 * and where its read pointer is, so open and Read must keep them in step.
 */
#include "volumereader.h"

#include "certificatetable.h"
#include "containerformat.h"
#include "readererror.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Going through u8string makes std::filesystem take the bytes as UTF-8 instead of the narrow
// system encoding.
std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// The error_code overload makes a path that cannot be inspected count as not a file instead of
// throwing.
bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(fsPath(path), ec);
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(fsPath(path), ec);
    if (ec)
        throw EReaderError(TReaderErrorKind::FileOpen, "无法读取文件" + path);
    return size;
}

std::size_t lastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// "Setup.exe" -> "Setup.T01"; a name without "." gets one.
std::string volumeFileName(const std::string& fileName, int index) {
    // The first dot is used, so "Setup.v2.exe" with index 1 gives "Setup.T01"; index 3 on "Setup"
    // gives "Setup.T03", index 12 gives "T12".
    const auto dot = fileName.find('.');
    std::string base = dot == std::string::npos ? fileName + "." : fileName.substr(0, dot + 1);
    std::string number = std::to_string(index);
    if (number.size() < 2)
        number.insert(0, 2 - number.size(), '0');
    return base + "T" + number;
}

bool startsWithDisk(const std::string& name) {
    const std::string prefix = VolumeFormat::VolumeFolderPrefix;
    if (name.size() < prefix.size())
        return false;
    // Case-insensitive byte comparison; the unsigned char casts keep tolower defined for bytes
    // above 127.
    return std::equal(prefix.begin(), prefix.end(), name.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

std::uint32_t readLe32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

// Empty when the path has no folder part (including a path whose only separator is its first
// character) or the folder does not start with the prefix; callers take empty as "no disk layout".
// Otherwise volume n sits in the sibling folder prefix + (n + 1), using the same separator
// character as volume 0's path.
std::string TVolumeReader::DiskVolumePath(const std::string& volume0Path, int index) {
    const auto fileSep = lastSeparator(volume0Path);
    if (fileSep == std::string::npos || fileSep == 0)
        return {};
    const std::string folderPath = volume0Path.substr(0, fileSep);
    const auto folderSep = lastSeparator(folderPath);
    const std::string folder =
        folderSep == std::string::npos ? folderPath : folderPath.substr(folderSep + 1);
    if (!startsWithDisk(folder))
        return {};
    const std::string parent =
        folderSep == std::string::npos ? std::string() : folderPath.substr(0, folderSep + 1);
    return parent + VolumeFormat::VolumeFolderPrefix + std::to_string(index + 1) +
           volume0Path[fileSep] + volumeFileName(volume0Path.substr(fileSep + 1), index);
}

// The numbered name in the same folder as the given path; a bare file name stays bare.
std::string TVolumeReader::SideVolumePath(const std::string& volume0Path, int index) {
    const auto fileSep = lastSeparator(volume0Path);
    const std::size_t nameStart = fileSep == std::string::npos ? 0 : fileSep + 1;
    return volume0Path.substr(0, nameStart) + volumeFileName(volume0Path.substr(nameStart), index);
}

TVolumeReader::TVolumeReader(const std::string& volume0Path, TVolumeLocator locate)
    : m_locate(std::move(locate)) {
    if (!isFile(volume0Path))
        throw EReaderError(TReaderErrorKind::MissingVolume, "文件" + volume0Path + "不存在",
                           volume0Path);
    // The whole file, signature included; the certificate table reading below tells how much of it
    // is unsigned.
    const std::uint64_t fullSize = fileSize(volume0Path);
    m_volumes.push_back({volume0Path, 0, 0});
    open(0);
    // A signed setup carries its signature after the trailer (docs/signing.md).
    const TCertificateTable signature = ReadCertificateTable(m_file, fullSize, volume0Path);
    const std::uint64_t size = UnsignedLength(signature, fullSize);
    m_signatureSize = fullSize - size;
    if (size < std::uint64_t(VolumeFormat::TrailerSize))
        throw EReaderError(TReaderErrorKind::BadTrailer,
                           "文件" + volume0Path + "太短，不含安装数据的尾部信息");
    // The trailer belongs to no volume's data, so volume 0's part of the logical sequence ends
    // where the trailer begins.
    m_volumes[0].length = size - VolumeFormat::TrailerSize;

    unsigned char trailer[VolumeFormat::TrailerSize];
    // Earlier reads may have left eof or fail set, which would make seekg and read do nothing.
    m_file.clear();
    m_file.seekg(std::streamoff(size - VolumeFormat::TrailerSize));
    m_file.read(reinterpret_cast<char*>(trailer), sizeof trailer);
    if (m_file.gcount() != std::streamsize(sizeof trailer))
        throw EReaderError(TReaderErrorKind::FileOpen, "读取文件" + volume0Path + "失败");
    m_file.clear();
    m_filePosition = size; // unknown to the next read: forces a seek
    // Two little-endian u32 values: data start first, logical size second.
    m_dataStart = readLe32(trailer);
    m_logicalSize = readLe32(trailer + 4);

    const std::uint64_t volume0Length = m_volumes[0].length;
    // The logical size may exceed volume 0's length; the remainder is expected in later volumes.
    if (m_dataStart > volume0Length)
        throw EReaderError(TReaderErrorKind::BadTrailer, "安装数据的尾部信息无效：数据起点 " +
                                                             std::to_string(m_dataStart) +
                                                             " 超出文件" + volume0Path + "的长度 " +
                                                             std::to_string(volume0Length));
    if (m_logicalSize < m_dataStart)
        throw EReaderError(TReaderErrorKind::BadTrailer,
                           "安装数据的尾部信息无效：数据总长 " + std::to_string(m_logicalSize) +
                               " 小于数据起点 " + std::to_string(m_dataStart) + "（文件" +
                               volume0Path + "）");
}

void TVolumeReader::Seek(std::uint64_t offset) {
    // An offset equal to the logical size is allowed; Read from there returns 0.
    if (offset > m_logicalSize)
        throw EReaderError(TReaderErrorKind::BadSeek, "安装数据的位置 " + std::to_string(offset) +
                                                          " 超出数据总长 " +
                                                          std::to_string(m_logicalSize));
    m_position = offset;
}

std::size_t TVolumeReader::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    // The min keeps a position beyond the logical size from making left wrap around.
    const std::uint64_t left = m_logicalSize - std::min<std::uint64_t>(m_position, m_logicalSize);
    count = std::size_t(std::min<std::uint64_t>(count, left));
    std::size_t done = 0;
    while (done < count) {
        const std::size_t index = locate(m_position);
        const TVolume& volume = m_volumes[index];
        open(index);
        const std::uint64_t offset = m_position - volume.start;
        // The chunk stops at the volume's end, so a read spanning volumes loops: volume 0 length
        // 100, position 90, count 30 gives 10 bytes from volume 0, then 20 from volume 1 at offset
        // 0.
        const std::size_t chunk = std::size_t(std::min<std::uint64_t>(
            {count - done, volume.length - offset, std::uint64_t(VolumeFormat::ChunkSize)}));
        if (m_filePosition != offset) {
            m_file.seekg(std::streamoff(offset));
            m_filePosition = offset;
        }
        m_file.read(out + done, std::streamsize(chunk));
        // A volume file with fewer bytes than its recorded length fails here as FileOpen.
        if (m_file.gcount() != std::streamsize(chunk))
            throw EReaderError(TReaderErrorKind::FileOpen, "读取文件" + volume.path + "失败");
        m_filePosition += chunk;
        m_position += chunk;
        done += chunk;
    }
    return done;
}

std::size_t TVolumeReader::locate(std::uint64_t position) {
    // Volumes are appended until the last one reaches past the position; each call may ask for
    // files or the locator.
    while (position >= m_volumes.back().start + m_volumes.back().length)
        addNextVolume();
    // Volumes are few; the open one or its successor is the usual answer.
    for (std::size_t i = m_current < 0 ? 0 : std::size_t(m_current); i < m_volumes.size(); ++i)
        if (position >= m_volumes[i].start && position < m_volumes[i].start + m_volumes[i].length)
            return i;
    for (std::size_t i = 0; i < m_volumes.size(); ++i)
        if (position >= m_volumes[i].start && position < m_volumes[i].start + m_volumes[i].length)
            return i;
    throw EReaderError(TReaderErrorKind::BadSeek, "安装数据的位置无效"); // not reached
}

void TVolumeReader::addNextVolume() {
    // The number of known volumes, which is the number of the volume being sought.
    const int index = int(m_volumes.size());
    const std::string& volume0 = m_volumes[0].path;
    const std::string disk = DiskVolumePath(volume0, index);
    // The path named in a MissingVolume error and first offered to the locator.
    const std::string expected = disk.empty() ? SideVolumePath(volume0, index) : disk;
    // Beside volume 0; after a volume the locator gave, beside that one too.
    std::vector<std::string> places{disk, SideVolumePath(volume0, index)};
    // After a volume the locator supplied, its neighbours are searched too, so the following
    // volumes in that place are found without asking again.
    if (m_volumes.back().located) {
        const std::string previous = m_volumes.back().path;
        places.push_back(DiskVolumePath(previous, index));
        places.push_back(SideVolumePath(previous, index));
    }
    std::string path;
    bool located = false;
    // The first existing candidate wins: disk path, side path beside volume 0, then the two beside
    // the previous volume.
    for (const std::string& place : places)
        if (path.empty() && !place.empty() && isFile(place))
            path = place;
    // The locator gets the missing path; an empty answer stops, and an answer that is not a file
    // is asked about in turn.
    for (std::string missing = expected; path.empty() && m_locate;) {
        std::string other = m_locate(missing);
        if (other.empty())
            break;
        if (isFile(other)) {
            path = std::move(other);
            located = true;
        } else {
            missing = std::move(other);
        }
    }
    if (path.empty())
        throw EReaderError(TReaderErrorKind::MissingVolume, "文件" + expected + "不存在", expected);
    const TVolume& last = m_volumes.back();
    // Later volumes have no trailer, so the whole file size is their length, starting right after
    // the previous volume.
    m_volumes.push_back({path, last.start + last.length, fileSize(path), located});
}

void TVolumeReader::open(std::size_t index) {
    // Already open means nothing to do, which keeps the per-chunk call in Read cheap.
    if (m_current == int(index))
        return;
    m_file.close();
    m_file.clear();
    // m_current is cleared before opening, so a failed open leaves no volume marked open.
    m_current = -1;
    m_file.open(fsPath(m_volumes[index].path), std::ios::binary);
    if (!m_file)
        throw EReaderError(TReaderErrorKind::FileOpen, "无法打开文件" + m_volumes[index].path);
    m_current = int(index);
    // A newly opened file reads from offset 0.
    m_filePosition = 0;
}
