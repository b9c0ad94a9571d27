#pragma once

#include "base/textlookup.h"

#include <QByteArray>

class QIODevice;
class TSplitFileStream;

// The build's icon step: switches the volume stream to volume 0, reads the runtime image at its
// start as an executable and applies the custom setup icon (an ICO file's bytes) to its first
// icon group and the custom uninstall icon to its second, by TIconData::ReplaceImages. An empty
// icon leaves its group alone. A runtime image that is not a PE file throws "This is not a valid
// PE format File"; a missing group or an unreadable icon throws EStreamError.
void ApplySetupIcons(TSplitFileStream& stream, const QByteArray& setupIcon,
                     const QByteArray& uninstallIcon, const TTextLookup& text = {});

// The same on a runtime image of its own (`image` open for reading and writing), before the
// build writes it: a signed build signs the image after its icons are in (docs/signing.md).
void ApplySetupIcons(QIODevice* image, const QByteArray& setupIcon, const QByteArray& uninstallIcon,
                     const TTextLookup& text = {});
