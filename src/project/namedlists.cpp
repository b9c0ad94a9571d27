/*
 * Holds fixed display-text lists and lets a language load overwrite them in place. rereadList
 * forms each element's key from the list key plus its number, counting from the list's first
 * number. element() maps a stored code back to a list position with the same first number, so the
 * two must agree for each list.
 */
#include "namedlists.h"

#include "dictionary.h"
#include "specialfolders.h"

namespace {

template <std::size_t N>
void rereadList(std::array<QString, N>& list, const TDictionary& dictionary, const char* key,
                int firstIndex) {
    // For SpecialFolderNames with firstIndex 1, element 0 is looked up as "SpecialFolderNames1"
    // and element 19 as "SpecialFolderNames20".
    const QString name = QString::fromLatin1(key);
    for (std::size_t i = 0; i < N; ++i)
        list[i] = dictionary.getText(name + QString::number(firstIndex + int(i)), list[i]);
}

template <std::size_t N>
QString element(const std::array<QString, N>& list, int index, int firstIndex) {
    const int i = index - firstIndex;
    // Codes outside the list give an empty string. For example, specialFolderName(0) gives i = -1
    // and specialFolderName(21) gives i = 20, and both are rejected.
    return (i >= 0 && i < int(N)) ? list[std::size_t(i)] : QString();
}

} // namespace

TNamedLists::TNamedLists()
    : m_regValueTypes{QStringLiteral(u"布尔值"),    QStringLiteral(u"货币"),
                      QStringLiteral(u"日期/时间"), QStringLiteral(u"浮点数"),
                      QStringLiteral(u"整数"),      QStringLiteral(u"字符串"),
                      QStringLiteral(u"二进制值"),  QStringLiteral(u"扩展字符串")},
      m_fileActionTypes{QStringLiteral(u"打开"), QStringLiteral(u"执行"), QStringLiteral(u"删除"),
                        QStringLiteral(u"注册组件"), QStringLiteral(u"文本处理")},
      m_executeTypes{QStringLiteral(u"复制完文件后执行"), QStringLiteral(u"安装前执行"),
                     QStringLiteral(u"安装完成后执行"), QStringLiteral(u"卸载前执行")},
      m_runtimeNames{QStringLiteral(u"MSSQL客户端"), QStringLiteral(u"BDE"),
                     QStringLiteral(u"微软数据访问组件(ADO)")} {
    // Folder numbers start at 1, so number n lands in slot n - 1.
    for (int number = 1; number <= SpecialFolderCount; ++number)
        m_specialFolderNames[std::size_t(number - 1)] = specialFolderDefaultName(number);
}

void TNamedLists::reread(const TDictionary& dictionary) {
    rereadList(m_regValueTypes, dictionary, RegValueTypesKey, 0);
    // Special folders are numbered from 1; every other list is numbered from 0.
    rereadList(m_specialFolderNames, dictionary, SpecialFolderNamesKey, 1);
    rereadList(m_fileActionTypes, dictionary, FileActionTypeKey, 0);
    rereadList(m_executeTypes, dictionary, ExecuteTypeKey, 0);
    rereadList(m_runtimeNames, dictionary, RuntimeNamesKey, 0);
}

QString TNamedLists::regValueType(int index) const {
    return element(m_regValueTypes, index, 0);
}

QString TNamedLists::specialFolderName(int number) const {
    return element(m_specialFolderNames, number, 1);
}

QString TNamedLists::fileActionType(int index) const {
    return element(m_fileActionTypes, index, 0);
}

QString TNamedLists::executeType(int index) const {
    return element(m_executeTypes, index, 0);
}

QString TNamedLists::runtimeName(int index) const {
    return element(m_runtimeNames, index, 0);
}
