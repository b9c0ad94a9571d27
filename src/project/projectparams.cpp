/*
 * Keeps the project parameters as name=value lines and edits them in place. Lookups scan the lines
 * in order for the first name that matches without regard to case. Setters change, append or
 * delete one line and call the change hook only when the list really changed. Line breaks in
 * values become the LineBreak marker on every write.
 */
#include "projectparams.h"

namespace {
QStringView nameOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringView(line) : QStringView(line).left(eq);
}
} // namespace

// CR LF counts as one break, so "a\r\nb\rc" becomes "a<BR>b<BR>c". Text with no CR or LF is
// returned as it is.
QString TProjectParams::encodeLineBreaks(const QString& value) {
    if (!value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString out;
    out.reserve(value.size() + 16);
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value.at(i);
        if (c == u'\r') {
            if (i + 1 < n && value.at(i + 1) == u'\n')
                ++i;
            out += LineBreak;
        } else if (c == u'\n') {
            out += LineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

int TProjectParams::indexOf(const QString& name) const {
    for (int i = 0; i < m_lines.size(); ++i)
        if (nameOf(m_lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TProjectParams::value(const QString& name) const {
    const int i = indexOf(name);
    if (i < 0)
        return {};
    const QString& line = m_lines[i];
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Empty text after encoding deletes the line, and a missing line then means no change. A line
// equal to the new one returns before the hook. A replaced line takes the spelling of the name
// passed in.
void TProjectParams::setValue(const QString& name, const QString& text) {
    const QString value = encodeLineBreaks(text);
    const int i = indexOf(name);
    if (value.isEmpty()) {
        if (i < 0)
            return;
        m_lines.removeAt(i);
    } else if (i >= 0) {
        const QString line = name + QLatin1Char('=') + value;
        if (m_lines[i] == line)
            return;
        m_lines[i] = line;
    } else {
        m_lines.append(name + QLatin1Char('=') + value);
    }
    changed();
}

// The hook runs even when the new list equals the old one.
void TProjectParams::setLines(const QStringList& lines) {
    m_lines.clear();
    for (const QString& l : lines)
        if (!l.isEmpty())
            m_lines.append(encodeLineBreaks(l));
    changed();
}

QString TProjectParams::text() const {
    QString out;
    for (const QString& l : m_lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TProjectParams::changed() {
    if (onChange)
        onChange();
}
