// Writes the Hello Suite example project: a licence and a tree of packages for the installer
// pages (a fixed package, optional ones on and off by default, one below an optional one, one
// that is not shown). The project names its files by their absolute paths in this folder:
//     make_suite OUTPUT.vpr

#include "../exampletables.h"
#include "base/errors.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

using namespace ExampleTables;

// Fixed, so every run writes the same project id.
const char* const ProjectId = "{6C1E2A57-3B0D-4F8E-9A41-2D7B5C0E8F13}";
// The folder comes from the SUITE_FILES_DIR macro, so the stored file paths are absolute.
const QString FilesDir = QStringLiteral(SUITE_FILES_DIR);

// The component's settings ("key=value" lines; "#13#10" is a line break in a value).
const char* const Settings =
    "Title=<PRODUCT_NAME> Setup\r\n"
    "WelcomeText=Welcome to the <PRODUCT_NAME> setup.#13#10#13#10This program installs "
    "<PRODUCT_NAME> 2.0, a small suite of example programs, on your computer.\r\n"
    "LicenseText=HELLO SUITE EXAMPLE LICENCE#13#10#13#10"
    "1. You may install and use Hello Suite on any number of computers.#13#10#13#10"
    "2. Hello Suite is an example: it comes without any warranty. It shows what the installer "
    "pages of Vexor Installer look like and does nothing else.#13#10#13#10"
    "3. You may copy and pass on the example, with this licence.#13#10#13#10"
    "4. Components you leave out can be installed later by running the setup again.#13#10#13#10"
    "5. Uninstalling removes every file the setup installed; files you made yourself stay."
    "#13#10#13#10"
    "6. This licence is governed by common sense.\r\n"
    "FinishText=<PRODUCT_NAME> has been installed in <INSTALL>.#13#10#13#10Thank you for "
    "trying the example.\r\n"
    "DefaultFolder=<PROGRAM_FILES>\\<PRODUCT_NAME>\r\n"
    "AllowChangeFolder=True";

// A file of this folder's files/ by its path below it.
int addSuiteFile(TSetupData& data, int folder, const QString& relativePath) {
    // For example, "docs/guide.txt" becomes FilesDir + "/docs/guide.txt".
    return addFile(data, folder, FilesDir + QLatin1Char('/') + relativePath);
}

// visible, byDefault and customizable go to the visible, default and Customizable fields; every
// package gets Files set to true.
int addPackage(TSetupData& data, int parentId, const QString& name, bool visible, bool byDefault,
               bool customizable) {
    TMemTable& t = *data.Packages();
    t.append();
    t.setValue(QStringLiteral("parent_id"), parentId);
    t.setValue(QStringLiteral("name"), name);
    t.setValue(QStringLiteral("visible"), visible);
    t.setValue(QStringLiteral("default"), byDefault);
    t.setValue(QStringLiteral("Customizable"), customizable);
    t.setValue(QStringLiteral("Files"), true);
    t.post();
    return t.asInteger(QStringLiteral("id"));
}

// A package's own "<INSTALL>" root with one folder `path` ("a" or "a\b") below it.
int packageFolder(TSetupData& data, int packageId, const QStringList& path) {
    // Each package gets its own root folder row with parent 0 and Name "<INSTALL>"; its display
    // name comes from the named lists.
    int folder = addFolder(data, packageId, 0, QStringLiteral("<INSTALL>"),
                           data.NamedLists().specialFolderName(1));
    // Each name nests below the previous one, so {"samples", "data"} builds <INSTALL>, then
    // samples, then data, and returns the id of data.
    for (const QString& name : path)
        folder = addFolder(data, packageId, folder, QString(), name);
    return folder;
}

void makeSuite(TSetupData& data) {
    TNewProjectAnswers answers;
    answers.companyName = QStringLiteral("Vexor Example");
    answers.productName = QStringLiteral("Hello Suite");
    answers.version = QStringLiteral("2.0");
    answers.productMenu = true;
    answers.uninstallShortcut = true;
    data.NewProject(answers, false);
    data.SetProjectId(QString::fromLatin1(ProjectId));
    data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));
    // The settings text is stored as the project's setup parameters.
    data.SetSetupParams(QString::fromUtf8(Settings));

    // The default package becomes "Program": shown, always installed.
    TMemTable& packages = *data.Packages();
    // Clears the filter so that locate sees every package. Package id 1 is taken as the default
    // package, and the build throws if it is missing.
    packages.setFiltered(false);
    if (!packages.locate(QStringLiteral("id"), 1))
        throw EVexorError(QStringLiteral("no default package"));
    // Edits the located row in place instead of appending one.
    packages.edit();
    packages.setValue(QStringLiteral("name"), QStringLiteral("Program"));
    packages.setValue(QStringLiteral("visible"), true);
    packages.post();

    TMemTable& folders = *data.Folders();
    const int appFolder = topFolderId(folders, 1, QStringLiteral("<INSTALL>"));
    const int programs = topFolderId(folders, 1, QStringLiteral("<PROGRAMS>"));
    // Looks up the "Hello Suite" folder below <PROGRAMS>; folderId throws if it is not there.
    const int menu = folderId(folders, 1, programs, QStringLiteral("Hello Suite"));
    const int app = addSuiteFile(data, appFolder, QStringLiteral("program/app.txt"));
    addSuiteFile(data, appFolder, QStringLiteral("program/notes.txt"));
    addShortcut(data, menu, app, QStringLiteral("Hello Suite"));

    // Documentation: shown, on by default, customizable.
    const int docs = addPackage(data, 1, QStringLiteral("Documentation"), true, true, true);
    addSuiteFile(data, packageFolder(data, docs, {QStringLiteral("docs")}),
                 QStringLiteral("docs/guide.txt"));
    // Samples: shown but off by default.
    const int samples = addPackage(data, 1, QStringLiteral("Samples"), true, false, true);
    addSuiteFile(data, packageFolder(data, samples, {QStringLiteral("samples")}),
                 QStringLiteral("samples/sample1.txt"));
    // Parented to the Samples package rather than to package 1, so it sits one level deeper in the
    // tree.
    const int sampleData =
        addPackage(data, samples, QStringLiteral("Sample data"), true, true, true);
    addSuiteFile(
        data, packageFolder(data, sampleData, {QStringLiteral("samples"), QStringLiteral("data")}),
        QStringLiteral("samples/data/data.txt"));
    // Updater: hidden, on by default, not customizable.
    const int updater = addPackage(data, 1, QStringLiteral("Updater"), false, true, false);
    addSuiteFile(data, packageFolder(data, updater, {QStringLiteral("updater")}),
                 QStringLiteral("updater/updater.txt"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly one argument after the program name; anything else exits with 2.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_suite OUTPUT.vpr\n");
        return 2;
    }
    try {
        TdmMain dmMain;
        makeSuite(dmMain.SetupData());
        dmMain.SetupData().SaveToFile(args.at(1));
    } catch (const EVexorError& e) {
        std::fprintf(stderr, "make_suite: %s\n", e.what());
        return 1;
    }
    return 0;
}
