/*
 * Reads and writes runtime parameter texts made of name=value lines. Every lookup goes through
 * find: the name before the first '=' of a line is matched without regard to case, and the first
 * matching line wins. The BDE and MDAC helpers turn these texts into the dialogs' flags and build
 * them back.
 */
#include "runtimeparams.h"

#include <QStringList>

namespace RuntimeParams {

namespace {

// The line of `name`, or -1 when missing; the value goes to `out`.
bool find(const QString& params, const QString& name, QString* out) {
    // CR LF becomes LF before splitting, so lines ending in a bare LF are read as well and a value
    // never keeps a trailing CR.
    const QStringList lines = QString(params)
                                  .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without '=' cannot name a parameter and is skipped.
        if (eq < 0)
            continue;
        // Example: in "type=Full" eq is 4, so "type" matches the name "TYPE" and the value is
        // "Full"; later '=' signs stay part of the value.
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (out)
                *out = line.mid(eq + 1);
            return true;
        }
    }
    return false;
}

} // namespace

// A missing name and a name with an empty value both give an empty string; contains tells the two
// apart.
QString value(const QString& params, const QString& name) {
    QString v;
    find(params, name, &v);
    return v;
}

bool contains(const QString& params, const QString& name) {
    return find(params, name, nullptr);
}

QString defaults(int kind) {
    switch (kind) {
    case RuntimeKind::BDE:
        return QStringLiteral("TYPE=Small");
    case RuntimeKind::MDAC:
        return QStringLiteral("AlwaysInstall=N\r\nMinVersion=2.6\r\nTYPE=Download");
    default:
        return {};
    }
}

bool bdeFull(const QString& params) {
    // The value is compared with case, so "TYPE=full" counts as the small set.
    return value(params, QStringLiteral("TYPE")) == QLatin1String("Full");
}

QString bdeText(bool full) {
    return full ? QStringLiteral("TYPE=Full") : QStringLiteral("TYPE=Small");
}

TMdac mdac(const QString& params) {
    TMdac m;
    m.alwaysInstall = value(params, QStringLiteral("AlwaysInstall")) == QLatin1String("Y");
    m.minVersion = value(params, QStringLiteral("MinVersion"));
    m.download = value(params, QStringLiteral("TYPE")) == QLatin1String("Download");
    return m;
}

// The result holds only these three lines and ends with a CR LF, unlike the default text; download
// off writes "Local".
QString mdacText(const TMdac& values) {
    return QStringLiteral("AlwaysInstall=%1\r\nMinVersion=%2\r\nTYPE=%3\r\n")
        .arg(values.alwaysInstall ? QStringLiteral("Y") : QStringLiteral("N"), values.minVersion,
             values.download ? QStringLiteral("Download") : QStringLiteral("Local"));
}

} // namespace RuntimeParams
