#pragma once

#include "fmcommonform.h"

#include "compiletread.h"

#include "build/buildjob.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TSetupData;

// The build progress window (caption "生成进程"): the status of the object being built, a bar
// counted in the project's steps and a Cancel button. Creating it starts a TCompileTread that has
// the build run on the main thread once the window's modal loop runs; the window closes itself
// with OK when the build ends (also when cancelled) and with Cancel after showing a failed
// build's message. It cannot be closed otherwise.
class TfmCompileProgress : public TfmCommonForm {
    Q_OBJECT

public:
    TfmCompileProgress(TSetupData& data, TBuildParams params, QWidget* parent = nullptr);
    ~TfmCompileProgress() override;

    QLabel* LabelStatus() const { return m_labelStatus; }
    QProgressBar* RzProgressBar1() const { return m_progressBar; }
    QPushButton* RzBitBtn1() const { return m_btnCancel; }

    // The build's result once it has run.
    const TBuildResult& Result() const { return m_result; }
    bool CancelRequested() const { return m_job.cancelRequested(); }

    // Called with every reported object, after the window has shown it (tests press Cancel
    // here).
    std::function<void(const QString& status, int position)> OnProgress;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TCompileTread;
    // The two steps the thread hands to the main thread.
    void runBuild();
    void finishBuild();
    void compileProcess(const QString& status, int position);

    TSetupData& m_data;
    TBuildJob m_job;
    TBuildResult m_result;
    QPointer<TCompileTread> m_thread;
    bool m_finished = false;
    QLabel* m_labelStatus;
    QString m_status;
    int m_contentPercent = -1;
    QProgressBar* m_progressBar;
    QPushButton* m_btnCancel;
};

// Runs a build with the progress window shown modally. When it ends with OK, was not cancelled,
// the OpenOutPutFolder setting is on and the target is a folder (not "*.exe"), the project's
// output folder is opened in the file browser. Returns the build's result.
TBuildResult RunBuildWithProgress(QWidget* parent, TSetupData& data, TBuildParams params);
