/*
 * Maps the special folder numbers to their macro text and built-in display name through one table,
 * indexed by number minus one. The file picker's target list and the folding of the system folder
 * are built from the same macros. Lookups by number return empty text outside 1 ..
 * SpecialFolderCount. Lookup by macro scans the table in order and returns the first exact match.
 */
#include "specialfolders.h"

namespace {

struct SpecialFolder {
    const char16_t* macro;
    const char16_t* displayName;
};

// Index = number - 1.
constexpr SpecialFolder Folders[SpecialFolderCount] = {
    {u"<INSTALL>", u"应用程序文件夹"},
    {u"<PROGRAMS>", u"用户的“程序”菜单"},
    {u"<DESKTOP>", u"用户的桌面"},
    {u"<SYSTEM>", u"系统文件夹"},
    {u"<START_MENU>", u"用户的“开始”菜单"},
    {u"<COMMON_DESKTOP>", u"公共桌面"},
    {u"<COMMON_START_MENU>", u"公共“开始”菜单"},
    {u"<COMMON_PROGRAMS>", u"公共“程序”菜单"},
    {u"<COMMON_STARTUP>", u"公共“启动”菜单"},
    {u"<COMMON_FILES>", u"Common Files文件夹"},
    {u"<FONTS>", u"Fonts文件夹"},
    {u"<PROGRAM_FILES>", u"Program Files文件夹"},
    {u"<APPLICATION_DATA>", u"用户的ApplicationData文件夹"},
    {u"<FAVORITES>", u"用户的收藏夹"},
    {u"<SENTTO>", u"用户的“发送到”文件夹"},
    {u"<STARTUP>", u"用户的“启动”文件夹"},
    {u"<TEMPLATES>", u"用户的Templates文件夹"},
    {u"<WINDOWS>", u"Windows文件夹"},
    {u"<TEMP>", u"临时文件夹"},
    {u"<CUSTOM>", u"自定义文件夹"},
};

bool inRange(int number) {
    return number >= 1 && number <= SpecialFolderCount;
}

} // namespace

QString specialFolderMacro(int number) {
    return inRange(number) ? QString::fromUtf16(Folders[number - 1].macro) : QString();
}

QString specialFolderDefaultName(int number) {
    return inRange(number) ? QString::fromUtf16(Folders[number - 1].displayName) : QString();
}

int specialFolderNumber(QStringView macro) {
    for (int i = 0; i < SpecialFolderCount; ++i) {
        // The comparison is exact and case-sensitive, so "<install>" gives 0.
        if (macro == QStringView(Folders[i].macro))
            return i + 1;
    }
    return 0;
}

QStringList filePickerTargets() {
    QStringList targets;
    targets.reserve(SpecialFolderCount + 1);
    targets.append(MacroUninstall.toString());
    // The loop stops before sfCustom, so "<CUSTOM>" is not offered. The list holds 1 + 19 + 1 = 21
    // entries, which matches the reserve.
    for (int number = 1; number < sfCustom; ++number)
        targets.append(specialFolderMacro(number));
    targets.append(MacroSetupSource.toString());
    return targets;
}

QString foldSystemFolder(QString value, const QString& systemFolder) {
    if (systemFolder.isEmpty())
        return value;
    // Every occurrence is replaced, whatever its case. For example, with systemFolder
    // "C:\Windows\System32", "c:\windows\system32\x.dll" becomes "<SYSTEM>\x.dll". value is taken
    // by copy so that it can be changed in place and returned.
    return value.replace(systemFolder, MacroSystem.toString(), Qt::CaseInsensitive);
}
