#pragma once

#include <QStringList>

#include <functional>

// The project's parameters: an ordered list of lines name=value. Names compare without regard
// to case; writing empty text deletes the line. Every change runs the change hook.
class TProjectParams {
public:
    std::function<void()> onChange;

    QString value(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    void setValue(const QString& name, const QString& value);

    const QStringList& lines() const { return m_lines; }
    // Replaces the whole list (empty lines are dropped).
    void setLines(const QStringList& lines);
    // Every line followed by CR LF.
    QString text() const;

private:
    int indexOf(const QString& name) const;
    void changed();

    QStringList m_lines;
};
