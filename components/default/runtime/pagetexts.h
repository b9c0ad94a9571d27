#pragma once

// The setup runtime's own texts (buttons, captions, messages) in its two languages, side by
// side in pagetexts.cpp. Chinese when the user's UI language is Chinese, English for every
// other. Texts of the pages that the component's settings hold (title, welcome, licence, finish)
// come from the settings instead. Plain C++: the host tests check the table.
//
// Placeholders in braces are replaced by the caller: {product}, {size}, {free}, {folder},
// {file}, {error}, {name}, {argument}.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TPageText {
    // buttons
    Back,
    Next,
    Install,
    Cancel,
    Finish,
    Browse,
    Close,
    Uninstall,
    // what the settings block holds, for a block without them
    DefaultTitle,
    DefaultWelcomeText,
    DefaultFinishText,
    // pages
    WelcomeTitle,
    WelcomeSubtitle,
    WelcomeHint,
    LicenceTitle,
    LicenceSubtitle,
    LicenceIntro,
    LicenceAccept,
    LicenceDecline,
    FolderTitle,
    FolderSubtitle,
    FolderIntro,
    FolderIntroFixed,
    FolderGroup,
    SpaceRequired,
    SpaceAvailable,
    SpaceUnknown,
    SpaceTooSmall,
    FolderBrowseTitle,
    FolderInvalid,
    FolderNoSpace,
    PackagesTitle,
    PackagesSubtitle,
    PackagesIntro,
    PackageItem,
    ReadyTitle,
    ReadySubtitle,
    ReadyIntro,
    ReadyFolder,
    ReadyUpdate,
    ReadyPackages,
    ReadySpace,
    ProgressTitle,
    ProgressSubtitle,
    ProgressPreparing,
    ProgressInstalling,
    ProgressCancelling,
    FinishTitle,
    FinishSubtitle,
    FinishRestart,
    FailedTitle,
    FailedSubtitle,
    FailedText,
    CancelledTitle,
    CancelledSubtitle,
    CancelledText,
    // questions and messages
    ConfirmQuit,
    ConfirmCancel,
    ReplaceNewer,
    VolumeMissing,
    VolumeFilter,
    AllFiles,
    SetupCaption,
    CannotRead,
    UnknownArgument,
    // the uninstaller
    UninstallCaption,
    UninstallConfirm,
    Uninstalling,
    Uninstalled,
    UninstallFailed,
    // a SQL Server database's folder (SelectDBPath)
    DatabaseFolderTitle,
    Count
};

// The text of `id` in Chinese or English.
const wchar_t* PageText(TPageText id, bool chinese);

// `text` with each "{name}" of `values` replaced.
std::wstring FillText(std::wstring text,
                      const std::vector<std::pair<std::wstring_view, std::wstring>>& values);

// A byte count for people: "0 KB", "12 KB", "3.4 MB", "1.20 GB" (units of 1024).
std::wstring SizeText(unsigned long long bytes);
