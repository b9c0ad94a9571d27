#pragma once

#include <QString>

#include <optional>

// Volume sizes as the user types them: "0 - Single File", "1,457,664 - 3.5\"", "650m - CD-650M",
// "2G", "100 k". Every "," and blank is removed; a "-" and what follows it is a comment; a last
// letter G, M or K (any case) multiplies the number before it by 1024^3, 1024^2 or 1024.
// Returns the byte count, or nothing when the text cannot be read this way (empty, not a whole
// number, negative or too large for 64 bits).
std::optional<qint64> ParseVolumeSizeText(const QString& text);

// Bytes the first volume keeps after the project data: the trailer of the volume set
// (docs/volumes.md; the build's VolumeFormat::TrailerSize).
inline constexpr qint64 kFirstVolumeTrailerSize = 8;

// The smallest volume size that holds a runtime image of `runtimeSize` bytes and the trailer in
// the first volume.
constexpr qint64 MinimumVolumeSize(qint64 runtimeSize) {
    return runtimeSize + kFirstVolumeTrailerSize;
}
