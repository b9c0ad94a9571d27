/*
 * Replaces the icon images of the setup's runtime image with a custom setup icon and a custom
 * uninstall icon. This works either on volume 0 of a split output stream or on a device holding
 * the image alone.
 */
#include "setupicons.h"

#include "base/errors.h"
#include "iconhandler.h"
#include "splitfilestream.h"

#include <QBuffer>
#include <QFile>

void ApplySetupIcons(TSplitFileStream& stream, const QByteArray& setupIcon,
                     const QByteArray& uninstallIcon, const TTextLookup& text) {
    stream.SwitchToVolume(0);
    ApplySetupIcons(stream.VolumeFile(), setupIcon, uninstallIcon, text);
}

void ApplySetupIcons(QIODevice* image, const QByteArray& setupIcon, const QByteArray& uninstallIcon,
                     const TTextLookup& text) {
    TIconHandler runtime;
    // Here the device holds the runtime image, so it is loaded differently from the custom icon's
    // ICO bytes below.
    runtime.LoadFromStream(image, true);
    const QByteArray* icons[2] = {&setupIcon, &uninstallIcon};
    for (int group = 0; group < 2; ++group) {
        if (icons[group]->isEmpty())
            continue;
        // Group 0 takes the setup icon and group 1 the uninstall icon. An image with a single
        // group and a non-empty uninstall icon fails here with 2 in the message.
        if (group >= runtime.Groups().size())
            throw EStreamError(lookupText(text, QStringLiteral("CompileNoIconGroup"),
                                          QString::fromUtf8("安装程序文件没有第 <INDEX> 组图标"))
                                   .replace(QLatin1String("<INDEX>"), QString::number(group + 1)));
        // Only the first group of the custom ICO supplies the replacement images.
        QByteArray bytes = *icons[group];
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TIconHandler custom;
        custom.LoadFromStream(&buffer, false);
        runtime.Groups().at(group)->ReplaceImages(*custom.Groups().first());
    }
}
