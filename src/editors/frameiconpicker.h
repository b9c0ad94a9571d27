#pragma once

#include "framefilepicker.h"

#include <QIcon>
#include <QList>

class TIconComboBox;

// The file picker with the icons of the picked file: ComboIcon lists them by number.
class TFrameIconPicker : public TFrameFilePicker {
    Q_OBJECT

public:
    explicit TFrameIconPicker(QWidget* parent = nullptr);

    // The base operation, then the icon list is rebuilt for the new target.
    void SetTarget(int id) override;

    // Number of the selected icon, -1 when none.
    int GetIconIndex() const;
    void SetIconIndex(int index);

    TIconComboBox* ComboIcon() const { return m_comboIcon; }
    // The icons of the current target file, in number order.
    const QList<QIcon>& ImageList() const { return m_images; }

protected:
    void targetChangedByUser() override;

private:
    void rebuildIcons();

    QLabel* m_labelIcon = nullptr;
    TIconComboBox* m_comboIcon = nullptr;
    QList<QIcon> m_images;
};
