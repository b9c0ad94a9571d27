#pragma once

#include <QStringList>

#include <functional>

// The project's parameters: an ordered list of lines name=value. Names compare without regard
// to case; writing empty text deletes the line. Every change runs the change hook.
//
// A line never holds a line break: every CR LF, LF or CR of a value is kept as "<BR>", so the
// list written one line per parameter (project file, setup program) reads back as the same
// lines and a value cannot add lines of its own.
class TProjectParams {
public:
    std::function<void()> onChange;

    // The text a line break of a value is stored as.
    static constexpr QLatin1String LineBreak{"<BR>"};
    // `value` with every CR LF, LF and CR replaced by "<BR>".
    static QString encodeLineBreaks(const QString& value);

    QString value(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // Line breaks of `value` are stored as "<BR>".
    void setValue(const QString& name, const QString& value);

    const QStringList& lines() const { return m_lines; }
    // Replaces the whole list (empty lines are dropped, line breaks inside a line become "<BR>").
    void setLines(const QStringList& lines);
    // Every line followed by CR LF.
    QString text() const;

private:
    int indexOf(const QString& name) const;
    void changed();

    QStringList m_lines;
};
