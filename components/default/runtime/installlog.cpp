/*
 * Turns install log entries to and from TAB-separated UTF-8 text lines, reads and writes the whole
 * log file behind a fixed header line, maps registry root names to their keys, and writes the
 * optional progress log. FormatLogEntry and ReadInstallLog mirror each other field by field, so a
 * change to one line layout needs the same change in both. WriteInstallLog builds every line with
 * FormatLogEntry. TProgressLog holds one C file that Open sets and the destructor closes; Line
 * writes nothing until Open has succeeded.
 */
#include "installlog.h"

#include "wintext.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// The first line of every log; ReadInstallLog rejects a file whose first line differs from it in
// any character.
const char* const Header = "VEXOR-INSTALL-LOG\t1";

// Splits at every separator and keeps empty fields: "a\tb" gives {"a", "b"}, "a\t" gives {"a",
// ""}, and an empty line gives {""}. The result is never empty, so callers may read element 0
// unchecked.
std::vector<std::string> splitAt(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find(separator, start);
        // With no separator left, substr(start, npos) takes the rest of the line.
        parts.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}

} // namespace

std::string FormatLogEntry(const TLogEntry& e) {
    switch (e.kind) {
    case TLogKind::Folder:
        // The folder option is written as a decimal number, which ReadInstallLog parses back with
        // atoi.
        return "FOLDER\t" + std::to_string(e.option) + "\t" + ToUtf8(e.path);
    case TLogKind::File:
        // REGISTER is written as the only flag; the reader's three-field FILE branch finds it
        // among comma-separated flags.
        return "FILE\t" + ToUtf8(e.path) + (e.registered ? "\tREGISTER" : "");
    case TLogKind::Shortcut:
        return "SHORTCUT\t" + ToUtf8(e.path);
    case TLogKind::Key:
        return "KEY\t" + ToUtf8(e.root) + "\t" + ToUtf8(e.path);
    case TLogKind::Value:
        return "VALUE\t" + ToUtf8(e.root) + "\t" + ToUtf8(e.path) + "\t" + ToUtf8(e.name);
    case TLogKind::BdeAlias:
        return "BDEALIAS\t" + std::to_string(e.option) + "\t" + ToUtf8(e.name);
    case TLogKind::ComPlusApp:
        return "COMPLUSAPP\t" + ToUtf8(e.path) + "\t" + ToUtf8(e.name);
    case TLogKind::Command: {
        std::string line = "COMMAND";
        for (const std::string& field : CommandLogFields(e.command))
            line += "\t" + field;
        return line;
    }
    }
    // Reached only for a kind value outside the enumerators, which yields an empty line.
    return {};
}

bool ReadInstallLog(const std::wstring& path, std::vector<TLogEntry>& entries) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::string all;
    char buffer[65536];
    DWORD n = 0;
    // Reads the whole file in 64 KiB pieces; a failed read ends the loop, and the text read so far
    // is still parsed.
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        all.append(buffer, n);
    CloseHandle(h);
    std::istringstream in(all);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // Strips the CR of CR LF endings, so a file with LF-only endings reads the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            first = false;
            // A wrong header fails the read before any entry is appended.
            if (line != Header)
                return false;
            continue;
        }
        // Entries are appended to the caller's vector, which is never cleared here.
        const std::vector<std::string> p = splitAt(line, '\t');
        TLogEntry e;
        if (p[0] == "FOLDER" && p.size() == 3) {
            e.kind = TLogKind::Folder;
            e.option = std::atoi(p[1].c_str());
            e.path = FromUtf8(p[2]);
        } else if ((p[0] == "FILE" || p[0] == "SHORTCUT") && p.size() == 2) {
            e.kind = p[0] == "FILE" ? TLogKind::File : TLogKind::Shortcut;
            e.path = FromUtf8(p[1]);
        } else if (p[0] == "FILE" && p.size() == 3) {
            // Flags, comma-separated; ones this reader does not know are ignored.
            e.kind = TLogKind::File;
            e.path = FromUtf8(p[1]);
            for (const std::string& flag : splitAt(p[2], ','))
                e.registered = e.registered || flag == "REGISTER";
        } else if (p[0] == "KEY" && p.size() == 3) {
            e.kind = TLogKind::Key;
            e.root = FromUtf8(p[1]);
            e.path = FromUtf8(p[2]);
        } else if (p[0] == "VALUE" && p.size() == 4) {
            e.kind = TLogKind::Value;
            e.root = FromUtf8(p[1]);
            e.path = FromUtf8(p[2]);
            e.name = FromUtf8(p[3]);
        } else if (p[0] == "BDEALIAS" && p.size() == 3 && !p[2].empty()) {
            e.kind = TLogKind::BdeAlias;
            e.option = std::atoi(p[1].c_str());
            e.name = FromUtf8(p[2]);
        } else if (p[0] == "COMPLUSAPP" && p.size() == 3 && !p[2].empty()) {
            e.kind = TLogKind::ComPlusApp;
            e.path = FromUtf8(p[1]);
            e.name = FromUtf8(p[2]);
        } else if (p[0] == "COMMAND") {
            std::optional<TPlanCommand> command =
                CommandFromLogFields(std::vector<std::string>(p.begin() + 1, p.end()));
            if (!command)
                continue;
            e.kind = TLogKind::Command;
            e.command = std::move(*command);
        } else {
            continue;
        }
        entries.push_back(std::move(e));
    }
    // Returns false for a file with no line at all, because the header check never ran.
    return !first;
}

bool WriteInstallLog(const std::wstring& path, const std::vector<TLogEntry>& entries) {
    std::string text = std::string(Header) + "\r\n";
    for (const TLogEntry& e : entries)
        text += FormatLogEntry(e) + "\r\n";
    // The log at path stays untouched until the rename; a failed write or rename deletes the
    // temporary file and returns false.
    const std::wstring temp = path + L".new";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(h);
    if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

HKEY RegistryRoot(const std::wstring& name) {
    // Only these five full names match, compared exactly and with case; an abbreviation such as
    // "HKLM" gives nullptr.
    if (name == L"HKEY_CLASSES_ROOT")
        return HKEY_CLASSES_ROOT;
    if (name == L"HKEY_CURRENT_USER")
        return HKEY_CURRENT_USER;
    if (name == L"HKEY_LOCAL_MACHINE")
        return HKEY_LOCAL_MACHINE;
    if (name == L"HKEY_USERS")
        return HKEY_USERS;
    if (name == L"HKEY_CURRENT_CONFIG")
        return HKEY_CURRENT_CONFIG;
    return nullptr;
}

TProgressLog::~TProgressLog() {
    if (m_file)
        std::fclose(m_file);
}

bool TProgressLog::Open(const std::wstring& path) {
    // Mode "wb" truncates an existing file.
    m_file = _wfopen(path.c_str(), L"wb");
    return m_file != nullptr;
}

void TProgressLog::Line(const std::wstring& text) {
    if (!m_file)
        return;
    const std::string line = ToUtf8(text) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
    // Each line is flushed so the file holds every line written so far.
    std::fflush(m_file);
}

void TProgressLog::Error(const std::wstring& text) {
    // The log line carries an "Error: " prefix, while stderr gets the bare text whether or not a
    // log file is open.
    Line(L"Error: " + text);
    std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
}
