#include "AviLength.h"

#include "platform/PathBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>

namespace AviLength {

namespace {

// The headers of every writer of ours lie well within this.
const qint64 kHeaderBytes = 64 * 1024;

uint32_t U32(const QByteArray &data, int at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The offset of the data of the first chunk `id` inside `data`, whose data
// holds at least `need` bytes; -1 when none.
int ChunkData(const QByteArray &data, const char *id, int need, int from = 12)
{
    for (int at = data.indexOf(QByteArray(id, 4), from); at >= 0; at = data.indexOf(QByteArray(id, 4), at + 1)) {
        if (at + 8 + need <= data.size() && U32(data, at + 4) >= uint32_t(need))
            return at + 8;
    }
    return -1;
}

} // namespace

bool MediaSeconds(const QString &path, double *seconds)
{
    QFile file;
    if (!openPath(file, path, QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(kHeaderBytes);
    if (head.size() < 12 || std::memcmp(head.constData(), "RIFF", 4) != 0
        || std::memcmp(head.constData() + 8, "AVI ", 4) != 0)
        return false;
    // The first video stream's header: length in units of scale / rate seconds.
    for (int strh = ChunkData(head, "strh", 36); strh >= 0; strh = ChunkData(head, "strh", 36, strh)) {
        if (std::memcmp(head.constData() + strh, "vids", 4) != 0)
            continue;
        const uint32_t scale = U32(head, strh + 20);
        const uint32_t rate = U32(head, strh + 24);
        const uint32_t length = U32(head, strh + 32);
        if (scale > 0 && rate > 0 && length > 0) {
            if (seconds)
                *seconds = double(length) * double(scale) / double(rate);
            return true;
        }
        break;
    }
    const int avih = ChunkData(head, "avih", 20);
    if (avih < 0)
        return false;
    const uint32_t frameMicros = U32(head, avih);
    const uint32_t frames = U32(head, avih + 16);
    if (frameMicros == 0 || frames == 0)
        return false;
    if (seconds)
        *seconds = double(frames) * double(frameMicros) / 1e6;
    return true;
}

} // namespace AviLength
