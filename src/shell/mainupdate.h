#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;
class TCheckUpdateThread;
class TSetupData;
class TUpdateStatusPanel;

// The main window's side of the tool's own update: the command "检查更新" (`actCheckUpdate`),
// the update panel of the status bar, the update flag that a double click on the panel sets,
// and the download that runs when the window closes with the flag set.
//
// A check reads the server and the key from Vexor.ini ([Update] Server, PublicKey): without
// both no request is made and the panel says there is no update. Otherwise the panel blinks
// with "正在获取最新版本号..." while a TCheckUpdateThread asks for the newest version; an answer
// newer than the running InterVersion (compared number by number) leaves it blinking with
// "请双击开始升级到 <VERSION>", anything else disables it with "没有可用的升级包". Only the
// latest check's answer counts.
class TMainUpdate : public QObject {
    Q_OBJECT

public:
    // Creates the action (a child of this object, so that the window translates it) and the
    // panel (to be put into the window's status bar).
    TMainUpdate(TSetupData& data, QWidget* window);
    // Stops a running check and waits for it.
    ~TMainUpdate() override;

    QAction* actCheckUpdate() const { return m_actCheckUpdate; }
    TUpdateStatusPanel* Panel() const { return m_panel; }

    // Starts a check (the action and the window's start-up).
    void Check();
    // Shows a state on the panel (TUpdateStatusPanel::State); `newVersion` for an available
    // update.
    void ShowState(int state, const QString& newVersion = {});
    // The window's show handler: the panel's caption again from its state.
    void FormShow();

    bool UpdateFlag() const { return m_updateFlag; }
    // The newest version of the last check's answer (empty when none was newer).
    const QString& NewVersion() const { return m_newVersion; }
    // True while a check waits for its answer.
    bool Checking() const;

    // The window's close handler, after the project's save question: with the update flag set
    // the download window runs; true when the close goes on (no flag, or the update program was
    // started). The flag is cleared either way.
    bool CloseQuery();

signals:
    // A check has ended (its answer is shown).
    void CheckFinished();

private:
    void answer(int check, const QString& version);
    QString text(const char* key, const char* def) const;

    TSetupData& m_data;
    QWidget* m_window;
    QAction* m_actCheckUpdate;
    TUpdateStatusPanel* m_panel;
    bool m_updateFlag = false;
    QString m_newVersion;
    int m_check = 0;
    QList<QPointer<TCheckUpdateThread>> m_threads;
};
