#include "StreamLength.h"

#include "CFileWindow.h"
#include "CMediaClock.h"
#include "platform/PathBytes.h"
#include "sdk/framehead/CPrivateFrameHead.h"

#include <QFile>
#include <QString>

#include <cstdint>

namespace StreamLength {

namespace {

// Bytes looked through at once for the next head after bytes that are none
// (a file that starts inside a frame, or a run of broken heads).
const qint64 kScanBytes = 64 * 1024;
// Heads read between two looks whether the library ends.
const int kStepsBetweenLooks = 4096;

// The offset of the next start code from `from` on, -1 when none is left.
// Each byte is looked at once: the window moves on with the search.
qint64 NextStart(CFileWindow &window, qint64 from)
{
    for (qint64 at = from;;) {
        qint64 got = 0;
        const uint8_t *bytes = window.At(at, 4, &got, kScanBytes);
        if (got < 4)
            return -1;
        privateframe::FrameKind kind;
        for (qint64 i = 0; i + 4 <= got; ++i) {
            if (CPrivateFrameHead::KindOfStartCode(bytes + i, kind))
                return at + i;
        }
        at += got - 3;
    }
}

} // namespace

bool MediaSeconds(const QString &path, double *seconds)
{
    QFile file;
    if (!openPath(file, path, QIODevice::ReadOnly))
        return false;
    CFileWindow window(file);
    const qint64 size = window.Size();
    CMediaClock clock;
    qint64 at = 0;
    for (int steps = 0; at >= 0 && at + 4 <= size; ++steps) {
        if (steps % kStepsBetweenLooks == 0 && CFileWindow::ScansStopped())
            return false;
        qint64 got = 0;
        const uint8_t *bytes = window.At(at, qint64(privateframe::kMaxHeadSize), &got);
        privateframe::FrameHead head;
        const auto read = CPrivateFrameHead::Read(bytes, size_t(got), head);
        if (read != CPrivateFrameHead::ReadHead) {
            if (read == CPrivateFrameHead::ReadNeedMore)
                break;
            at = NextStart(window, at + 1);
            continue;
        }
        const qint64 next = at + qint64(CPrivateFrameHead::HeadSize(head.kind)) + qint64(head.length);
        // A frame cut off by the end of the file was never whole.
        if (next > size)
            break;
        qint64 time = 0;
        if (head.kind == privateframe::KindKey && CMediaClock::SecondsOf(head.time, &time))
            clock.Key(time, head.frameRate);
        else if (head.kind == privateframe::KindKey || head.kind == privateframe::KindVideo)
            clock.Frame();
        at = next;
    }
    return clock.Seconds(seconds);
}

} // namespace StreamLength
