#pragma once

// What the setup runtime asks of its 32-bit BDE helper (bdealias.exe) and what the helper
// answers (docs/runtimes.md, "The BDE helper"). The BDE is a 32-bit library and the runtime a
// 64-bit program, so the runtime cannot load it itself: it writes a request file, starts the
// helper it carries and reads the answer file. Plain C++: the runtime, the helper and the host
// tests share it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TBdeAliasAction {
    bool add = true;    // false: delete the alias
    std::string name;   // ANSI bytes of the setup's code page, as the BDE takes them
    std::string driver; // add only
    std::string params; // add only: "NAME: value" joined by ";" (BdeParamList)
};

struct TBdeAliasRequest {
    std::string library; // the BDE's interface (idapi32.dll), a full path in UTF-8
    std::vector<TBdeAliasAction> actions;

    // Empty when a text holds a tab, a line break or a NUL, which the format cannot carry.
    std::optional<std::string> Format() const;
    // Nothing when the text is not a request of this version.
    static std::optional<TBdeAliasRequest> Parse(std::string_view text);
};

// The helper runs the actions in order; an alias it cannot add ends the run (the runtime rolls
// back the ones before), an alias it cannot delete does not.
struct TBdeAliasResult {
    std::string failure;    // UTF-8; the BDE could not be loaded or started (then no codes)
    std::vector<int> codes; // per action run: 0 = done, else the BDE's error code

    std::string Format() const;
    static std::optional<TBdeAliasResult> Parse(std::string_view text);
};

// The helper's file name inside the runtime's temporary folder, and its exit codes.
inline constexpr char16_t BdeHelperName[] = u"bdealias.exe";
namespace BdeHelperExit {
inline constexpr int Done = 0;
inline constexpr int ActionFailed = 1; // a code other than 0, or `failure`
inline constexpr int BadRequest = 2;   // no answer is written
} // namespace BdeHelperExit
