/*
 * Makes one full pass over a setup: opens the volumes, builds a container reader and passes each
 * header item and record to TCheck, which counts records by kind and, when listing, prints them.
 * Each File record's content is read to its end, so every compressed byte goes through inflation
 * and the checksum check; Next returning false confirms the end record and that nothing follows
 * it. Any exception ends the pass with a line on err and the result 1.
 */
#include "setupcheck.h"

#include "containerreader.h"
#include "readererror.h"
#include "volumereader.h"

#include <map>
#include <vector>

namespace {

class TCheck {
public:
    TCheck(bool list, std::FILE* out, const TTextConverter& convert, unsigned codePage)
        : m_list(list), m_out(out), m_convert(convert), m_codePage(codePage) {}

    // The component block is passed with isText false, so only its size is printed.
    void item(const char* name, const std::string& text, bool isText = true) {
        if (!m_list)
            return;
        std::fprintf(m_out, "[%s] %s bytes\n", name, std::to_string(text.size()).c_str());
        if (isText)
            lines(text);
    }

    void record(const TContainerRecord& r) {
        // Counting comes before the listing check because summary prints the counts in every mode.
        ++m_counts[RecordKindName(r.kind)];
        if (!m_list)
            return;
        if (r.kind == TRecordKind::File)
            std::fprintf(m_out, "[%s] content %s bytes\n", RecordKindName(r.kind),
                         std::to_string(r.contentSize).c_str());
        else
            std::fprintf(m_out, "[%s]\n", RecordKindName(r.kind));
        lines(r.text);
    }

    void summary(const std::string& path, const TVolumeReader& volumes,
                 const TContainerReader& reader, std::uint64_t files, std::uint64_t fileBytes) {
        const TContainerHeader& header = reader.Header();
        if (m_list)
            std::fprintf(m_out, "[END]\n");
        std::fprintf(m_out, "setup: %s\n", path.c_str());
        line("volumes", volumes.VolumesFound());
        line("data start", volumes.DataStart());
        line("logical size", volumes.LogicalSize());
        if (volumes.SignatureSize() != 0)
            line("signature", volumes.SignatureSize());
        line("packages", SplitLines(header.packageList).size());
        line("top-level folders", SplitLines(header.folderList).size());
        line("component block", header.componentBlock.size());
        std::fprintf(m_out, "code page: %u%s\n", reader.CodePage(),
                     reader.CodePageRecorded() ? "" : " (not recorded)");
        std::string records;
        // m_counts is a std::map, so kinds appear in name order, e.g. " FILE=3 FOLDER=2".
        for (const auto& [kind, count] : m_counts)
            records += " " + kind + "=" + std::to_string(count);
        std::fprintf(m_out, "records:%s\n", records.c_str());
        line("files", files);
        line("file bytes", fileBytes);
        std::fprintf(m_out, "OK\n");
    }

private:
    template <typename T> void line(const char* name, T value) {
        std::fprintf(m_out, "%s: %s\n", name, std::to_string(value).c_str());
    }

    void lines(const std::string& text) {
        // An empty converter prints the stored bytes unchanged.
        const std::string shown = m_convert ? m_convert(text, m_codePage) : text;
        for (std::string_view line : SplitLines(shown))
            std::fprintf(m_out, "  %.*s\n", int(line.size()), line.data());
    }

    bool m_list;
    std::FILE* m_out;
    // A reference: TCheck must not outlive the converter given to CheckSetup, which holds here
    // since both live for one call.
    const TTextConverter& m_convert;
    unsigned m_codePage;
    std::map<std::string, std::uint64_t> m_counts;
};

} // namespace

int CheckSetup(const std::string& setupPath, bool listRecords, std::FILE* out, std::FILE* err,
               const TTextConverter& ansiToOutput) {
    try {
        TVolumeReader volumes(setupPath);
        TContainerReader reader(volumes);
        // The code page is known only after the reader's constructor has parsed the summary, so
        // TCheck is built after it.
        TCheck check(listRecords, out, ansiToOutput, reader.CodePage());
        const TContainerHeader& header = reader.Header();
        check.item("PACKAGES", header.packageList);
        check.item("FOLDERS", header.folderList);
        check.item("COMPONENT", header.componentBlock, false);
        check.item("SUMMARY", header.summary);
        check.item("AUXTEXT", header.auxText);

        std::uint64_t files = 0;
        std::uint64_t fileBytes = 0;
        std::vector<char> buffer(64 * 1024);
        TContainerRecord record;
        while (reader.Next(record)) {
            check.record(record);
            if (record.kind != TRecordKind::File)
                continue;
            ++files;
            // Reading the content through counts its bytes; ReadContent returns 0 once it is used
            // up, which ends this loop.
            while (const std::size_t n = reader.ReadContent(buffer.data(), buffer.size()))
                fileBytes += n;
        }
        check.summary(setupPath, volumes, reader, files, fileBytes);
        std::fflush(out);
        return 0;
    } catch (const std::exception& e) {
        // Flushing out before writing to err keeps normal output ahead of the error line when both
        // reach the same console.
        std::fflush(out);
        std::fprintf(err, "error: %s\n", e.what());
        std::fflush(err);
        return 1;
    }
}
