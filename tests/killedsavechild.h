#pragma once

// What the child of tst_killedsaves saves over and over until it is killed, shared by the child
// and the test that checks what a kill left behind.

#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QString>
#include <QStringList>

namespace KilledSave {

constexpr int kFiles = 6000;      // file rows of the large project
constexpr int kRecentFiles = 400; // recent files written into Config.ini

// The two variants a save alternates between: a marker parameter and an auxiliary text of a
// different length, so that the two images differ in size.
inline QString marker(int variant) {
    return variant == 0 ? QStringLiteral("A") : QStringLiteral("B");
}
inline QString auxText(int variant) {
    return QString(variant == 0 ? 50000 : 150000,
                   variant == 0 ? QLatin1Char('a') : QLatin1Char('b'));
}

// A blank project with kFiles file rows below <INSTALL>.
inline void fillProject(TdmMain& dm) {
    dm.SetupData().NewProject();
    for (int i = 0; i < kFiles; ++i) {
        dm.cdFile.append();
        dm.cdFile.setValue(TableField::FolderId, 1002);
        dm.cdFile.setValue(
            TableField::FileName,
            QStringLiteral("/srv/source/tree/folder%1/file-%2.dat").arg(i % 97).arg(i));
        dm.cdFile.post();
    }
}

inline void setVariant(TSetupData& data, int variant) {
    data.SetParam(QStringLiteral("KillTestVariant"), marker(variant));
    data.SetAuxText(auxText(variant));
}

inline QStringList recentFiles(int variant) {
    QStringList files;
    for (int i = 0; i < kRecentFiles; ++i)
        files
            << QStringLiteral("/home/user/projects/%1/project-%2.vpr").arg(marker(variant)).arg(i);
    return files;
}

} // namespace KilledSave
