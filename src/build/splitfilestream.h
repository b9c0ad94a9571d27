#pragma once

#include "base/textlookup.h"

#include <QString>

#include <memory>

class QFile;

// The output stream of a build: one logical byte sequence (the setup runtime image followed by
// the compressed project data), stored in one file or in volume files of bounded size, each in a
// folder of its own:
//
//   volume 0, volume size 0, base path ending in ".exe"   the base path itself
//   volume 0, otherwise                                    <base>/Disk1/Setup.exe
//   volume i >= 1                                          <base>/Disk<i+1>/Setup.T<ii>
//
// Closing appends an 8-byte trailer (data start, low 32 bits of the logical length) to volume 0
// and points the runtime image's named RCDATA resource "SETUPDATA" at the appended data. The
// layout is described in docs/volumes.md.
//
// Only the writing side lives here; the setup runtime carries the reader. Errors throw
// EStreamError (or EVexorError for the volume capacity message).
class TSplitFileStream {
public:
    // Deletes the volumes of an earlier build at the same place and creates volume 0.
    explicit TSplitFileStream(const QString& basePath, TTextLookup text = {});
    // Closes the stream if close() has not run; errors are swallowed here, so call close()
    // to see them.
    ~TSplitFileStream();
    TSplitFileStream(const TSplitFileStream&) = delete;
    TSplitFileStream& operator=(const TSplitFileStream&) = delete;

    // Largest size of one volume file; 0 = unlimited (a single file).
    void SetVolumeSize(qint64 size) { m_volumeSize = size; }
    qint64 VolumeSize() const { return m_volumeSize; }
    // Length of the runtime image at the start of volume 0. Set it before the image is written:
    // every write into volume 0 then fails with the volume capacity message (Disk1) when volume
    // 0 cannot hold the whole image and the trailer, instead of carrying part of the image into
    // the next volume.
    void SetDataStart(quint32 value) { m_dataStart = value; }
    quint32 DataStart() const { return m_dataStart; }
    // Makes volume 0 end on a multiple of `alignment` bytes, trailer included, so that a signature
    // appended to it follows the trailer directly (docs/signing.md): a full volume 0 holds a
    // multiple of it, a volume 0 that is the last one gets zeros after the logical end, before the
    // trailer. 1 (the default): no alignment.
    void SetFirstVolumeAlignment(int alignment) { m_alignment = alignment > 1 ? alignment : 1; }
    // Whether closing points the runtime image's SETUPDATA resource at the data (the default). A
    // signed runtime image is left as it is, since a change would break its signature.
    void SetPatchResource(bool patch) { m_patchResource = patch; }

    // Writes `count` bytes. With a volume size set they go in chunks of at most 5120 bytes, the
    // room of the volume evaluated before each, switching volumes at each volume's capacity;
    // without one (a single unlimited volume) the whole request is one chunk. A chunk that the
    // system refuses (disk full, file size limit, short write) is cut off the file again and
    // throws EStreamError; the logical position then counts only the chunks written before it.
    // Returns count.
    qint64 Write(const char* buffer, qint64 count);
    // Offset in the logical byte sequence (bytes written so far).
    qint64 Position() const { return m_position; }
    // Always throws: the size of a volume set is what has been written.
    [[noreturn]] void SetSize(qint64 size);

    // Makes volume `index` the open one: an existing file is opened at its start with its
    // content kept, a missing one is created empty. Nothing happens for the current volume.
    void SwitchToVolume(int index);
    int CurrentVolume() const { return m_currentVolume; }
    // The open volume file, readable and writable without buffering (for the icon step, which
    // reaches the runtime image of volume 0 through it). Valid until the next switch or close.
    QFile* VolumeFile();

    // File name of volume `index` (creates no folder).
    QString VolumeName(int index) const;
    // Room for the content of volume `index` (trailer excluded); throws the volume capacity
    // message when there is none. Lists the volume's folder tree when a volume size is set.
    qint64 Capacity(int index) const;

    // Finishes the volume set: trailer at the end of volume 0, then the resource patch. Runs
    // once; later calls do nothing.
    void close();
    bool isClosed() const { return m_closed; }

private:
    QString text(const QString& key, const char* def) const;
    QString formVolumeName(int index) const; // and create its folder
    void openVolume(const QString& name, bool create);
    void closeHandle();
    void deleteEarlierVolumes();
    void writeAll(const char* data, qint64 count);
    void patchRuntimeImage();

    TTextLookup m_text;
    QString m_basePath;
    qint64 m_volumeSize = 0;
    int m_currentVolume = 0;
    quint32 m_dataStart = 0;
    qint64 m_position = 0; // logical position
    int m_handle = -1;
    QString m_handleName;
    qint64 m_filePosition = 0; // position in the open volume file
    bool m_closed = false;
    int m_alignment = 1;
    bool m_patchResource = true;
    bool m_laterVolumes = false; // a volume after volume 0 has been written
    std::unique_ptr<QFile> m_volumeFile;
};
