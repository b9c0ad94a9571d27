#pragma once

// What the setup's packages page shows and lets the user change (docs/install.md), on top of the
// install plan's rule of which packages are chosen. Plain C++: the host tests compile it too.

#include "installplan.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Bytes of the top-level folder list per package id: the sizes of its lines ("<package> TAB
// <path> TAB <size>") added up. A size is the signed 32-bit number the build wrote, read back
// as unsigned (a wrapped sum gives its low 32 bits); lines that do not hold three fields with a
// numeric package id and size are left out.
std::map<int, std::uint64_t> ParseFolderSizes(std::string_view folderList);

// A package as the page shows it.
struct TShownPackage {
    int id = 0;
    int parent = -1;      // index of the shown package it hangs below; -1: top level
    std::string name;     // as in the package list (ANSI bytes)
    bool checked = false; // chosen for the install
    bool fixed = false;   // the user cannot change it: not customizable, or its parent is off
    std::uint64_t bytes = 0;
};

class TPackageChoice {
public:
    // Starts from the default packages (the planner's choice is set to them); keeps using
    // `planner`, which must live as long as this object.
    TPackageChoice(TInstallPlanner& planner, std::map<int, std::uint64_t> sizes);

    // The visible packages in list order. An invisible package is not shown; a visible package
    // below it hangs below the nearest visible ancestor (or at the top level).
    std::vector<TShownPackage> Shown() const;
    // Turns a package the user may change on or off; false (nothing changed) for any other.
    bool Toggle(int id);
    // Changeable: visible, customizable, and its parent chosen.
    bool CanChange(int id) const;
    bool IsChosen(int id) const { return m_planner.IsChosen(id); }
    // The packages the user wants, for TInstallRequest::chosen.
    std::vector<int> Wanted() const { return {m_wanted.begin(), m_wanted.end()}; }
    // Bytes of the folders of every chosen package (package 0 included).
    std::uint64_t RequiredBytes() const;
    // Whether the page has anything to show.
    bool AnyVisible() const;

private:
    const TPlanPackage* find(int id) const;

    TInstallPlanner& m_planner;
    std::map<int, std::uint64_t> m_sizes;
    std::set<int> m_wanted;
};
