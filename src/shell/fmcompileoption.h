#pragma once

#include "fmcommonform.h"

#include <QtGlobal>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TSetupData;

// The build options dialog (caption "生成选项"): the output folder, the compression level and
// the volume size of the project, and the number of threads that compress builds (a setting of
// the program, Config.ini CompressionThreads; 0 shows as "all cores"). The dialog only shows
// values; the caller stores them with ApplyValues() after OK.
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
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    // What OK does: closes with the OK result (the caller stores the values).
    Q_INVOKABLE bool tryAccept() {
        accept();
        return true;
    }

private:
    void chooseFolder();

    TSetupData& m_data;
    QLineEdit* m_edOutPutFolder;
    QToolButton* m_btnOutPutFolder;
    QComboBox* m_comboCompressionLevel;
    QComboBox* m_comboVolumeSize;
    QSpinBox* m_spinCompressionThreads;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
