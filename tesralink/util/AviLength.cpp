#include "AviLength.h"

#include "CFileWindow.h"
#include "CMediaClock.h"
#include "platform/PathBytes.h"
#include "sdk/framehead/CPrivateFrameHead.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>

namespace AviLength {

namespace {

// Chunks walked between two looks whether the library ends.
const int kStepsBetweenLooks = 4096;

uint32_t U32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The library's writer starts a key frame's chunk with this mark and the
// key frame's time word.
const uint8_t kKeyMark[4] = { 0x00, 0x00, 0x00, 0xFD };

// Where the chunk that starts at `at` with `size` bytes of data ends: writers
// that pad odd chunks leave a zero byte, which starts no chunk id.
qint64 NextChunk(CFileWindow &window, qint64 at, uint32_t size)
{
    qint64 next = at + 8 + qint64(size);
    qint64 got = 0;
    if ((size & 1) != 0) {
        const uint8_t *pad = window.At(next, 1, &got);
        if (got >= 1 && pad[0] == 0)
            ++next;
    }
    return next;
}

bool IsChunkId(const uint8_t *id)
{
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = id[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' '))
            return false;
    }
    return true;
}

// The first video stream's header: its number and frames a second.
struct Video
{
    int stream = -1;
    double rate = 0;
};

// Reads the stream lists of the hdrl list [begin, end).
Video ReadHeader(CFileWindow &window, qint64 begin, qint64 end)
{
    Video video;
    double mainRate = 0;
    int streams = 0;
    for (qint64 at = begin; at + 8 <= end;) {
        qint64 got = 0;
        const uint8_t *head = window.At(at, 12, &got);
        if (got < 8)
            break;
        const uint32_t size = U32(head + 4);
        if (std::memcmp(head, "avih", 4) == 0 && size >= 4) {
            const uint8_t *avih = window.At(at + 8, 4, &got);
            const uint32_t frameMicros = got >= 4 ? U32(avih) : 0;
            mainRate = frameMicros > 0 ? 1e6 / frameMicros : 0;
        } else if (std::memcmp(head, "LIST", 4) == 0 && got >= 12 && std::memcmp(head + 8, "strl", 4) == 0) {
            const uint8_t *strh = window.At(at + 12, 8 + 28, &got);
            if (got >= 8 + 28 && std::memcmp(strh, "strh", 4) == 0 && std::memcmp(strh + 8, "vids", 4) == 0
                && video.stream < 0) {
                const uint32_t scale = U32(strh + 8 + 20);
                const uint32_t rate = U32(strh + 8 + 24);
                video.stream = streams;
                video.rate = scale > 0 && rate > 0 ? double(rate) / double(scale) : 0;
            }
            ++streams;
        }
        at = NextChunk(window, at, size);
    }
    if (video.stream >= 0 && video.rate <= 0)
        video.rate = mainRate;
    return video;
}

} // namespace

bool MediaSeconds(const QString &path, double *seconds)
{
    QFile file;
    if (!openPath(file, path, QIODevice::ReadOnly))
        return false;
    CFileWindow window(file);
    const qint64 size = window.Size();
    qint64 got = 0;
    const uint8_t *riff = window.At(0, 12, &got);
    if (got < 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "AVI ", 4) != 0)
        return false;

    // The top-level chunks: the stream headers, then the frames.
    Video video;
    qint64 movi = -1;
    qint64 moviEnd = -1;
    for (qint64 at = 12; at + 12 <= size && movi < 0;) {
        const uint8_t *head = window.At(at, 12, &got);
        if (got < 12)
            break;
        const uint32_t chunk = U32(head + 4);
        const qint64 end = std::min<qint64>(at + 8 + qint64(chunk), size);
        if (std::memcmp(head, "LIST", 4) == 0 && std::memcmp(head + 8, "hdrl", 4) == 0) {
            video = ReadHeader(window, at + 12, end);
        } else if (std::memcmp(head, "LIST", 4) == 0 && std::memcmp(head + 8, "movi", 4) == 0) {
            movi = at + 12;
            moviEnd = end;
        }
        at = NextChunk(window, at, chunk);
    }
    if (video.stream < 0 || video.rate <= 0 || movi < 0)
        return false;

    // The frames the file holds, whatever its header claims, and the times
    // of the key frames the library's writer marks.
    const uint8_t id[2] = { uint8_t('0' + video.stream / 10), uint8_t('0' + video.stream % 10) };
    CMediaClock clock;
    qint64 frames = 0;
    int steps = 0;
    for (qint64 at = movi; at + 8 <= moviEnd; ++steps) {
        if (steps % kStepsBetweenLooks == 0 && CFileWindow::ScansStopped())
            return false;
        const uint8_t *head = window.At(at, 16, &got);
        if (got < 8)
            break;
        const uint32_t chunk = U32(head + 4);
        if (!IsChunkId(head))
            break;
        if (std::memcmp(head, "LIST", 4) == 0) {
            // A "rec " list holds chunks of its own.
            at += 12;
            continue;
        }
        if (std::memcmp(head, "idx1", 4) == 0)
            break;
        // A frame cut off by the end of the file was never whole.
        if (at + 8 + qint64(chunk) > size)
            break;
        if (head[0] == id[0] && head[1] == id[1] && head[2] == 'd' && (head[3] == 'c' || head[3] == 'b')) {
            ++frames;
            qint64 time = 0;
            if (chunk >= 8 && got >= 16 && std::memcmp(head + 8, kKeyMark, 4) == 0
                && CMediaClock::SecondsOf(CPrivateFrameHead::UnpackTime(U32(head + 12)), &time))
                clock.Key(time, video.rate);
            else
                clock.Frame();
        }
        at = NextChunk(window, at, chunk);
    }
    if (clock.HasKey())
        return clock.Seconds(seconds);
    if (frames == 0)
        return false;
    if (seconds)
        *seconds = double(frames) / video.rate;
    return true;
}

} // namespace AviLength
