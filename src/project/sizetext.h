#pragma once

#include <QString>

// Size text of the build: "1.50MB", "292.97KB", "512B".
QString BuildSizeText(qint64 bytes);
