/*
 * Asks whether to uninstall, then runs the silent uninstall on a worker thread and reports the
 * outcome in the same modal dialog. The dialog moves through Asking, Removing and Done. In Asking,
 * OK calls start, which creates the thread. The thread posts WM_UNINSTALL_DONE with its exit code,
 * and done handles that message on the dialog's thread: it joins the thread, reads errors from the
 * log and switches to Done, where OK becomes Close. Run returns the code passed to EndDialog.
 */
#include "uninstallwindow.h"

#include "installer.h"
#include "pagetexts.h"
#include "resource.h"
#include "windowutil.h"
#include "wintext.h"

#include <windows.h>

#include <commctrl.h>

namespace {

// Posted by the worker thread when it finishes; wParam carries its exit code.
constexpr UINT WM_UNINSTALL_DONE = WM_APP + 1;

// The property that marks the uninstaller's window; its value is the state (TState + 1).
constexpr wchar_t UninstallProperty[] = L"VexorUninstall";

// One instance per dialog, passed through DialogBoxParamW's lParam and kept in DWLP_USER so the
// static proc can reach it.
class TUninstallWindow {
public:
    TUninstallWindow(const TSetupOptions& options, const std::wstring& path, bool chinese)
        : m_options(options), m_path(path), m_folder(ParentFolder(path)), m_chinese(chinese) {}
    // Waits for any running worker thread before the icons are destroyed and the object goes away.
    ~TUninstallWindow();
    int Run();

private:
    enum class TState { Asking, Removing, Done };

    static INT_PTR CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static DWORD WINAPI removeThread(void* self);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void init(HWND window);
    void setState(TState state);
    void start();
    void done(int code);
    std::wstring text(TPageText id) const { return PageText(id, m_chinese); }

    TSetupOptions m_options;
    std::wstring m_path;
    std::wstring m_folder;
    bool m_chinese;
    HWND m_window = nullptr;
    HANDLE m_thread = nullptr;
    HICON m_icon = nullptr;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    std::wstring m_logPath;
    bool m_temporaryLog = false;
    TState m_state = TState::Asking;
    // Stays Cancelled until done stores the uninstall's exit code.
    int m_result = SetupExit::Cancelled;
};

TUninstallWindow::~TUninstallWindow() {
    if (m_thread) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    for (HICON icon : {m_icon, m_bigIcon, m_smallIcon})
        if (icon)
            DestroyIcon(icon);
}

int TUninstallWindow::Run() {
    const INT_PTR code = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_UNINSTALL),
                                         nullptr, proc, reinterpret_cast<LPARAM>(this));
    // DialogBoxParamW returns -1 when the dialog cannot be created, and that case is reported as
    // Failed.
    return code < 0 ? SetupExit::Failed : int(code);
}

INT_PTR CALLBACK TUninstallWindow::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored before init so later messages find the object; messages that arrive before
        // WM_INITDIALOG see a zero DWLP_USER and get FALSE.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<TUninstallWindow*>(lParam)->init(window);
        // FALSE keeps the dialog manager from choosing the focus, because init already moved it to
        // Cancel.
        return FALSE;
    }
    auto* self = reinterpret_cast<TUninstallWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->handle(message, wParam, lParam) : FALSE;
}

void TUninstallWindow::init(HWND window) {
    m_window = window;
    SetWindowTextW(window, text(TPageText::UninstallCaption).c_str());
    m_bigIcon = LoadIconSized(IDI_UNINSTALL, GetSystemMetrics(SM_CXICON));
    m_smallIcon = LoadIconSized(IDI_UNINSTALL, GetSystemMetrics(SM_CXSMICON));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    HWND iconControl = GetDlgItem(window, IDC_UNINSTALL_ICON);
    RECT r{};
    GetClientRect(iconControl, &r);
    // The icon is sized to the shorter side of the static control, so a 48×40 control gives 40; a
    // control with no size falls back to 32.
    const int size = std::min(r.right - r.left, r.bottom - r.top);
    m_icon = LoadIconSized(IDI_UNINSTALL, size > 0 ? size : 32);
    SendMessageW(iconControl, STM_SETICON, WPARAM(m_icon), 0);
    SetDlgItemTextW(window, IDC_UNINSTALL_TEXT,
                    FillText(text(TPageText::UninstallConfirm), {{L"folder", m_folder}}).c_str());
    SetDlgItemTextW(window, IDOK, text(TPageText::Uninstall).c_str());
    SetDlgItemTextW(window, IDCANCEL, text(TPageText::Cancel).c_str());
    setState(TState::Asking);
    // Focus starts on Cancel, so a stray Enter or Space does not start the removal.
    SendMessageW(window, WM_NEXTDLGCTL, WPARAM(GetDlgItem(window, IDCANCEL)), TRUE);
}

void TUninstallWindow::setState(TState state) {
    m_state = state;
    // The stored value is the state plus one, because GetPropW returns null for a missing property
    // and Asking is zero.
    SetPropW(m_window, UninstallProperty, reinterpret_cast<HANDLE>(INT_PTR(state) + 1));
    HWND bar = GetDlgItem(m_window, IDC_UNINSTALL_BAR);
    HWND ok = GetDlgItem(m_window, IDOK);
    HWND cancel = GetDlgItem(m_window, IDCANCEL);
    ShowWindow(bar, state == TState::Removing ? SW_SHOW : SW_HIDE);
    // Turns the marquee on only while Removing, redrawing every 30 ms.
    SendMessageW(bar, PBM_SETMARQUEE, state == TState::Removing, 30);
    EnableWindow(ok, state != TState::Removing);
    EnableWindow(cancel, state == TState::Asking);
    ShowWindow(cancel, state == TState::Done ? SW_HIDE : SW_SHOW);
    if (state == TState::Done) {
        // Close takes the place of Cancel, at the right.
        RECT r{};
        GetWindowRect(cancel, &r);
        // Converts the screen rectangle into dialog client coordinates, treating the RECT as two
        // POINTs.
        MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(ok, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetWindowTextW(ok, text(TPageText::Close).c_str());
        SendMessageW(m_window, DM_SETDEFID, IDOK, 0);
        SendMessageW(m_window, WM_NEXTDLGCTL, WPARAM(ok), TRUE);
    }
}

void TUninstallWindow::start() {
    // With no log file configured, a temporary one is set in the options so RunSilentUninstall
    // writes to it; done reads its errors and then deletes it.
    m_logPath = Wide(m_options.logFile);
    m_temporaryLog = m_logPath.empty();
    if (m_temporaryLog) {
        m_logPath = TemporaryLogPath();
        m_options.logFile = Utf16(m_logPath);
    }
    SetDlgItemTextW(m_window, IDC_UNINSTALL_TEXT, text(TPageText::Uninstalling).c_str());
    setState(TState::Removing);
    m_thread = CreateThread(nullptr, 0, removeThread, this, 0, nullptr);
    // If the thread cannot be created, m_thread is null, so done skips the wait and shows the
    // failure at once.
    if (!m_thread)
        done(SetupExit::Failed);
}

DWORD WINAPI TUninstallWindow::removeThread(void* data) {
    auto* self = static_cast<TUninstallWindow*>(data);
    int code = SetupExit::Failed;
    // Catching everything keeps any exception from escaping the thread procedure; it counts as
    // Failed.
    try {
        code = RunSilentUninstall(self->m_options, self->m_path);
    } catch (...) {
        code = SetupExit::Failed;
    }
    // The result is posted rather than shown here, so the controls are only changed on the
    // dialog's thread.
    PostMessageW(self->m_window, WM_UNINSTALL_DONE, WPARAM(code), 0);
    return 0;
}

void TUninstallWindow::done(int code) {
    if (m_thread) {
        // The thread has already posted its result, so this wait only covers its exit.
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    m_result = code;
    const std::wstring errors = m_logPath.empty() ? std::wstring() : LogErrors(m_logPath);
    if (m_temporaryLog && !m_logPath.empty())
        DeleteFileW(m_logPath.c_str());
    const std::wstring message =
        code == SetupExit::Installed
            ? text(TPageText::Uninstalled)
            : FillText(text(TPageText::UninstallFailed), {{L"error", errors}});
    SetDlgItemTextW(m_window, IDC_UNINSTALL_TEXT, message.c_str());
    setState(TState::Done);
}

INT_PTR TUninstallWindow::handle(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // OK is disabled while Removing, and this branch ignores it in that state anyway.
            if (m_state == TState::Asking)
                start();
            else if (m_state == TState::Done)
                EndDialog(m_window, m_result);
            return TRUE;
        case IDCANCEL:
            // Cancel is ignored while Removing, so the dialog cannot end while the thread still
            // uses the object.
            if (m_state == TState::Asking)
                EndDialog(m_window, SetupExit::Cancelled);
            else if (m_state == TState::Done)
                EndDialog(m_window, m_result);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        // The close button and Alt+F4 go through IDCANCEL, so the same state rules apply to them.
        SendMessageW(m_window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    case WM_UNINSTALL_DONE:
        done(int(wParam));
        return TRUE;
    case WM_DESTROY:
        RemovePropW(m_window, UninstallProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

int RunUninstallWindow(const TSetupOptions& options, const std::wstring& uninstallerPath) {
    // Registers the progress bar class that IDC_UNINSTALL_BAR needs before the dialog is created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    TUninstallWindow window(options, uninstallerPath, UiChinese());
    return window.Run();
}
