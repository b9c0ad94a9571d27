/*
 * Runs a build inside a modal progress window. Construction creates the job, routes its progress
 * signals to the label and the bar, and starts a TCompileTread. Through that thread, runBuild and
 * then finishBuild run on the main thread once the window's event loop is running. Progress
 * handlers call processEvents during the build, so repaints and the Cancel button, which calls
 * m_job.cancel, are handled while the job runs. Until finishBuild sets m_finished, Escape and
 * close requests are refused. RunBuildWithProgress wraps all of this in one call.
 */
#include "fmcompileprogress.h"

#include "launcher.h"
#include "messages.h"

#include "build/outputpath.h"
#include "project/setupdata.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfmCompileProgress::TfmCompileProgress(TSetupData& data, TBuildParams params, QWidget* parent)
    : TfmCommonForm(parent), m_data(data), m_job(data, std::move(params)) {
    setObjectName(QStringLiteral("fmCompileProgress"));
    setWindowTitle(QString::fromUtf8("生成进程"));
    // No title bar buttons: the window closes when the build ends.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    m_labelStatus = new QLabel(this);
    m_labelStatus->setObjectName(QStringLiteral("LabelStatus"));
    m_labelStatus->setWordWrap(true);
    m_labelStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelStatus->setFixedWidth(420);
    m_labelStatus->setMinimumHeight(2 * m_labelStatus->fontMetrics().lineSpacing() + 4);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("RzProgressBar1"));
    m_progressBar->setTextVisible(true);
    m_btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("RzBitBtn1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_labelStatus);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The bar counts the project's steps.
    m_progressBar->setRange(0, qMax(BuildStepTotal(m_data), 1));
    m_progressBar->setValue(0);
    connect(&m_job, &TBuildJob::progress, this,
            [this](const QString& status, int position) { compileProcess(status, position); });
    connect(&m_job, &TBuildJob::contentProgress, this, [this](qint64 done, qint64 size) {
        // A large file: its share written after its status, and a chance to press Cancel.
        const int percent = size > 0 ? int(done * 100 / size) : 100;
        // Repeated reports with the same percentage are skipped, so they cost no repaint or event
        // processing.
        if (percent == m_contentPercent)
            return;
        m_contentPercent = percent;
        m_labelStatus->setText(m_status + QStringLiteral(" (%1%)").arg(percent));
        QCoreApplication::processEvents();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { m_job.cancel(); });

    // The thread deletes itself when it ends, and m_thread, a QPointer, then becomes null. Its
    // queued steps wait until exec runs the event loop.
    m_thread = new TCompileTread(this);
    m_thread->start();
}

TfmCompileProgress::~TfmCompileProgress() {
    // A thread still running is told to skip its remaining steps, because the window is gone.
    if (m_thread)
        m_thread->Detach();
}

void TfmCompileProgress::compileProcess(const QString& status, int position) {
    m_status = status;
    // Reset, so the first content report of the new object always redraws the label.
    m_contentPercent = -1;
    m_labelStatus->setText(status);
    // Positions outside the bar's range are clamped to its ends.
    m_progressBar->setValue(qBound(m_progressBar->minimum(), position, m_progressBar->maximum()));
    // Repaints and the Cancel button.
    QCoreApplication::processEvents();
    if (OnProgress)
        OnProgress(status, position);
}

void TfmCompileProgress::runBuild() {
    // Runs on the main thread while the helper thread waits on the blocking invocation.
    m_result = m_job.run();
}

void TfmCompileProgress::finishBuild() {
    // Set before done(), so reject() and closeEvent() let the dialog close.
    m_finished = true;
    if (m_result.success) {
        done(QDialog::Accepted);
        return;
    }
    Messages::ShowError(this, m_result.errorMessage);
    done(QDialog::Rejected);
}

void TfmCompileProgress::reject() {
    // Escape does not close the window while the build runs.
    if (m_finished)
        TfmCommonForm::reject();
}

void TfmCompileProgress::closeEvent(QCloseEvent* event) {
    if (m_finished)
        TfmCommonForm::closeEvent(event);
    else
        event->ignore();
}

TBuildResult RunBuildWithProgress(QWidget* parent, TSetupData& data, TBuildParams params) {
    // Copied before `params` is moved into the window.
    const QString target = params.outputPath;
    TfmCompileProgress window(data, std::move(params), parent);
    const bool ok = window.exec() == QDialog::Accepted;
    const TBuildResult result = window.Result();
    // A build that ends with OK but had Cancel pressed does not open the folder.
    if (ok && !window.CancelRequested() && data.OpenOutPutFolder() &&
        !target.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        Launcher::OpenFolder(LocalOutputPath(data.OutPutFolder()));
    return result;
}
