/*
 * Keeps each server text in both languages in one table and looks texts up by id. ServerText scans
 * kTexts for the entry with the matching id and returns its Chinese or English string, chosen by
 * IsChineseLanguage. The strings are stored as UTF-8 literals and converted to QString on every
 * call.
 */
#include "servertexts.h"

namespace {

// One table entry: both strings are UTF-8 literals.
struct TTextPair {
    TServerText id;
    const char* chinese;
    const char* english;
};

// clang-format off
const TTextPair kTexts[] = {
    {TServerText::Caption, "默认安装程序", "Default setup"},
    {TServerText::DialogCaption, "安装程序设置", "Setup settings"},
    {TServerText::Title, "窗口标题：", "Window title:"},
    {TServerText::Welcome, "欢迎信息", "Welcome"},
    {TServerText::License, "许可协议", "Licence"},
    {TServerText::Finish, "完成信息", "Finish"},
    {TServerText::DefaultFolder, "默认安装文件夹：", "Default folder:"},
    {TServerText::AllowChangeFolder, "允许用户更改安装文件夹", "Let the user change the folder"},
    {TServerText::Optionals, "可选安装项：", "Optional items:"},
    {TServerText::Ok, "确定", "OK"},
    {TServerText::Cancel, "取消", "Cancel"},
    {TServerText::DefaultTitle, "<PRODUCT_NAME> 安装程序", "<PRODUCT_NAME> Setup"},
    {TServerText::DefaultWelcomeText,
     "欢迎使用 <PRODUCT_NAME> 安装向导。\r\n本程序将把 <PRODUCT_NAME> 安装到您的计算机上。",
     "Welcome to the <PRODUCT_NAME> setup.\r\nThis program installs <PRODUCT_NAME> on your computer."},
    {TServerText::DefaultFinishText, "<PRODUCT_NAME> 已成功安装。",
     "<PRODUCT_NAME> has been installed."},
    {TServerText::BadArguments,
     "用法：<PROGRAM> caption|init|execute|compile|screenshot --language ID [--objects 文件] [--output 路径]",
     "Usage: <PROGRAM> caption|init|execute|compile|screenshot --language ID [--objects FILE] [--output PATH]"},
    {TServerText::CannotWrite, "无法写入文件 <FILE_NAME>", "Cannot write the file <FILE_NAME>"},
    {TServerText::CannotRead, "无法读取文件 <FILE_NAME>", "Cannot read the file <FILE_NAME>"},
};
// clang-format on

} // namespace

// Keeps only the primary-language bits. 2052 is 0x804, and 0x804 & 0x3FF is 4, so Chinese; 1033 is
// 0x409, giving 9, so English.
bool IsChineseLanguage(int languageId) {
    return (languageId & 0x3FF) == 0x04;
}

QString ServerText(TServerText id, int languageId) {
    for (const TTextPair& t : kTexts) {
        if (t.id == id)
            return QString::fromUtf8(IsChineseLanguage(languageId) ? t.chinese : t.english);
    }
    // An id with no table entry yields an empty string.
    return {};
}
