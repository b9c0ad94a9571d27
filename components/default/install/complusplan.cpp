/*
 * Turns the records of COM+ applications and components into plan items. Each item holds a list of
 * catalog property names with typed values, and the texts the dialogs store are turned into the
 * catalog's numbers or rejected with `TPlanError`. `TComPlusCollector::Take` is fed records in
 * stream order. It keeps the state of the last application and the last FILE record across calls,
 * and each component must follow its application and come right after the FILE record of its DLL.
 * Components of an application whose package is not chosen are checked like the others but not
 * kept.
 */
#include "complusplan.h"

#include "recordvalues.h"

#include <cstdlib>
#include <utility>

namespace {

std::string quoted(std::string_view value) {
    return "\"" + std::string(value) + "\"";
}

// A value of the record: nothing when the line is missing or empty (the catalog's default).
const std::string* present(const TContainerRecord& record, const char* key) {
    // A missing or empty value adds no property, so the catalog keeps its default.
    const std::string* v = record.Find(key);
    return v && !v->empty() ? v : nullptr;
}

// A whole number from `low` to `high`; throws naming the key otherwise.
std::int32_t number(const std::string& text, const char* key, int low, int high) {
    // `n` starts below `low`, so any text that is not accepted fails the range check. Only digits
    // with an optional leading minus are taken, not a minus alone: "007" gives 7, while "+5" and
    // "1e3" fail. The 12-character limit keeps the number well within the range of `strtoll`.
    long long n = low - 1;
    bool digits = !text.empty();
    for (std::size_t i = 0; i < text.size() && digits; ++i)
        digits =
            (text[i] >= '0' && text[i] <= '9') || (i == 0 && text[i] == '-' && text.size() > 1);
    if (digits && text.size() <= 12)
        n = std::strtoll(text.c_str(), nullptr, 10);
    if (n < low || n > high)
        throw TPlanError{std::string(key) + "=" + text + " is not a number from " +
                         std::to_string(low) + " to " + std::to_string(high)};
    return std::int32_t(n);
}

// The dialogs store "Y" or "N".
bool yesNo(const std::string& text, const char* key) {
    if (text == "Y" || text == "y")
        return true;
    if (text == "N" || text == "n")
        return false;
    throw TPlanError{std::string(key) + "=" + text + " is neither Y nor N"};
}

// The transaction texts the component dialog stores, as the catalog's numbers.
struct TTransactionName {
    const char* text;
    int value;
};
// Texts must match exactly, including case.
constexpr TTransactionName Transactions[] = {
    {"Ignored", 0}, {"Not Supported", 1}, {"Supported", 2}, {"Required", 3}, {"Requires New", 4}};

// Only ASCII letters are folded; other characters must be equal as they are.
char16_t lowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

} // namespace

bool SameComPlusName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

TPlanComPlusApp ComPlusAppPlan(const TContainerRecord& record, const TAnsiDecoder& decode) {
    using namespace MtsKey;
    TPlanComPlusApp app;
    app.id = RecordNumber(record.Value(Id));
    app.packageId = RecordNumber(record.Value(PackageId));
    app.name = decode(record.Value(Name));
    if (app.name.empty())
        throw TPlanError{"the application has no name"};
    auto& p = app.properties;
    // Name and Description are always set, Description even when it is empty.
    p.push_back({"Name", TComPlusValue::Of(app.name)});
    p.push_back({"Description", TComPlusValue::Of(decode(record.Value(Description)))});
    if (const std::string* v = present(record, Authentication))
        p.push_back(
            {"Authentication",
             TComPlusValue::Long(number(*v, Authentication, 0, ComPlusLimit::MaxAuthentication))});
    if (const std::string* v = present(record, ShutdownAfter))
        p.push_back({"ShutdownAfter", TComPlusValue::Long(number(*v, ShutdownAfter, 0,
                                                                 ComPlusLimit::MaxShutdownAfter))});
    if (const std::string* v = present(record, RunForever))
        p.push_back({"RunForever", TComPlusValue::Bool(yesNo(*v, RunForever))});
    if (const std::string* v = present(record, AppSecurityEnabled))
        p.push_back(
            {"ApplicationAccessChecksEnabled", TComPlusValue::Bool(yesNo(*v, AppSecurityEnabled))});
    if (const std::string* v = present(record, Activation)) {
        // The application dialog stores "Local" for a server application, "Inproc" for a
        // library; the catalog's numbers are 1 and 0.
        if (*v != "Local" && *v != "Inproc")
            throw TPlanError{std::string(Activation) + "=" + *v + " is neither Local nor Inproc"};
        // "Local" becomes 1 and "Inproc" becomes 0.
        p.push_back({"Activation", TComPlusValue::Long(*v == "Local" ? 1 : 0)});
    }
    return app;
}

TPlanComPlusComponent ComPlusComponentPlan(const TContainerRecord& record,
                                           const TAnsiDecoder& decode) {
    using namespace MtsKey;
    TPlanComPlusComponent c;
    c.application = decode(record.Value(Application));
    c.progId = decode(record.Value(ProgId));
    if (c.progId.empty())
        throw TPlanError{"the component has no ProgID"};
    if (const std::string* v = present(record, Transaction)) {
        const TTransactionName* found = nullptr;
        for (const TTransactionName& t : Transactions)
            if (*v == t.text)
                found = &t;
        if (!found)
            throw TPlanError{std::string(Transaction) + "=" + *v +
                             " is none of Ignored, Not Supported, Supported, Required, "
                             "Requires New"};
        c.properties.push_back({"Transaction", TComPlusValue::Long(found->value)});
    }
    // Description always comes after the optional Transaction.
    c.properties.push_back({"Description", TComPlusValue::Of(decode(record.Value(Description)))});
    if (const std::string* v = present(record, ComponentSecurityEnabled))
        c.properties.push_back({"ComponentAccessChecksEnabled",
                                TComPlusValue::Bool(yesNo(*v, ComponentSecurityEnabled))});
    return c;
}

TComPlusCollector::TComPlusCollector(TAnsiDecoder decode, TFilePath filePath, TChosen chosen)
    : m_decode(std::move(decode)), m_filePath(std::move(filePath)), m_chosen(std::move(chosen)) {}

bool TComPlusCollector::Take(const TContainerRecord& record) {
    // Whatever happens to this record, it is the one before the next.
    struct TRemember {
        TComPlusCollector& self;
        const TContainerRecord& record;
        // The destructor runs on a normal return and when an exception leaves `Take`, so the next
        // call always sees this record as the previous one. Only FILE records are copied.
        ~TRemember() {
            self.m_previousIsFile = record.kind == TRecordKind::File;
            if (self.m_previousIsFile)
                self.m_previous = record;
        }
    } remember{*this, record};

    if (record.kind == TRecordKind::MtsApp) {
        // The state is set to Refused before anything can throw. If building the plan or the
        // duplicate check throws, the application's components later fail with "cannot be
        // installed".
        m_app = TAppState::Refused;
        m_appName = m_decode(record.Value(MtsKey::Name));
        TPlanComPlusApp app = ComPlusAppPlan(record, m_decode);
        // Only applications already taken are compared; skipped ones are not in `m_apps`.
        for (const TPlanComPlusApp& other : m_apps)
            if (SameComPlusName(other.name, app.name))
                throw TPlanError{"the setup holds the application " +
                                 quoted(record.Value(MtsKey::Name)) + " twice"};
        // An empty `m_chosen` takes every application.
        if (m_chosen && !m_chosen(app.packageId)) {
            m_app = TAppState::Skipped;
            return true;
        }
        m_apps.push_back(std::move(app));
        m_app = TAppState::Taken;
        return true;
    }
    if (record.kind != TRecordKind::MtsComponent)
        return false;
    // The component's own values are checked before the ordering checks, so a bad value is
    // reported first.
    TPlanComPlusComponent component = ComPlusComponentPlan(record, m_decode);
    if (m_app == TAppState::None)
        throw TPlanError{"no COM+ application comes before the component"};
    // The names are compared exactly here, unlike `SameComPlusName`.
    if (component.application != m_appName)
        throw TPlanError{"the component belongs to " + quoted(record.Value(MtsKey::Application)) +
                         ", but the application before it is another"};
    if (m_app == TAppState::Refused)
        throw TPlanError{"its application cannot be installed"};
    // `m_previousIsFile` still describes the previous record, because this call's `TRemember` runs
    // only when `Take` returns.
    if (!m_previousIsFile)
        throw TPlanError{"the FILE record of the component's DLL does not come right before it"};
    // Components of a skipped application pass every check but are not kept.
    if (m_app == TAppState::Skipped)
        return true;
    component.dll = m_filePath(m_previous);
    component.fileId = RecordNumber(m_previous.Value(RecordKey::Id));
    // The state is Taken only right after an application was pushed, so `back()` is that
    // application.
    m_apps.back().components.push_back(std::move(component));
    return true;
}
