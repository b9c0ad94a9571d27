#pragma once

// Shared pieces of the tests that install setups under Wine: a prefix of their own in the build
// folder, running a Windows program in it, reaching its C: drive and its hives, and building a
// setup with vexor-build.

#include "winetest.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace InstallTest {

inline const QString kRuntime =
    QStringLiteral(VEXOR_BIN_DIR "/SetupComponents/VexorSetup.Default/Setup.exe");
inline const QString kBuild = QStringLiteral(VEXOR_BIN_DIR "/vexor-build");
inline const QString kExample = QStringLiteral(VEXOR_SOURCE_DIR "/examples/hello");
inline const QString kUninstallKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");

inline QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Builds `project` into `setup` with the vexor-build of `programFolder` in `environment` (a Wine
// prefix the build looks into, stand-in drivers); empty on success, else the output.
inline QString buildSetupWith(const QString& programFolder, const QProcessEnvironment& environment,
                              const QString& project, const QString& setup,
                              const QStringList& extra = {}) {
    QProcess build;
    build.setProcessEnvironment(environment);
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(programFolder + "/vexor-build",
                QStringList{project, "--output", setup, "--quiet"} + extra);
    if (!build.waitForFinished(120000))
        return QStringLiteral("vexor-build did not finish");
    if (build.exitStatus() != QProcess::NormalExit || build.exitCode() != 0)
        return QString::fromLocal8Bit(build.readAll()) + " (exit " +
               QString::number(build.exitCode()) + ")";
    return {};
}

// Builds `project` into `setup` (extra arguments after it); empty on success, else the output.
inline QString buildSetup(const QString& project, const QString& setup,
                          const QStringList& extra = {}) {
    return buildSetupWith(QStringLiteral(VEXOR_BIN_DIR), QProcessEnvironment::systemEnvironment(),
                          project, setup, extra);
}

// A Wine prefix named `name` below the build folder's tests/ folder. No display: silent mode
// needs none.
class TWinePrefix {
public:
    explicit TWinePrefix(const QString& name)
        : m_path(QStringLiteral(VEXOR_BIN_DIR "/../tests/") + name) {}

    const QString& Path() const { return m_path; }
    // Starts from an empty prefix, so that nothing comes from an earlier run.
    void Reset() const { QDir(m_path).removeRecursively(); }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", m_path);
        env.insert("WINEDEBUG", "-all");
        env.insert("WINEDLLOVERRIDES", "winemenubuilder.exe,mscoree,mshtml=d");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Runs a Windows program; its exit code, -1 when it did not end normally in five minutes.
    // What Wine's loader itself says (lines "wine: ...": a prefix or server it could not use, a
    // crash) goes to the test's output, so that such a failure shows its cause. When the loader
    // gave up with its exit code 1 the program never ran: it is started once more.
    int Run(const QStringList& arguments) const {
        for (int attempt = 1;; ++attempt) {
            QProcess p;
            p.setProcessEnvironment(Environment());
            p.start(wine(), arguments);
            const bool ended = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit;
            bool loaderSpoke = false;
            for (const QByteArray& line : p.readAllStandardError().split('\n')) {
                // A new prefix being set up (without 32-bit support) says so: not a failure.
                if (!line.startsWith("wine: ") || line.contains("configuration") ||
                    line.contains("syswow64"))
                    continue;
                loaderSpoke = true;
                qWarning("%s: %s", qPrintable(arguments.value(0)), line.constData());
            }
            if (ended && p.exitCode() == 1 && loaderSpoke && attempt == 1) {
                Wait();
                continue;
            }
            return ended ? p.exitCode() : -1;
        }
    }

    // Waits until every process of the prefix has ended and its hives are written.
    void Wait() const { waitForWineserver(Environment()); }

    // The host path of a "C:\..." path of the prefix.
    QString DriveC(const QString& windowsPath) const {
        QString p = windowsPath;
        p.replace('\\', '/');
        return m_path + "/drive_c" + p.mid(2);
    }

    // The user's Start menu "Programs" folder.
    QString ProgramsFolder() const {
        QDirIterator it(m_path + "/drive_c/users", {"Programs"}, QDir::Dirs,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (p.contains("/Start Menu/"))
                return p;
        }
        return {};
    }

private:
    QString m_path;
};

// Copies a file, or a folder with everything below it, keeping the files' permissions (a test's
// own program folder made from the build's).
inline bool copyTree(const QString& from, const QString& to) {
    if (QFileInfo(from).isFile())
        return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to) &&
               QFile::setPermissions(to, QFile(from).permissions());
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!copyTree(file, to + file.mid(from.size())))
            return false;
    }
    return true;
}

// A copy of the program folder (vexor-build with its settings, languages and setup components)
// in `folder`, for a test that changes what the program finds there; empty on success, else the
// part that could not be copied.
inline QString copyProgramFolder(const QString& folder) {
    const QString bin = QStringLiteral(VEXOR_BIN_DIR);
    for (const char* part : {"vexor-build", "Vexor.ini", "Languages", "SetupComponents"})
        if (!copyTree(bin + "/" + part, folder + "/" + part))
            return QString::fromLatin1(part);
    return {};
}

} // namespace InstallTest
