/*
 * Reads and writes the project image as a row of length-prefixed sections: the parameter lines,
 * the setup parameters, an auxiliary text, one snapshot per project table, and then each icon that
 * is present. Saving first stamps the format parameters into the parameter list and then writes
 * the sections. Loading has three stages: it reads and checks every section, merges each stored
 * table into a staging table built from the open table's definitions, and only then swaps the
 * staged rows and texts into the open project. A failure during the first two stages leaves the
 * open tables and texts unchanged and puts back the id counter. The TSetupData entry points wrap
 * both directions; the copy variant also keeps the modified flag and the undo clean index as they
 * were.
 */
#include "projectfile.h"

#include "ansicodec.h"
#include "base/errors.h"
#include "memtable.h"
#include "projectfileformat.h"
#include "projectview.h"
#include "setupdata.h"
#include "tablefields.h"
#include "tablesnapshot.h"

#include <QBuffer>
#include <QSignalBlocker>
#include <QtEndian>

#include <vector>

using namespace ProjectFileFormat;

namespace {

// An empty array writes nothing. A short write throws EStreamError with the device's error text,
// so a caller never goes on after a partial section.
void writeAll(QIODevice& out, const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    if (out.write(bytes) != bytes.size())
        throw EStreamError(QStringLiteral("Stream write error: %1").arg(out.errorString()));
}

// A section is a 4-byte little-endian signed length followed by the content, so the length must
// fit in qint32. For example, 10 bytes of content are written as 0A 00 00 00 followed by the 10
// bytes.
void writeSection(QIODevice& out, const QByteArray& content) {
    if (content.size() > 0x7fffffff)
        throw EStreamError(QStringLiteral("A project file section exceeds 2 GB"));
    char len[4];
    qToLittleEndian<qint32>(qint32(content.size()), len);
    writeAll(out, QByteArray(len, 4));
    writeAll(out, content);
}

// Returns exactly n bytes or throws. An n of 0 returns an empty array without touching the device.
QByteArray readExactly(QIODevice& in, qint64 n) {
    QByteArray b;
    if (n == 0)
        return b;
    if (in.isSequential()) {
        // The length of a stream is not known beforehand: the buffer grows only as the bytes
        // arrive, so a section that claims 2 GB of a short stream allocates no more than it holds.
        constexpr qint64 kPiece = 1024 * 1024;
        while (b.size() < n) {
            const QByteArray piece = in.read(qMin(kPiece, n - b.size()));
            // On a sequential device, an empty piece makes the loop wait for more data with no
            // timeout. If waiting fails, the loop stops and the size check below reports the short
            // read.
            if (piece.isEmpty() && !in.waitForReadyRead(-1))
                break;
            b += piece;
        }
    } else {
        // A random-access device is read in one call; readSection has already checked that n bytes
        // remain.
        b = in.read(n);
    }
    if (b.size() != n)
        throw EStreamError(QStringLiteral("Stream read error: the project file ends early"));
    return b;
}

// A section's content; a length running past the end fails before anything is allocated.
QByteArray readSection(QIODevice& in) {
    const QByteArray len = readExactly(in, 4);
    const qint32 n = qFromLittleEndian<qint32>(len.constData());
    if (n < 0)
        throw EStreamError(QStringLiteral("Stream read error: negative section length"));
    // Only random-access devices are checked here, because a sequential device has no known size;
    // for those, readExactly's growing buffer limits the allocation instead.
    if (!in.isSequential() && qint64(n) > in.size() - in.pos())
        throw EStreamError(
            QStringLiteral("Stream read error: a section of %1 bytes runs past the end of the file")
                .arg(n));
    return readExactly(in, n);
}

// CR LF and lone CR become LF before the split, and the one empty entry left by a trailing break
// is dropped: "A=1\r\nB=2\r\n" gives ["A=1", "B=2"].
QStringList splitLines(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The first line whose name part (the text before the first "=", or the whole line) matches `name`
// without regard to case wins. A line with no "=" counts as present with an empty value. `present`
// is set on every path.
QString paramOf(const QStringList& lines, const QString& name, bool* present) {
    for (const QString& l : lines) {
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        const QStringView n = eq < 0 ? QStringView(l) : QStringView(l).left(eq);
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            *present = true;
            return eq < 0 ? QString() : l.mid(eq + 1);
        }
    }
    *present = false;
    return {};
}

// The highest Id among the rows, or 0 when there is no Id field or no valid Id; if every Id is
// negative, the result stays 0. forEachRow hands over only the data fields, in dataFieldIndexes
// order, so the Id's position among them is counted first.
qint32 maxIdIn(const TMemTable& t) {
    const int idIndex = t.fieldIndex(TableField::Id);
    qint32 best = 0;
    if (idIndex < 0)
        return best;
    int slot = 0;
    for (int fi : t.dataFieldIndexes()) {
        if (fi == idIndex)
            break;
        ++slot;
    }
    t.forEachRow([&](const std::vector<QVariant>& v) {
        if (v[size_t(slot)].isValid())
            best = qMax(best, v[size_t(slot)].toInt());
    });
    return best;
}

} // namespace

// Target fields missing from the stored table keep whatever append() gave them. Stored fields
// missing from the target are dropped.
void MergeTableSnapshot(TMemTable& target, const TStoredTable& stored) {
    target.emptyTable();
    // Pairs of (target field, stored field) for the data fields both tables have.
    std::vector<std::pair<int, size_t>> pairs;
    for (int fi : target.dataFieldIndexes()) {
        const QString& name = target.fieldDefs()[fi].name;
        for (int si = 0; si < stored.fields.size(); ++si)
            if (stored.fields[si].name.compare(name, Qt::CaseInsensitive) == 0) {
                pairs.emplace_back(fi, size_t(si));
                break;
            }
    }
    target.beginBulkInsert();
    for (const auto& values : stored.rows) {
        target.append();
        for (const auto& [fi, si] : pairs)
            target.setValueAt(fi, values[si]);
        target.post();
    }
    target.endBulkInsert();
}

// Copies the data fields and rows of `stored` into a TStoredTable and reuses the overload above,
// so both overloads match fields in the same way.
void MergeTableSnapshot(TMemTable& target, const TMemTable& stored) {
    TStoredTable copy;
    for (int fi : stored.dataFieldIndexes())
        copy.fields.append(stored.fieldDefs()[fi]);
    stored.forEachRow([&](const std::vector<QVariant>& values) { copy.rows.push_back(values); });
    MergeTableSnapshot(target, copy);
}

double TProjectFile::versionNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// Parses the text the same way as versionNumber, but a text that is not a number gives false
// instead of throwing.
bool TProjectFile::isWritableVersion(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v >= AuxTextVersion;
}

// The format parameters are set before the parameter list is written. As a result, the saved list
// always carries the current id counter, a version (FallbackVersion when none is set) and the Y/N
// flags that tell the reader whether each icon section follows.
void TProjectFile::save(QIODevice& out) {
    TSetupData& d = m_data;
    d.SetParam(QString::fromLatin1(MaxIdParam), QString::number(d.IdCounter()));
    d.SetParam(QString::fromLatin1(VersionParam), d.InterVersion().isEmpty()
                                                      ? QString::fromLatin1(FallbackVersion)
                                                      : d.InterVersion());
    d.SetParam(QString::fromLatin1(SetupIconParam),
               d.SetupIcon().isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"));
    d.SetParam(QString::fromLatin1(UninstallIconParam),
               d.UninstallIcon().isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"));

    writeSection(out, AnsiCodec::encode(d.Params().text()));
    writeSection(out, AnsiCodec::encode(d.SetupParams()));
    // The auxiliary text is always written. The reader takes it only when the version is at least
    // AuxTextVersion.
    writeSection(out, AnsiCodec::encode(d.AuxText()));
    for (TMemTable* t : d.ProjectTables())
        writeSection(out, TableSnapshot::save(*t));
    // An icon section is written only when the icon is non-empty, matching the flag set above; the
    // reader counts the sections that follow from those flags.
    if (!d.SetupIcon().isEmpty())
        writeSection(out, d.SetupIcon());
    if (!d.UninstallIcon().isEmpty())
        writeSection(out, d.UninstallIcon());
    // Reached only when every section was written; a throw leaves the modified flag as it was.
    d.SetModified(false);
}

void TProjectFile::load(QIODevice& in) {
    TSetupData& d = m_data;

    // 1. Read and check everything.
    const QStringList lines = splitLines(AnsiCodec::decode(readSection(in)));
    bool present = false;
    const QString maxIdText = paramOf(lines, QString::fromLatin1(MaxIdParam), &present);
    bool ok = false;
    const qint32 maxId = maxIdText.trimmed().toInt(&ok);
    // A missing MAX_ID line and a non-integer value both throw. The message shows the text found,
    // which is empty when the line is missing.
    if (!present || !ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(maxIdText));
    const double version =
        versionNumber(paramOf(lines, QString::fromLatin1(VersionParam), &present));
    const QString setupParams = AnsiCodec::decode(readSection(in));
    QString auxText;
    // In older versions there is no auxiliary text section, so auxText stays empty.
    if (version >= AuxTextVersion)
        auxText = AnsiCodec::decode(readSection(in));

    const QList<TMemTable*> tables = d.ProjectTables();
    // A null entry means the file holds no section for that table. Staging then leaves that table
    // empty.
    std::vector<std::unique_ptr<TStoredTable>> stored(tables.size());
    for (int i = 0; i < tables.size(); ++i) {
        // For example, version "1.00" parses to 1.0, which is below 1.01, so the file is read as
        // having no section for the table at index 10.
        if (i == OptionalsTableIndex && version < OptionalsVersion)
            continue;
        // A zero-length section stands for an empty table.
        const QByteArray image = readSection(in);
        stored[size_t(i)] = std::make_unique<TStoredTable>(
            image.isEmpty() ? TStoredTable() : TableSnapshot::read(image));
    }
    // The flags are compared exactly with "Y", so a missing or lowercase flag means no icon
    // section.
    const bool hasSetupIcon = paramOf(lines, QString::fromLatin1(SetupIconParam), &present) == "Y";
    const bool hasUninstallIcon =
        paramOf(lines, QString::fromLatin1(UninstallIconParam), &present) == "Y";
    const QByteArray setupIcon = hasSetupIcon ? readSection(in) : QByteArray();
    const QByteArray uninstallIcon = hasUninstallIcon ? readSection(in) : QByteArray();

    // 2. Merge into staging tables that share the open project's definitions and defaults.
    const qint32 counterBefore = d.IdCounter();
    std::vector<std::unique_ptr<TMemTable>> staged;
    // The new counter is the larger of MAX_ID and every Id in the staged rows. For example,
    // MAX_ID=40 and a row with id 57 give 57, so later ids do not repeat stored ones.
    qint32 highestId = maxId;
    try {
        for (int i = 0; i < tables.size(); ++i) {
            auto t = std::make_unique<TMemTable>(tables[i]->name());
            t->copyDefinitions(*tables[i]);
            // Sharing afterInsert gives staged rows the same append defaults that rows of the open
            // table get.
            t->afterInsert = tables[i]->afterInsert;
            if (stored[size_t(i)])
                MergeTableSnapshot(*t, *stored[size_t(i)]);
            highestId = qMax(highestId, maxIdIn(*t));
            staged.push_back(std::move(t));
        }
    } catch (...) {
        d.SetIdCounter(counterBefore);
        throw;
    }

    // 3. Nothing can fail from here on: replace the open project.
    d.SetParamLines(lines);
    d.SetIdCounter(highestId);
    d.SetSetupParams(setupParams);
    d.m_auxText = auxText;
    for (int i = 0; i < tables.size(); ++i)
        tables[i]->swapRows(*staged[size_t(i)]);
    d.m_setupIcon = setupIcon;
    d.m_uninstallIcon = uninstallIcon;
    // The view is optional; without one, only the data is replaced.
    if (d.View())
        d.View()->rebuildTree();
    emit d.OnProducNameChange(&d);
    d.SetModified(false);
}

// ---------------------------------------------------------------------------------------------
// TSetupData entry points

void TSetupData::SaveToStream(QIODevice& stream) {
    TProjectFile(*this).save(stream);
}

// save() changes parameters and clears the modified flag. With the document's and the undo stack's
// signals blocked, the old flag and clean index are put back afterwards, so the document still
// counts as unsaved.
void TSetupData::SaveCopyToStream(QIODevice& stream) {
    const bool wasModified = m_modified;
    const int clean = m_undo.cleanIndex();
    const QSignalBlocker quiet(this);
    const QSignalBlocker quietHistory(&m_undo);
    TProjectFile(*this).save(stream);
    m_modified = wasModified;
    m_undo.restoreCleanIndex(clean);
}

void TSetupData::LoadFromStream(QIODevice& stream) {
    TProjectFile(*this).load(stream);
}
