#pragma once

#include "basicdialog.h"

class QCheckBox;
class QLineEdit;
class TFrameFilePicker;

// The verb dialog of a file type: the verb, its display text, the program that carries it out
// (an .exe file of the package, optional), its parameter and the default flag.
class TfmFileTypeCommand : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmFileTypeCommand(TSetupData& data, QWidget* parent = nullptr);

    TFrameFilePicker* FrameFilePicker() const { return m_picker; }
    // Each trimmed.
    QString Verb() const;
    void SetVerb(const QString& verb);
    QString Caption() const;
    void SetCaption(const QString& caption);
    QString Param() const;
    void SetParam(const QString& param);
    bool IsDefault() const;
    void SetDefault(bool on);

protected:
    void checkInput() override;
    void lookApplied() override;

private:
    QLineEdit* m_verb = nullptr;
    QLineEdit* m_caption = nullptr;
    TFrameFilePicker* m_picker = nullptr;
    QLineEdit* m_param = nullptr;
    QCheckBox* m_default = nullptr;
};
