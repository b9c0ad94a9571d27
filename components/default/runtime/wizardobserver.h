#pragma once

// The bridge between an install running on its worker thread and the wizard's window. Progress
// and the current item are posted to the window; the questions (a newer file on disk, a missing
// volume) are sent, so that the install waits for the user's answer on the window's thread;
// cancel is a flag the install polls.

#include "installer.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

// Posted: the progress changed (TWizardObserver::Permille).
constexpr UINT WM_SETUP_PROGRESS = WM_APP + 1;
// Posted: a new current item (TWizardObserver::CurrentItem).
constexpr UINT WM_SETUP_STEP = WM_APP + 2;
// Sent: lParam = const std::wstring* of a file that is newer on disk; the window answers
// IDYES (replace), IDNO (keep) or IDCANCEL (cancel the install).
constexpr UINT WM_SETUP_REPLACE = WM_APP + 3;
// Sent: lParam = const std::wstring* of a volume not found, wParam = std::wstring* for the file
// the user chose instead (left empty: the install fails naming it).
constexpr UINT WM_SETUP_VOLUME = WM_APP + 4;
// Posted once the install has ended: wParam = its exit code (SetupExit).
constexpr UINT WM_SETUP_DONE = WM_APP + 5;
// Sent: lParam = const std::wstring* naming a SQL Server database, wParam = std::wstring* for
// the folder the user chose for its files (left empty: the server's default folders).
constexpr UINT WM_SETUP_DBFOLDER = WM_APP + 6;

class TWizardObserver : public TInstallObserver {
public:
    explicit TWizardObserver(HWND window);
    ~TWizardObserver() override;
    TWizardObserver(const TWizardObserver&) = delete;
    TWizardObserver& operator=(const TWizardObserver&) = delete;

    // The installing thread's side.
    void Step(const std::wstring& item) override;
    void Progress(std::uint64_t done, std::uint64_t total) override;
    bool CancelRequested() override;
    bool ReplaceNewer(const std::wstring& path) override;
    std::wstring LocateVolume(const std::wstring& missing) override;
    void Notice(const std::wstring& text) override;
    std::wstring DatabaseFolder(const std::wstring& database) override;

    // The window's side.
    void RequestCancel() { m_cancel = true; }
    bool Cancelling() const { return m_cancel; }
    // While the user is asked whether to cancel, the install waits at its next poll.
    void Hold() { ResetEvent(m_go); }
    void Release() { SetEvent(m_go); }
    std::wstring CurrentItem();
    int Permille() const { return m_permille; }

private:
    HWND m_window;
    HANDLE m_go; // manual-reset event, set while the install may go on
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_stepPosted{false};
    std::atomic<int> m_permille{0};
    CRITICAL_SECTION m_lock;
    std::wstring m_item;
};
