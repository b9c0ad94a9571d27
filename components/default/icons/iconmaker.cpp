// Build-time tool: draws the default component's setup and uninstall icons and writes them as
// ICO files with 48, 32, 24 and 16 pixel images, each in 256 colours (8 bits, palette) and in
// 32-bit colour with alpha: eight images, the 8-bit ones first.
//   vexor-iconmaker setup|uninstall OUTPUT.ico
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>

namespace {

// The order of these sizes sets the image order within each bit depth. `main` loops over the bit
// depth outside and the size inside, so the file holds 48, 32, 24, 16 at 8 bits, then the same
// sizes at 32 bits.
const int kSizes[] = {48, 32, 24, 16};

// A parcel with an arrow: down into the box for setup, up and crossed out for uninstall.
QImage drawIcon(bool uninstall, int size) {
    // The transparent fill gives every undrawn pixel alpha 0. `iconImage` later sets the mask bit
    // for those pixels and gives them index 0 in the 8-bit image.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All drawing uses a 48-unit grid. At size 16 the scale is 1/3, so the 32-unit-wide box ends
    // up about 10.7 pixels wide.
    p.scale(size / 48.0, size / 48.0);

    const QColor body = uninstall ? QColor(0x9E, 0x9E, 0x9E) : QColor(0xC8, 0x8A, 0x3C);
    const QColor lid = uninstall ? QColor(0xBD, 0xBD, 0xBD) : QColor(0xE0, 0xA8, 0x5C);
    p.setPen(QPen(QColor(0x40, 0x30, 0x20), 2));
    p.setBrush(body);
    p.drawRect(QRectF(8, 22, 32, 22));
    p.setBrush(lid);
    // The lid's two lower corners lie on the box's top edge at y 22, so the lid sits on the box.
    p.drawPolygon(QPolygonF({{8, 22}, {14, 14}, {34, 14}, {40, 22}}));

    QPainterPath arrow;
    if (!uninstall) {
        // The shaft runs from y 2 to 18 between x 20 and 28. The head widens to x 13 to 35 and
        // ends at y 30, below the box top at y 22, so the arrow points into the box.
        arrow.addPolygon(QPolygonF(
            {{20, 2}, {28, 2}, {28, 18}, {35, 18}, {24, 30}, {13, 18}, {20, 18}, {20, 2}}));
        p.setPen(QPen(QColor(0x10, 0x50, 0x10), 1.5));
        p.setBrush(QColor(0x30, 0xB0, 0x40));
        p.drawPath(arrow);
    } else {
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 6), QPointF(36, 30));
        p.drawLine(QPointF(36, 6), QPointF(12, 30));
    }
    // Painting must be ended before the image is returned and read.
    p.end();
    return image;
}

// 6 x 6 x 6 colour cube, then greys, then black padding up to 256 entries.
QList<QRgb> palette() {
    QList<QRgb> colours;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colours << qRgb(r * 51, g * 51, b * 51);
    // After the 216 cube colours, the loop adds greys until there are 256 entries. That is 40
    // greys, from 6 (i = 1) to 240 (i = 40).
    for (int i = 1; colours.size() < 256; ++i)
        colours << qRgb(i * 6, i * 6, i * 6);
    return colours;
}

// Values are written little-endian, low byte first, and `put32` writes its low half first. For
// example, 40 becomes 28 00 00 00.
void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

// A device-independent bitmap as stored in an icon: header with double height, palette,
// bottom-up pixel rows padded to 4 bytes, then the 1-bit transparency mask.
QByteArray iconImage(const QImage& argb, int bitCount) {
    // The image is taken as square: the width serves as the height too.
    const int n = argb.width();
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(n));
    // The height is doubled because the pixel rows and the mask rows are stacked in one bitmap.
    put32(out, quint32(2 * n));
    put16(out, 1);
    put16(out, quint16(bitCount));
    put32(out, 0); // no compression
    // Each row is padded to a multiple of 4 bytes. At 24 pixels this gives 24 bytes at 8 bits and
    // 96 at 32 bits, and mask rows of (24 + 31) / 32 * 4 = 4 bytes.
    const int rowBytes = ((n * bitCount + 31) / 32) * 4;
    const int maskRowBytes = ((n + 31) / 32) * 4;
    // This is the size of the pixel data plus the mask. For 48 pixels at 8 bits it is (48 + 8) *
    // 48 = 2688.
    put32(out, quint32((rowBytes + maskRowBytes) * n));
    put32(out, 0);
    put32(out, 0);
    put32(out, bitCount == 8 ? 256 : 0);
    put32(out, 0);

    QImage indexed;
    if (bitCount == 8) {
        const QList<QRgb> colours = palette();
        for (QRgb c : colours) {
            // Palette entries are stored as blue, green, red, then a zero byte.
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
        }
        // Alpha is dropped before indexing, so each pixel's palette index is chosen from its
        // colour alone.
        QImage opaque = argb.convertToFormat(QImage::Format_RGB32);
        indexed = opaque.convertToFormat(QImage::Format_Indexed8, colours,
                                         Qt::ThresholdDither | Qt::AvoidDither);
    }
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < n; ++x) {
            const QRgb c = argb.pixel(x, y);
            if (bitCount == 8)
                row.append(qAlpha(c) < 128 ? char(0) : char(indexed.pixelIndex(x, y)));
            else
                row.append(char(qBlue(c)))
                    .append(char(qGreen(c)))
                    .append(char(qRed(c)))
                    .append(char(qAlpha(c)));
        }
        // At 32 bits, n * 4 bytes is already a multiple of 4, so only 8-bit rows ever get padding
        // here.
        row.append(QByteArray(rowBytes - row.size(), '\0'));
        out += row;
    }
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(maskRowBytes, '\0');
        for (int x = 0; x < n; ++x) {
            if (qAlpha(argb.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || (qstrcmp(argv[1], "setup") != 0 && qstrcmp(argv[1], "uninstall") != 0)) {
        std::fprintf(stderr, "usage: vexor-iconmaker setup|uninstall OUTPUT.ico\n");
        return 2;
    }
    const bool uninstall = qstrcmp(argv[1], "uninstall") == 0;

    // All images are built first so their sizes are known before the directory, which needs each
    // image's offset, is written.
    struct Image {
        int size;
        int bitCount;
        QByteArray data;
    };
    QList<Image> images;
    for (int bitCount : {8, 32})
        for (int size : kSizes)
            images.append({size, bitCount, iconImage(drawIcon(uninstall, size), bitCount)});

    QByteArray ico;
    // The directory starts with a reserved 0, type 1 and the image count.
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, quint16(images.size()));
    // The first image starts after the 6-byte header and one 16-byte entry per image: 6 + 16 * 8 =
    // 134.
    quint32 offset = quint32(6 + 16 * images.size());
    for (const Image& im : images) {
        // Width and height take one byte each; every size here is at most 48.
        ico.append(char(im.size)).append(char(im.size));
        ico.append('\0'); // 256 colours or more
        ico.append('\0');
        put16(ico, 1);
        put16(ico, quint16(im.bitCount));
        put32(ico, quint32(im.data.size()));
        put32(ico, offset);
        offset += quint32(im.data.size());
    }
    for (const Image& im : images)
        ico += im.data;

    QFile file(QString::fromLocal8Bit(argv[2]));
    // A failed open or a short write exits with 1; usage errors exit with 2.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "vexor-iconmaker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
