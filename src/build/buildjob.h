#pragma once

#include "setupsigner.h"
#include "platform/sqlserver.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QTemporaryDir;
class TSetupData;

// Compiles the settings of a setup component into a file: class name, settings text, the
// output path (in: a fresh temporary path; out: the file actually written) and the language id.
using TCompileComponent = std::function<void(const QString& className, const QString& settings,
                                             QString& outputFile, int languageId)>;

struct TBuildParams {
    // A path ending in ".exe" (any letter case) builds one file; anything else is a folder
    // that receives the volumes Disk1/Setup.exe, Disk2/Setup.T01, ...
    QString outputPath;
    TCompileComponent compileComponent;
    // Folder against which relative source paths (file_name) are resolved: the folder of the
    // project file. Empty: relative paths are taken from the current directory.
    QString projectFolder;
    // Threads that compress the container; 0: one per processor core. The setup comes out the
    // same byte for byte whatever the number.
    int compressionThreads = 0;
    // When set, the first volume of a successful build is signed (TSetupSigner, docs/signing.md):
    // volume 0 is made to end on the signature's alignment, and a setup that cannot be signed
    // fails the build and is removed.
    TSigningOptions signing;
    // Opens the SQL Server that exports databases (type 3), at the first such database. Empty:
    // the connection of the settings, with the password given earlier in this session.
    TSqlServerFactory openSqlServer;
};

struct TBuildResult {
    bool success = false; // true also after a cancel (the build returns normally then)
    bool cancelled = false;
    QString errorMessage; // the build-failed message when success is false
    QString setupFile;    // BuildSetupFile after the build
};

// Builds the project into a setup program: the setup runtime image followed by the container
// (docs/container.md), written through the volume stream (docs/volumes.md). Every object is
// reported through progress(), every megabyte of a file's content through contentProgress(); a
// cancel takes effect at the next report of either. Whatever happens, the
// container and the volume stream are closed (trailer and resource patch); the custom icons are
// applied only after a successful build.
class TBuildJob : public QObject {
    Q_OBJECT

public:
    TBuildJob(TSetupData& data, TBuildParams params, QObject* parent = nullptr);

    // Runs on the calling thread; never throws.
    TBuildResult run();
    // Asks the running build to stop at its next report. The request stays visible through
    // cancelRequested() until the next run() starts.
    void cancel() { m_cancel.store(true); }
    bool cancelRequested() const { return m_cancel.load(); }
    // The Wine prefix that stands for the building machine, which runtimes are collected from
    // (docs/runtimes.md); empty (the default): $WINEPREFIX, else ~/.wine.
    void setWinePrefix(const QString& prefix) { m_winePrefix = prefix; }

signals:
    // Status text and the number of objects reported before this one.
    void progress(const QString& status, int position);
    // Within a file's content, after every megabyte: bytes of it written and its size. A
    // cancel takes effect here too, so a large file does not hold it up.
    void contentProgress(qint64 done, qint64 size);

private:
    void Report(const QString& status, int step);
    QString text(const QString& key, const char* def) const;
    // The runtime image with the project's icons, signed, in `folder`; its path.
    QString signedRuntimeImage(const QString& runtimePath, const QTemporaryDir& folder,
                               const TTextLookup& lookup) const;

    TSetupData& m_data;
    TBuildParams m_params;
    QString m_winePrefix;
    std::atomic<bool> m_cancel{false};
    int m_step = 0;
};

// Number of objects a build reports (for a progress bar's range).
int BuildStepTotal(const TSetupData& data);
