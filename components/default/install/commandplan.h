#pragma once

// The commands of a setup (COMMAND records, docs/container.md; what the runtime does with them,
// docs/install.md "Commands"): a record turned into a plan item, the stage each runs at, the
// text processing of a file's bytes, and the install-log line that keeps a before-uninstall
// command for the uninstaller. Plain C++ like the rest of the install plan: the host tests
// compile it too.

#include "installplan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The container's TYPE numbers.
enum class TCommandAction { Open = 0, Execute = 1, Delete = 2, Register = 3, ProcessText = 4 };
// The container's EXECUTE_TYPE numbers. An install runs BeforeInstall, then (after the records)
// AfterCopying, then (once the uninstaller and its log are written) AfterInstall; the
// uninstaller runs BeforeUninstall first.
enum class TCommandStage {
    AfterCopying = 0,
    BeforeInstall = 1,
    AfterInstall = 2,
    BeforeUninstall = 3
};

// Text processing: `name` in the file becomes `value`.
struct TTextReplacement {
    std::u16string name;
    std::u16string value;
    bool operator==(const TTextReplacement&) const = default;
};

struct TPlanCommand {
    int id = 0;
    int packageId = 0;
    bool chosen = true; // its package is installed
    TCommandAction action = TCommandAction::Open;
    TCommandStage stage = TCommandStage::AfterCopying;
    std::u16string target;    // the file (macros expanded), or the URL
    bool url = false;         // the target is a URL: opened in the browser
    bool hidden = false;      // execute and open without showing a window
    std::u16string arguments; // open, execute: PARAMS, macros expanded
    // Text processing: the PARAMS pairs, then every folder macro and "<PRODUCT_NAME>".
    std::vector<TTextReplacement> replacements;
    unsigned codePage = 0; // text processing: the setup's ANSI code page
    bool hasFile = false;  // before installation: `target` is the file extracted for it
    bool operator==(const TPlanCommand&) const = default;
};

// A COMMAND record as a plan item for a setup whose texts are in `codePage`. None for a command
// without a target (TARGET "\" of a URL command whose URL is empty). Throws TPlanError for a
// TYPE or EXECUTE_TYPE it does not know, a macro left in the target path, and PARAMS of a text
// processing command that are not "name=value" pairs.
std::optional<TPlanCommand> PlanCommand(const TInstallPlanner& planner,
                                        const TContainerRecord& record, unsigned codePage);

// The PARAMS of a text processing command: "name=value" pairs separated by "|"; blanks around a
// pair and around its name are dropped, the value is everything after the first "=". Empty
// pairs are left out. Throws TPlanError for a pair without "=" or with an empty name.
std::vector<TTextReplacement> ParseReplacementPairs(std::u16string_view params);

// Does a failure of this command fail (and roll back) the install? Only before installation and
// after copying, and only for the actions that cannot be left undone: an execute that cannot
// start, a register that fails, a text processing that cannot read, convert or write its file.
// Open and delete failures, and every failure after installation or before uninstall, are
// logged only. The exit code of an executed program is logged, never a failure.
bool FailsTheInstall(const TPlanCommand& command);

// One pass over `text`: at each position the longest name that starts there (the first of equal
// ones) is replaced by its value; replaced text is not looked at again. Empty names never match.
std::u16string ReplaceText(std::u16string_view text,
                           const std::vector<TTextReplacement>& replacements, bool* changed);

// Encodes UTF-16 in the setup's ANSI code page; false when a character has no place in it.
using TAnsiEncoder = std::function<bool(std::u16string_view, std::string&)>;

enum class TTextProcessing {
    Unchanged,   // no name found: the file stays as it is
    Changed,     // `out` holds the new bytes
    NotText,     // the bytes are not text of their encoding (they would not come back unchanged)
    NotEncodable // a replacement has a character the file's encoding cannot hold
};

// Text processing of a file's bytes. A file that starts with a byte order mark is UTF-8
// (EF BB BF), UTF-16LE (FF FE) or UTF-16BE (FE FF) and keeps its mark; any other file is text
// of the setup's ANSI code page, read and written through `decode` and `encode`.
TTextProcessing ProcessText(std::string_view bytes,
                            const std::vector<TTextReplacement>& replacements,
                            const TAnsiDecoder& decode, const TAnsiEncoder& encode,
                            std::string& out);

// The commands of a container in stream order. A before-installation command (group 6) is
// followed by the FILE record of the file it runs, carrying the command's ID; FileOwner tells
// that record from the files the install puts in place.
class TCommandSchedule {
public:
    void Add(TPlanCommand command) { m_commands.push_back(std::move(command)); }
    // The command whose file a FILE record carries: the last command added, when it runs before
    // installation, is not a URL command, has no file yet and has the record's ID. Chosen or not
    // (the file of a command that is not installed is skipped, never installed).
    TPlanCommand* FileOwner(const TContainerRecord& file);
    // The chosen commands of a stage, in stream order (by package, then their sequence).
    std::vector<TPlanCommand> Stage(TCommandStage stage) const;

private:
    std::vector<TPlanCommand> m_commands;
};

// The install log's COMMAND line (docs/install.md) without its first field, UTF-8:
// stage, action, flags ("HIDDEN", "URL", comma-separated), code page, target, arguments, then one
// "name=value" field per replacement. TAB, CR and LF inside a text become blanks.
std::vector<std::string> CommandLogFields(const TPlanCommand& command);
// The command of such fields; none when they do not make one (too few, a number out of range,
// a replacement without "=").
std::optional<TPlanCommand> CommandFromLogFields(const std::vector<std::string>& fields);
