/*
 * Reads the setup container from the volume stream. The constructor reads the header texts in a
 * fixed order and takes the code page from the first line of the summary. Next then returns one
 * record per call, splitting its text into key=value fields and naming its kind from the leading
 * OBJECT_TYPE line. After a FILE record, the caller may stream its content with ReadContent, and
 * Next skips whatever was left. A database record whose script field is "True" makes m_script
 * demand a script record next, or first a backup file record when its type is "3". The end record
 * closes the stream, and further calls return false.
 */
#include "containerreader.h"

#include "containerformat.h"
#include "readererror.h"
#include "recordvocabulary.h"
#include "volumereader.h"

#include <algorithm>
#include <cstring>

namespace {

struct TKindName {
    TRecordKind kind;
    const char* name;
};

// parseRecord never matches the Script entry, so a script record only arises from the database
// sequence in Next.
constexpr TKindName KindNames[] = {
    {TRecordKind::Folder, RecordKind::Folder},
    {TRecordKind::File, RecordKind::File},
    {TRecordKind::Shortcut, RecordKind::Shortcut},
    {TRecordKind::Registry, RecordKind::Registry},
    {TRecordKind::Command, RecordKind::Command},
    {TRecordKind::BdeAlias, RecordKind::BdeAlias},
    {TRecordKind::Mdac, RecordKind::Mdac},
    {TRecordKind::Database, RecordKind::Database},
    {TRecordKind::MtsApp, RecordKind::MtsApp},
    {TRecordKind::MtsComponent, RecordKind::MtsComponent},
    {TRecordKind::Script, RecordKind::Script},
};

constexpr std::string_view ObjectTypeKey = RecordKey::ObjectType;

// A short, printable excerpt of a record for error messages.
std::string excerpt(std::string_view text) {
    std::string out;
    for (unsigned char c : text.substr(0, 40)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7F)
            out += '?';
        else
            out += char(c);
    }
    if (text.size() > 40)
        out += "...";
    return out;
}

[[noreturn]] void unknownRecord(const std::string& why, std::string_view text) {
    throw EReaderError(TReaderErrorKind::UnknownRecord,
                       "安装数据中有无法识别的记录（" + why + "）：" + excerpt(text));
}

} // namespace

// Kinds absent from the table give "?".
const char* RecordKindName(TRecordKind kind) {
    for (const auto& k : KindNames)
        if (k.kind == kind)
            return k.name;
    return "?";
}

// Splits only at CRLF; a lone LF stays inside its line. A trailing CRLF adds no empty line, but
// "a\r\n\r\nb" gives an empty middle line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return lines;
}

// The first field with a matching key wins, compared case-sensitively.
const std::string* TContainerRecord::Find(std::string_view key) const {
    for (const auto& f : fields)
        if (f.key == key)
            return &f.value;
    return nullptr;
}

std::string TContainerRecord::Value(std::string_view key, std::string_view fallback) const {
    const std::string* v = Find(key);
    return v ? *v : std::string(fallback);
}

// The reads must stay in this order, because each one consumes the stream where the previous one
// ended. The component block length is read unmasked, unlike the texts.
TContainerReader::TContainerReader(TVolumeReader& volumes) : m_stream(volumes) {
    m_header.packageList = readText("安装包列表");
    m_header.folderList = readText("文件夹列表");
    const std::uint32_t blockLength = readLength("安装组件数据");
    if (blockLength > MaxComponentBlockLength)
        throw EReaderError(TReaderErrorKind::LengthTooLarge,
                           "安装数据已损坏：安装组件数据的长度 " + std::to_string(blockLength) +
                               " 超过上限 " + std::to_string(MaxComponentBlockLength));
    m_stream.ReadText(m_header.componentBlock, blockLength, "安装组件数据");
    m_header.summary = readText("项目信息");
    readCodePage();
    m_header.auxText = readText("附加文本");
}

void TContainerReader::readCodePage() {
    m_codePage = ContainerFormat::DefaultCodePage;
    m_codePageRecorded = false;
    const std::string_view summary = m_header.summary;
    const std::string_view line = summary.substr(0, summary.find("\r\n"));
    const std::string_view key = ContainerFormat::CodePageKey;
    // The first line must be exactly the key, "=", then at least one character; otherwise the
    // default code page stays and counts as not recorded.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=')
        return;
    // 1 to 5 decimal digits without a leading zero, at most MaxCodePage.
    const std::string_view value = line.substr(key.size() + 1);
    unsigned number = 0;
    // At most 5 digits keep the number within 99999, so it cannot overflow. Once a non-digit is
    // seen, the loop stops and the value is rejected, as is any leading zero ("0936").
    bool valid = !value.empty() && value.size() <= 5 && value.front() != '0';
    for (const char c : value) {
        if (!valid)
            break;
        valid = c >= '0' && c <= '9';
        number = number * 10 + unsigned(c - '0');
    }
    if (!valid || number > ContainerFormat::MaxCodePage)
        unknownRecord("项目信息中的代码页无效", line);
    m_codePage = number;
    m_codePageRecorded = true;
}

TContainerReader::~TContainerReader() = default;

std::uint32_t TContainerReader::readLength(const char* what) {
    unsigned char b[4];
    m_stream.ReadExact(b, sizeof b, what);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::string TContainerReader::readText(const char* what) {
    // Stored text lengths are XORed with LengthMask; XORing again recovers the length.
    const std::uint32_t length = readLength(what) ^ ContainerFormat::LengthMask;
    if (length > MaxTextRecordLength)
        throw EReaderError(TReaderErrorKind::LengthTooLarge,
                           std::string("安装数据已损坏：") + what + "的长度 " +
                               std::to_string(length) + " 超过上限 " +
                               std::to_string(MaxTextRecordLength));
    std::string text;
    m_stream.ReadText(text, length, what);
    return text;
}

bool TContainerReader::Next(TContainerRecord& record) {
    if (m_ended)
        return false;
    // Skipping any unread content of the previous file positions the stream at the next record.
    SkipContent();
    record = TContainerRecord{};

    // A pending script record is raw text and is returned without field parsing.
    if (m_script == TScriptState::Next) {
        m_script = TScriptState::None;
        record.kind = TRecordKind::Script;
        record.text = readText("数据库脚本");
        return true;
    }

    record.text = readText("记录");
    // The end record must match exactly. A database record still waiting for its backup file or
    // script makes the container invalid.
    if (record.text == ContainerFormat::EndRecord) {
        if (m_script != TScriptState::None)
            unknownRecord("数据库记录之后缺少备份文件或脚本", record.text);
        m_stream.Finish();
        m_ended = true;
        return false;
    }
    parseRecord(record);

    // After a type-3 database record, this record must be the backup FILE; the script then follows
    // its content.
    if (m_script == TScriptState::AfterNextFile) {
        if (record.kind != TRecordKind::File)
            unknownRecord("数据库记录之后应为备份文件记录", record.text);
        m_script = TScriptState::Next;
    }
    if (record.kind == TRecordKind::File) {
        // The masked content length follows the FILE record's text; ReadContent and SkipContent
        // count it down.
        record.contentSize = readLength("文件内容的长度") ^ ContainerFormat::LengthMask;
        m_contentRemaining = record.contentSize;
    } else if (record.kind == TRecordKind::Database) {
        const std::string* script = record.Find(RecordKey::DatabaseScript);
        // The script field must be exactly "True" or "False", case included.
        if (!script || (*script != "True" && *script != "False"))
            unknownRecord("数据库记录缺少 script 行", record.text);
        if (*script == "True")
            m_script =
                record.Value("type") == "3" ? TScriptState::AfterNextFile : TScriptState::Next;
    }
    return true;
}

void TContainerReader::parseRecord(TContainerRecord& record) {
    // Each line needs an "=" after a non-empty key; the value keeps further "=" signs. OBJECT_TYPE
    // must be the first field.
    for (std::string_view line : SplitLines(record.text)) {
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0)
            unknownRecord("行中没有“名称=值”", record.text);
        record.fields.push_back(
            {std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
    }
    if (record.fields.empty() || record.fields.front().key != ObjectTypeKey)
        unknownRecord("没有 OBJECT_TYPE", record.text);
    const std::string& type = record.fields.front().value;
    const auto it = std::find_if(std::begin(KindNames), std::end(KindNames), [&](const auto& k) {
        return k.kind != TRecordKind::Script && type == k.name;
    });
    if (it == std::end(KindNames))
        unknownRecord("未知的对象类型 " + type, record.text);
    record.kind = it->kind;
}

std::size_t TContainerReader::ReadContent(void* buffer, std::size_t count) {
    // Reads no more than the current file still holds. It returns 0 once that is used up, or after
    // a record without content.
    const std::size_t n = std::min<std::size_t>(count, m_contentRemaining);
    if (n == 0)
        return 0;
    m_stream.ReadExact(buffer, n, "文件内容");
    m_contentRemaining -= std::uint32_t(n);
    return n;
}

void TContainerReader::SkipContent() {
    if (m_contentRemaining == 0)
        return;
    const std::uint32_t n = m_contentRemaining;
    // The counter is cleared before skipping.
    m_contentRemaining = 0;
    m_stream.Skip(n, "文件内容");
}
