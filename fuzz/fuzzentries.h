#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// The readers of outside bytes, each behind one entry that takes arbitrary bytes. The fuzz
// targets (fuzz/fuzztarget.cpp) call one entry per input; tst_fuzzregressions runs every kept
// input (tests/data/regressions/<target>/ and the seed corpora fuzz/corpus/<target>/) through
// the same entries in the ordinary and the sanitizer builds.
//
// An entry returns normally when the reader accepted the input or refused it with its own error
// (EVexorError, EReaderError, SettingsBlock::Error). Anything else is a finding: a crash, a hang,
// an allocation beyond the bounds, another exception, or a broken round trip, which an entry
// reports by throwing FuzzEntries::Violation.
//
// Formats that end in a checksum (table snapshots, also inside project files, and settings blocks)
// are read twice: as they are, and with a checksum that fits the mutated bytes, so that the
// fuzzer reaches the reading behind the check.
namespace FuzzEntries {

class Violation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

using Entry = void (*)(const QByteArray& input);

struct Target {
    const char* name; // the fuzz target is fuzz_<name>, its corpus fuzz/corpus/<name>/
    Entry entry;
};

// Every target, in a fixed order.
const QList<Target>& targets();
// The entry of a target by name; nullptr when there is none.
Entry find(const QString& name);

// Project file (.vpr): loaded into a blank project (inputs of odd length as a stream of unknown
// length, as from a pipe); a project that loads is saved, and the saved
// image must load again and save to the same bytes.
void projectFile(const QByteArray& input);
// Table snapshot: read; a snapshot that reads is loaded into a table and saved, and the saved
// image must read back to the same definitions and rows.
void tableSnapshot(const QByteArray& input);
// Language file: loaded as a dictionary; its header numbers and a few lookups are read.
void languageFile(const QByteArray& input);
// INI file: read, one key written, saved; the saved file must read back with every section,
// key and value of the first reading (and the written key).
void iniFile(const QByteArray& input);
// .reg file: imported into a blank project's default package; the list of what was left out is
// made.
void regFile(const QByteArray& input);
// Wine registry hive: read as a prefix's system.reg and walked key by key (links followed),
// every value read in each form.
void wineHive(const QByteArray& input);
// Executable and icon readers: the icon groups of the bytes read as an executable and as an ICO
// file, each group written out as an ICO file, the export names, and the build's replacement of
// an executable's icon images by an icon file's.
void peIcons(const QByteArray& input);
// Built setup: volume 0 (and a later volume) read by the setup runtime's check of its own data.
// The first byte chooses the form: even, the rest is the setup file as it is; odd, the rest is
// the inflated container, which is compressed behind a stand-in runtime image and framed with a
// trailer, then cut into two volumes at a place the second byte chooses.
void setup(const QByteArray& input);
// The setup runtime's install planner on a setup's container: the input is the inflated
// container, compressed behind a stand-in runtime image; the container is scanned as the install
// does before it changes anything, then every record is made into what the install would carry
// out (folders, files, shortcuts, registry keys, commands, runtimes, the uninstall entry).
void installPlan(const QByteArray& input);
// What a setup component hands back: its descriptor, its printed settings (kept in a project
// that must save and load again) and its compiled settings block as the runtime decodes it. The
// input is split at its first NUL byte: descriptor, then settings and block.
void componentOutput(const QByteArray& input);

} // namespace FuzzEntries
