#pragma once

#include "basicdialog.h"

class QLineEdit;
class TFrameIconPicker;

// The file type dialog: extension, type name and the icon (a file of the package limited to
// .exe, .dll and .ico, and the number of an icon in it).
class TfmFileType : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmFileType(TSetupData& data, QWidget* parent = nullptr);

    TFrameIconPicker* FrameIconPicker() const { return m_picker; }
    // edFileExt trimmed.
    QString FileExt() const;
    void SetFileExt(const QString& ext);
    // edTypeName trimmed.
    QString TypeName() const;
    void SetTypeName(const QString& name);

protected:
    void checkInput() override;
    void lookApplied() override;

private:
    QLineEdit* m_ext = nullptr;
    QLineEdit* m_typeName = nullptr;
    TFrameIconPicker* m_picker = nullptr;
};
