// Build-time tool: draws the program's icon for the desktop's hicolor icon theme, one PNG per
// size, each drawn for its size from the same vector shapes (sharp at every scale factor).
//   vexor-appicon OUTPUT_FOLDER NAME SIZE...
// writes OUTPUT_FOLDER/<SIZE>x<SIZE>/apps/NAME.png.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>

namespace {

// A parcel on a rounded tile, with an arrow going into it: a setup being put together.
QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    QLinearGradient tile(0, 2, 0, 62);
    tile.setColorAt(0, QColor(0x3A, 0x7B, 0xD5));
    tile.setColorAt(1, QColor(0x1F, 0x4E, 0x99));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    p.setPen(QPen(QColor(0x40, 0x2A, 0x10), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xD8, 0x96, 0x44));
    p.drawRect(QRectF(14, 32, 36, 22));
    p.setBrush(QColor(0xEE, 0xB8, 0x6C));
    p.drawPolygon(QPolygonF({{14, 32}, {20, 24}, {44, 24}, {50, 32}}));

    QPainterPath arrow;
    arrow.addPolygon(
        QPolygonF({{27, 6}, {37, 6}, {37, 24}, {45, 24}, {32, 38}, {19, 24}, {27, 24}, {27, 6}}));
    p.setPen(QPen(QColor(0x0E, 0x4A, 0x16), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x46, 0xC8, 0x5A));
    p.drawPath(arrow);
    p.end();
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vexor-appicon OUTPUT_FOLDER NAME SIZE...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "vexor-appicon: bad size %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !drawIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "vexor-appicon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
