/*
 * Restyles and translates every component of a form or frame for a look master. Both passes walk
 * the owner's object tree with forEachComponent, which skips any widget that has its own client,
 * so nested frames are handled by their own client. Restyling sets frames, hover and button
 * palettes, and gives read-only edits the button-face base colour, kept current by one shared
 * event filter. Translation looks up keys of the form "class name.object name" in the master's
 * dictionary, with the current text as default, and ends by running a window's show handler.
 */
#include "uilook.h"

#include "uiclient.h"
#include "uimaster.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

namespace {

const QColor kButtonColor(244, 244, 240);
const QColor kButtonHighlight(106, 141, 244);
// Dynamic property holding the edit's base colour from before its first restyle; it is restored
// when the edit becomes editable again.
const char* const kOriginalBase = "vexorOriginalBase";

// Visits the descendants of `owner` in creation order, skipping the subtree of every descendant
// widget that has a client of its own.
void forEachComponent(QWidget* owner, const std::function<void(QObject*)>& visit) {
    // The walk is pre-order: each object is visited before its children. A skipped widget's own
    // children are not reached at all. The client object is visited too, so both passes must
    // ignore it: restyling skips non-widgets and translation skips its name.
    std::function<void(QObject*)> walk = [&](QObject* parent) {
        const QObjectList children = parent->children();
        for (QObject* child : children) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && TUIClient::clientOf(widget))
                continue;
            visit(child);
            walk(child);
        }
    };
    walk(owner);
}

bool isReadOnly(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<const QAbstractSpinBox*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return e->isReadOnly();
    return false;
}

// Read-only edits take the button-face colour, also when they become read-only later.
void applyReadOnlyColor(QWidget* w) {
    QPalette palette = w->palette();
    // Recorded only the first time, so restyling again while read-only does not store the
    // button-face colour as the original.
    if (!w->property(kOriginalBase).isValid())
        w->setProperty(kOriginalBase, palette.color(QPalette::Base));
    const QColor base =
        isReadOnly(w) ? TUIMaster::buttonFace() : w->property(kOriginalBase).value<QColor>();
    // The palette is set only when the base colour actually changes.
    if (palette.color(QPalette::Base) != base) {
        palette.setColor(QPalette::Base, base);
        w->setPalette(palette);
    }
}

class TReadOnlyColorFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ReadOnlyChange)
            if (auto* w = qobject_cast<QWidget*>(watched))
                applyReadOnlyColor(w);
        return QObject::eventFilter(watched, event);
    }
};

QObject* readOnlyColorFilter() {
    // One filter serves every edit and is parented to the application. If it has been destroyed,
    // the QPointer reads null and a new filter is made on next use.
    static QPointer<QObject> filter;
    if (!filter)
        filter = new TReadOnlyColorFilter(QCoreApplication::instance());
    return filter;
}

void styleEdit(QWidget* w) {
    // Removing before installing leaves the shared filter installed once, however often the edit
    // is restyled.
    w->removeEventFilter(readOnlyColorFilter());
    w->installEventFilter(readOnlyColorFilter());
    applyReadOnlyColor(w);
}

void styleButton(QWidget* w) {
    w->setAttribute(Qt::WA_Hover, true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Button, kButtonColor);
    palette.setColor(QPalette::Highlight, kButtonHighlight);
    w->setPalette(palette);
}

void restyleComponent(QObject* component) {
    auto* w = qobject_cast<QWidget*>(component);
    if (!w)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setFrame(true);
        styleEdit(e);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
        s->setFrame(true);
        styleEdit(s);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        // Only frameless memos get a panel frame; any frame shape already set is kept.
        if (m->frameShape() == QFrame::NoFrame)
            m->setFrameShape(QFrame::StyledPanel);
        styleEdit(m);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        if (t->frameShape() == QFrame::NoFrame)
            t->setFrameShape(QFrame::StyledPanel);
        styleEdit(t);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setFrame(true);
    } else if (qobject_cast<QPushButton*>(w)) {
        styleButton(w);
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        w->setAttribute(Qt::WA_Hover, true);
        // On the parent's colour.
        w->setAutoFillBackground(false);
    }
}

// The key uses the owner's class name, not the component's. For example, owner class TForm1 and
// component okButton give "TForm1.okButton".
QString keyOf(const char* className, const QObject* component) {
    return QString::fromLatin1(className) + QLatin1Char('.') + component->objectName();
}

// All items form one text, joined by the lineBreak marker, and the dictionary's answer is split on
// CR LF into the new item list.
void translateComboBox(QComboBox* combo, const QString& key, const TUIMaster& master) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    const QString lineBreak = QStringLiteral("#13#10");
    const QStringList lines =
        master.GetText(key, items.join(lineBreak)).split(QStringLiteral("\r\n"));
    // When the translated list equals the current items, the combo is left untouched.
    if (lines == items)
        return;
    const int current = combo->currentIndex();
    // Signals are blocked so the item edits and the index reset do not reach the form's change
    // handlers.
    const QSignalBlocker blocker(combo);
    // Existing items are renamed, extra lines are appended and surplus items are removed. For
    // example, 3 items with current index 2 and a 2-line answer rename items 0 and 1, remove item
    // 2, and the index becomes -1.
    for (int i = 0; i < lines.size(); ++i) {
        if (i < combo->count())
            combo->setItemText(i, lines[i]);
        else
            combo->addItem(lines[i]);
    }
    while (combo->count() > lines.size())
        combo->removeItem(combo->count() - 1);
    combo->setCurrentIndex(current < combo->count() ? current : -1);
}

void translateComponent(const char* className, QObject* component, const TUIMaster& master) {
    // Unnamed components have no key, and the client is skipped by its fixed name.
    if (component->objectName().isEmpty() || component->objectName() == QLatin1String("UIClient1"))
        return;
    const QString key = keyOf(className, component);
    const auto translated = [&](const QString& current) { return master.GetText(key, current); };

    if (auto* action = qobject_cast<QAction*>(component)) {
        // Separators carry no text and are skipped.
        if (!action->isSeparator()) {
            const QString text = translated(action->text());
            if (text != action->text())
                action->setText(text);
        }
    } else if (auto* menu = qobject_cast<QMenu*>(component)) {
        menu->setTitle(translated(menu->title()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(component)) {
        for (int i = 0; i < tabs->count(); ++i) {
            // Tab captions are keyed by each page's object name; unnamed pages keep their caption.
            const QWidget* page = tabs->widget(i);
            if (!page->objectName().isEmpty())
                tabs->setTabText(i, master.GetText(keyOf(className, page), tabs->tabText(i)));
        }
    } else if (auto* label = qobject_cast<QLabel*>(component)) {
        // A picture label keeps its picture unless the dictionary gives it a text.
        const QString text = translated(label->text());
        if (text != label->text())
            label->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(component)) {
        box->setTitle(translated(box->title()));
    } else if (auto* tool = qobject_cast<QToolButton*>(component)) {
        // A tool button with a default action is left untranslated here.
        if (!tool->defaultAction())
            tool->setText(translated(tool->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
        // Check boxes, radio buttons and push buttons.
        button->setText(translated(button->text()));
    } else if (auto* combo = qobject_cast<QComboBox*>(component)) {
        translateComboBox(combo, key, master);
    }
}

} // namespace

namespace UILook {

const char* ClassName(const QWidget* owner) {
    return owner->metaObject()->className();
}

void Restyle(QWidget* owner, const TUIMaster& master) {
    Q_UNUSED(master);
    forEachComponent(owner, restyleComponent);
}

void Translate(QWidget* owner, const TUIMaster& master) {
    const char* className = ClassName(owner);
    // Only a top-level window has its caption translated, keyed by the bare class name.
    if (owner->isWindow())
        owner->setWindowTitle(master.GetText(QString::fromLatin1(className), owner->windowTitle()));
    forEachComponent(owner,
                     [&](QObject* component) { translateComponent(className, component, master); });
    // The show handler runs only for windows, after every caption and control has been translated.
    if (owner->isWindow())
        if (auto* handler = dynamic_cast<TUIShowHandler*>(owner))
            handler->FormShow();
}

} // namespace UILook
