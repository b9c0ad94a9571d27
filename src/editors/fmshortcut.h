#pragma once

#include "basicdialog.h"

#include <QIcon>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class TFrameFilePicker;

// The shortcut dialog: target (picker), display name, parameters and icon.
class TfmShortCut : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmShortCut(TSetupData& data, QWidget* parent = nullptr);

    TFrameFilePicker* FrameFilePicker() const { return m_picker; }

    QString ShortcutName() const;
    void SetShortcutName(const QString& name);
    QString Params() const;
    void SetParams(const QString& params);
    int PackageId() const { return m_packageId; }
    // Also given to the picker.
    void SetPackageId(int id);
    int IconFileId() const { return m_iconFileId; }
    void SetIconFileId(int id) { m_iconFileId = id; }
    int IconIndex() const { return m_iconIndex; }
    // Refreshes the preview.
    void SetIconIndex(int index);

    // Opens the icon dialog (button "更改图标").
    void ChangeIcon();

    // 32-pixel pictures; image 0 is the preview of a folder target.
    const QList<QIcon>& ImageList() const { return m_imageList; }
    // The picture the preview shows (null when it shows nothing).
    QPixmap Preview() const;

protected:
    void lookApplied() override;
    void checkInput() override;

private:
    void targetChanged();
    void refreshPreview();

    TFrameFilePicker* m_picker = nullptr;
    QLabel* m_imgIcon = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_params = nullptr;
    QPushButton* m_changeIcon = nullptr;
    QList<QIcon> m_imageList;
    int m_packageId = 0;
    int m_iconFileId = -1;
    int m_iconIndex = -1;
};
