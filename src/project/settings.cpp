/*
 * Holds the program's options and keeps them in Config.ini in the config folder, next to the
 * format version read from Vexor.ini in the program folder. load passes every stored option
 * through its setter, so the same trimming and range checks apply as when the user changes it. It
 * then drops obsolete keys and vets the InterVersion, remembering a rejected value for
 * interVersionWarning. save and setRecentFiles create the config folder before writing. The config
 * folder is the one set explicitly or, when none is set, one derived from the program folder on
 * each call.
 */
#include "settings.h"

#include "base/errors.h"
#include "dictionary.h"
#include "inifile.h"
#include "platform/folders.h"
#include "projectfile.h"
#include "projectfileformat.h"
#include "sqlserversettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Options = QStringLiteral("Options");
const QString FileList = QStringLiteral("FILE_LIST");

// Only one trailing separator goes: "/out/" becomes "/out", while "/out//" keeps one slash.
QString withoutOneTrailingSeparator(QString folder) {
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

TSettings::TSettings(const TDictionary* dictionary)
    : m_dictionary(dictionary), m_programFolder(PlatformFolders::programFolder()) {}

void TSettings::setProgramFolder(const QString& folder) {
    m_programFolder = folder;
}

QString TSettings::configFolder() const {
    // An empty value means none was set, so the folder follows the current program folder and
    // moves with setProgramFolder.
    return m_configFolder.isEmpty() ? defaultConfigFolder(m_programFolder) : m_configFolder;
}

void TSettings::setConfigFolder(const QString& folder) {
    m_configFolder = folder;
}

QString TSettings::configFileName() const {
    // Paths are joined with '/', whatever separator the folder itself uses.
    return configFolder() + QStringLiteral("/Config.ini");
}

QString TSettings::versionFileName() const {
    return m_programFolder + QStringLiteral("/Vexor.ini");
}

// The program folder is used only when it is an existing, writable directory that is not an
// installed program's folder; an empty folder or any failed test gives the user config folder.
QString TSettings::defaultConfigFolder(const QString& programFolder) {
    const QFileInfo info(programFolder);
    // An installed program's folder is never written, even where it could be (run as root).
    if (!programFolder.isEmpty() && info.isDir() && info.isWritable() &&
        !PlatformFolders::isInstalledProgramFolder(programFolder))
        return programFolder;
    return PlatformFolders::userConfigFolder();
}

void TSettings::setProjectRootFolder(const QString& folder) {
    m_projectRootFolder = withoutOneTrailingSeparator(folder);
}

void TSettings::setOutputRootFolder(const QString& folder) {
    m_outputRootFolder = withoutOneTrailingSeparator(folder);
}

void TSettings::setCompressionThreads(int threads) {
    // Values outside 0 .. kMaxCompressionThreads fall back to 0; for example, -1 and
    // kMaxCompressionThreads + 1 both store 0.
    m_compressionThreads = threads >= 0 && threads <= kMaxCompressionThreads ? threads : 0;
}

void TSettings::ensureConfigFolder() const {
    // A failure shows up as the error of the following save.
    QDir().mkpath(configFolder());
}

void TSettings::load() {
    TIniFile config(configFileName(), m_dictionary);
    // Each read value goes through its setter, so the separator trimming and the thread range also
    // apply to hand-edited files.
    setDictionaryFile(config.readString(Options, QStringLiteral("DictionaryFile"), QString()));
    setProjectRootFolder(
        config.readString(Options, QStringLiteral("ProjectRootFolder"), QString()));
    // Without a setting, new projects build below the user's home folder rather than into the
    // root of the file system ("\" + product name).
    setOutputRootFolder(config.readString(Options, QStringLiteral("OutputRootFolder"),
                                          QDir::homePath() + QStringLiteral("/Vexor Output")));
    setOpenOutPutFolder(config.readBool(Options, QStringLiteral("OpenOutputFolder"), false));
    setBuildToOutputFolder(config.readBool(Options, QStringLiteral("BuildToOutputFolder"), true));
    setWinePrefix(config.readString(Options, QStringLiteral("WinePrefix"), QString()));
    setCompressionThreads(config.readInteger(Options, QStringLiteral("CompressionThreads"), 0));

    // Keys of earlier versions that are no longer used.
    config.deleteKey(Options, QStringLiteral("Language"));
    config.deleteKey(Options, QStringLiteral("InterVersion"));
    // The file is written only when a key was actually removed, not on every start.
    if (config.isModified()) {
        // A read-only settings file keeps the obsolete keys; they are harmless and the removal
        // is tried again at the next start, so this must not stop the program from starting.
        try {
            config.save();
        } catch (const EStreamError&) {
        }
    }

    // Vexor.ini is read from the program folder, not from the config folder.
    const TIniFile version(versionFileName(), m_dictionary);
    m_interVersion =
        version.readString(QStringLiteral("Info"), QStringLiteral("InterVersion"), QString());
    // Cleared on each load, so a warning from an earlier load disappears once the file is
    // corrected.
    m_rejectedInterVersion.clear();
    // An empty value stays empty; a value that isWritableVersion refuses is kept for the warning
    // and replaced by the built-in fallback version.
    if (!m_interVersion.isEmpty() && !TProjectFile::isWritableVersion(m_interVersion)) {
        m_rejectedInterVersion = m_interVersion;
        m_interVersion = QString::fromLatin1(ProjectFileFormat::FallbackVersion);
    }
}

QString TSettings::interVersionWarning() const {
    // No warning when the last load accepted the version or found none.
    if (m_rejectedInterVersion.isEmpty())
        return {};
    const QString def = QStringLiteral(u"“<FILE>”中的 InterVersion 值“<VALUE>”不可用（必须是不小于 "
                                       u"51130 的数字），改用内置格式版本 <VERSION>");
    // Without a dictionary the built-in text is used; either way its three tokens become the file
    // path in native separators, the rejected value and the fallback version now in use.
    const QString text =
        m_dictionary ? m_dictionary->getText(QStringLiteral("InterVersionUnusable"), def) : def;
    return TDictionary::replaceTokens(text,
                                      {{u"<FILE>", QDir::toNativeSeparators(versionFileName())},
                                       {u"<VALUE>", m_rejectedInterVersion},
                                       {u"<VERSION>", m_interVersion}});
}

void TSettings::save() const {
    ensureConfigFolder();
    TIniFile config(configFileName(), m_dictionary);
    config.writeString(Options, QStringLiteral("DictionaryFile"), m_dictionaryFile);
    config.writeString(Options, QStringLiteral("ProjectRootFolder"), m_projectRootFolder);
    config.writeString(Options, QStringLiteral("OutputRootFolder"), m_outputRootFolder);
    config.writeBool(Options, QStringLiteral("OpenOutPutFolder"), m_openOutPutFolder);
    config.writeBool(Options, QStringLiteral("BuildToOutputFolder"), m_buildToOutputFolder);
    config.writeInteger(Options, QStringLiteral("CompressionThreads"), m_compressionThreads);
    // The SQL Server options go into the same file, so the single save below writes everything at
    // once.
    TSqlServerSettings::writeCurrent(*this, config);
    config.save();
}

QStringList TSettings::recentFiles() const {
    const TIniFile config(configFileName(), m_dictionary);
    QStringList files;
    // Files come in the order sectionKeys gives the keys, one file name per key.
    const QStringList keys = config.sectionKeys(FileList);
    for (const QString& key : keys)
        files.append(config.readString(FileList, key, QString()));
    return files;
}

void TSettings::setRecentFiles(const QStringList& files) const {
    ensureConfigFolder();
    TIniFile config(configFileName(), m_dictionary);
    // The section is erased first, so a shorter list leaves no stale keys; the files are then
    // written as F0, F1, ... in list order.
    config.eraseSection(FileList);
    for (qsizetype i = 0; i < files.size(); ++i)
        config.writeString(FileList, QStringLiteral("F") + QString::number(i), files.at(i));
    config.save();
}
