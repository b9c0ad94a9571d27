#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class TUIMaster;

// Implemented by forms that have a show handler: translating the form runs it once, after the
// caption and the controls have been translated.
class TUIShowHandler {
public:
    virtual ~TUIShowHandler() = default;
    virtual void FormShow() = 0;
};

// The look's client on one form or frame (object name "UIClient1"; a child of its owner).
//
// setMaster() registers with the master and applies the look at once: use it when the owner is
// completely built (the end of the most derived constructor, or the code that creates the form).
// A base class that cannot know whether it is the most derived one uses setMasterOnLoad(): the
// client registers at once but applies the look only when the owner is first polished or shown
// (or when loaded() is called), so that the translation sees the final class name.
class TUIClient : public QObject {
    Q_OBJECT

public:
    explicit TUIClient(QWidget* owner);
    ~TUIClient() override;

    QWidget* owner() const;
    TUIMaster* master() const { return m_master; }

    // Unregisters from the previous master, registers with the new one and applies the client.
    void setMaster(TUIMaster* master);
    // As setMaster(), but the first application waits for the owner's first polish or show.
    void setMasterOnLoad(TUIMaster* master);
    // Applies a pending first application now (nothing when none is pending).
    void loaded();
    bool isLoading() const { return m_loading; }

    // The owner's font and colour become the master's; then the master's OnLoaded is fired for
    // the owner. Nothing without a master.
    void apply();

    // The client of a form or frame (a direct child named "UIClient1"), or null.
    static TUIClient* clientOf(const QWidget* owner);
    // The client of `owner`, created if it has none, bound to `master` with setMasterOnLoad().
    static TUIClient* attach(QWidget* owner, TUIMaster* master);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TUIMaster;
    void bind(TUIMaster* master);
    void masterDestroyed() { m_master = nullptr; }

    TUIMaster* m_master = nullptr;
    bool m_loading = false;
};
