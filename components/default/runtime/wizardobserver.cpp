/*
 * Implements the observer the install thread calls. Item text and progress are stored under a lock
 * or in atomics and announced by posted messages. Questions go through SendMessageW, so the worker
 * blocks until the window's thread answers. The m_go event lets the window pause the worker at its
 * cancel poll.
 */
#include "wizardobserver.h"

TWizardObserver::TWizardObserver(HWND window)
    : m_window(window), m_go(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
    InitializeCriticalSection(&m_lock);
}

TWizardObserver::~TWizardObserver() {
    DeleteCriticalSection(&m_lock);
    if (m_go)
        CloseHandle(m_go);
}

void TWizardObserver::Step(const std::wstring& item) {
    EnterCriticalSection(&m_lock);
    m_item = item;
    LeaveCriticalSection(&m_lock);
    // One message in the queue at a time: the window shows the latest item.
    if (!m_stepPosted.exchange(true))
        PostMessageW(m_window, WM_SETUP_STEP, 0, 0);
}

std::wstring TWizardObserver::CurrentItem() {
    // Cleared before the item is read, so a Step that arrives meanwhile posts a fresh message and
    // its item is not lost.
    m_stepPosted = false;
    EnterCriticalSection(&m_lock);
    std::wstring item = m_item;
    LeaveCriticalSection(&m_lock);
    return item;
}

void TWizardObserver::Progress(std::uint64_t done, std::uint64_t total) {
    // Scaled to 0..1000 and capped; for example 3 of 8 gives 375, and a zero total gives 0. A
    // message is posted only when the value changes.
    const int permille = total ? int(done >= total ? 1000 : done * 1000 / total) : 0;
    if (m_permille.exchange(permille) != permille)
        PostMessageW(m_window, WM_SETUP_PROGRESS, 0, 0);
}

bool TWizardObserver::CancelRequested() {
    if (m_go)
        WaitForSingleObject(m_go, INFINITE);
    return m_cancel;
}

bool TWizardObserver::ReplaceNewer(const std::wstring& path) {
    // Once cancelling, the user is not asked and the newer file is kept.
    if (m_cancel)
        return false;
    return SendMessageW(m_window, WM_SETUP_REPLACE, 0, reinterpret_cast<LPARAM>(&path)) == IDYES;
}

std::wstring TWizardObserver::LocateVolume(const std::wstring& missing) {
    std::wstring chosen;
    if (!m_cancel)
        SendMessageW(m_window, WM_SETUP_VOLUME, reinterpret_cast<WPARAM>(&chosen),
                     reinterpret_cast<LPARAM>(&missing));
    return chosen;
}

void TWizardObserver::Notice(const std::wstring& text) {
    // From the installing thread: a box of its own, in front of the wizard.
    if (!m_cancel)
        MessageBoxW(nullptr, text.c_str(), L"Setup",
                    MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

std::wstring TWizardObserver::DatabaseFolder(const std::wstring& database) {
    std::wstring chosen;
    if (!m_cancel)
        SendMessageW(m_window, WM_SETUP_DBFOLDER, reinterpret_cast<WPARAM>(&chosen),
                     reinterpret_cast<LPARAM>(&database));
    return chosen;
}
