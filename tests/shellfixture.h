#pragma once

// A program folder of its own for the shell's tests: Vexor.ini and the shipped language files,
// plus test language files, so that no test touches the build's program folder.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace ShellFixture {

inline bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Lays out `folder` as a program folder: Vexor.ini (InterVersion 261216) and Languages/ with
// the shipped language files. False when something could not be written.
inline bool makeProgramFolder(const QString& folder) {
    const QDir source(QStringLiteral(VEXOR_SOURCE_DIR));
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("Languages")))
        return false;
    QFile ini(dir.filePath(QStringLiteral("Vexor.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[Info]\r\nInterVersion=261216\r\n");
    ini.close();
    for (const char* name : {"Chinese(simplified).txt", "English.txt"})
        if (!copyFile(source.filePath(QStringLiteral("languages/") + QString::fromLatin1(name)),
                      dir.filePath(QStringLiteral("Languages/") + QString::fromLatin1(name))))
            return false;
    return true;
}

// Writes a language file (UTF-8 with BOM, CR LF) with the header entries and `entries`.
inline QString writeLanguage(const QString& path, const QString& displayName,
                             const QStringList& entries, const QString& fontSize = "9") {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QStringList lines{QStringLiteral("[DisplayName]=") + displayName,
                      QStringLiteral("[FontName]=DejaVu Sans"), QStringLiteral("[FontCharset]=0"),
                      QStringLiteral("[FontSize]=") + fontSize,
                      QStringLiteral("[LanguageID]=1033")};
    lines += entries;
    f.write("\xEF\xBB\xBF");
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return path;
}

} // namespace ShellFixture
