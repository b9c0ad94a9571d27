#pragma once

// Reading side of a setup's volume set (docs/volumes.md). Plain C++ and the standard library
// only: the Windows setup runtime and the host tests both compile it.
//
// The logical byte sequence is volume 0 without its 8-byte trailer, then every later volume
// whole, in index order. The trailer (last 8 bytes of volume 0, little-endian) holds the data
// start (length of the runtime image) and the logical size. Later volumes are looked for in
// Disk<i+1> folders beside volume 0's Disk folder, then in volume 0's own folder (a set copied
// into one folder); both use the name "<name up to its first '.'>.T<ii>". A volume found
// elsewhere (see TVolumeLocator) is followed by its successors in the same places beside it.
//
// Paths are UTF-8 strings; "/" and "\" both separate components.

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Asked for a later volume that is found in none of its places (`missing`: the place it was
// expected first): the path of the file to read it from, or empty to give up. A path that is not
// a file is asked about again, with that path as `missing`.
using TVolumeLocator = std::function<std::string(const std::string& missing)>;

class TVolumeReader {
public:
    // Opens volume 0 and reads its trailer, which a signed setup has just before its certificate
    // table. Throws EReaderError (FileOpen, BadTrailer).
    // `locate`, when given, is asked for later volumes that are not found.
    explicit TVolumeReader(const std::string& volume0Path, TVolumeLocator locate = {});
    TVolumeReader(const TVolumeReader&) = delete;
    TVolumeReader& operator=(const TVolumeReader&) = delete;

    std::uint32_t DataStart() const { return m_dataStart; }
    std::uint32_t LogicalSize() const { return m_logicalSize; }
    std::uint64_t Position() const { return m_position; }
    // Bytes of the Authenticode signature after volume 0's trailer; 0 for an unsigned setup.
    std::uint64_t SignatureSize() const { return m_signatureSize; }

    // Moves to a logical offset (0 = the first byte of the runtime image); offsets past the
    // logical size throw BadSeek. The volume holding it is found when it is read.
    void Seek(std::uint64_t offset);
    // Reads up to `count` bytes, fewer only at the logical end, in chunks of at most 5120 bytes,
    // switching volumes as each one is used up. Throws MissingVolume ("文件<path>不存在", the
    // path also in EReaderError::path()) for a volume that is not found and that the locator
    // does not give, FileOpen when a volume cannot be read.
    std::size_t Read(void* buffer, std::size_t count);

    // Number of volumes found so far, their paths and the volume that is open now (-1: none).
    int VolumesFound() const { return int(m_volumes.size()); }
    const std::string& VolumePath(int index) const { return m_volumes.at(index).path; }
    int CurrentVolume() const { return m_current; }

    // The two places where volume `index` (>= 1) of the set whose volume 0 is `volume0Path` is
    // looked for: in a Disk<index+1> folder (empty when volume 0's folder is not a Disk folder)
    // and beside volume 0.
    static std::string DiskVolumePath(const std::string& volume0Path, int index);
    static std::string SideVolumePath(const std::string& volume0Path, int index);

private:
    struct TVolume {
        std::string path;
        std::uint64_t start = 0;  // logical offset of its first byte
        std::uint64_t length = 0; // logical bytes it carries
        bool located = false;     // given by the locator
    };

    std::size_t locate(std::uint64_t position); // index of the volume holding position
    void addNextVolume();
    void open(std::size_t index);

    TVolumeLocator m_locate;
    std::vector<TVolume> m_volumes;
    std::ifstream m_file;
    int m_current = -1;
    std::uint64_t m_filePosition = 0; // position in the open file
    std::uint32_t m_dataStart = 0;
    std::uint32_t m_logicalSize = 0;
    std::uint64_t m_signatureSize = 0;
    std::uint64_t m_position = 0;
};
