/*
 * Handles the document's language-dependent parts, settings and file I/O. Texts come from the
 * dictionary with built-in defaults; the two lookup tables are refilled from those texts. Loading
 * settings chooses the single-byte code page and the language file. Loading a new dictionary
 * re-reads the named lists, refills the lookup tables and round-trips the open project through
 * memory so that captions follow the language. Saving builds the whole image in memory before the
 * file is replaced.
 */
#include "ansicodec.h"
#include "base/errors.h"
#include "dictionary.h"
#include "inifile.h"
#include "lossyparams.h"
#include "memtable.h"
#include "projectview.h"
#include "setupdata.h"
#include "tablefields.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>

#include "../platform/atomicfile.h"
#include "../platform/folders.h"

// Dictionary and settings operations of the project document.

QString TSetupData::GetText(const QString& key, const QString& def) const {
    return m_dictionary.getText(key, def);
}

void TSetupData::RebuildLookupTables() {
    // Each table is emptied first; the list position becomes the row's Id, so the three texts get
    // Id 0, 1 and 2.
    const auto rebuild = [](TMemTable* t, const QStringList& names) {
        if (!t)
            return;
        t->emptyTable();
        for (int i = 0; i < names.size(); ++i) {
            t->append();
            t->setValue(TableField::Id, i);
            t->setValue(TableField::Name, names[i]);
            t->post();
        }
    };
    rebuild(m_folderUnInstOption,
            {GetText(QStringLiteral("DeleteEmtyFolderOnly"), QString::fromUtf8("只删除空文件夹")),
             GetText(QStringLiteral("NeverDelete"), QString::fromUtf8("不删除")),
             GetText(QStringLiteral("ForceDelete"), QString::fromUtf8("强制删除"))});
    rebuild(
        m_fileReplace,
        {GetText(QStringLiteral("PromptOnNewFile"), QString::fromUtf8("遇到新文件时提示是否覆盖")),
         GetText(QStringLiteral("NeverRecover"), QString::fromUtf8("全部不覆盖")),
         GetText(QStringLiteral("AlwaysCover"), QString::fromUtf8("全部覆盖"))});
}

void TSetupData::LoadDictionary(const QString& fileName) {
    // An empty name or the already loaded file does nothing; a file that fails to load leaves the
    // dictionary, lists and tables as they were and emits no signal.
    if (fileName.isEmpty() || fileName == m_dictionary.fileName())
        return;
    if (!m_dictionary.load(fileName))
        return;
    m_namedLists.reread(m_dictionary);
    RebuildLookupTables();
    emit OnDictionaryLoaded(this);

    // Re-read the open project so that every caption of the tree follows the new language.
    if (m_idCounter > 1000) {
        const bool wasModified = m_modified;
        try {
            QBuffer buffer;
            buffer.open(QIODevice::ReadWrite);
            SaveToStream(buffer);
            buffer.seek(0);
            LoadFromStream(buffer);
        } catch (...) {
            SetModified(wasModified);
            throw;
        }
        SetModified(wasModified);
    }
}

void TSetupData::LoadSettings() {
    m_settings.load();
    m_interVersion = m_settings.interVersion();
    // The single-byte code page of the file formats: [Options] CodePage, default 936 (GBK).
    const int codePage =
        TIniFile(m_settings.configFileName(), &m_dictionary)
            .readInteger(QStringLiteral("Options"), QStringLiteral("CodePage"), 936);
    // A code page that is not accepted falls back to 936.
    if (!AnsiCodec::setCodePage(codePage))
        AnsiCodec::setCodePage(936);
    LoadDictionary(m_settings.dictionaryFile());
    // When the named file was empty or did not load, the dictionary still has no file and the
    // default language file of the program folder is tried.
    if (m_dictionary.fileName().isEmpty())
        LoadDictionary(TDictionary::defaultLanguageFile(m_settings.programFolder()));
    // Said once the language is known.
    const QString warning = m_settings.interVersionWarning();
    if (!warning.isEmpty())
        qWarning().noquote() << warning;
}

void TSetupData::SaveSettings() {
    // Records the file actually loaded, not the one that was asked for.
    m_settings.setDictionaryFile(m_dictionary.fileName());
    m_settings.save();
}

// ---------------------------------------------------------------------------------------------
// Project files

QStringList TSetupData::SaveToFile(const QString& fileName) {
    // The whole image is made in memory first; the file is replaced only when all of it is on disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool wasModified = m_modified;
    SaveToStream(buffer);
    QString error;
    if (!AtomicFile::write(fileName, buffer.data(), &error)) {
        // A failed write puts back the modified flag as it was before the save.
        SetModified(wasModified);
        throw EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, error));
    }
    return ParamsNotInCodePage(m_params);
}

void TSetupData::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    // A directory or missing path throws before anything is read.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw EStreamError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
    file.close();
    if (m_view)
        m_view->refreshSelection();
}
