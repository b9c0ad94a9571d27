// The child of tst_killedsaves: saves a large project (or Config.ini) over and over, alternating
// between two variants, until it is killed.
//   killedsavechild project FILE    the project file
//   killedsavechild config FOLDER   Config.ini in that folder, through TSettings
// It prints "ready" once the first save is about to start.

#include "killedsavechild.h"
#include "project/settings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString mode = args.at(1);
    const QString path = args.at(2);
    if (mode == QLatin1String("project")) {
        TdmMain dm;
        KilledSave::fillProject(dm);
        std::printf("ready\n");
        std::fflush(stdout);
        for (int i = 1;; ++i) {
            KilledSave::setVariant(dm.SetupData(), i % 2);
            dm.SetupData().SaveToFile(path);
        }
    }
    if (mode == QLatin1String("config")) {
        TSettings settings;
        settings.setConfigFolder(path);
        std::printf("ready\n");
        std::fflush(stdout);
        for (int i = 1;; ++i) {
            settings.setRecentFiles(KilledSave::recentFiles(i % 2));
            settings.setProjectRootFolder(QStringLiteral("/root/") + KilledSave::marker(i % 2));
            settings.save();
        }
    }
    return 2;
}
