#pragma once

// The packages page's tree view: one item per visible package with a check box of its own
// drawing (a package the user cannot change shows a grey box and grey text), toggled by a click
// on the box or the space key. The rules are TPackageChoice's.

#include "packagechoice.h"

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>

class TPackageTree {
public:
    // `label` gives the text of an item from its package.
    TPackageTree(TPackageChoice& choice, std::function<std::wstring(const TShownPackage&)> label);
    ~TPackageTree();
    TPackageTree(const TPackageTree&) = delete;
    TPackageTree& operator=(const TPackageTree&) = delete;

    // Fills `tree` and takes over its clicks and keys; `changed` runs after each toggle.
    void Attach(HWND tree, std::function<void()> changed);
    // The check boxes again, at the tree's present DPI.
    void MakeImages();
    // NM_CUSTOMDRAW of the tree, from its parent: grey text for the fixed packages.
    LRESULT CustomDraw(NMTVCUSTOMDRAW& draw) const;

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    void toggle(HTREEITEM item);
    void refresh();

    TPackageChoice& m_choice;
    std::function<std::wstring(const TShownPackage&)> m_label;
    std::function<void()> m_changed;
    HWND m_tree = nullptr;
    HIMAGELIST m_images = nullptr;
};
