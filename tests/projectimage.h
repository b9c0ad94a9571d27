#pragma once

#include "project/setupdata.h"

#include <QBuffer>
#include <QByteArray>

// A project saved into memory, and an image loaded back, as the project file stores it.
inline QByteArray saved(TSetupData& d) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    d.SaveToStream(b);
    return b.data();
}

inline void load(TSetupData& d, const QByteArray& image) {
    QBuffer b;
    b.setData(image);
    b.open(QIODevice::ReadOnly);
    d.LoadFromStream(b);
}
