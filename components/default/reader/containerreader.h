#pragma once

// Reader of a setup's container stream (docs/container.md, docs/container-reader.md). Plain C++
// and zlib only: the Windows setup runtime and the host tests both compile it.
//
// The constructor reads the five opening items (package list, top-level folder list, setup
// component block, project summary, auxiliary text); Next() then yields every record up to
// "END" in stream order. Texts stay bytes in the ANSI code page they were written in.

#include "inflatestream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TVolumeReader;

enum class TRecordKind {
    Folder,       // OBJECT_TYPE=FOLDER
    File,         // OBJECT_TYPE=FILE, followed by its content (ReadContent)
    Shortcut,     // OBJECT_TYPE=SHORTCUT
    Registry,     // OBJECT_TYPE=REGISTRY
    Command,      // OBJECT_TYPE=COMMAND
    BdeAlias,     // OBJECT_TYPE=BDEALIAS
    Mdac,         // OBJECT_TYPE=MDAC
    Database,     // OBJECT_TYPE=MSDB; with script=True a Script record follows (after the
                  // backup FILE record for type=3)
    MtsApp,       // OBJECT_TYPE=MTS_APP
    MtsComponent, // OBJECT_TYPE=MTS_COMPONENT
    Script,       // the SQL text of the Database record before it; no fields
};

// The OBJECT_TYPE value of a kind ("SCRIPT" for the script text).
const char* RecordKindName(TRecordKind kind);

struct TRecordField {
    std::string key;
    std::string value;
};

struct TContainerRecord {
    TRecordKind kind = TRecordKind::Folder;
    std::string text;                 // the record's bytes as stored
    std::vector<TRecordField> fields; // key=value lines in order, OBJECT_TYPE included
    std::uint32_t contentSize = 0;    // File: length of the content that follows

    // The value of the first field named `key` (exact case), or nullptr.
    const std::string* Find(std::string_view key) const;
    std::string Value(std::string_view key, std::string_view fallback = {}) const;
};

struct TContainerHeader {
    std::string packageList;    // lines of TAB-separated key=value fields, CR LF ended
    std::string folderList;     // lines "package id TAB path TAB size", CR LF ended
    std::string componentBlock; // the setup component's data
    std::string summary;        // project parameters, name=value lines
    std::string auxText;
};

// Largest text record and setup component block the reader accepts; anything longer is
// reported as LengthTooLarge instead of being read.
inline constexpr std::uint32_t MaxTextRecordLength = 64u << 20;
inline constexpr std::uint32_t MaxComponentBlockLength = 256u << 20;

class TContainerReader {
public:
    // Starts at the volume reader's data start and reads the opening items. Throws EReaderError.
    explicit TContainerReader(TVolumeReader& volumes);
    ~TContainerReader();
    TContainerReader(const TContainerReader&) = delete;
    TContainerReader& operator=(const TContainerReader&) = delete;

    const TContainerHeader& Header() const { return m_header; }

    // The ANSI code page of the container's texts: the number on the summary's first line when
    // that line is "AnsiCodePage=<n>", else ContainerFormat::DefaultCodePage (936, containers
    // written before the line existed). A line with a value that is not a number from 1 to
    // 65535 fails the constructor with UnknownRecord.
    unsigned CodePage() const { return m_codePage; }
    // Whether the summary records the code page (false: CodePage() is the default).
    bool CodePageRecorded() const { return m_codePageRecorded; }

    // The next record; false once "END" has been read and the stream found to end right after
    // it (checksum verified, no bytes left). Unread content of the previous File record is
    // skipped first. Throws EReaderError for every malformed input.
    bool Next(TContainerRecord& record);

    // Content of the current File record, read in pieces: up to `count` bytes, 0 when it is
    // used up (or when the current record is not a File record).
    std::size_t ReadContent(void* buffer, std::size_t count);
    std::uint32_t ContentRemaining() const { return m_contentRemaining; }
    void SkipContent();

    // Inflated bytes read so far.
    std::uint64_t Position() const { return m_stream.Position(); }

private:
    enum class TScriptState { None, AfterNextFile, Next };

    std::uint32_t readLength(const char* what);
    std::string readText(const char* what);
    void parseRecord(TContainerRecord& record);
    void readCodePage();

    TInflateStream m_stream;
    TContainerHeader m_header;
    unsigned m_codePage = 0;
    bool m_codePageRecorded = false;
    std::uint32_t m_contentRemaining = 0;
    TScriptState m_script = TScriptState::None;
    bool m_ended = false;
};

// Splits a text at CR LF; a final CR LF adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text);
