// What a recording's AVI file looks like once its writer finished it: the
// index after its chunks, a RIFF list that ends with it, and frames that the
// library's reader finds.
#pragma once

#include "util/AviReader.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

// Where the `idx1` index that ends the AVI file's top-level chunks ends; -1
// without one.
inline qint64 AviIndexEnd(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "AVI ")
        return -1;
    qint64 at = 12;
    while (at + 8 <= file.size() && file.seek(at)) {
        const QByteArray head = file.read(8);
        if (head.size() != 8)
            return -1;
        const auto *bytes = reinterpret_cast<const unsigned char *>(head.constData()) + 4;
        const quint32 size
            = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
        if (head.startsWith("idx1"))
            return at + 8 + qint64(size);
        at += 8 + qint64(size);
        // An odd list is padded by some writers, not by others.
        if ((size & 1) && file.seek(at) && !file.read(4).startsWith("idx1"))
            ++at;
    }
    return -1;
}

inline bool HasAviIndex(const QString &path)
{
    return AviIndexEnd(path) >= 0;
}

// What keeps the file from being a finished AVI recording; empty when
// nothing does.
inline QString UnfinishedAvi(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read");
    const QByteArray riff = file.read(8);
    if (riff.size() != 8 || !riff.startsWith("RIFF"))
        return QStringLiteral("no RIFF head");
    const auto *bytes = reinterpret_cast<const unsigned char *>(riff.constData()) + 4;
    const qint64 riffEnd
        = 8 + qint64(quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24);
    const qint64 indexEnd = AviIndexEnd(path);
    if (indexEnd < 0)
        return QStringLiteral("no index");
    if (riffEnd != indexEnd || indexEnd > file.size())
        return QStringLiteral("the RIFF list ends at %1, its index at %2, the file at %3")
            .arg(riffEnd)
            .arg(indexEnd)
            .arg(file.size());
    AviReader::Reader reader(file);
    AviReader::Header header;
    if (!reader.ReadHeader(&header))
        return QStringLiteral("no header");
    int64_t frames = 0;
    reader.Walk(
        header,
        [&](const AviReader::Chunk &chunk) {
            frames += chunk.stream == header.video ? 1 : 0;
            return true;
        },
        false);
    if (frames == 0)
        return QStringLiteral("no video frame");
    return QString();
}
