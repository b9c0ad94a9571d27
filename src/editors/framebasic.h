#pragma once

#include <QFrame>

// Base of the frames embedded in the dialogs: the dialog font and a look client of its own, so
// the frame's texts are translated by its own class name.
class TFrameBasic : public QFrame {
    Q_OBJECT

public:
    explicit TFrameBasic(QWidget* parent = nullptr);
};
