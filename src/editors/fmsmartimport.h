#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TSetupData;

// Collects the settings for importing a directory tree into a folder: the source directory,
// whether to descend, an include or exclude list of extensions, and whether to import into the
// folder itself or into a new subfolder named after the directory.
class TfmSmartImport : public QDialog {
    Q_OBJECT

public:
    explicit TfmSmartImport(TSetupData& data, QWidget* parent = nullptr);

    // Read after OK.
    QString Directory() const;
    bool IntoNewFolder() const;
    bool IncludeSubFolders() const;
    bool IncludeList() const;
    QStringList Extensions() const;

    // Button "加入": adds the extension typed in EditFileExt.
    void AddExtension();
    // The Delete key in the list: removes the selected entries.
    void DeleteSelectedExtensions();
    // The folder button: a folder chooser titled "查找文件夹".
    void BrowseFolder();

    // OK: refuses an empty directory (message shown, dialog stays open).
    Q_INVOKABLE bool tryAccept();
    const QString& lastError() const { return m_lastError; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSetupData& m_data;
    QLineEdit* m_folder = nullptr;
    QCheckBox* m_includeSub = nullptr;
    QRadioButton* m_include = nullptr;
    QRadioButton* m_exclude = nullptr;
    QLineEdit* m_ext = nullptr;
    QPushButton* m_add = nullptr;
    QListWidget* m_list = nullptr;
    QRadioButton* m_intoCurrent = nullptr;
    QRadioButton* m_intoNew = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QString m_lastError;
};
