/*
 * A status bar panel with an icon and a caption that can blink: a timer flips m_lit every 500 ms,
 * and paintPhase sets either the lit blue colors or the parent's standard ones. A double click
 * emits DoubleClicked only when the panel is enabled and the left button was used, and the cursor
 * follows the enabled state.
 */
#include "updatestatuspanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int kBlinkInterval = 500; // ms
const QColor kBlue(0, 70, 213);
const QColor kLitBackground(214, 228, 255);

} // namespace

TUpdateStatusPanel::TUpdateStatusPanel(QWidget* parent)
    : QFrame(parent), m_picture(new QLabel(this)), m_caption(new QLabel(this)),
      m_blink(new QTimer(this)) {
    setObjectName(QStringLiteral("RzGlyphStatusUpdate"));
    setFrameShape(QFrame::NoFrame);
    // Without automatic filling the palette's Window color, and so the lit background, would not
    // be painted.
    setAutoFillBackground(true);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(size, size));
    m_picture->setFixedSize(size, size);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(m_picture);
    layout->addWidget(m_caption);
    m_caption->setText(QString::fromUtf8("没有可用的升级包"));
    m_blink->setInterval(kBlinkInterval);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_lit = !m_lit;
        paintPhase();
    });
    // Starts disabled, which also sets the arrow cursor through changeEvent.
    setEnabled(false);
}

QString TUpdateStatusPanel::Caption() const {
    return m_caption->text();
}

void TUpdateStatusPanel::SetCaption(const QString& caption) {
    m_caption->setText(caption);
}

bool TUpdateStatusPanel::Blinking() const {
    return m_blink->isActive();
}

void TUpdateStatusPanel::SetBlinking(bool blinking) {
    // The early return keeps a repeated call from restarting the timer and its phase.
    if (blinking == Blinking())
        return;
    if (blinking) {
        // Starts lit, so the highlight shows at once; the first timeout after 500 ms turns it off.
        m_lit = true;
        m_blink->start();
    } else {
        m_blink->stop();
        m_lit = false;
    }
    paintPhase();
}

void TUpdateStatusPanel::paintPhase() {
    QPalette p = palette();
    // The unlit colors come from the parent, or from a default palette when there is no parent.
    const QPalette standard = parentWidget() ? parentWidget()->palette() : QPalette();
    p.setColor(QPalette::Window, m_lit ? kLitBackground : standard.color(QPalette::Window));
    p.setColor(QPalette::Active, QPalette::WindowText,
               m_lit ? kBlue : standard.color(QPalette::Active, QPalette::WindowText));
    p.setColor(QPalette::Inactive, QPalette::WindowText,
               m_lit ? kBlue : standard.color(QPalette::Inactive, QPalette::WindowText));
    setPalette(p);
}

void TUpdateStatusPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    QFrame::mouseDoubleClickEvent(event);
    // The base handler runs first; a disabled panel or another button emits nothing.
    if (isEnabled() && event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

void TUpdateStatusPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A pointing hand marks the panel as clickable only while a double click can do something.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
