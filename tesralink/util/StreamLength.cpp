#include "StreamLength.h"

#include "platform/PathBytes.h"
#include "sdk/framehead/CPrivateFrameHead.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <cstdint>

namespace StreamLength {

namespace {

// Bytes looked through at once for the next head after bytes that are none
// (a file that starts inside a frame).
const qint64 kScanBytes = 64 * 1024;

// How much longer than its frames a step between two key frames may be and
// still count as the stream's own pause; a longer one, or one back, is the
// device's clock set anew.
const qint64 kLongestPause = 60;

// The seconds of a key frame's time on a clock of its own; false for a time
// that names no day.
bool SecondsOf(const privateframe::FrameTime &time, qint64 *seconds)
{
    const QDate day(time.year, time.month, time.day);
    const QTime clock(time.hour, time.minute, time.second);
    if (!day.isValid() || !clock.isValid())
        return false;
    *seconds = QDateTime(day, clock, QTimeZone::utc()).toSecsSinceEpoch();
    return true;
}

bool StartsHead(const char *at)
{
    privateframe::FrameKind kind;
    return CPrivateFrameHead::KindOfStartCode(reinterpret_cast<const uint8_t *>(at), kind);
}

// The offset of the next start code after `from`, -1 when none is left.
qint64 NextStart(QFile &file, qint64 from)
{
    for (qint64 at = from; file.seek(at);) {
        const QByteArray chunk = file.read(kScanBytes);
        if (chunk.size() < 4)
            return -1;
        for (int i = 0; i + 4 <= chunk.size(); ++i) {
            if (StartsHead(chunk.constData() + i))
                return at + i;
        }
        at += chunk.size() - 3;
    }
    return -1;
}

} // namespace

bool MediaSeconds(const QString &path, double *seconds)
{
    QFile file;
    if (!openPath(file, path, QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    bool keySeen = false;
    qint64 lastKey = 0;
    int rate = 0;
    // The span from the first key frame to the last one, step by step.
    double span = 0;
    // Video frames from the last key frame on.
    qint64 framesAfterKey = 0;
    qint64 at = 0;
    while (at >= 0 && at + 4 <= size && file.seek(at)) {
        const QByteArray bytes = file.read(privateframe::kMaxHeadSize);
        privateframe::FrameHead head;
        const auto read
            = CPrivateFrameHead::Read(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), head);
        if (read != CPrivateFrameHead::ReadHead) {
            if (read == CPrivateFrameHead::ReadNeedMore)
                break;
            at = NextStart(file, at + 1);
            continue;
        }
        const qint64 next = at + qint64(CPrivateFrameHead::HeadSize(head.kind)) + qint64(head.length);
        // A frame cut off by the end of the file was never whole.
        if (next > size)
            break;
        qint64 time = 0;
        if (head.kind == privateframe::KindKey && SecondsOf(head.time, &time)) {
            if (keySeen) {
                // The frames since the last key frame tell the step where the
                // device's clock was set back or forward meanwhile.
                const double frames = rate > 0 ? double(framesAfterKey) / rate : 0;
                const qint64 step = time - lastKey;
                span += step >= 0 && double(step) <= frames + double(kLongestPause) ? double(step) : frames;
            }
            keySeen = true;
            lastKey = time;
            if (head.frameRate > 0)
                rate = head.frameRate;
            framesAfterKey = 0;
        }
        if (keySeen && (head.kind == privateframe::KindKey || head.kind == privateframe::KindVideo))
            ++framesAfterKey;
        at = next;
    }
    if (!keySeen)
        return false;
    const double length = span + (rate > 0 ? double(framesAfterKey) / rate : 0);
    if (length <= 0)
        return false;
    if (seconds)
        *seconds = length;
    return true;
}

} // namespace StreamLength
