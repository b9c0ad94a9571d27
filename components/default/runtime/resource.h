#pragma once

// Resource and control ids of the setup runtime's windows (setup.rc).

// Icon groups: the build replaces their images with the project's icons.
#define IDI_SETUP 1
#define IDI_UNINSTALL 2

// The wizard and its pages; a page's window id is its template id.
#define IDD_WIZARD 100
#define IDD_PAGE_WELCOME 101
#define IDD_PAGE_LICENCE 102
#define IDD_PAGE_FOLDER 103
#define IDD_PAGE_PACKAGES 104
#define IDD_PAGE_READY 105
#define IDD_PAGE_PROGRESS 106
#define IDD_PAGE_FINISH 107
#define IDD_UNINSTALL 110

// The 32-bit BDE helper (bdealias.exe), carried as data and started from a temporary folder.
#define IDR_BDEALIAS 120

// Wizard frame
#define IDC_HEADER_TITLE 1001
#define IDC_HEADER_TEXT 1002
#define IDC_HEADER_ICON 1003
#define IDC_HEADER_LINE 1004
#define IDC_PAGE_AREA 1005
#define IDC_BUTTON_LINE 1006
#define IDC_BACK 1007
#define IDC_NEXT 1008
// Cancel is IDCANCEL (2)

// Pages
#define IDC_WELCOME_TEXT 1101
#define IDC_WELCOME_HINT 1102
#define IDC_LICENCE_INTRO 1201
#define IDC_LICENCE_TEXT 1202
#define IDC_LICENCE_ACCEPT 1203
#define IDC_LICENCE_DECLINE 1204
#define IDC_FOLDER_INTRO 1301
#define IDC_FOLDER_GROUP 1302
#define IDC_FOLDER_EDIT 1303
#define IDC_FOLDER_BROWSE 1304
#define IDC_FOLDER_REQUIRED 1305
#define IDC_FOLDER_AVAILABLE 1306
#define IDC_FOLDER_WARNING 1307
#define IDC_PACKAGES_INTRO 1401
#define IDC_PACKAGES_TREE 1402
#define IDC_PACKAGES_REQUIRED 1403
#define IDC_READY_INTRO 1501
#define IDC_READY_SUMMARY 1502
#define IDC_PROGRESS_STATUS 1601
#define IDC_PROGRESS_BAR 1602
#define IDC_PROGRESS_ITEM 1603
#define IDC_FINISH_TEXT 1701
#define IDC_FINISH_DETAIL 1702

// Uninstaller
#define IDC_UNINSTALL_ICON 1801
#define IDC_UNINSTALL_TEXT 1802
#define IDC_UNINSTALL_BAR 1803
