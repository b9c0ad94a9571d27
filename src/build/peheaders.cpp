/*
 * Parses the fixed headers of a portable executable: read follows the 32-bit offset at byte 60 to
 * the signature and derives the optional-header and section-table offsets from the file header.
 * The two query methods start from those offsets, so they need a TPeHeaders that read returned.
 */
#include "peheaders.h"

#include "base/errors.h"
#include "peformat.h"

TPeHeaders TPeHeaders::read(const TBoundedReader& reader) {
    using namespace PeFormat;
    if (!reader.contains(kNewHeaderOffsetField, 4))
        throw EStreamError(QString::fromLatin1(kNotPeMessage));
    TPeHeaders h;
    h.SignatureOffset = reader.u32(kNewHeaderOffsetField);
    // A file too short for the offset field and one without the signature throw the same message.
    if (!reader.contains(h.SignatureOffset, kSignatureSize) ||
        reader.read(h.SignatureOffset, kSignatureSize) != QByteArray(kSignature, kSignatureSize))
        throw EStreamError(QString::fromLatin1(kNotPeMessage));
    const qint64 fileHeader = h.SignatureOffset + kSignatureSize;
    // A cut-off file header throws from this read instead, without the not-PE message.
    const QByteArray block = reader.read(fileHeader, kFileHeaderSize);
    h.SectionCount = TBoundedReader::u16(block, kFileHeaderSectionCount);
    h.OptionalHeaderSize = TBoundedReader::u16(block, kFileHeaderOptionalSize);
    h.OptionalHeaderOffset = fileHeader + kFileHeaderSize;
    h.SectionTableOffset = h.OptionalHeaderOffset + h.OptionalHeaderSize;
    return h;
}

qint64 TPeHeaders::dataDirectoriesOffset(const TBoundedReader& reader) const {
    using namespace PeFormat;
    const quint16 magic = reader.u16(OptionalHeaderOffset);
    return OptionalHeaderOffset +
           (magic == kOptionalMagicPe32Plus ? kDataDirectoriesPe32Plus : kDataDirectoriesPe32);
}

std::optional<TPeSection> TPeHeaders::findSection(const TBoundedReader& reader,
                                                  const QByteArray& name, bool ignoreCase) const {
    using namespace PeFormat;
    // Headers are read one by one and the first match returns, so a table cut off after the match
    // still succeeds; a SectionCount of 0 finds nothing.
    for (int i = 0; i < SectionCount; ++i) {
        const QByteArray block =
            reader.read(SectionTableOffset + qint64(i) * kSectionHeaderSize, kSectionHeaderSize);
        // A name filling all eight bytes has no zero byte and is kept whole.
        QByteArray sectionName = block.left(kSectionNameSize);
        const qsizetype zero = sectionName.indexOf('\0');
        if (zero >= 0)
            sectionName.truncate(zero);
        const bool match =
            ignoreCase ? sectionName.compare(name, Qt::CaseInsensitive) == 0 : sectionName == name;
        if (!match)
            continue;
        TPeSection s;
        s.Name = sectionName;
        s.VirtualSize = TBoundedReader::u32(block, kSectionVirtualSize);
        s.VirtualAddress = TBoundedReader::u32(block, kSectionVirtualAddress);
        s.RawSize = TBoundedReader::u32(block, kSectionRawSize);
        s.RawPointer = TBoundedReader::u32(block, kSectionRawPointer);
        return s;
    }
    return std::nullopt;
}
