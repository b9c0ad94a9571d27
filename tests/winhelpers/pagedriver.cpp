// pagedriver.exe: drives the setup runtime's windows from outside, for the tests and the
// screenshots (cross-compiled with mingw-w64, run under Wine beside the setup). Each argument is
// one step, done in order; a step that waits gives up after a minute. Exit code 0 when every
// step succeeded, else 1 with the failed step on stderr.
//
//   page:NAME        wait until the wizard shows page NAME (welcome, licence, folder, packages,
//                    ready, progress, finish)
//   next, back, cancel, browse   press the button (the uninstaller: ok, cancel)
//   ok               press the uninstaller's first button (Uninstall, later Close)
//   accept           choose "I accept" on the licence page
//   enabled:BUTTON, disabled:BUTTON   wait until next, back or cancel is in that state
//   folder:PATH      type PATH into the folder field
//   count:N          the package tree shows N items
//   box:I:S          item I of the package tree (display order, from 0) has box S: 1 off,
//                    2 on, 3 fixed off, 4 fixed on
//   toggle:I         select item I of the package tree and press the space key
//   asked            wait for a message box of the setup (a question), leaving it open
//   question:ANSWER  wait for a message box of the setup and answer it: yes, no, ok, cancel
//   open:PATH        wait for the setup's file dialog, type PATH as the file name and press Open
//   uninstall:STATE  wait until the uninstaller's window is in STATE: asking, removing, done
//   sleep:MS         wait MS milliseconds
#include "resource.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD Timeout = 60000;

struct TFind {
    const wchar_t* property;
    HWND found = nullptr;
};

BOOL CALLBACK findTopLevel(HWND window, LPARAM data) {
    auto* find = reinterpret_cast<TFind*>(data);
    if (GetPropW(window, find->property)) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND topLevel(const wchar_t* property) {
    TFind find{property};
    EnumWindows(findTopLevel, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

HWND wizard() {
    return topLevel(L"VexorSetupWizard");
}

HWND uninstaller() {
    return topLevel(L"VexorUninstall");
}

// Calls `test` every 50 ms until it is true or the time is up.
template <typename Test> bool waitFor(Test test) {
    const ULONGLONG end = GetTickCount64() + Timeout;
    while (GetTickCount64() < end) {
        if (test())
            return true;
        Sleep(50);
    }
    return false;
}

HWND visiblePage(HWND frame) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && GetDlgCtrlID(child) >= IDD_PAGE_WELCOME &&
            GetDlgCtrlID(child) <= IDD_PAGE_FINISH)
            return child;
    return nullptr;
}

int pageId(const std::wstring& name) {
    const wchar_t* names[] = {L"welcome", L"licence",  L"folder", L"packages",
                              L"ready",   L"progress", L"finish"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i])
            return IDD_PAGE_WELCOME + i;
    return 0;
}

int buttonId(const std::wstring& name) {
    if (name == L"next")
        return IDC_NEXT;
    if (name == L"back")
        return IDC_BACK;
    if (name == L"cancel")
        return IDCANCEL;
    if (name == L"ok")
        return IDOK;
    return 0;
}

// Presses a button the way a click does, once it is enabled: its parent gets BN_CLICKED.
bool press(HWND parent, int id) {
    HWND button = GetDlgItem(parent, id);
    if (!button || !waitFor([&] { return IsWindowEnabled(button) != FALSE; }))
        return false;
    return PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
}

HWND pageOf(int id) {
    HWND frame = wizard();
    return frame ? GetDlgItem(frame, id) : nullptr;
}

std::vector<HTREEITEM> treeItems(HWND tree) {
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

HWND packageTree() {
    HWND page = pageOf(IDD_PAGE_PACKAGES);
    return page ? GetDlgItem(page, IDC_PACKAGES_TREE) : nullptr;
}

struct TBoxFind {
    HWND owner;
    HWND found = nullptr;
};

BOOL CALLBACK findMessageBox(HWND window, LPARAM data) {
    auto* find = reinterpret_cast<TBoxFind*>(data);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (GetWindow(window, GW_OWNER) == find->owner && IsWindowVisible(window) &&
        std::wstring(name) == L"#32770" && !GetPropW(window, L"VexorSetupWizard")) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND messageBox() {
    HWND owner = wizard();
    if (!owner)
        owner = uninstaller();
    if (!owner)
        return nullptr;
    TBoxFind find{owner};
    EnumWindows(findMessageBox, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

std::wstring fail;

bool step(const std::wstring& s) {
    const std::size_t colon = s.find(L':');
    const std::wstring verb = s.substr(0, colon);
    const std::wstring arg = colon == std::wstring::npos ? std::wstring() : s.substr(colon + 1);
    if (verb == L"page") {
        const int id = pageId(arg);
        if (!id)
            return false;
        return waitFor([&] {
            HWND frame = wizard();
            HWND page = frame ? visiblePage(frame) : nullptr;
            return page && GetDlgCtrlID(page) == id;
        });
    }
    if (verb == L"next" || verb == L"back" || verb == L"cancel" || verb == L"ok") {
        HWND frame = wizard();
        if (!frame)
            frame = uninstaller();
        return frame && press(frame, buttonId(verb));
    }
    if (verb == L"browse") {
        HWND page = pageOf(IDD_PAGE_FOLDER);
        return page && press(page, IDC_FOLDER_BROWSE);
    }
    if (verb == L"enabled" || verb == L"disabled") {
        HWND frame = wizard();
        HWND button = frame ? GetDlgItem(frame, buttonId(arg)) : nullptr;
        // Waits: the step before may have posted what changes it.
        return button &&
               waitFor([&] { return bool(IsWindowEnabled(button)) == (verb == L"enabled"); });
    }
    if (verb == L"accept") {
        HWND page = pageOf(IDD_PAGE_LICENCE);
        if (!page)
            return false;
        SendDlgItemMessageW(page, IDC_LICENCE_DECLINE, BM_SETCHECK, BST_UNCHECKED, 0);
        SendDlgItemMessageW(page, IDC_LICENCE_ACCEPT, BM_SETCHECK, BST_CHECKED, 0);
        return PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_LICENCE_ACCEPT, BN_CLICKED),
                            LPARAM(GetDlgItem(page, IDC_LICENCE_ACCEPT)));
    }
    if (verb == L"folder") {
        HWND page = pageOf(IDD_PAGE_FOLDER);
        return page && SetDlgItemTextW(page, IDC_FOLDER_EDIT, arg.c_str());
    }
    if (verb == L"count") {
        HWND tree = packageTree();
        return tree && int(treeItems(tree).size()) == _wtoi(arg.c_str());
    }
    if (verb == L"box" || verb == L"toggle") {
        HWND tree = packageTree();
        const std::size_t index = std::size_t(_wtoi(arg.c_str()));
        const std::vector<HTREEITEM> items = tree ? treeItems(tree) : std::vector<HTREEITEM>();
        if (index >= items.size())
            return false;
        if (verb == L"toggle") {
            // Both posted, so that toggles that follow each other keep their order.
            return PostMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(items[index])) &&
                   PostMessageW(tree, WM_KEYDOWN, VK_SPACE, 0x00390001);
        }
        const std::size_t second = arg.find(L':');
        if (second == std::wstring::npos)
            return false;
        const int wanted = _wtoi(arg.c_str() + second + 1);
        // The box can change a moment after a toggle.
        return waitFor([&] {
            const UINT state = TreeView_GetItemState(tree, items[index], TVIS_STATEIMAGEMASK);
            return int(state >> 12) == wanted;
        });
    }
    if (verb == L"asked")
        return waitFor([] { return messageBox() != nullptr; });
    if (verb == L"question") {
        const int answer = arg == L"yes"      ? IDYES
                           : arg == L"no"     ? IDNO
                           : arg == L"ok"     ? IDOK
                           : arg == L"cancel" ? IDCANCEL
                                              : 0;
        HWND box = nullptr;
        if (!answer || !waitFor([&] { return (box = messageBox()) != nullptr; }))
            return false;
        if (!GetDlgItem(box, answer))
            return false;
        return PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                            LPARAM(GetDlgItem(box, answer)));
    }
    if (verb == L"open") {
        // The file name field of the common file dialog (cmb13, or edt1 in the old style).
        HWND dialog = nullptr;
        if (!waitFor([&] {
                dialog = messageBox();
                return dialog && (GetDlgItem(dialog, 0x47c) || GetDlgItem(dialog, 0x480));
            }))
            return false;
        const int field = GetDlgItem(dialog, 0x47c) ? 0x47c : 0x480;
        return SetDlgItemTextW(dialog, field, arg.c_str()) &&
               PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                            LPARAM(GetDlgItem(dialog, IDOK)));
    }
    if (verb == L"uninstall") {
        const int state = arg == L"asking" ? 1 : arg == L"removing" ? 2 : arg == L"done" ? 3 : 0;
        return state && waitFor([&] {
                   HWND window = uninstaller();
                   return window && INT_PTR(GetPropW(window, L"VexorUninstall")) == state;
               });
    }
    if (verb == L"sleep") {
        Sleep(DWORD(_wtoi(arg.c_str())));
        return true;
    }
    return false;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; args && i < count; ++i) {
        if (!step(args[i])) {
            std::fprintf(stderr, "pagedriver: step %d failed: %ls\n", i, args[i]);
            return 1;
        }
    }
    return 0;
}
