#pragma once

#include <QComboBox>

// A combo box whose items show one small picture each and no text: each item is drawn by
// filling its rectangle and drawing its icon at the top-left corner.
class TIconComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TIconComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
