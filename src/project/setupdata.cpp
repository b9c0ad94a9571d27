/*
 * Implements the project document's state: it hooks each project table's post and delete events to
 * the modified flag and the undo history, keeps the named parameters as text in m_params, and
 * answers queries over the tables. Each setter that finds a real change calls SetModified(true),
 * which emits OnModifiedChanged only when the flag flips. The undo history captures the
 * parameters, both icons and the auxiliary text as one four-part list, so undo and redo restore
 * them together with table rows. historyMoved then derives the flag from the history's clean state
 * and lets the view refresh.
 */
#include "setupdata.h"

#include "base/errors.h"
#include "memtable.h"
#include "projectview.h"
#include "sizetext.h"
#include "tablefields.h"
#include "textconvert.h"
#include "volumesizetext.h"

#include <QFileInfo>

TSetupData::TSetupData(QObject* parent) : QObject(parent) {
    // Any change that the parameter list reports through onChange marks the document modified.
    m_params.onChange = [this] { SetModified(true); };
    // The parameter is still empty here and does not parse as a number, so "2" is always written.
    SetCompressionLevel(2);
    // The getter and the restorer must agree on the four parts and their order: lines, setup icon,
    // uninstall icon, auxiliary text.
    m_undo.setDocumentState(
        [this] {
            return QVariant(
                QVariantList{m_params.lines(), m_setupIcon, m_uninstallIcon, m_auxText});
        },
        [this](const QVariant& state) {
            const QVariantList parts = state.toList();
            // A state that does not hold exactly four parts is ignored and leaves the document
            // unchanged.
            if (parts.size() != 4)
                return;
            m_params.setLines(parts[0].toStringList());
            m_setupIcon = parts[1].toByteArray();
            m_uninstallIcon = parts[2].toByteArray();
            m_auxText = parts[3].toString();
        });
}

TSetupData::~TSetupData() = default;

// ---------------------------------------------------------------------------------------------
// Tables

void TSetupData::hookTable(TMemTable*& slot, TMemTable* table) {
    // The slot is assigned even for null, so passing null drops the reference without hooking
    // anything.
    slot = table;
    if (!table)
        return;
    // Assignment replaces any handler the table already had for these events.
    table->afterPost = [this](TMemTable&) { SetModified(true); };
    table->afterDelete = [this](TMemTable&) { SetModified(true); };
    m_undo.attach(table);
}

void TSetupData::SetPackages(TMemTable* t) {
    hookTable(m_packages, t);
}
void TSetupData::SetFolders(TMemTable* t) {
    hookTable(m_folders, t);
}
void TSetupData::SetFiles(TMemTable* t) {
    hookTable(m_files, t);
}
void TSetupData::SetShortCuts(TMemTable* t) {
    hookTable(m_shortCuts, t);
}
void TSetupData::SetRegistryKeys(TMemTable* t) {
    hookTable(m_registryKeys, t);
}
void TSetupData::SetRegistryValues(TMemTable* t) {
    hookTable(m_registryValues, t);
}
void TSetupData::SetCommands(TMemTable* t) {
    hookTable(m_commands, t);
}
void TSetupData::SetFileTypes(TMemTable* t) {
    hookTable(m_fileTypes, t);
}
void TSetupData::SetFileTypeCommands(TMemTable* t) {
    hookTable(m_fileTypeCommands, t);
}
void TSetupData::SetSQLDBs(TMemTable* t) {
    hookTable(m_sqlDbs, t);
}
void TSetupData::SetMTSApplications(TMemTable* t) {
    hookTable(m_mtsApplications, t);
}
void TSetupData::SetMTSComponents(TMemTable* t) {
    hookTable(m_mtsComponents, t);
}
void TSetupData::SetRunTimes(TMemTable* t) {
    hookTable(m_runTimes, t);
}
void TSetupData::SetOptionals(TMemTable* t) {
    hookTable(m_optionals, t);
}

// Not hooked and not attached to the undo history, so rebuilding their rows never marks the
// project modified.
void TSetupData::SetLookupTables(TMemTable* folderUnInstOption, TMemTable* fileReplace) {
    m_folderUnInstOption = folderUnInstOption;
    m_fileReplace = fileReplace;
}

QList<TMemTable*> TSetupData::ProjectTables() const {
    // The list is not filtered, so a table not yet handed over appears as null; m_setups and the
    // two lookup tables are never part of it.
    return {m_packages,       m_folders,  m_files,           m_shortCuts,        m_registryKeys,
            m_registryValues, m_commands, m_fileTypes,       m_fileTypeCommands, m_runTimes,
            m_optionals,      m_sqlDbs,   m_mtsApplications, m_mtsComponents};
}

// ---------------------------------------------------------------------------------------------
// Ids and modified flag

qint32 TSetupData::NewId() {
    // Pre-increment: with the counter at 1000 the next id is 1001, and the counter keeps it.
    return ++m_idCounter;
}

void TSetupData::SetModified(bool value) {
    // Placed before the early return so that every "not modified" call records a save point in the
    // history, even when the flag was already false.
    if (!value)
        m_undo.setClean();
    if (m_modified == value)
        return;
    m_modified = value;
    emit OnModifiedChanged(this);
}

void TSetupData::Undo() {
    moveInHistory(false);
}

void TSetupData::Redo() {
    moveInHistory(true);
}

void TSetupData::moveInHistory(bool forward) {
    // With nothing to undo or redo, nothing happens and no signal is emitted.
    if (forward ? !m_undo.canRedo() : !m_undo.canUndo())
        return;
    try {
        forward ? m_undo.redo() : m_undo.undo();
    } catch (...) {
        // The flag and the view still follow whatever state the tables reached before the error is
        // passed on.
        historyMoved();
        throw;
    }
    historyMoved();
}

void TSetupData::historyMoved() {
    SetModified(!m_undo.isClean());
    if (m_view)
        m_view->rowsRestored();
    // Emitted every time, since the restored parameters may hold a different product name.
    emit OnProducNameChange(this);
}

// ---------------------------------------------------------------------------------------------
// Parameters

void TSetupData::setTextParam(const QString& name, const QString& value) {
    // Setting the same text again leaves the modified flag alone.
    if (Param(name) == value)
        return;
    SetParam(name, value);
    SetModified(true);
}

bool TSetupData::boolParam(const QString& name, bool missingValue) {
    // Reading a missing flag stores its default, so a read can change the parameters; this is why
    // the getter is not const.
    if (!m_params.contains(name)) {
        SetParam(name, missingValue ? QStringLiteral("True") : QStringLiteral("False"));
        return missingValue;
    }
    return TextConvert::toBool(Param(name));
}

void TSetupData::setBoolParam(const QString& name, bool value, bool missingValue) {
    // Compares through boolParam, so SetUninstall(true) on a missing key writes "True" as the
    // default and returns without marking the document modified.
    if (boolParam(name, missingValue) == value)
        return;
    SetParam(name, value ? QStringLiteral("True") : QStringLiteral("False"));
    SetModified(true);
}

int TSetupData::intParam(const QString& name, int missingValue) const {
    // A missing key gives the caller's default, e.g. -1 for ICON_TARGET; a present one is parsed
    // by TextConvert::toInt.
    if (!m_params.contains(name))
        return missingValue;
    return TextConvert::toInt(Param(name));
}

bool TSetupData::Uninstall() {
    return boolParam(QStringLiteral("Uninstall"), true);
}

bool TSetupData::IsPatch() {
    return boolParam(QStringLiteral("IsPatch"), false);
}

void TSetupData::SetProductName(const QString& value) {
    if (ProductName() == value)
        return;
    SetParam(QStringLiteral("ProductName"), value);
    emit OnProducNameChange(this);
    // The output folder follows the name: root C:\Out and name Demo give C:\Out\Demo.
    SetOutPutFolder(OutputRootFolder() + QLatin1Char('\\') + value);
}

QString TSetupData::SetupParams() const {
    QString s = Param(QStringLiteral("SetupParams"));
    // Each stored line-break marker becomes CR LF on the way out.
    s.replace(TProjectParams::LineBreak, QLatin1String("\r\n"));
    return s;
}

void TSetupData::SetSetupParams(const QString& value) {
    // Encoded before comparing, so the same text typed with LF instead of CR LF is no change.
    const QString stored = TProjectParams::encodeLineBreaks(value);
    if (stored == Param(QStringLiteral("SetupParams")))
        return;
    SetParam(QStringLiteral("SetupParams"), stored);
    SetModified(true);
}

qint64 TSetupData::VolumeSize() {
    // A missing size is stored as "0", meaning a single file.
    if (!m_params.contains(QStringLiteral("VOLUME_SIZE"))) {
        SetParam(QStringLiteral("VOLUME_SIZE"), QStringLiteral("0"));
        return 0;
    }
    const QString text = Param(QStringLiteral("VOLUME_SIZE"));
    bool ok = false;
    // Surrounding spaces are accepted: " 42 " gives 42; "abc" throws EConvertError.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

void TSetupData::SetVolumeSize(qint64 value) {
    // Reading the current size can throw EConvertError before the new value is looked at.
    if (VolumeSize() == value)
        return;
    // A single file needs no check against the runtime, so it never depends on the component.
    // The first volume holds the whole runtime image and the trailer.
    const QFileInfo runtime(value > 0 ? GetSetupFile() : QString());
    // GetSetupFile is only called for a positive size and throws WrongSetupFile when no setup row
    // matches; a runtime path that is not an existing file gives a minimum of 0.
    const qint64 minSize = runtime.isFile() ? MinimumVolumeSize(runtime.size()) : 0;
    if (value > 0 && value < minSize) {
        QString msg =
            GetText(QStringLiteral("VolumeSizeTooSmall"),
                    QString::fromUtf8("分卷小于文件头错误，分卷大小必须大于等于 <MIN_SIZE>"));
        // The size text is rounded; the exact count follows it.
        QString minText = BuildSizeText(minSize);
        // The exact byte count is appended only from 1024 bytes up, e.g. 5000 gives the size text
        // followed by " (5000B)".
        if (minSize >= 1024)
            minText += QStringLiteral(" (%1B)").arg(minSize);
        msg.replace(QLatin1String("<MIN_SIZE>"), minText);
        throw EVexorError(msg);
    }
    SetParam(QStringLiteral("VOLUME_SIZE"), QString::number(value));
    SetModified(true);
}

void TSetupData::SetOutPutFolder(const QString& value) {
    QString v = value;
    // Only one trailing backslash is removed; a trailing "/" stays. Unlike the other setters, this
    // one does not call SetModified itself.
    if (v.endsWith(QLatin1Char('\\')))
        v.chop(1);
    SetParam(QStringLiteral("OutPutFolder"), v);
}

int TSetupData::CompressionLevel() {
    bool ok = false;
    const int n = Param(QStringLiteral("CompressionLevel")).trimmed().toInt(&ok);
    // No range check: "7" returns 7, and only text that does not parse is replaced by "2".
    if (!ok) {
        SetParam(QStringLiteral("CompressionLevel"), QStringLiteral("2"));
        return 2;
    }
    return n;
}

void TSetupData::SetCompressionLevel(int value) {
    bool ok = false;
    const int current = Param(QStringLiteral("CompressionLevel")).trimmed().toInt(&ok);
    // An unparseable current value always counts as a change, so the new value is written.
    if (ok && current == value)
        return;
    SetParam(QStringLiteral("CompressionLevel"), QString::number(value));
    SetModified(true);
}

// ---------------------------------------------------------------------------------------------
// Icons, auxiliary text

void TSetupData::SetSetupIcon(const QByteArray& image) {
    // No comparison: setting the same image again still marks the project modified.
    m_setupIcon = image;
    SetModified(true);
}

void TSetupData::SetUninstallIcon(const QByteArray& image) {
    m_uninstallIcon = image;
    SetModified(true);
}

void TSetupData::SetAuxText(const QString& text) {
    if (text == m_auxText)
        return;
    m_auxText = text;
    SetModified(true);
}

// ---------------------------------------------------------------------------------------------
// Queries

QString TSetupData::GetSetupFile() const {
    if (m_setups) {
        // The first row whose ClassName matches wins; no table or no match falls through to the
        // throw.
        const auto rows = m_setups->rowsWhere(TableField::ClassName, SetupClassName());
        if (!rows.empty())
            return rows.front().asString(TableField::SetupFile);
    }
    throw EVexorError(GetText(QStringLiteral("WrongSetupFile"), QString::fromUtf8("安装文件错误")));
}

QString TSetupData::GetPackagePath(int packageId) const {
    // Without a view there is no path, and the empty string is returned.
    return m_view ? m_view->packagePath(packageId) : QString();
}

void TSetupData::GetRegistryKeyPath(int keyId, QString& root, QString& path) const {
    const QString notFound =
        GetText(QStringLiteral("FolderIDNotFound"), QStringLiteral("Folder id not found"));
    // Walk up to the root key, collecting names, whatever the tree's filter shows; a chain
    // longer than the table is a loop.
    QStringList names;
    // Example: an IsRoot row HKEY_CURRENT_USER with child Software and grandchild Demo; asking for
    // Demo gives root HKEY_CURRENT_USER and path Software\Demo. On a throw neither root nor path
    // is written.
    int id = keyId;
    for (int depth = 0;; ++depth) {
        // The depth bound allows rowCount + 1 lookups; one more means the parents form a loop and
        // is reported as not found.
        const TRowRef key = m_registryKeys && depth <= m_registryKeys->rowCount()
                                ? m_registryKeys->rowById(id)
                                : TRowRef();
        if (!key)
            throw EVexorError(notFound);
        const QString name = key.asString(TableField::Name);
        // A row with a non-zero Type carries its root in its own name:
        // HKEY_LOCAL_MACHINE\Software\X gives root HKEY_LOCAL_MACHINE and the part Software\X.
        if (key.asInteger(TableField::Type) != 0) {
            const qsizetype slash = name.indexOf(QLatin1Char('\\'));
            root = slash < 0 ? name : name.left(slash);
            // A name ending right after the first backslash adds no part to the path.
            if (slash >= 0 && slash + 1 < name.size())
                names.prepend(name.mid(slash + 1));
            break;
        }
        if (key.asBoolean(TableField::IsRoot)) {
            root = name;
            break;
        }
        names.prepend(name);
        id = key.asInteger(TableField::ParentId);
    }
    path = names.join(QLatin1Char('\\'));
}

int TSetupData::GetObjectCount() const {
    int n = 0;
    // Ten tables are counted; registry values, file-type commands, MTS components and optionals
    // are left out, and a table not handed over counts zero.
    for (TMemTable* t : {m_packages, m_folders, m_files, m_shortCuts, m_commands, m_fileTypes,
                         m_mtsApplications, m_registryKeys, m_runTimes, m_sqlDbs})
        if (t)
            n += t->rowCount();
    return n;
}
