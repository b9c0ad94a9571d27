#pragma once

#include "fmcommonform.h"

#include "update/downloadthread.h"

#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class TSetupData;

// The download window of the tool's update (caption "下载", no title bar buttons, centred on
// the screen): the state of the transfer, a bar counted in bytes and "取消". Start() creates and
// starts a TDownloadThread; the window shows its progress, asks its retry questions and shows
// its messages, and when the thread has ended starts the downloaded program (when it was
// checked) with "/w:<process id>" and closes itself. "取消", Escape and closing the window ask
// the running thread to stop; the window closes when the thread has ended.
class TfmDownload : public TfmCommonForm {
    Q_OBJECT

public:
    explicit TfmDownload(TSetupData& data, QWidget* parent = nullptr);
    // Stops a running thread and waits for it.
    ~TfmDownload() override;

    // Starts the download of the update program for the running version `version` from the
    // server of Vexor.ini into the program folder.
    void Start(const QString& version);
    // Starts with explicit parameters (their text lookup is the dictionary's when empty).
    void Start(TDownloadParams params);

    // True when the update program was started.
    bool UpdateStarted() const { return m_updateStarted; }
    // The running thread (null before Start and after the final step).
    TDownloadThread* Thread() const { return m_thread; }

    // What the window shows at the start of a transfer (total -1: unknown) and as it goes on.
    void ShowTransferStart(qint64 total);
    void ShowTransferProgress(qint64 received, qint64 total);

    QLabel* LabelState() const { return m_labelState; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    QPushButton* btnCancel() const { return m_btnCancel; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retryQuestion(const QString& text, bool* retry);
    void message(const QString& text);
    // Asks a running thread to stop; false when none runs.
    bool stopRunning();
    // The thread's final step, on the main thread.
    void finalStep();
    QString text(const char* key, const char* def) const;

    TSetupData& m_data;
    QPointer<TDownloadThread> m_thread;
    bool m_updateStarted = false;
    bool m_finished = false;
    // Bytes per part of the progress bar (the bar counts in int).
    qint64 m_bytesPerPart = 1;
    QLabel* m_labelState;
    QProgressBar* m_progressBar;
    QPushButton* m_btnCancel;
};
