#pragma once

#include <QString>
#include <QStringList>

class TDictionary;

// The user's settings ("Config.ini", section "Options") and the tool's format version
// ("Vexor.ini" in the program folder, section "Info", read only).
//
// Config.ini lives in the program folder when that folder is writable (portable layout), else in
// the user configuration folder. The recent files are kept in section "FILE_LIST" as keys F0,
// F1, ...
class TSettings {
public:
    // `dictionary` (may be null) supplies the texts of error messages; it must outlive this.
    explicit TSettings(const TDictionary* dictionary = nullptr);

    // Program folder (default: the platform's program folder): where Vexor.ini is read and,
    // when writable, where Config.ini lives.
    const QString& programFolder() const { return m_programFolder; }
    void setProgramFolder(const QString& folder);

    // Folder of Config.ini. Unless set, chosen from the program folder by the rule above.
    QString configFolder() const;
    void setConfigFolder(const QString& folder);

    QString configFileName() const;  // configFolder() + "/Config.ini"
    QString versionFileName() const; // programFolder() + "/Vexor.ini"

    // Where Config.ini lives for a program in `programFolder`: that folder when it is writable,
    // else the user configuration folder.
    static QString defaultConfigFolder(const QString& programFolder);

    // Reads the Options settings from Config.ini (missing keys take their defaults), removes the
    // obsolete keys "Language" and "InterVersion" from section Options (writing the file back
    // when it held one), and reads InterVersion from Vexor.ini. Throws EStreamError when a file
    // exists but cannot be read.
    void load();

    // Writes the five Options keys into Config.ini atomically, keeping everything else in the
    // file. Throws EStreamError on failure.
    void save() const;

    // Recent project files: the values of all keys of section FILE_LIST, in file order.
    QStringList recentFiles() const;
    // Replaces section FILE_LIST by keys F0, F1, ... holding `files` in order, and saves.
    void setRecentFiles(const QStringList& files) const;

    // Path of the language file; empty = the default language file.
    const QString& dictionaryFile() const { return m_dictionaryFile; }
    void setDictionaryFile(const QString& file) { m_dictionaryFile = file; }
    // Default project folder; loses one trailing "\" or "/" when set.
    const QString& projectRootFolder() const { return m_projectRootFolder; }
    void setProjectRootFolder(const QString& folder);
    // Default output folder; loses one trailing "\" or "/" when set.
    const QString& outputRootFolder() const { return m_outputRootFolder; }
    void setOutputRootFolder(const QString& folder);
    // Open the output folder after a successful build into a folder (default false).
    bool openOutPutFolder() const { return m_openOutPutFolder; }
    void setOpenOutPutFolder(bool open) { m_openOutPutFolder = open; }
    // Build into the output folder rather than asking for a setup file (default true).
    bool buildToOutputFolder() const { return m_buildToOutputFolder; }
    void setBuildToOutputFolder(bool build) { m_buildToOutputFolder = build; }
    // The Wine prefix that stands for this machine's Windows (its registry: data sources, BDE
    // settings); empty means $WINEPREFIX, else ~/.wine. Read from Options "WinePrefix", never
    // written.
    const QString& winePrefix() const { return m_winePrefix; }
    void setWinePrefix(const QString& prefix) { m_winePrefix = prefix; }
    // Threads that compress a build, 1..kMaxCompressionThreads; 0 (the default): one per
    // processor core. A value out of range is taken as 0.
    static constexpr int kMaxCompressionThreads = 256;
    int compressionThreads() const { return m_compressionThreads; }
    void setCompressionThreads(int threads);
    // The tool's format version from Vexor.ini; empty when missing. A value that the program could
    // not read back from its own files (not a number, or below 51130) is replaced by the built-in
    // format version, and rejectedInterVersion() keeps the value of the file.
    const QString& interVersion() const { return m_interVersion; }
    const QString& rejectedInterVersion() const { return m_rejectedInterVersion; }
    // The warning about a rejected InterVersion, in the language of the dictionary; empty when
    // the value was usable or missing.
    QString interVersionWarning() const;

private:
    void ensureConfigFolder() const;

    const TDictionary* m_dictionary;
    QString m_programFolder;
    QString m_configFolder;
    QString m_dictionaryFile;
    QString m_projectRootFolder;
    QString m_outputRootFolder;
    bool m_openOutPutFolder = false;
    bool m_buildToOutputFolder = true;
    QString m_winePrefix;
    int m_compressionThreads = 0;
    QString m_interVersion;
    QString m_rejectedInterVersion;
};
