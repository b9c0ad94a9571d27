#pragma once

// Builders of setup containers and volume sets for the reader tests, written from the format
// description (docs/container.md, docs/volumes.md) independently of the writer.

#include "containerformat.h"
#include "containerreader.h"
#include "readererror.h"
#include "volumereader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <optional>
#include <zlib.h>

namespace ReaderTest {

inline QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A text record or a file content item: masked length, then the bytes.
inline QByteArray text(const QByteArray& s) {
    return le32(quint32(s.size()) ^ ContainerFormat::LengthMask) + s;
}
// The setup component block: plain length, then the bytes.
inline QByteArray block(const QByteArray& s) {
    return le32(quint32(s.size())) + s;
}
inline QByteArray fileRecord(int id, const QByteArray& destination, const QByteArray& content) {
    return text("OBJECT_TYPE=FILE\r\nPACKAGE_ID=1\r\nID=" + QByteArray::number(id) +
                "\r\nDESTINATION=" + destination +
                "\r\nVISIBLE=True\r\nREADONLY=False\r\nUNINSTALL=True\r\nREGISTER=False"
                "\r\nREPLACE_OPTION=0\r\nFILE_AGE=1234567") +
           text(content);
}
// The summary as the writer makes it: the code page line, the parameters, RunBeforeInstall.
inline const QByteArray kSummary("AnsiCodePage=936\r\nAppName=Demo\r\nRunBeforeInstall=0\r\n");
inline QByteArray openingItems(const QByteArray& component = "Lang=2052\r\n",
                               const QByteArray& aux = {}, const QByteArray& summary = kSummary) {
    return text("ID=1\tPARENT_ID=0\tNAME=App\tLANGUAGE=0\tVISIBLE=True\tDEFAULT=True\t"
                "CUSTOMIZABLE=False\r\n") +
           text("1\t<INSTALL>\t12\r\n") + block(component) + text(summary) + text(aux);
}

inline QByteArray zlibCompress(const QByteArray& data, int level = Z_DEFAULT_COMPRESSION) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  level) != Z_OK)
        return {};
    out.truncate(int(size));
    return out;
}

// A stand-in for the runtime image at the start of volume 0.
inline QByteArray fakeImage(int size = 300) {
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7 + 3);
    image[0] = 'M';
    image[1] = 'Z';
    return image;
}

enum class Layout { SingleFile, DiskFolders, OneFolder };

// Stores a logical byte sequence as a volume set under `dir` the way the writer does: volume 0
// holds volumeSize - 8 bytes and the trailer, each later one volumeSize bytes (0 = one file).
// Returns the path of volume 0.
inline QString writeVolumes(const QString& dir, const QByteArray& logical, quint32 dataStart,
                            qint64 volumeSize, Layout layout, quint32 logicalSize) {
    QDir().mkpath(dir);
    const auto name = [&](int i) {
        const QString index = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        switch (layout) {
        case Layout::SingleFile:
            return dir + "/MySetup.exe";
        case Layout::DiskFolders:
            QDir().mkpath(dir + "/Disk" + QString::number(i + 1));
            return dir + "/Disk" + QString::number(i + 1) +
                   (i == 0 ? QString("/Setup.exe") : "/Setup.T" + index);
        case Layout::OneFolder:
            break;
        }
        return i == 0 ? dir + "/Setup.exe" : dir + "/Setup.T" + index;
    };
    qint64 at = 0;
    for (int i = 0; i == 0 || at < logical.size(); ++i) {
        qint64 room = volumeSize == 0 ? logical.size() : volumeSize - (i == 0 ? 8 : 0);
        QFile f(name(i));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(logical.mid(at, room));
        at += qMin(room, logical.size() - at);
    }
    QFile first(name(0));
    if (!first.open(QIODevice::Append))
        return {};
    first.write(le32(dataStart) + le32(logicalSize));
    return name(0);
}
inline QString writeVolumes(const QString& dir, const QByteArray& logical, quint32 dataStart,
                            qint64 volumeSize = 0, Layout layout = Layout::SingleFile) {
    return writeVolumes(dir, logical, dataStart, volumeSize, layout, quint32(logical.size()));
}

// A whole setup: fake image + zlib(container), as one file.
inline QString writeSetup(const QString& dir, const QByteArray& container, qint64 volumeSize = 0,
                          Layout layout = Layout::SingleFile) {
    const QByteArray image = fakeImage();
    return writeVolumes(dir, image + zlibCompress(container), quint32(image.size()), volumeSize,
                        layout);
}

struct TReadRecord {
    TRecordKind kind;
    QByteArray text;
    QByteArray content;
};

struct TReadResult {
    TContainerHeader header;
    QList<TReadRecord> records;
};

// Reads a whole setup, every file content included.
inline TReadResult readAll(const QString& volume0) {
    TVolumeReader volumes(volume0.toStdString());
    TContainerReader reader(volumes);
    TReadResult result{reader.Header(), {}};
    TContainerRecord record;
    while (reader.Next(record)) {
        TReadRecord r{record.kind, QByteArray::fromStdString(record.text), {}};
        char buffer[1000];
        while (const std::size_t n = reader.ReadContent(buffer, sizeof buffer))
            r.content.append(buffer, qsizetype(n));
        result.records.append(r);
    }
    return result;
}

struct TFailure {
    TReaderErrorKind kind;
    QString message;
};

// The reader error that reading the whole setup ends in, if any.
inline std::optional<TFailure> failureOf(const QString& volume0) {
    try {
        readAll(volume0);
    } catch (const EReaderError& e) {
        return TFailure{e.kind(), QString::fromUtf8(e.what())};
    }
    return std::nullopt;
}

} // namespace ReaderTest
