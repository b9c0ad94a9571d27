/*
 * Turns a list of files into a saved project: a new project with fixed answers, one folder below
 * <INSTALL> for each distinct name of a file's parent directory, and one file row per file.
 * Folders are created on first sight of a directory name and looked up in a hash after that, so
 * rows of one directory all point to the same folder id.
 */
#include "benchproject.h"

#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

void WriteBenchProject(const QString& project, const QStringList& files) {
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    TNewProjectAnswers answers;
    answers.companyName = QStringLiteral("Vexor Bench");
    answers.productName = QStringLiteral("Bench");
    answers.version = QStringLiteral("1.0");
    data.NewProject(answers, false);
    data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));
    TMemTable& folders = *data.Folders();
    // Filtering is switched off before locate, so the search for <INSTALL> runs over the
    // unfiltered table.
    folders.setFiltered(false);
    folders.locate(QStringLiteral("Package_id;Parent_id;Name"), {1, 0, "<INSTALL>"});
    const int install = folders.asInteger(QStringLiteral("id"));
    QHash<QString, int> folderIds;
    TMemTable& table = *data.Files();
    for (const QString& f : files) {
        // Only the last directory name is the key, so corpus/text/f00001.dat and other/text/a.dat
        // would share the folder "text".
        const QString sub = QFileInfo(f).dir().dirName();
        if (!folderIds.contains(sub)) {
            folders.append();
            folders.setValue(QStringLiteral("Package_id"), 1);
            folders.setValue(QStringLiteral("Parent_id"), install);
            folders.setValue(QStringLiteral("Name"), QString());
            folders.setValue(QStringLiteral("DisplayName"), sub);
            folders.post();
            folderIds.insert(sub, folders.asInteger(QStringLiteral("id")));
        }
        table.append();
        table.setValue(QStringLiteral("folder_id"), folderIds.value(sub));
        table.setValue(QStringLiteral("file_name"), f);
        table.setValue(QStringLiteral("visible"), true);
        table.setValue(QStringLiteral("readonly"), false);
        table.setValue(QStringLiteral("register"), false);
        table.setValue(QStringLiteral("Uninstall"), true);
        table.setValue(QStringLiteral("ReplaceOption"), 2);
        table.post();
    }
    data.SaveToFile(project);
}
