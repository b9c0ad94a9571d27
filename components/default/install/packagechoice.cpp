/*
 * Backs the setup's packages page: it keeps the set of packages the user wants and hands it to the
 * planner at construction and after every toggle, so the planner's IsChosen always gives the
 * effective choice. Shown turns the visible packages into a tree of indices, CanChange limits what
 * Toggle may flip, and RequiredBytes adds up the folder sizes from ParseFolderSizes for the chosen
 * packages.
 */
#include "packagechoice.h"

#include <cstdlib>

namespace {

bool parseNumber(std::string_view text, long long& value) {
    if (text.empty() || text.size() > 20)
        return false;
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtoll(copy.c_str(), &end, 10);
    // Fails unless strtoll consumed the whole field, so "12x" is rejected.
    return end == copy.c_str() + copy.size();
}

} // namespace

std::map<int, std::uint64_t> ParseFolderSizes(std::string_view folderList) {
    std::map<int, std::uint64_t> sizes;
    for (std::string_view line : SplitLines(folderList)) {
        const std::size_t first = line.find('\t');
        const std::size_t last = line.rfind('\t');
        // Needs at least two tabs; the path between the first and last tab is never read, so a
        // path holding a tab still parses.
        if (first == std::string_view::npos || last == first)
            continue;
        long long package = 0, size = 0;
        if (!parseNumber(line.substr(0, first), package) ||
            !parseNumber(line.substr(last + 1), size) || package < 0 || package > 0x7FFFFFFF)
            continue;
        // The size goes through 32 bits unsigned: a field of "-1" adds 4294967295.
        sizes[int(package)] += std::uint32_t(std::int64_t(size));
    }
    return sizes;
}

TPackageChoice::TPackageChoice(TInstallPlanner& planner, std::map<int, std::uint64_t> sizes)
    : m_planner(planner), m_sizes(std::move(sizes)) {
    // The user's wish starts at each package's default, also below a package that is off: it
    // counts once that package is turned on.
    for (const TPlanPackage& p : m_planner.Packages())
        if (p.byDefault)
            m_wanted.insert(p.id);
    m_planner.Choose(Wanted());
}

const TPlanPackage* TPackageChoice::find(int id) const {
    for (const TPlanPackage& p : m_planner.Packages())
        if (p.id == id)
            return &p;
    return nullptr;
}

std::vector<TShownPackage> TPackageChoice::Shown() const {
    std::vector<TShownPackage> shown;
    std::map<int, int> index; // package id -> index in `shown`
    for (const TPlanPackage& p : m_planner.Packages()) {
        if (!p.visible)
            continue;
        TShownPackage s;
        s.id = p.id;
        s.name = p.name;
        s.checked = m_planner.IsChosen(p.id);
        s.fixed = !CanChange(p.id);
        const auto size = m_sizes.find(p.id);
        s.bytes = size == m_sizes.end() ? 0 : size->second;
        // The nearest visible ancestor; a loop in the parents ends at the top level.
        int parent = p.parentId;
        // Only packages already placed are in `index`, so an ancestor listed later is skipped
        // over; the guard stops a parent cycle after package-count-plus-one steps.
        for (std::size_t guard = 0; parent != 0 && guard <= m_planner.Packages().size(); ++guard) {
            if (const auto at = index.find(parent); at != index.end()) {
                s.parent = at->second;
                break;
            }
            const TPlanPackage* up = find(parent);
            parent = up ? up->parentId : 0;
        }
        index[p.id] = int(shown.size());
        shown.push_back(std::move(s));
    }
    return shown;
}

bool TPackageChoice::CanChange(int id) const {
    const TPlanPackage* p = find(id);
    if (!p || !p->visible || !p->customizable)
        return false;
    return p->parentId == 0 || m_planner.IsChosen(p->parentId);
}

bool TPackageChoice::Toggle(int id) {
    if (!CanChange(id))
        return false;
    // erase returns 0 when the id was absent, which means the package is being turned on.
    if (!m_wanted.erase(id))
        m_wanted.insert(id);
    // Choose recomputes every package, so wanted packages below this one follow it on or off.
    m_planner.Choose(Wanted());
    return true;
}

std::uint64_t TPackageChoice::RequiredBytes() const {
    std::uint64_t total = 0;
    for (const auto& [id, bytes] : m_sizes)
        if (m_planner.IsChosen(id))
            total += bytes;
    return total;
}

bool TPackageChoice::AnyVisible() const {
    for (const TPlanPackage& p : m_planner.Packages())
        if (p.visible)
            return true;
    return false;
}
