#pragma once

#include "fmcommonform.h"

#include <QByteArray>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TSetupData;

// The setup icon settings (caption "安装程序图标设置"): for the setup program and for the
// uninstaller either the runtime's own icon or a custom icon picked from a file. The caller
// stores the choice with ApplyValues() after OK.
class TfmSetupIcon : public TfmCommonForm {
    Q_OBJECT

public:
    explicit TfmSetupIcon(TSetupData& data, QWidget* parent = nullptr);

    // One of the two sections.
    struct Section {
        QGroupBox* box = nullptr;
        QRadioButton* rbDefault = nullptr;
        QRadioButton* rbCustom = nullptr;
        QLabel* preview = nullptr;
        QPushButton* btnBrowse = nullptr;
        QByteArray icon; // ICO file bytes; empty = none
    };
    Section& SetupSection() { return m_setup; }
    Section& UninstallSection() { return m_uninstall; }

    // A section's icon as a picked icon: preview updated and "使用下面图标" checked.
    void SetIcon(Section& section, const QByteArray& icon);

    // Sets both project icons: cleared where "使用默认图标" is checked, else the section's icon.
    void ApplyValues();

    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    // What OK does: closes with the OK result (the caller stores the values).
    Q_INVOKABLE bool tryAccept() {
        accept();
        return true;
    }

    // The 32 x 32 picture of ICO file bytes; null when they cannot be read.
    static QPixmap Preview(const QByteArray& icon);

private:
    void buildSection(Section& section, const char* prefix, const char* title);
    void showIcon(Section& section, const QByteArray& icon);
    void browse(Section& section);

    TSetupData& m_data;
    Section m_setup;
    Section m_uninstall;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
