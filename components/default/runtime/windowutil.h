#pragma once

// Small helpers of the setup runtime's windows (the wizard and the uninstaller).

#include <windows.h>

#include <string>

// Whether the runtime speaks Chinese: the user's UI language is a Chinese one.
bool UiChinese();

// The DPI a window is shown at (96 = 100 %).
UINT WindowDpi(HWND window);
// Icon group `id` of this program at `size` pixels (the nearest image, scaled by the system).
HICON LoadIconSized(int id, int size);

std::wstring WindowText(HWND window);
std::wstring ItemText(HWND dialog, int id);

// Line breaks as CR LF, as edit and static controls show them.
std::wstring WindowsLineBreaks(const std::wstring& text);

// A new empty file in the temporary folder for the progress log of an install run from the
// pages; empty when none can be made.
std::wstring TemporaryLogPath();
// The messages of the "Error: " lines of a progress log (UTF-8), one a line.
std::wstring LogErrors(const std::wstring& path);

// The folder part of a path ("C:\A\b.txt" -> "C:\A"); empty when there is none.
std::wstring ParentFolder(const std::wstring& path);
