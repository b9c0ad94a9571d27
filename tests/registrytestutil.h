#pragma once

// Helpers of the registry tests: a text dump of a package's registry rows, .reg files in both
// encodings, and hive files of a Wine prefix that stands for this machine.

#include "project/ansicodec.h"
#include "project/memtable.h"
#include "project/registryrules.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace RegistryTest {

// One line per key below the package's registry roots and per value, depth first in table
// order: "ROOT\path" for a key (with " <driver>" when it has a driver name) and
// "ROOT\path|name|type|value" for a value. Roots without anything below them give no line.
inline QStringList dump(TSetupData& data, int packageId = 1) {
    QStringList out;
    const TRegistryRules rules(data);
    const TMemTable* keys = data.RegistryKeys();
    const auto values = [&](int keyId, const QString& path) {
        for (int id : rules.values(keyId)) {
            const TRegValue v = *rules.value(id);
            out << QStringLiteral("%1|%2|%3|%4").arg(path, v.name).arg(v.type).arg(v.value);
        }
    };
    const auto walk = [&](auto& self, int keyId, const QString& path) -> void {
        for (int id : rules.subKeys(keyId)) {
            const QString sub = path + QLatin1Char('\\') + rules.keyName(id);
            const QString driver = keys->rowById(id).asString(TableField::DriverName);
            out << (driver.isEmpty() ? sub
                                     : sub + QStringLiteral(" <") + driver + QLatin1Char('>'));
            values(id, sub);
            self(self, id, sub);
        }
    };
    QList<int> roots = rules.rootKeys(packageId);
    for (int parent : {TRegistryRules::SystemSourcesParent, TRegistryRules::UserSourcesParent})
        if (const int root = rules.dataSourceRoot(packageId, parent))
            roots << root;
    for (int root : roots) {
        const QString name = rules.keyName(root);
        values(root, name);
        walk(walk, root, name);
    }
    return out;
}

// A .reg file's bytes: "REGEDIT4" text in the ANSI code page, or version 5.00 text in UTF-16LE
// with the byte-order mark. `body` holds the lines after the header, "\n" between them; `crlf`
// writes CR LF line ends.
inline QByteArray regFile(const QString& body, bool unicode, bool crlf = true) {
    QString text = (unicode ? QStringLiteral("Windows Registry Editor Version 5.00\n\n")
                            : QStringLiteral("REGEDIT4\n\n")) +
                   body;
    if (crlf)
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!unicode)
        return AnsiCodec::encode(text);
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A hive of a Wine prefix: "WINE REGISTRY Version 2" and `body`.
inline bool writeHive(const QString& prefix, const QString& file, const QByteArray& body) {
    return writeFile(prefix + QLatin1Char('/') + file, "WINE REGISTRY Version 2\n\n" + body);
}

} // namespace RegistryTest
