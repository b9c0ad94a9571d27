#pragma once

#include <QString>
#include <QStringList>

#include <array>

class TDictionary;

// The fixed-length text lists whose elements are re-read from the dictionary at every language
// load: element i of a list has the key "<list key>" + i. The numbers are the codes stored in
// the project tables.
class TNamedLists {
public:
    // Key names of the lists.
    static constexpr const char* RegValueTypesKey = "RegValueTypes";
    static constexpr const char* SpecialFolderNamesKey = "SpecialFolderNames";
    static constexpr const char* FileActionTypeKey = "sFileActionType";
    static constexpr const char* ExecuteTypeKey = "sExecuteType";
    static constexpr const char* RuntimeNamesKey = "sRuntimeNames";

    // Every list holds its built-in Chinese defaults.
    TNamedLists();

    // Replaces each element by the dictionary's value of its key, with the element's current
    // text as the default: a key the dictionary lacks keeps the text of the previous language.
    void reread(const TDictionary& dictionary);

    // Registry value types 0 .. 7.
    QString regValueType(int index) const;
    // Special folder display names 1 .. 20.
    QString specialFolderName(int number) const;
    // Command actions 0 .. 4.
    QString fileActionType(int index) const;
    // Command stages 0 .. 3.
    QString executeType(int index) const;
    // Runtime names 0 .. 2.
    QString runtimeName(int index) const;

    // Whole lists in index order (special folder names: element 0 is number 1).
    QStringList regValueTypes() const { return toList(m_regValueTypes); }
    QStringList specialFolderNames() const { return toList(m_specialFolderNames); }
    QStringList fileActionTypes() const { return toList(m_fileActionTypes); }
    QStringList executeTypes() const { return toList(m_executeTypes); }
    QStringList runtimeNames() const { return toList(m_runtimeNames); }

private:
    template <std::size_t N> static QStringList toList(const std::array<QString, N>& list) {
        return QStringList(list.begin(), list.end());
    }

    std::array<QString, 8> m_regValueTypes;
    std::array<QString, 20> m_specialFolderNames;
    std::array<QString, 5> m_fileActionTypes;
    std::array<QString, 4> m_executeTypes;
    std::array<QString, 3> m_runtimeNames;
};
