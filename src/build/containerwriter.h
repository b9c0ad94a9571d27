#pragma once

#include "base/textlookup.h"
#include "paralleldeflate.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;

// The setup container: one zlib stream (header, deflate data, Adler-32) of items written to a
// byte sink, compressed in blocks on several threads (TParallelDeflate). Items, all lengths 32-bit
// little-endian:
//   text record        length XOR LengthMask, then the text in the ANSI code page
//   file content       size XOR LengthMask, then the file's bytes
//   component block    length as it is, then the bytes
// See docs/container.md.
class TContainerWriter {
public:
    using TSink = std::function<void(const char* data, qint64 count)>;

    // The chunk hook's step: a file's content is reported after every kInputBuffer bytes.
    static constexpr qint64 kInputBuffer = 1024 * 1024;

    // `method`: engine and level (methodFor()). `threads` that compress: 0 one per core.
    TContainerWriter(TSink sink, const TDeflateMethod& method, TTextLookup text = {},
                     int threads = 0);
    ~TContainerWriter();
    TContainerWriter(const TContainerWriter&) = delete;
    TContainerWriter& operator=(const TContainerWriter&) = delete;

    // The zlib level of a project's CompressionLevel text: 0..3 map through the level table;
    // anything else (not a number, out of range) gives the default level.
    static int zlibLevelFor(const QString& compressionLevel);
    // The deflate method of a project's CompressionLevel text, by the same rule.
    static TDeflateMethod methodFor(const QString& compressionLevel);

    // A text record. Text that the ANSI code page cannot hold (it would reach the setup as "?")
    // is refused before anything is written, with CompileTextNotInCodePage naming `item` (the
    // object the record belongs to, e.g. "文件 /src/a.txt"; empty: the project) and the line of
    // the text that holds such characters.
    void writeText(const QString& text, const QString& item = QString());
    void writeTextBytes(const QByteArray& bytes);
    // The file's size (masked) then its bytes. The caller has checked that the size fits in
    // 32 bits; a file that changes size while it is read throws EStreamError.
    void writeFileContent(const QString& path, qint64 size);
    // The unmasked length then the bytes of the file.
    void writeComponentBlock(const QString& path, qint64 size);
    // Raw bytes into the compressed stream.
    void write(const char* data, qint64 count);

    // Ends the zlib stream and hands the rest of the output to the sink. Runs once.
    void finish();
    bool finished() const { return m_finished; }
    // Uncompressed bytes written so far.
    qint64 totalIn() const { return m_totalIn; }

    // Called after every kInputBuffer bytes of a file's content, with the bytes of that file
    // written so far and its size: a long file can show its progress and be interrupted (the
    // hook throws) without waiting for its end.
    using TChunkHook = std::function<void(qint64 done, qint64 size)>;
    void setChunkHook(TChunkHook hook) { m_chunkHook = std::move(hook); }

private:
    void writeLength(quint32 value);
    QString notInCodePage(const QString& text, const QString& item) const;
    void copyFile(QFile& file, qint64 size);
    void writeItem(const QString& path, qint64 size, quint32 lengthField);

    std::unique_ptr<TParallelDeflate> m_deflate;
    TTextLookup m_text;
    TChunkHook m_chunkHook;
    bool m_finished = false;
    qint64 m_totalIn = 0;
};
