#pragma once

#include "fmcommonform.h"

#include <QtGlobal>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TSetupData;

// The build options dialog (caption "生成选项"): the output folder, the compression level and
// the volume size of the project, and the number of threads that compress builds (a setting of
// the program, Config.ini CompressionThreads; 0 shows as "all cores"). The dialog only shows
// values; the caller stores them with ApplyValues() after OK. The group "签名" holds the
// project's signing options (docs/signing.md): certificate and key or a PKCS#12 file, the name
// of the environment variable with the password (never the password), a time stamp server.
class TfmCompileOption : public TfmCommonForm {
    Q_OBJECT

public:
    explicit TfmCompileOption(TSetupData& data, QWidget* parent = nullptr);

    // Compression level of a list position of ComboCompressionLevel ("Default", "None",
    // "Fastest", "Max") and back; an unknown level shows as "Default".
    static int LevelOfPosition(int position);
    static int PositionOfLevel(int level);

    // Shows the project's output folder, volume size and compression level, and the threads.
    void LoadValues();
    // Selects the first volume size item whose text reads as `bytes`, else shows the number.
    void ShowVolumeSize(qint64 bytes);
    // The volume size typed or chosen; an unreadable text shows the InvalidVolumeSize warning
    // and gives 0 (a single file).
    qint64 VolumeSizeValue();
    // Stores output folder, volume size, compression level and threads in that order. A volume
    // size the project refuses (smaller than the setup runtime) throws after the output folder is
    // stored; the level and the threads are not changed then.
    void ApplyValues();

    QLineEdit* edOutPutFolder() const { return m_edOutPutFolder; }
    QToolButton* btnOutPutFolder() const { return m_btnOutPutFolder; }
    QComboBox* ComboCompressionLevel() const { return m_comboCompressionLevel; }
    QComboBox* ComboVolumeSize() const { return m_comboVolumeSize; }
    QSpinBox* SpinCompressionThreads() const { return m_spinCompressionThreads; }
    QGroupBox* gbSigning() const { return m_gbSigning; }
    QLineEdit* edSignCertificate() const { return m_edSignCertificate; }
    QLineEdit* edSignKey() const { return m_edSignKey; }
    QLineEdit* edSignPkcs12() const { return m_edSignPkcs12; }
    QLineEdit* edSignPasswordVariable() const { return m_edSignPasswordVariable; }
    QLineEdit* edSignTimestampUrl() const { return m_edSignTimestampUrl; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    // What OK does: closes with the OK result (the caller stores the values).
    Q_INVOKABLE bool tryAccept() {
        accept();
        return true;
    }

private:
    void chooseFolder();
    void buildSigningGroup();
    void chooseSigningFile(QLineEdit* edit, const char* filter);

    TSetupData& m_data;
    QLineEdit* m_edOutPutFolder;
    QToolButton* m_btnOutPutFolder;
    QComboBox* m_comboCompressionLevel;
    QComboBox* m_comboVolumeSize;
    QSpinBox* m_spinCompressionThreads;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    QGroupBox* m_gbSigning = nullptr;
    QLineEdit* m_edSignCertificate = nullptr;
    QLineEdit* m_edSignKey = nullptr;
    QLineEdit* m_edSignPkcs12 = nullptr;
    QLineEdit* m_edSignPasswordVariable = nullptr;
    QLineEdit* m_edSignTimestampUrl = nullptr;
};
