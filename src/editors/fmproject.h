#pragma once

#include "basicdialog.h"
#include "editors.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The project dialog: the parameters that describe the product being installed. It works on
// copies of the values; the caller stores them after OK.
class TfmProject : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmProject(TSetupData& data, QWidget* parent = nullptr);

    // Sets the controls in the caller's order: company and product (which compute a default
    // installation path) before the stored installation path.
    void SetProperties(const Editors::TProjectProperties& values);
    // Text values trimmed.
    Editors::TProjectProperties Properties() const;

    int IconTarget() const { return m_iconTarget; }
    int IconIndex() const { return m_iconIndex; }
    // Each refreshes the preview.
    void SetIconTarget(int fileId);
    void SetIconIndex(int index);

    // The project number's pop-up menu entries.
    void NewProjectId();
    void EditProjectId();
    void EndEditProjectId();

    // Opens the icon dialog (button "更改图标").
    void ChangeIcon();

    // The choices of the default installation path, in order.
    static QStringList DefaultPathChoices();

protected:
    void checkInput() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addEdit(const char* name, const char* labelName, const QString& label);
    void updateDefaultPath();
    void refreshPreview();
    void setProjectIdReadOnly(bool readOnly);

    QLabel* m_imgIcon = nullptr;
    QLineEdit* m_edProjectId = nullptr;
    QToolButton* m_btnProjectId = nullptr;
    QMenu* m_popup = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_product = nullptr;
    QLineEdit* m_version = nullptr;
    QLineEdit* m_publisher = nullptr;
    QLineEdit* m_helpLink = nullptr;
    QLineEdit* m_contact = nullptr;
    QLineEdit* m_support = nullptr;
    QLineEdit* m_readme = nullptr;
    QLineEdit* m_update = nullptr;
    QLineEdit* m_comments = nullptr;
    QComboBox* m_defaultPath = nullptr;
    QCheckBox* m_patch = nullptr;
    QCheckBox* m_uninstall = nullptr;
    QPushButton* m_changeIcon = nullptr;
    class QGridLayout* m_grid = nullptr;
    int m_iconTarget = -1;
    int m_iconIndex = -1;
};
