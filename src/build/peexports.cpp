/*
 * Lists the export names of a portable executable through a bounded reader: exportNames checks the
 * header offset, reads the PE headers, finds the ".edata" section and reads an export directory at
 * each distinct data directory address inside it, and readExportDirectory takes each
 * zero-terminated name from that directory's name-address table. Every address is mapped to a file
 * offset through that one section. An EVexorError from malformed input ends the walk with the
 * names gathered so far.
 */
#include "peexports.h"

#include "base/errors.h"
#include "boundedreader.h"
#include "peformat.h"
#include "peheaders.h"

#include <QFile>

using namespace PeFormat;

namespace {

// File offset of a virtual address: address - section address + raw-data offset.
qint64 fileOffset(const TPeSection& section, quint32 address) {
    // The result can be negative or past the end of the file when the address lies outside the
    // section's raw data, so callers range-check it. Example: address 0x3010 in a section at
    // 0x3000 with raw data at 0x800 gives 0x810.
    return qint64(address) - qint64(section.VirtualAddress) + qint64(section.RawPointer);
}

QByteArray readName(const TBoundedReader& reader, qint64 pos) {
    if (pos < 0 || pos >= reader.size())
        return QByteArray();
    // One byte past kMaxNameLength leaves room for the terminator of a name of full length.
    const QByteArray chunk =
        reader.read(pos, qMin(PeExports::kMaxNameLength + 1, reader.size() - pos));
    const qsizetype zero = chunk.indexOf('\0');
    return zero >= 0 ? chunk.left(zero) : QByteArray(); // unterminated: not a name
}

void readExportDirectory(const TBoundedReader& reader, const TPeSection& section, qint64 pos,
                         QByteArrayList& names, qint64& nameBytes) {
    if (!reader.contains(pos, kExportDirectorySize))
        return;
    const QByteArray dir = reader.read(pos, kExportDirectorySize);
    const quint32 count = TBoundedReader::u32(dir, kExportNameCount);
    const qint64 table = fileOffset(section, TBoundedReader::u32(dir, kExportNameAddresses));
    if (count > PeExports::kMaxNamesPerDirectory || !reader.contains(table, qint64(count) * 4))
        return;
    const QByteArray addresses = reader.read(table, qint64(count) * 4);
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray name =
            readName(reader, fileOffset(section, TBoundedReader::u32(addresses, qint64(i) * 4)));
        // nameBytes is shared by every directory, so once the total passes kMaxTotalNameBytes each
        // later directory also stops at its first name; the name that crosses the limit is not
        // kept.
        nameBytes += name.size();
        if (nameBytes > PeExports::kMaxTotalNameBytes)
            return;
        if (!name.isEmpty())
            names.append(name);
    }
}

} // namespace

namespace PeExports {

QByteArrayList exportNames(QIODevice* device) {
    QByteArrayList names;
    try {
        const TBoundedReader reader(device);
        if (reader.size() <= kDosHeaderSize)
            return names;
        const qint64 signature = reader.u32(kNewHeaderOffsetField);
        if (!(signature + kSignatureSize < reader.size()))
            return names;
        const TPeHeaders headers = TPeHeaders::read(reader);
        const std::optional<TPeSection> section =
            headers.findSection(reader, QByteArray(kExportSectionName), false);
        if (!section)
            return names;
        const qint64 directories = headers.dataDirectoriesOffset(reader);
        if (!reader.contains(directories, kDataDirectoryCount * kDataDirectorySize))
            return names;
        const QByteArray table = reader.read(directories, kDataDirectoryCount * kDataDirectorySize);
        const qint64 start = section->VirtualAddress;
        const qint64 end = start + section->VirtualSize;
        QList<quint32> seen; // several directories at one address add nothing new
        qint64 nameBytes = 0;
        for (int i = 0; i < kDataDirectoryCount; ++i) {
            const quint32 address = TBoundedReader::u32(table, i * kDataDirectorySize);
            // Any slot, not just the export one, whose address falls inside .edata is read as an
            // export directory; the size half of each entry is not read.
            if (address < start || address >= end || seen.contains(address))
                continue;
            seen.append(address);
            readExportDirectory(reader, *section, fileOffset(*section, address), names, nameBytes);
        }
    } catch (const EVexorError&) {
        // Malformed: the names read so far are all there are.
    }
    return names;
}

QByteArrayList exportNames(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayList();
    return exportNames(&file);
}

bool exportsName(const QString& fileName, const QByteArray& name) {
    return exportNames(fileName).contains(name);
}

bool registerOnInstall(const QString& fileName) {
    // An .ocx is registered without reading the file.
    if (fileName.endsWith(QLatin1String(".ocx"), Qt::CaseInsensitive))
        return true;
    return fileName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive) &&
           exportsName(fileName, QByteArrayLiteral("DllRegisterServer"));
}

} // namespace PeExports
