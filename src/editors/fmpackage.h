#pragma once

#include "basicdialog.h"

// The package dialog, bound to a Packages row: name, visible, default, Customizable.
class TfmPackage : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmPackage(TSetupData& data, QWidget* parent = nullptr);

protected:
    void checkInput() override;
};
