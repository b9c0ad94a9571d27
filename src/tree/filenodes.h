#pragma once

#include "setupobject.h"

// A file to install (row of Files), shown only in its folder's list. Id = the file row.
class TsoFile : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoFile, TSetupObject, SoType::File)

    // Options 7: cut, copy, delete.
    explicit TsoFile(TSetupData& data, const QString& text = {});

    // The file-name part of file_name.
    QString GetCaption() override;
    // Deletes the row, the shortcuts and commands that target the file, its Optionals row and
    // the list items of all of them.
    static void DeleteItem(TSetupData& data, int id);
    // Into a TsoFolder target; never a second row of the same file_name in one folder.
    static void CopyItem(TSetupData& data, int id, TSetupObject* target);
    static void MoveItem(TSetupData& data, int id, TSetupObject* target);
    // The file dialog; OK copies visible, readonly, Uninstall and ReplaceOption to the other
    // selected files of the list.
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then miProperty and miCreateShortcut.
    void BuildMenu(QMenu* menu) override;

    // A shortcut to this file in its own folder. Returns its id, 0 when the file is gone.
    int CreateShortcut();
};

// A shortcut to create (row of ShortCuts), shown only in its folder's list.
class TsoShortCut : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoShortCut, TSetupObject, SoType::ShortCut)

    explicit TsoShortCut(TSetupData& data, const QString& text = {});

    QString GetCaption() override;
    // Stores the text, trimmed, in DisplayName (no character check); a blank one is refused
    // (BlankNameError).
    void SetCaption(const QString& caption) override;
    int CaptionLimit() override;
    // Options 15: cut, copy, delete, rename.
    void Attach(QTreeWidgetItem* node) override;
    static void DeleteItem(TSetupData& data, int id);
    // Only into a folder of the shortcut's own package.
    static void CopyItem(TSetupData& data, int id, TSetupObject* target);
    // Into another package's folder the shortcut is deleted.
    static void MoveItem(TSetupData& data, int id, TSetupObject* target);
    // The shortcut dialog over the row's values.
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then miProperty.
    void BuildMenu(QMenu* menu) override;
};
