/*
 * Lists a built setup's files: the given file, and, when it is the first volume inside its Disk1
 * folder, the later volumes beside that folder.
 */
#include "volumefiles.h"

#include "containerformat.h"

#include <QDir>
#include <QFileInfo>

QStringList VolumeFiles(const QString& setupFile) {
    using namespace VolumeFormat;
    if (setupFile.isEmpty() || !QFileInfo(setupFile).isFile())
        return {};
    QStringList files{setupFile};
    const QFileInfo info(setupFile);
    const QString disk1 = QLatin1String(VolumeFolderPrefix) + QLatin1Char('1');
    if (info.fileName() != QLatin1String(FirstVolumeName) || info.dir().dirName() != disk1)
        return files;
    const QString base = QFileInfo(info.absolutePath()).absolutePath();
    for (int index = 1;; ++index) {
        // Index 2 gives <base>/<prefix>3/<base name>.T02; the suffix is padded to at least two
        // digits, so index 100 gives T100.
        const QString name = QStringLiteral("%1/%2%3/%4.T%5")
                                 .arg(base, QLatin1String(VolumeFolderPrefix),
                                      QString::number(index + 1), QLatin1String(VolumeBaseName),
                                      QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0')));
        if (!QFileInfo(name).isFile())
            return files;
        files.append(name);
    }
}
