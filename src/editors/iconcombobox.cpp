/*
 * Draws combo box items as 16-pixel icons without text, both in the drop-down (through the
 * delegate) and in the closed box (through paintEvent).
 */
#include "iconcombobox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kItemSize = 16;

class IconOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        // The fill stands in for the text highlight, so a selected row stays visible.
        painter->fillRect(option.rect,
                          option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        icon.paint(painter, QRect(option.rect.topLeft(), QSize(kItemSize, kItemSize)));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Fixed, so each row of the drop-down is 16 pixels tall.
        return QSize(kItemSize, kItemSize);
    }
};

} // namespace

TIconComboBox::TIconComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new IconOnlyDelegate(this));
    setIconSize(QSize(kItemSize, kItemSize));
}

void TIconComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the frame and arrow with no text; the edit field is then blanked and the
    // current icon drawn at its top-left, or nothing when no item is selected.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.fillRect(field, palette().brush(QPalette::Base));
    if (currentIndex() >= 0)
        itemIcon(currentIndex())
            .paint(&painter, QRect(field.topLeft(), QSize(kItemSize, kItemSize)));
}
