// Writes the Hello example project (hello.vpr). The project names its files relative to the
// project file's folder, so it builds wherever the repository is checked out:
//     make_hello examples/hello/hello.vpr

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

// Fixed, so that the file comes out the same every time it is written.
const char* const ProjectId = "{95296C80-D9A8-4A21-8226-FA7D234333E1}";

int addSubPackage(TSetupData& data, int parentId, const QString& name) {
    TMemTable& t = *data.Packages();
    t.append();
    t.setValue(QStringLiteral("parent_id"), parentId);
    t.setValue(QStringLiteral("name"), name);
    t.setValue(QStringLiteral("visible"), true);
    t.setValue(QStringLiteral("default"), true);
    t.setValue(QStringLiteral("Customizable"), true);
    t.setValue(QStringLiteral("Files"), true);
    t.post();
    return t.asInteger(QStringLiteral("id"));
}

void makeHello(TSetupData& data) {
    TNewProjectAnswers answers;
    answers.companyName = QStringLiteral("Vexor Example");
    answers.productName = QStringLiteral("Hello");
    answers.version = QStringLiteral("1.0");
    answers.productMenu = true;
    answers.uninstallShortcut = true;
    data.NewProject(answers, false);
    data.SetProjectId(QString::fromLatin1(ProjectId));
    data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));
    data.SetOutPutFolder(QStringLiteral("output"));

    // Default package: the program and its texts, a shortcut in the Programs menu.
    TMemTable& folders = *data.Folders();
    const int appFolder = topFolderId(folders, 1, QStringLiteral("<INSTALL>"));
    const int programs = topFolderId(folders, 1, QStringLiteral("<PROGRAMS>"));
    const int menu = folderId(folders, 1, programs, QStringLiteral("Hello"));
    const int hello = addFile(data, appFolder, QStringLiteral("files/hello.exe"));
    addFile(data, appFolder, QStringLiteral("files/readme.txt"));
    addFile(data, appFolder, QStringLiteral("files/license.txt"));
    addShortcut(data, menu, hello, QStringLiteral("Hello"));

    // Optional sub-package: the manual in a "docs" folder of the application folder.
    const int docsPackage = addSubPackage(data, 1, QStringLiteral("Documentation"));
    const int docsRoot = addFolder(data, docsPackage, 0, QStringLiteral("<INSTALL>"),
                                   data.NamedLists().specialFolderName(1));
    const int docs = addFolder(data, docsPackage, docsRoot, QString(), QStringLiteral("docs"));
    addFile(data, docs, QStringLiteral("files/docs/manual.txt"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_hello OUTPUT.vpr\n");
        return 2;
    }
    try {
        TdmMain dmMain;
        makeHello(dmMain.SetupData());
        dmMain.SetupData().SaveToFile(args.at(1));
    } catch (const EVexorError& e) {
        std::fprintf(stderr, "make_hello: %s\n", e.what());
        return 1;
    }
    return 0;
}
