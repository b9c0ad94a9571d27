/*
 * Shows the packages of a TPackageChoice in a tree view control whose state images are drawn
 * checkboxes. Attach stores the tree and a change callback, builds the images, inserts one item
 * per shown package with its id in lParam, and subclasses the tree. The subclass turns clicks on a
 * box and the space key into toggle, which asks the choice to toggle, redraws every box through
 * refresh and then calls the callback. CustomDraw greys the items the choice does not let the user
 * change; it works only where the owner forwards the tree's custom-draw notifications to it. The
 * images are rebuilt when the theme or system colours change.
 */
#include "packagetree.h"

#include "windowutil.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <cstdint>
#include <vector>

namespace {

// State images: 0 none, then the four kinds of box.
enum TBox { BoxOff = 1, BoxOn = 2, BoxFixedOff = 3, BoxFixedOn = 4 };

// Fixed packages get a disabled-looking box, whether checked or not.
int boxOf(const TShownPackage& p) {
    if (p.fixed)
        return p.checked ? BoxFixedOn : BoxFixedOff;
    return p.checked ? BoxOn : BoxOff;
}

// Every item of the tree in display order.
std::vector<HTREEITEM> allItems(HWND tree) {
    // Walks the tree in pre-order: into the first child, else to the next sibling, else up through
    // the parents until one has a next sibling. For root A with children B and C, the order is A,
    // B, C; from C the walk climbs to A, which has no sibling, then to null, which ends it.
    std::vector<HTREEITEM> items;
    HTREEITEM item = TreeView_GetRoot(tree);
    while (item) {
        items.push_back(item);
        HTREEITEM next = TreeView_GetChild(tree, item);
        while (!next && item) {
            next = TreeView_GetNextSibling(tree, item);
            if (!next)
                item = TreeView_GetParent(tree, item);
        }
        item = next;
    }
    return items;
}

int packageOf(HWND tree, HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    // The lParam holds the package id that Attach stored; the result is -1 when the item cannot be
    // queried.
    return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) ? int(tv.lParam) : -1;
}

} // namespace

TPackageTree::TPackageTree(TPackageChoice& choice,
                           std::function<std::wstring(const TShownPackage&)> label)
    : m_choice(choice), m_label(std::move(label)) {}

TPackageTree::~TPackageTree() {
    // The subclass data is this object's address, so the subclass is removed before the object
    // goes away.
    if (m_tree)
        RemoveWindowSubclass(m_tree, subclassProc, 1);
    if (m_images)
        ImageList_Destroy(m_images);
}

void TPackageTree::Attach(HWND tree, std::function<void()> changed) {
    m_tree = tree;
    m_changed = std::move(changed);
    // Matches the COLOR_WINDOW fill behind each box image, so the image squares do not show.
    TreeView_SetBkColor(tree, GetSysColor(COLOR_WINDOW));
    // The images must exist before the items that refer to them by state index.
    MakeImages();
    const std::vector<TShownPackage> shown = m_choice.Shown();
    std::vector<HTREEITEM> handles;
    for (const TShownPackage& p : shown) {
        const std::wstring text = m_label(p);
        TVINSERTSTRUCTW insert{};
        // A package's parent is an index into shown and must come earlier in it, because handles
        // holds only the items already inserted.
        insert.hParent = p.parent >= 0 ? handles[std::size_t(p.parent)] : TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        insert.item.pszText = const_cast<wchar_t*>(text.c_str());
        insert.item.lParam = p.id;
        // The state image index goes into the state bits; index 0 would mean no box.
        insert.item.state = INDEXTOSTATEIMAGEMASK(boxOf(p)) | TVIS_EXPANDED;
        insert.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED;
        handles.push_back(reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))));
    }
    for (HTREEITEM item : handles)
        TreeView_Expand(tree, item, TVE_EXPAND);
    if (!handles.empty())
        TreeView_SelectItem(tree, handles.front());
    // The tree is subclassed last, after all items exist; subclass id 1 matches the removal in the
    // destructor.
    SetWindowSubclass(tree, subclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TPackageTree::MakeImages() {
    if (!m_tree)
        return;
    const UINT dpi = WindowDpi(m_tree);
    // Sizes scale from 96 dpi. At 144 dpi the images are 24 pixels and the box is MulDiv(13, 144,
    // 96) = 20 pixels, placed 2 pixels in from each edge.
    const int size = MulDiv(16, int(dpi), 96);
    const int box = MulDiv(13, int(dpi), 96);
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32, 5, 0);
    HTHEME theme = OpenThemeData(m_tree, L"BUTTON");
    HDC screen = GetDC(m_tree);
    HDC dc = CreateCompatibleDC(screen);
    // Builds five images, with index 0 a blank square, so each TBox value is its own image index.
    for (int kind = 0; kind <= BoxFixedOn; ++kind) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size;
        // A negative height makes the DIB top-down.
        info.bmiHeader.biHeight = -size;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, size, size};
        FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
        if (kind != 0) {
            RECT r{(size - box) / 2, (size - box) / 2, (size - box) / 2 + box,
                   (size - box) / 2 + box};
            const bool on = kind == BoxOn || kind == BoxFixedOn;
            const bool fixed = kind == BoxFixedOff || kind == BoxFixedOn;
            if (theme) {
                const int state = fixed ? (on ? CBS_CHECKEDDISABLED : CBS_UNCHECKEDDISABLED)
                                        : (on ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL);
                // With a visual style the themed checkbox part is drawn; otherwise a flat classic
                // box, greyed for fixed packages.
                DrawThemeBackground(theme, dc, BP_CHECKBOX, state, &r, nullptr);
            } else {
                DrawFrameControl(dc, &r, DFC_BUTTON,
                                 DFCS_BUTTONCHECK | DFCS_FLAT | (on ? DFCS_CHECKED : 0) |
                                     (fixed ? DFCS_INACTIVE : 0));
            }
        }
        SelectObject(dc, old);
        // Opaque pixels: the DIB's alpha bytes are not set by GDI.
        auto* pixel = static_cast<std::uint32_t*>(bits);
        for (int i = 0; pixel && i < size * size; ++i)
            pixel[i] |= 0xFF000000u;
        ImageList_Add(images, bitmap, nullptr);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(m_tree, screen);
    if (theme)
        CloseThemeData(theme);
    // The new list is set before the old one is destroyed, so the tree never holds a destroyed
    // list.
    TreeView_SetImageList(m_tree, images, TVSIL_STATE);
    if (m_images)
        ImageList_Destroy(m_images);
    m_images = images;
}

void TPackageTree::refresh() {
    const std::vector<TShownPackage> shown = m_choice.Shown();
    // Sets every item's box from a fresh Shown(), not only the toggled item's, matching items by
    // package id.
    for (HTREEITEM item : allItems(m_tree)) {
        const int id = packageOf(m_tree, item);
        for (const TShownPackage& p : shown)
            if (p.id == id)
                TreeView_SetItemState(m_tree, item, INDEXTOSTATEIMAGEMASK(boxOf(p)),
                                      TVIS_STATEIMAGEMASK);
    }
    // Repaints everything so that CustomDraw decides the grey text of each item again.
    InvalidateRect(m_tree, nullptr, TRUE);
}

void TPackageTree::toggle(HTREEITEM item) {
    // Does nothing when no item is given or the choice refuses the toggle; the callback runs only
    // after the boxes are redrawn.
    if (!item || !m_choice.Toggle(packageOf(m_tree, item)))
        return;
    refresh();
    if (m_changed)
        m_changed();
}

LRESULT TPackageTree::CustomDraw(NMTVCUSTOMDRAW& draw) const {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Asks for a notification per item, in which the text colour can be set.
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        // Selected items keep the highlight text colour so they stay readable.
        if (!(draw.nmcd.uItemState & CDIS_SELECTED) &&
            !m_choice.CanChange(int(draw.nmcd.lItemlParam)))
            draw.clrText = GetSysColor(COLOR_GRAYTEXT);
        return CDRF_DODEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

LRESULT CALLBACK TPackageTree::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<TPackageTree*>(data);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TVHITTESTINFO hit{};
        // The click coordinates are signed 16-bit values packed into lParam.
        hit.pt = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        // Only a click on the box toggles; a click on the label is left to the default handling,
        // which selects the item.
        if (TreeView_HitTest(window, &hit) && (hit.flags & TVHT_ONITEMSTATEICON)) {
            SetFocus(window);
            TreeView_SelectItem(window, hit.hItem);
            self->toggle(hit.hItem);
            // Returning 0 keeps the tree's own click handling from running; a double-click on a
            // box toggles it a second time.
            return 0;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            // Space toggles the selected item; returning 0 keeps the tree from handling the key
            // itself.
            self->toggle(TreeView_GetSelection(window));
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L' ')
            return 0; // no search for a blank
        break;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
        // Rebuilds the boxes to follow the new theme and window colour; the message still goes on
        // to the tree.
        self->MakeImages();
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
