#pragma once

// A setup component of its own for the build-side GUI tests: a small runtime image with two icon
// groups (setup icon 48/32/16 pixels, uninstall icon 32/16 pixels, 32-bit images) and a server
// script that answers the four operations, logging what it was given into a folder.

#include "testpe.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace BuildFixture {

// The runtime image: a portable executable with the two icon groups.
inline QByteArray runtimeImage() {
    TestPe::Builder b;
    b.icons = {{1, TestPe::dib32(48, 0xFF2060A0)},
               {2, TestPe::dib32(32, 0xFF2060A0)},
               {3, TestPe::dib32(16, 0xFF2060A0)},
               {4, TestPe::dib32(32, 0xFFA02020)},
               {5, TestPe::dib32(16, 0xFFA02020)}};
    TestPe::Group setup;
    setup.id = 1;
    setup.entries = {{48, 48, 0, 32, 1}, {32, 32, 0, 32, 2}, {16, 16, 0, 32, 3}};
    TestPe::Group uninstall;
    uninstall.id = 2;
    uninstall.entries = {{32, 32, 0, 32, 4}, {16, 16, 0, 32, 5}};
    b.groups = {setup, uninstall};
    return b.build();
}

// An icon file with one image per size, all of one colour.
inline QByteArray iconFile(const QList<int>& sizes, quint32 argb) {
    QList<TestPe::IcoImage> images;
    for (int size : sizes)
        images.append({quint8(size), quint8(size), 0, 32, TestPe::dib32(size, argb)});
    return TestPe::icoFile(images);
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The server: caption "<caption> <language>"; init prints "Init=<language>" and the old
// settings; execute copies the object list to <log>/objects.txt and the settings to
// <log>/settings.txt and prints "Changed=1" and the old settings; compile writes "BLOCK" and the
// settings to the output file. A file <log>/fail makes every operation fail with "server says no".
inline QString serverScript(const QString& caption, const QString& logFolder) {
    return QStringLiteral("#!/bin/sh\n"
                          "log='%1'\n"
                          "if [ -e \"$log/fail\" ]; then echo 'server says no' >&2; exit 3; fi\n"
                          "case \"$1\" in\n"
                          "caption) printf '%s %s' '%2' \"$3\" ;;\n"
                          "init) old=$(cat); printf 'Init=%s\\r\\n%s' \"$3\" \"$old\" ;;\n"
                          "execute) cp \"$5\" \"$log/objects.txt\"; cat > \"$log/settings.txt\";"
                          " printf 'Changed=1\\r\\n'; cat \"$log/settings.txt\" ;;\n"
                          "compile) { printf 'BLOCK'; cat; } > \"$5\" ;;\n"
                          "*) exit 2 ;;\n"
                          "esac\n")
        .arg(logFolder, caption);
}

// Registers component `className` in <programFolder>/SetupComponents with its own folder
// holding Setup.exe (the runtime image), server.sh and the log folder. Returns the component's
// folder, empty on failure.
inline QString addComponent(const QString& programFolder, const QString& className,
                            const QString& caption) {
    QDir root(programFolder + QStringLiteral("/SetupComponents"));
    const QString folder = root.filePath(className);
    if (!QDir().mkpath(folder + QStringLiteral("/log")))
        return {};
    const QString server = folder + QStringLiteral("/server.sh");
    if (!writeFile(folder + QStringLiteral("/Setup.exe"), runtimeImage()) ||
        !writeFile(server, serverScript(caption, folder + QStringLiteral("/log")).toUtf8()) ||
        !QFile::setPermissions(server, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QByteArray descriptor = "[Component]\r\nSetupFile=" + className.toUtf8() +
                                  "/Setup.exe\r\nServer=" + className.toUtf8() + "/server.sh\r\n";
    if (!writeFile(root.filePath(className + QStringLiteral(".ini")), descriptor))
        return {};
    return folder;
}

} // namespace BuildFixture
