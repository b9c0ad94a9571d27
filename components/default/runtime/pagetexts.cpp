/*
 * Keeps the runtime's texts in one table of id, Chinese text and English text, with three helpers
 * over it. PageText looks up an id and picks a language. FillText replaces "{name}" placeholders
 * with the values it is given. SizeText turns a byte count into a short size. The wizard usually
 * fetches a text with PageText and passes it straight to FillText. A static_assert ties the
 * table's length to TPageText::Count, so an enum value without a line, or a line without a value,
 * stops the build. It does not check that ids are distinct or listed in order.
 */
#include "pagetexts.h"

#include <cstdio>

namespace {

// One line of the table: the id it answers for and its two translations. Both are wide string
// literals, so the pointers PageText returns stay valid for the whole run of the program.
struct TTextPair {
    TPageText id;
    // Returned when PageText is asked for Chinese. Neither column falls back to the other, so both
    // must be filled on every line.
    const wchar_t* chinese;
    const wchar_t* english;
};

// clang-format off
const TTextPair kTexts[] = {
    {TPageText::Back, L"< 上一步(&B)", L"< &Back"},
    {TPageText::Next, L"下一步(&N) >", L"&Next >"},
    {TPageText::Install, L"安装(&I)", L"&Install"},
    {TPageText::Cancel, L"取消", L"Cancel"},
    {TPageText::Finish, L"完成(&F)", L"&Finish"},
    {TPageText::Browse, L"浏览(&R)...", L"B&rowse..."},
    {TPageText::Close, L"关闭(&C)", L"&Close"},
    {TPageText::Uninstall, L"卸载(&U)", L"&Uninstall"},

    {TPageText::DefaultTitle, L"<PRODUCT_NAME> 安装程序", L"<PRODUCT_NAME> Setup"},
    {TPageText::DefaultWelcomeText,
     L"欢迎使用 <PRODUCT_NAME> 安装向导。\r\n本程序将把 <PRODUCT_NAME> 安装到您的计算机上。",
     L"Welcome to the <PRODUCT_NAME> setup.\r\nThis program installs <PRODUCT_NAME> on your computer."},
    {TPageText::DefaultFinishText, L"<PRODUCT_NAME> 已成功安装。",
     L"<PRODUCT_NAME> has been installed."},

    {TPageText::WelcomeTitle, L"欢迎", L"Welcome"},
    {TPageText::WelcomeSubtitle, L"本向导将引导您完成 {product} 的安装。",
     L"This wizard guides you through the installation of {product}."},
    {TPageText::WelcomeHint,
     L"建议您在继续之前关闭其他所有应用程序。\r\n单击“下一步”继续，或单击“取消”退出安装程序。",
     L"Please close all other applications before you continue.\r\nClick Next to continue, or Cancel to quit Setup."},
    {TPageText::LicenceTitle, L"许可协议", L"Licence Agreement"},
    {TPageText::LicenceSubtitle, L"安装 {product} 之前，请阅读以下许可协议。",
     L"Please read the licence agreement before you install {product}."},
    {TPageText::LicenceIntro, L"您必须接受协议中的条款才能继续安装。",
     L"You must accept the terms of the agreement to continue."},
    {TPageText::LicenceAccept, L"我接受协议(&A)", L"I &accept the agreement"},
    {TPageText::LicenceDecline, L"我不接受协议(&D)", L"I &do not accept the agreement"},
    {TPageText::FolderTitle, L"安装位置", L"Installation Folder"},
    {TPageText::FolderSubtitle, L"选择 {product} 的安装文件夹。",
     L"Choose the folder to install {product} into."},
    {TPageText::FolderIntro,
     L"安装程序将把 {product} 安装到以下文件夹。\r\n要安装到其他文件夹，请输入文件夹或单击“浏览”。",
     L"Setup installs {product} into the following folder.\r\nTo install into another folder, type it or click Browse."},
    {TPageText::FolderIntroFixed, L"安装程序将把 {product} 安装到以下文件夹。",
     L"Setup installs {product} into the following folder."},
    {TPageText::FolderGroup, L"目标文件夹", L"Destination folder"},
    {TPageText::SpaceRequired, L"所需空间：{size}", L"Space required: {size}"},
    {TPageText::SpaceAvailable, L"可用空间：{size}", L"Space available: {size}"},
    {TPageText::SpaceUnknown, L"可用空间：未知", L"Space available: unknown"},
    {TPageText::SpaceTooSmall, L"所选驱动器上的空间不足。", L"There is not enough space on the chosen drive."},
    {TPageText::FolderBrowseTitle, L"选择 {product} 的安装文件夹：",
     L"Choose the folder to install {product} into:"},
    {TPageText::FolderInvalid,
     L"“{folder}”不是有效的文件夹。请输入完整的路径，例如 C:\\{product}。",
     L"\"{folder}\" is not a valid folder. Type a full path, for example C:\\{product}."},
    {TPageText::FolderNoSpace,
     L"所选驱动器只有 {free} 可用空间，少于所需的 {size}。\r\n仍要继续吗？",
     L"The chosen drive has {free} free, less than the {size} needed.\r\nContinue anyway?"},
    {TPageText::PackagesTitle, L"选择组件", L"Choose Components"},
    {TPageText::PackagesSubtitle, L"选择要安装 {product} 的哪些组件。",
     L"Choose which parts of {product} to install."},
    {TPageText::PackagesIntro,
     L"勾选要安装的组件，清除不想安装的组件。灰色的组件不能更改。",
     L"Check the components to install and clear the ones you do not want. Grey ones cannot be changed."},
    {TPageText::PackageItem, L"{name}（{size}）", L"{name} ({size})"},
    {TPageText::ReadyTitle, L"准备安装", L"Ready to Install"},
    {TPageText::ReadySubtitle, L"安装程序已准备好在您的计算机上安装 {product}。",
     L"Setup is ready to install {product} on your computer."},
    {TPageText::ReadyIntro, L"单击“安装”开始安装；要查看或更改设置，请单击“上一步”。",
     L"Click Install to begin, or Back to review or change the settings."},
    {TPageText::ReadyFolder, L"安装文件夹：", L"Installation folder:"},
    {TPageText::ReadyUpdate, L"更新已安装的 {product}", L"Update of the installed {product}"},
    {TPageText::ReadyPackages, L"组件：", L"Components:"},
    {TPageText::ReadySpace, L"所需空间：", L"Space required:"},
    {TPageText::ProgressTitle, L"正在安装", L"Installing"},
    {TPageText::ProgressSubtitle, L"正在安装 {product}，请稍候。",
     L"Please wait while {product} is being installed."},
    {TPageText::ProgressPreparing, L"正在准备安装...", L"Preparing the installation..."},
    {TPageText::ProgressInstalling, L"正在安装：", L"Installing:"},
    {TPageText::ProgressCancelling, L"正在取消，撤销已做的更改...",
     L"Cancelling; undoing the changes made so far..."},
    {TPageText::FinishTitle, L"安装完成", L"Installation Complete"},
    {TPageText::FinishSubtitle, L"{product} 已安装到您的计算机上。",
     L"{product} has been installed on your computer."},
    {TPageText::FinishRestart,
     L"有文件正在使用，将在计算机重新启动时替换。请重新启动计算机以完成安装。",
     L"A file in use is replaced when the computer restarts. Restart the computer to complete the installation."},
    {TPageText::FailedTitle, L"安装失败", L"Installation Failed"},
    {TPageText::FailedSubtitle, L"{product} 未能安装。", L"{product} could not be installed."},
    {TPageText::FailedText,
     L"安装过程中出现错误。安装程序已撤销所做的全部更改，您的计算机保持原样。",
     L"An error stopped the installation. Setup has undone every change it made; your computer is as it was."},
    {TPageText::CancelledTitle, L"安装已取消", L"Installation Cancelled"},
    {TPageText::CancelledSubtitle, L"{product} 未安装。", L"{product} was not installed."},
    {TPageText::CancelledText,
     L"安装已被取消。安装程序已撤销所做的全部更改，您的计算机保持原样。",
     L"The installation was cancelled. Setup has undone every change it made; your computer is as it was."},

    {TPageText::ConfirmQuit, L"确实要退出 {product} 安装程序吗？",
     L"Do you really want to quit the {product} setup?"},
    {TPageText::ConfirmCancel, L"确实要取消安装吗？已做的更改将被撤销。",
     L"Do you really want to cancel the installation? The changes made so far are undone."},
    {TPageText::ReplaceNewer,
     L"您计算机上的这个文件比安装程序中的更新：\r\n\r\n{file}\r\n\r\n要用安装程序中较旧的文件替换它吗？\r\n单击“取消”将取消安装。",
     L"This file on your computer is newer than the one in the setup:\r\n\r\n{file}\r\n\r\nReplace it with the older file of the setup?\r\nCancel stops the installation."},
    {TPageText::VolumeMissing,
     L"找不到安装程序的一部分：\r\n\r\n{file}\r\n\r\n单击“确定”选择这个文件，单击“取消”停止安装。",
     L"A part of the setup was not found:\r\n\r\n{file}\r\n\r\nClick OK to choose the file, or Cancel to stop the installation."},
    {TPageText::VolumeFilter, L"安装程序分卷", L"Setup volume"},
    {TPageText::AllFiles, L"所有文件", L"All files"},
    {TPageText::SetupCaption, L"安装程序", L"Setup"},
    {TPageText::CannotRead, L"无法读取安装程序的数据：\r\n{error}",
     L"Cannot read the setup's data:\r\n{error}"},
    {TPageText::UnknownArgument,
     L"不认识的命令行参数：{argument}\r\n\r\n用法：Setup.exe [/S] [/LOG=文件] [/D=文件夹]",
     L"Unknown command line argument: {argument}\r\n\r\nUsage: Setup.exe [/S] [/LOG=file] [/D=folder]"},

    {TPageText::UninstallCaption, L"卸载", L"Uninstall"},
    {TPageText::UninstallConfirm,
     L"确实要从您的计算机上删除安装在以下文件夹中的程序及其全部组件吗？\r\n\r\n{folder}",
     L"Remove the program installed in this folder, with all its components, from your computer?\r\n\r\n{folder}"},
    {TPageText::Uninstalling, L"正在卸载，请稍候...", L"Uninstalling; please wait..."},
    {TPageText::Uninstalled, L"程序已从您的计算机上删除。", L"The program was removed from your computer."},
    {TPageText::UninstallFailed, L"卸载失败：\r\n{error}", L"The uninstall failed:\r\n{error}"},

    {TPageText::DatabaseFolderTitle,
     L"选择 SQL Server 数据库“{name}”的文件所在的文件夹（取消则使用服务器的默认文件夹）：",
     L"Choose the folder for the files of the SQL Server database \"{name}\" (Cancel: the server's default folders):"},
};
// clang-format on

static_assert(sizeof kTexts / sizeof kTexts[0] == std::size_t(TPageText::Count),
              "every page text has its line in the table");

} // namespace

// Scans kTexts from its start and returns the first line whose id matches. The table's order
// therefore does not matter, and with a duplicate id the earlier line wins. The cost is a linear
// search per call, which is small against the size of the table.
const wchar_t* PageText(TPageText id, bool chinese) {
    for (const TTextPair& t : kTexts)
        if (t.id == id)
            return chinese ? t.chinese : t.english;
    // Reached only for an id with no line, such as TPageText::Count. Callers get an empty string
    // rather than a null pointer, so FillText and the window text calls can take the result as it
    // is.
    return L"";
}

// Handles the values one at a time, in the order given, and replaces each key everywhere before
// looking for the next one. A value that contains a later key, e.g. {name} = "{size}", therefore
// has that key replaced too, while keys earlier in the list are not searched again. Placeholders
// with no entry in `values` stay in the text unchanged.
std::wstring FillText(std::wstring text,
                      const std::vector<std::pair<std::wstring_view, std::wstring>>& values) {
    for (const auto& [name, value] : values) {
        // The name "product" gives the key "{product}".
        const std::wstring key = L"{" + std::wstring(name) + L"}";
        // The next search starts just past the inserted value, so a value that contains its own
        // key, e.g. {product} = "A {product}", is not replaced again and again. Trace of
        // "x{size}y" with size "12 KB": the key is found at 1, six characters become "12 KB", and
        // the search goes on from 1 + 5 = 6, giving "x12 KBy".
        for (std::size_t at = text.find(key); at != std::wstring::npos;
             at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Chooses the unit from the size in units of 1024 bytes: below 1000 KB it prints whole kilobytes,
// below 1000 * 1024 KB megabytes with one decimal, and above that gigabytes with two. The limits
// are 1000 rather than 1024, so 1,024,000 bytes (exactly 1000 KB) is not below 1000 and prints as
// 1000 / 1024 = 0.977, shown as "1.0 MB".
std::wstring SizeText(unsigned long long bytes) {
    const double kb = double(bytes) / 1024.0;
    // 64 characters hold the longest result. Even the largest unsigned long long is 17179869184
    // GB, which prints in about 17 characters.
    wchar_t buffer[64];
    // Kilobytes are rounded up, so any non-zero count shows at least "1 KB": 1 byte gives (1 +
    // 1023) / 1024 = 1. Only 0 bytes gives "0 KB". Near the limit the rounding can print "1000
    // KB", e.g. for 1,023,000 bytes.
    if (kb < 1000.0)
        std::swprintf(buffer, 64, L"%llu KB", (bytes + 1023) / 1024);
    else if (kb < 1000.0 * 1024.0)
        std::swprintf(buffer, 64, L"%.1f MB", kb / 1024.0);
    else
        std::swprintf(buffer, 64, L"%.2f GB", kb / (1024.0 * 1024.0));
    return buffer;
}
