#pragma once

#include "fmcommonform.h"

#include <QByteArray>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class TSetupData;

// The icon picker of the setup icons (caption "选择图标"): a file name, the file's icons with
// their pictures ("Icon 0", "Icon 1", ...) and the buttons Browse, OK and Cancel. OK accepts only
// an icon that has at least one image the setup runtime's first icon can take (same width,
// colour count and data size); the result is the chosen icon as an ICO file.
class TfmSetupIconPicker : public TfmCommonForm {
    Q_OBJECT

public:
    explicit TfmSetupIconPicker(TSetupData& data, QWidget* parent = nullptr);

    // Shows the file and lists its icons (none when it cannot be read).
    void LoadFile(const QString& fileName);
    const QString& FileName() const { return m_fileName; }

    // The chosen icon as the bytes of an ICO file; empty without a result.
    const QByteArray& Icon() const { return m_icon; }

    // The checks of OK; throws EVexorError with the message (PleaseSelectIcon, InvalidIconFile,
    // NoValidIconImage, or the runtime's read error) and sets Icon() when they pass.
    void CheckAndTakeIcon();

    QLineEdit* edFileName() const { return m_edFileName; }
    QListWidget* lvIcons() const { return m_lvIcons; }
    QPushButton* btnBrowse() const { return m_btnBrowse; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    // What OK does: the checks, then closes with OK; a failed check shows its message as an
    // error and the picker stays open (false).
    Q_INVOKABLE bool tryAccept();

public slots:
    void accept() override;

private:
    void browse();
    QString text(const char* key, const char* def) const;

    TSetupData& m_data;
    QString m_fileName;
    QByteArray m_icon;
    QLineEdit* m_edFileName;
    QListWidget* m_lvIcons;
    QPushButton* m_btnBrowse;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
