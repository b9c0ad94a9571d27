#pragma once

// COM+ applications of a setup (MTS_APP and MTS_COMPONENT records, docs/databases.md) turned into
// what the runtime asks of the target's COM+ admin catalog (docs/install.md): the catalog
// properties each record sets, with the values the editor's dialogs store mapped to the catalog's
// own. Plain C++: the runtime and the host tests share it.

#include "containerreader.h"
#include "installplan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A value of a catalog property, as the catalog's automation interface takes it.
struct TComPlusValue {
    enum class Type { Text, Long, Bool };
    Type type = Type::Text;
    std::u16string text;     // Text
    std::int32_t number = 0; // Long; Bool: 0 or 1

    static TComPlusValue Of(std::u16string text) { return {Type::Text, std::move(text), 0}; }
    static TComPlusValue Long(std::int32_t n) { return {Type::Long, {}, n}; }
    static TComPlusValue Bool(bool b) { return {Type::Bool, {}, b ? 1 : 0}; }
    bool operator==(const TComPlusValue&) const = default;
};

// A catalog property ("Authentication", "RunForever", ...) and the value the install sets.
struct TComPlusProperty {
    std::string name;
    TComPlusValue value;
    bool operator==(const TComPlusProperty&) const = default;
};

struct TPlanComPlusComponent {
    std::u16string application; // the APPLICATION it goes into
    std::u16string progId;      // how the catalog lists it (its Name)
    std::u16string dll;         // the DLL's FILE record: where it is installed
    int fileId = 0;             // that record's id
    // Transaction, Description, ComponentAccessChecksEnabled (missing values: left out, the
    // catalog keeps its default).
    std::vector<TComPlusProperty> properties;
};

struct TPlanComPlusApp {
    int id = 0;
    int packageId = 0;
    std::u16string name;
    // Name, Description, Authentication, ShutdownAfter, RunForever,
    // ApplicationAccessChecksEnabled, Activation, in that order (missing values left out).
    std::vector<TComPlusProperty> properties;
    std::vector<TPlanComPlusComponent> components; // in stream order
};

// The catalog's limits on an application's values.
namespace ComPlusLimit {
inline constexpr int MaxAuthentication = 6;   // 0 default, 1 none ... 6 packet privacy
inline constexpr int MaxShutdownAfter = 1440; // minutes
} // namespace ComPlusLimit

// Each throws TPlanError (UTF-8) for a record it cannot use: no name or ProgID, a value that is
// not one the dialogs store or that the catalog does not take. Texts are decoded with `decode`.
TPlanComPlusApp ComPlusAppPlan(const TContainerRecord& record, const TAnsiDecoder& decode);
TPlanComPlusComponent ComPlusComponentPlan(const TContainerRecord& record,
                                           const TAnsiDecoder& decode);

// Collects the applications of a container from its records in stream order: an MTS_APP record
// starts an application, each MTS_COMPONENT record joins the application before it, and its DLL
// is the FILE record right before it.
class TComPlusCollector {
public:
    // Where a FILE record's file is installed.
    using TFilePath = std::function<std::u16string(const TContainerRecord&)>;
    // Whether a package is installed; an application of a package that is not is left out
    // together with its components.
    using TChosen = std::function<bool(int packageId)>;

    TComPlusCollector(TAnsiDecoder decode, TFilePath filePath, TChosen chosen = {});

    // Every record, in stream order. True when it was an MTS_APP or MTS_COMPONENT record; throws
    // TPlanError when such a record cannot be used (see ComPlusAppPlan; a component without an
    // application before it, of another application than the one before it, without the FILE
    // record of its DLL right before it; an application whose name another one of the setup has,
    // compared without regard to ASCII case). A refused application's components are refused
    // too.
    bool Take(const TContainerRecord& record);

    const std::vector<TPlanComPlusApp>& Applications() const { return m_apps; }

private:
    TAnsiDecoder m_decode;
    TFilePath m_filePath;
    TChosen m_chosen;
    std::vector<TPlanComPlusApp> m_apps;
    TContainerRecord m_previous; // the record before the current one
    bool m_previousIsFile = false;
    enum class TAppState { None, Taken, Skipped, Refused } m_app = TAppState::None;
    std::u16string m_appName; // the last application's, also when skipped or refused
};

// Compares names the way the catalog does for ASCII letters.
bool SameComPlusName(std::u16string_view a, std::u16string_view b);
