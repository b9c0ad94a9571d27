#pragma once

#include <QString>

// Size text of the update download: "512B", "1.50KB", "2.00MB", "1.25GB" (two decimals from
// 1024 bytes on; 1024 bytes are a kilobyte).
QString DownloadSizeText(qint64 bytes);
