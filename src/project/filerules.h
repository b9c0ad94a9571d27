#pragma once

#include <QList>
#include <QString>

#include <functional>

class TSetupData;

// The rules of a single file row (Files) that the file node needs besides the folder rules'
// adding, copying, moving and deleting: its caption and the property dialog's edit, whose
// shared options can be carried over to other files. Reads never move the table's cursor.
class TFileRules {
public:
    explicit TFileRules(TSetupData& data) : m_data(data) {}

    bool fileExists(int fileId) const;
    // The file-name part of the row's file_name; empty when the row is missing.
    QString caption(int fileId) const;
    // Puts the file row into edit mode and calls `edit` (the property dialog, which works on
    // the current row); true posts it, false (or an exception) cancels it. False when the row
    // is missing or the edit was cancelled.
    bool editFile(int fileId, const std::function<bool()>& edit);
    // Copies visible, readonly, Uninstall and ReplaceOption of file `fromId` to each file of
    // `toIds` (missing rows and `fromId` itself are skipped).
    void copySharedOptions(int fromId, const QList<int>& toIds);

private:
    TSetupData& m_data;
};
