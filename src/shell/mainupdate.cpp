/*
 * Drives the tool's update check. Check reads the server from the version file and starts a
 * TCheckUpdateThread, whose answer `answer` turns into a panel state. ShowState and FormShow keep
 * the caption, enabling and blinking in line with that state. Each check takes a number from
 * m_check, so answers of older checks are dropped. A double click on the panel sets the update
 * flag and closes the window, and CloseQuery then runs the download.
 */
#include "mainupdate.h"

#include "fmdownload.h"
#include "updatestatuspanel.h"

#include "gui/guardedaction.h"
#include "project/setupdata.h"
#include "update/checkupdatethread.h"
#include "update/updateserver.h"
#include "update/updateversion.h"

#include <QAction>
#include <QWidget>

#include <cstdio>

TMainUpdate::TMainUpdate(TSetupData& data, QWidget* window)
    : QObject(window), m_data(data), m_window(window),
      m_actCheckUpdate(new QAction(QString::fromUtf8("检查更新"), this)),
      m_panel(new TUpdateStatusPanel(window)) {
    setObjectName(QStringLiteral("MainUpdate"));
    m_actCheckUpdate->setObjectName(QStringLiteral("actCheckUpdate"));
    m_actCheckUpdate->setProperty("category", QStringLiteral("Help"));
    GuardedAction::connect(m_actCheckUpdate, this, [this] { Check(); }, {});
    connect(m_panel, &TUpdateStatusPanel::DoubleClicked, this, [this] {
        m_updateFlag = true;
        // The close leads to the window's close handler, and so to CloseQuery, with the flag
        // already set.
        m_window->close();
    });
}

TMainUpdate::~TMainUpdate() {
    for (const QPointer<TCheckUpdateThread>& thread : std::as_const(m_threads))
        if (thread) {
            thread->disconnect(this);
            // The pointer is null once deleteLater has run. Disconnecting first keeps a late
            // Checked from reaching this object while it is destroyed.
            delete thread.data(); // asks it to stop and waits
        }
}

QString TMainUpdate::text(const char* key, const char* def) const {
    return m_data.GetText(QString::fromLatin1(key), QString::fromUtf8(def));
}

bool TMainUpdate::Checking() const {
    for (const QPointer<TCheckUpdateThread>& thread : m_threads)
        if (thread && !thread->isFinished())
            return true;
    return false;
}

void TMainUpdate::Check() {
    // Example: checks 1 and 2 start quickly one after the other; when check 1's answer arrives,
    // m_check is 2, so answer ignores it.
    const int check = ++m_check;
    const TUpdateServer server =
        TUpdateServer::fromVersionFile(m_data.Settings().versionFileName(), &m_data.Dictionary());
    if (!server.problem.isEmpty())
        std::fprintf(stderr, "vexor: update check: %s\n", qPrintable(server.problem));
    // Without a server it answers at once with "0", so the same path as a real answer shows the
    // result and emits CheckFinished.
    if (!server.canCheck()) {
        answer(check, QStringLiteral("0"));
        return;
    }
    ShowState(TUpdateStatusPanel::Retrieving);
    auto* thread = new TCheckUpdateThread(server);
    // Drops entries of threads that have already deleted themselves, so the list does not grow
    // with every check.
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    connect(thread, &TCheckUpdateThread::Checked, this,
            [this, check](const QString& version) { answer(check, version); });
    // The thread deletes itself when it ends, which turns its QPointer in m_threads to null.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void TMainUpdate::answer(int check, const QString& version) {
    if (check != m_check)
        return; // a newer check is running
    if (UpdateVersion::isNewer(m_data.InterVersion(), version))
        ShowState(TUpdateStatusPanel::UpdateAvailable, version.trimmed());
    else
        ShowState(TUpdateStatusPanel::NoUpdate);
    emit CheckFinished();
}

void TMainUpdate::ShowState(int state, const QString& newVersion) {
    // The version is kept only for UpdateAvailable, so NewVersion is empty in every other state.
    m_newVersion = state == TUpdateStatusPanel::UpdateAvailable ? newVersion : QString();
    m_panel->SetTag(state);
    // FormShow picks the caption from Tag, so SetTag must come before it.
    FormShow();
    // A disabled panel ignores double clicks, so with no update the flag cannot be set.
    m_panel->setEnabled(state != TUpdateStatusPanel::NoUpdate);
    m_panel->SetBlinking(state != TUpdateStatusPanel::NoUpdate);
}

void TMainUpdate::FormShow() {
    switch (m_panel->Tag()) {
    case TUpdateStatusPanel::UpdateAvailable:
        m_panel->SetCaption(text("UpdateToNewVersion", "请双击开始升级到 <VERSION>")
                                .replace(QLatin1String("<VERSION>"), m_newVersion));
        break;
    case TUpdateStatusPanel::Retrieving:
        m_panel->SetCaption(text("RetrievingVersion", "正在获取最新版本号..."));
        break;
    default:
        m_panel->SetCaption(text("NoUpdate", "没有可用的升级包"));
        break;
    }
}

bool TMainUpdate::CloseQuery() {
    if (!m_updateFlag)
        return true;
    m_updateFlag = false;
    // The modal dialog's UpdateStarted decides whether the close goes on.
    TfmDownload download(m_data, m_window);
    download.Start(m_data.InterVersion());
    download.exec();
    return download.UpdateStarted();
}
