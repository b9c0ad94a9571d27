/*
 * Deletes a folder and everything below it, depth first. Each entry's attributes are reset to
 * normal so read-only or hidden items can be deleted, and subfolders recurse before their parent
 * goes. With RemoveAtRestart, whatever cannot be deleted now is scheduled for deletion at the next
 * restart instead.
 */
#include "foldertree.h"

#include <windows.h>

void RemoveTree(const std::wstring& path, TLockedEntries locked) {
    const bool atRestart = locked == TLockedEntries::RemoveAtRestart;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = path + L"\\" + name;
            // Cleared before deleting, because DeleteFileW and RemoveDirectoryW refuse read-only
            // entries.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child, locked);
            else if (!DeleteFileW(child.c_str()) && atRestart)
                MoveFileExW(child.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // By now the folder is empty unless a child was locked; a folder still holding something
    // stays, or is scheduled when atRestart is set.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!RemoveDirectoryW(path.c_str()) && atRestart)
        MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}
