#include "terminalprogress.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr int DefaultColumns = 80;

int cellWidth(char32_t c) {
    const auto in = [c](char32_t from, char32_t to) { return c >= from && c <= to; };
    if (in(0x1100, 0x115F) || in(0x2E80, 0x303E) || in(0x3041, 0x33FF) || in(0x3400, 0x4DBF) ||
        in(0x4E00, 0x9FFF) || in(0xA000, 0xA4CF) || in(0xAC00, 0xD7A3) || in(0xF900, 0xFAFF) ||
        in(0xFE30, 0xFE4F) || in(0xFF00, 0xFF60) || in(0xFFE0, 0xFFE6) || in(0x20000, 0x3FFFD))
        return 2;
    return 1;
}

} // namespace

TTerminalProgress::TTerminalProgress(QIODevice* out, Mode mode, int total, int columns)
    : m_out(out), m_mode(mode), m_total(total), m_columns(columns > 0 ? columns : DefaultColumns) {}

int TTerminalProgress::percent(qint64 position, qint64 total) {
    if (total <= 0)
        return 0;
    return int(std::clamp<qint64>(position * 100 / total, 0, 100));
}

QString TTerminalProgress::fitToWidth(const QString& text, int width) {
    const QString ellipsis = QStringLiteral("...");
    const QList<uint> chars = text.toUcs4();
    int total = 0;
    for (uint c : chars)
        total += cellWidth(c);
    if (total <= width)
        return text;
    const int room = std::max(0, width - int(ellipsis.size()));
    QString cut;
    int used = 0;
    for (uint c : chars) {
        const int w = cellWidth(c);
        if (used + w > room)
            break;
        used += w;
        cut += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    return cut + ellipsis.left(width - used);
}

QString TTerminalProgress::lineText(const QString& status, int percent) {
    QString clean = status;
    for (QChar& c : clean)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return QStringLiteral("[%1%] %2").arg(percent, 3).arg(clean.simplified());
}

void TTerminalProgress::reportContent(qint64 done, qint64 size) {
    const int p = percent(done, size);
    if (m_mode != Mode::SingleLine || p == m_contentPercent)
        return;
    m_contentPercent = p;
    writeLine(lineText(m_status, percent(m_position, m_total)) + QStringLiteral(" (%1%)").arg(p));
}

void TTerminalProgress::writeLine(const QString& line) {
    // Back to the line's start, the text (one cell short of the edge, so the terminal never
    // wraps), then erase what an earlier, longer text left behind.
    write(QLatin1Char('\r') + fitToWidth(line, m_columns - 1) + QStringLiteral("\x1b[K"));
    m_lineOpen = true;
}

void TTerminalProgress::report(const QString& status, int position) {
    m_status = status;
    m_position = position;
    m_contentPercent = -1;
    const QString line = lineText(status, percent(position, m_total));
    switch (m_mode) {
    case Mode::Quiet:
        return;
    case Mode::Lines:
        write(line + QLatin1Char('\n'));
        return;
    case Mode::SingleLine:
        writeLine(line);
        return;
    }
}

void TTerminalProgress::finish() {
    if (m_lineOpen)
        write(QStringLiteral("\n"));
    m_lineOpen = false;
}

void TTerminalProgress::write(const QString& text) {
    if (!m_out)
        return;
    m_out->write(text.toUtf8());
    // A terminal or pipe shows each report as it comes.
    if (auto* file = qobject_cast<QFileDevice*>(m_out))
        file->flush();
}
