#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;

// The update panel of the main window's status bar (`RzGlyphStatusUpdate`): a picture and a
// caption, able to blink in blue. Its state is kept in its tag: 0 no update, 1 update available,
// 2 retrieving the newest version. A double click while it is enabled emits DoubleClicked.
class TUpdateStatusPanel : public QFrame {
    Q_OBJECT

public:
    enum State { NoUpdate = 0, UpdateAvailable = 1, Retrieving = 2 };

    explicit TUpdateStatusPanel(QWidget* parent = nullptr);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    QString Caption() const;
    void SetCaption(const QString& caption);

    bool Blinking() const;
    void SetBlinking(bool blinking);
    // True while a blinking panel shows its blue phase.
    bool Lit() const { return m_lit; }

signals:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintPhase();

    int m_tag = NoUpdate;
    bool m_lit = false;
    QLabel* m_picture;
    QLabel* m_caption;
    QTimer* m_blink;
};
