/*
 * Builds the shared icon list indexed by the CommonImages ids: some entries are the style's
 * standard icons, the rest are glyphs drawn by small helpers in a 16 by 16 unit box. images()
 * builds the list once, on the first call made while a QApplication exists, and caches it; before
 * that it returns Count null icons without caching, so a later call still builds the real list.
 * withSelected joins two icons into the Normal and Selected modes of one, and commandImage maps a
 * command type number to an id.
 */
#include "commonimages.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cmath>
#include <functional>

namespace {

using Painter = std::function<void(QPainter&)>;

// Draws a glyph in a 16 x 16 unit box at 16 and 32 pixels.
QIcon paintedIcon(const Painter& paint, const QIcon& under = QIcon()) {
    // Each size gets its own pixmap, so the glyph is drawn at both sizes instead of being scaled
    // from one.
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined, so it is cleared to transparent first.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The underlying icon is drawn before scaling, at the full pixmap size.
        if (!under.isNull())
            p.drawPixmap(0, 0, under.pixmap(size, size));
        // Maps the unit box onto the pixmap: at 32 pixels the factor is 2, so a point at (12.5, 7)
        // lands at (25, 14).
        p.scale(size / 16.0, size / 16.0);
        paint(p);
        // The painter must finish before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPen outline(const QColor& c, qreal width = 1.0) {
    // The edge is the fill colour darkened, so each shape gets an outline of its own hue.
    return QPen(c.darker(160), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A database cylinder.
void cylinder(QPainter& p, const QRectF& r, const QColor& c) {
    // The caps are a quarter of the height: for {1, 2, 8, 12} the cap is 3 high, the sides run
    // from y 3.5 to 12.5, and the bottom ellipse spans y 11 to 14.
    const qreal cap = r.height() / 4;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    // Starting at 180 degrees and sweeping 180 traces the lower half of the bottom ellipse from
    // left to right.
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    body.closeSubpath();
    p.setPen(outline(c));
    p.setBrush(c);
    p.drawPath(body);
    p.setBrush(c.lighter(140));
    // The lighter top ellipse is drawn last, over the body.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
}

// A small cube seen from above.
void cube(QPainter& p, const QPointF& at, qreal s, const QColor& c) {
    // The three faces meet at (at.x + h, at.y + h): for s 12 at (1, 4), h is 6 and the top rhombus
    // has corners (1, 7), (7, 4), (13, 7) and (7, 10).
    const qreal h = s / 2;
    QPolygonF top{{at.x(), at.y() + h / 2},
                  {at.x() + h, at.y()},
                  {at.x() + s, at.y() + h / 2},
                  {at.x() + h, at.y() + h}};
    QPolygonF left{{at.x(), at.y() + h / 2},
                   {at.x() + h, at.y() + h},
                   {at.x() + h, at.y() + s + h / 2},
                   {at.x(), at.y() + s}};
    QPolygonF right{{at.x() + h, at.y() + h},
                    {at.x() + s, at.y() + h / 2},
                    {at.x() + s, at.y() + s},
                    {at.x() + h, at.y() + s + h / 2}};
    // Three shades of one colour tell the faces apart: top lighter, left plain, right darker.
    p.setPen(outline(c, 0.7));
    p.setBrush(c.lighter(150));
    p.drawPolygon(top);
    p.setBrush(c);
    p.drawPolygon(left);
    p.setBrush(c.darker(130));
    p.drawPolygon(right);
}

// A cog wheel.
void cog(QPainter& p, const QPointF& c, qreal radius, const QColor& color) {
    QPainterPath path;
    const int teeth = 8;
    // Sixteen points a step of pi/8 apart alternate between the full radius and 72 percent of it,
    // giving 8 teeth; with radius 5 the tips lie at 5 and the gaps at 3.6.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal angle = i * 3.14159265 / teeth;
        const qreal r = (i % 2 == 0) ? radius : radius * 0.72;
        const QPointF pt(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    // With the odd-even rule the inner circle, 0.3 of the radius, is left unfilled as a hole in
    // the middle.
    path.addEllipse(c, radius * 0.3, radius * 0.3);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(outline(color, 0.7));
    p.setBrush(color);
    p.drawPath(path);
}

// A letter badge in a rounded square.
void badge(QPainter& p, const QRectF& r, const QColor& c, const QString& text) {
    p.setPen(outline(c, 0.8));
    p.setBrush(c);
    p.drawRoundedRect(r, 1.5, 1.5);
    QFont f = p.font();
    // The text is 80 percent of the badge's height, truncated: a badge 7 high gets text 5 units
    // high.
    f.setPixelSize(int(r.height() * 0.8));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

// A sheet of paper with a folded corner.
void page(QPainter& p, const QRectF& r, const QColor& c) {
    // The top-right corner is cut 3 units down and 3 across.
    QPolygonF sheet{r.topLeft(),
                    {r.right() - 3, r.top()},
                    {r.right(), r.top() + 3},
                    r.bottomRight(),
                    r.bottomLeft()};
    p.setPen(outline(QColor(120, 120, 120), 0.8));
    p.setBrush(c);
    p.drawPolygon(sheet);
}

QList<QIcon> build() {
    QStyle* style = QApplication::style();
    const auto stdIcon = [style](QStyle::StandardPixmap sp) { return style->standardIcon(sp); };

    // Sized to Count up front, so every id indexes a valid entry; an id not assigned below stays a
    // null icon.
    QList<QIcon> list(CommonImages::Count);
    using namespace CommonImages;

    list[Generic] = stdIcon(QStyle::SP_FileIcon);
    list[Project] = paintedIcon([](QPainter& p) {
        // An installation box with a down arrow.
        cube(p, {1, 4}, 12, QColor(214, 160, 64));
        p.setPen(QPen(QColor(30, 90, 200), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12.5, 1), QPointF(12.5, 7));
        p.drawLine(QPointF(10.5, 5), QPointF(12.5, 7.5));
        p.drawLine(QPointF(14.5, 5), QPointF(12.5, 7.5));
    });
    list[FolderSelected] = stdIcon(QStyle::SP_DirOpenIcon);
    list[Folder] = stdIcon(QStyle::SP_DirClosedIcon);
    list[FilesHeading] = paintedIcon([](QPainter& p) {
        page(p, {5, 1, 9, 11}, QColor(250, 250, 250));
        page(p, {2, 4, 9, 11}, Qt::white);
        p.setPen(QPen(QColor(90, 130, 200), 0.8));
        // Three text lines at y 8, 10 and 12 on the front sheet.
        for (qreal y = 8; y < 14; y += 2)
            p.drawLine(QPointF(4, y), QPointF(9, y));
    });
    list[RegistryHeading] = paintedIcon([](QPainter& p) {
        cube(p, {1, 1}, 7, QColor(60, 120, 220));
        cube(p, {8, 1}, 7, QColor(60, 170, 90));
        cube(p, {4.5, 7}, 7, QColor(220, 90, 60));
    });
    list[CommandsHeading] = paintedIcon([](QPainter& p) {
        cog(p, {6, 6}, 5, QColor(120, 120, 130));
        cog(p, {11.5, 11.5}, 3.8, QColor(200, 140, 40));
    });
    list[FileTypesHeading] = paintedIcon([](QPainter& p) {
        page(p, {1, 1, 10, 13}, Qt::white);
        badge(p, {7, 8, 8, 7}, QColor(40, 140, 180), QStringLiteral("."));
    });
    list[ODBCHeading] = paintedIcon([](QPainter& p) {
        cylinder(p, {1, 2, 8, 12}, QColor(70, 160, 90));
        cylinder(p, {7, 4, 8, 11}, QColor(90, 190, 110));
    });
    list[RunTimesHeading] = paintedIcon([](QPainter& p) {
        const QColor colors[] = {QColor(150, 80, 180), QColor(90, 110, 200), QColor(60, 160, 160)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(outline(colors[i], 0.7));
            p.setBrush(colors[i]);
            // Bars at x 2, 6 and 10; the middle one starts 1 lower and is 1 shorter.
            p.drawRoundedRect(QRectF(2 + i * 4, 2 + (i % 2), 3.5, 12 - (i % 2)), 0.8, 0.8);
        }
    });
    list[MSDatabasesHeading] = paintedIcon([](QPainter& p) {
        cylinder(p, {1, 2, 8, 12}, QColor(200, 70, 60));
        cylinder(p, {7, 4, 8, 11}, QColor(230, 110, 80));
    });
    list[MTSHeading] = paintedIcon([](QPainter& p) {
        p.setPen(QPen(QColor(120, 60, 160), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        cube(p, {4, 3.5}, 8, QColor(150, 90, 200));
    });
    list[UpOneLevel] = stdIcon(QStyle::SP_FileDialogToParent);
    list[ShortcutFolder] = stdIcon(QStyle::SP_DirLinkIcon);
    list[ShortcutMail] = paintedIcon([](QPainter& p) {
        p.setPen(outline(QColor(240, 230, 190)));
        p.setBrush(QColor(250, 245, 220));
        p.drawRect(QRectF(1, 3.5, 14, 9.5));
        p.setPen(QPen(QColor(160, 130, 60), 1.0));
        p.drawPolyline(QPolygonF{{1, 3.5}, {8, 9}, {15, 3.5}});
    });
    list[ShortcutText] = paintedIcon([](QPainter& p) {
        // A globe: any other location typed as text.
        p.setPen(QPen(QColor(30, 100, 170), 1.0));
        p.setBrush(QColor(120, 180, 235));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
    });
    list[RegistryValue] = paintedIcon([](QPainter& p) {
        badge(p, {1, 3, 14, 10}, QColor(200, 60, 60), QStringLiteral("ab"));
    });
    list[CommandOpen] = stdIcon(QStyle::SP_DialogOpenButton);
    list[CommandExecute] = stdIcon(QStyle::SP_MediaPlay);
    list[CommandDelete] = stdIcon(QStyle::SP_TrashIcon);
    list[CommandText] = paintedIcon([](QPainter& p) {
        page(p, {2, 1, 11, 14}, Qt::white);
        badge(p, {6, 7, 9, 8}, QColor(60, 120, 60), QStringLiteral("T"));
    });
    list[FileTypeVerb] = paintedIcon([](QPainter& p) {
        p.setPen(QPen(QColor(40, 120, 200), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(2, 8), QPointF(13, 8));
        p.drawPolyline(QPolygonF{{9, 4}, {13, 8}, {9, 12}});
    });
    list[MSDatabase] = paintedIcon([](QPainter& p) {
        cylinder(p, {3, 1, 10, 14}, QColor(200, 70, 60));
    });
    list[MTSComponent] = paintedIcon([](QPainter& p) {
        cube(p, {2, 2}, 11, QColor(150, 90, 200));
    });
    list[MTSApp] = paintedIcon([](QPainter& p) {
        p.setPen(outline(QColor(200, 180, 230)));
        p.setBrush(QColor(235, 225, 250));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
        cube(p, {1.5, 3}, 7, QColor(150, 90, 200));
        cube(p, {7.5, 6}, 7, QColor(110, 70, 170));
    });
    list[RunTime] = paintedIcon([](QPainter& p) {
        p.setPen(outline(QColor(150, 80, 180), 0.7));
        p.setBrush(QColor(150, 80, 180));
        p.drawRoundedRect(QRectF(2, 2, 5, 12), 1, 1);
        cog(p, {11, 9}, 4.5, QColor(90, 110, 200));
    });
    list[FileType] = paintedIcon([](QPainter& p) {
        page(p, {2, 1, 11, 14}, Qt::white);
        badge(p, {6, 8, 9, 7}, QColor(40, 140, 180), QStringLiteral("*"));
    });
    list[Optionals] = paintedIcon([](QPainter& p) {
        p.setPen(outline(QColor(230, 230, 230)));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(40, 150, 60), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{3, 5}, {4.5, 6.5}, {7, 3.5}});
        p.drawPolyline(QPolygonF{{3, 11}, {4.5, 12.5}, {7, 9.5}});
        p.setPen(QPen(QColor(120, 120, 120), 1.0));
        p.drawLine(QPointF(9, 5), QPointF(13, 5));
        p.drawLine(QPointF(9, 11), QPointF(13, 11));
    });
    list[CommandRegister] = paintedIcon([](QPainter& p) {
        cube(p, {1, 4}, 9, QColor(90, 110, 200));
        cog(p, {11.5, 5}, 4, QColor(200, 140, 40));
    });
    return list;
}

} // namespace

namespace CommonImages {

const QList<QIcon>& images() {
    static QList<QIcon> cache;
    // One null icon per id, so callers can index by id before any QApplication exists.
    static const QList<QIcon> nullImages(Count);
    if (!cache.isEmpty())
        return cache;
    // QApplication::style needs a widget application; with no application, or a QCoreApplication
    // or QGuiApplication, nothing is built or cached.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullImages;
    cache = build();
    return cache;
}

QIcon withSelected(const QIcon& normal, const QIcon& selected) {
    // A null icon, or a selected icon that is the same icon by cache key, is returned unchanged.
    if (normal.isNull() || normal.cacheKey() == selected.cacheKey())
        return normal;
    QIcon combined;
    // One pair per size the normal icon has; without a selected icon the Selected mode repeats the
    // normal pixmap.
    for (const QSize& s : normal.availableSizes()) {
        combined.addPixmap(normal.pixmap(s), QIcon::Normal);
        combined.addPixmap(selected.isNull() ? normal.pixmap(s) : selected.pixmap(s),
                           QIcon::Selected);
    }
    return combined;
}

int commandImage(int commandType) {
    switch (commandType) {
    case 1:
        return CommandExecute;
    case 2:
        return CommandDelete;
    case 3:
        return CommandRegister;
    case 4:
        return CommandText;
    // Any other type, 0 and negatives included, shows the open command.
    default:
        return CommandOpen;
    }
}

} // namespace CommonImages
