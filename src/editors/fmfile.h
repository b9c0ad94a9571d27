#pragma once

#include "basicdialog.h"

class QLineEdit;

// The file dialog, bound to a Files row: source path, visible, read-only, register,
// uninstall, replace option.
class TfmFile : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmFile(TSetupData& data, QWidget* parent = nullptr);

    // The file name's button: a file-open dialog starting at the current file name.
    void BrowseFile();

protected:
    // Refuses an empty file name (BlankFileNameError) and a path that another file of the same
    // folder has (FileAlreadyInFolder, naming the path).
    void checkInput() override;

private:
    QLineEdit* m_fileName = nullptr;
};
