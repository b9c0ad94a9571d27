#pragma once

#include "framebasic.h"

#include <QString>

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TSetupData;

// Picks the target of a shortcut or command: a position (the package's files heading, one of
// its folders, or the other-locations entry) and a target in that position (a file, optionally
// a subfolder, or a typed location such as a path macro or an internet address).
//
// Target ids: -1 none, -2 the text of ComboTarget (other locations), otherwise the id of a
// Files row (or of a Folders row when folders are allowed).
class TFrameFilePicker : public TFrameBasic {
    Q_OBJECT

public:
    // What a position entry stands for: the package's files heading, a folder, or (none) the
    // other-locations entry.
    enum PositionKind { pkNone = 0, pkFiles = 1, pkFolder = 2 };

    explicit TFrameFilePicker(QWidget* parent = nullptr);
    ~TFrameFilePicker() override;

    // Set these before SetTarget.
    void SetSetupData(TSetupData* data) { m_data = data; }
    TSetupData* SetupData() const { return m_data; }
    void SetPackageId(int id) { m_packageId = id; }
    int PackageId() const { return m_packageId; }
    // When not empty, only files whose extension occurs in it are offered (".exe;.dll;.ico").
    void SetExtensions(const QString& extensions) { m_extensions = extensions; }
    const QString& Extensions() const { return m_extensions; }
    void SetShowOther(bool on) { m_showOther = on; }
    bool ShowOther() const { return m_showOther; }
    void SetAllowFolders(bool on) { m_allowFolders = on; }
    bool AllowFolders() const { return m_allowFolders; }
    // The bytes a typed target may take (the size of the field that stores it); 0: no limit.
    void SetTargetByteLimit(int maxBytes);

    // Fills the positions and selects the position and target of `id`.
    virtual void SetTarget(int id);
    int GetTarget() const;
    // The text of ComboTarget (stored as URL by the callers).
    QString TargetText() const;
    void SetTargetText(const QString& text);

    QComboBox* ComboPosition() const { return m_comboPosition; }
    QComboBox* ComboTarget() const { return m_comboTarget; }
    // The position tree shown by ComboPosition's drop-down, built from the folder table.
    QTreeWidget* PositionTree() const { return m_tree; }
    QTreeWidgetItem* CurrentPosition() const { return m_position; }

    // What the user does: choose a position entry (fills its targets), or pick target item
    // `index` (reported by TargetChanged, like typing in the target box).
    void ChoosePosition(QTreeWidgetItem* entry);
    void ChooseTarget(int index);

    static PositionKind kindOf(const QTreeWidgetItem* entry);
    static int idOf(const QTreeWidgetItem* entry);

signals:
    // The user picked a target item or typed a target.
    void TargetChanged();

protected:
    // Runs after the user changed the target, before TargetChanged is emitted.
    virtual void targetChangedByUser() {}

private:
    void fillPositions();
    void selectPosition(QTreeWidgetItem* entry);
    void fillTargets();
    void userChangedTarget();

    TSetupData* m_data = nullptr;
    int m_packageId = 0;
    QString m_extensions;
    bool m_showOther = false;
    bool m_allowFolders = false;
    int m_targetByteLimit = 0;

    QLabel* m_labelPosition = nullptr;
    QLabel* m_labelTarget = nullptr;
    QComboBox* m_comboPosition = nullptr;
    QComboBox* m_comboTarget = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_position = nullptr;
    bool m_filling = false;
};
