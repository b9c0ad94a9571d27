#pragma once

#include <QString>

#include <optional>

class TSetupData;

// A shortcut row's values as the shortcut dialog edits them.
struct TShortcutValues {
    int packageId = 0; // the package of the shortcut's folder (read only)
    int targetId = 0;
    int iconFileId = -1;
    int iconIndex = -1;
    QString name; // DisplayName
    QString params;
    QString url;
};

// The rules of a single shortcut row (ShortCuts) that the shortcut node needs besides the
// folder rules' adding, renaming, copying, moving and deleting: its caption and the property
// dialog's values. Reads never move a table's cursor.
class TShortcutRules {
public:
    explicit TShortcutRules(TSetupData& data) : m_data(data) {}

    // The row's DisplayName; empty when the row is missing.
    QString caption(int shortcutId) const;
    // The row's values with its folder's package; none when the shortcut or its folder is
    // missing.
    std::optional<TShortcutValues> shortcut(int shortcutId) const;
    // Stores the dialog's values (not the package); false when the row is missing.
    bool updateShortcut(int shortcutId, const TShortcutValues& values);

private:
    TSetupData& m_data;
};
