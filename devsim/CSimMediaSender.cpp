/*
 * Sends recorded segments over a link as stream messages, either frame by frame (Play is paced by
 * the clock) or gathered into chunks for downloads. Pump is the engine: it takes frames from the
 * cached content and returns when the socket is full, a frame is not encoded yet or not due, or
 * the end is reached. The written handler, the cache callback, the timer or Control then calls it
 * again, and it goes on from the segment, index and chunk kept in the members. Finish flushes the
 * rest, sends the end mark and reports the result.
 */
#include "CSimMediaSender.h"

#include "CPrivateFrameHead.h"
#include "CSimConnection.h"
#include "WireProtocol.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// What may wait in the socket before the sender holds back.
constexpr qint64 kMaxPending = 1024 * 1024;
constexpr size_t kChunk = 256 * 1024;
constexpr auto kReportEvery = 500ms;
// A frame this late (encoding slower than the pace) moves the pace instead of bursting.
constexpr auto kMaxLate = 500ms;

// Appends the value low byte first: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

} // namespace

CSimMediaSender::CSimMediaSender(Mode mode, CSimConnection *link, uint32_t id, std::vector<Segment> segments,
    qint64 totalMs, CSimRecordingCache *cache, qint64 stallAfter, std::function<void(const Summary &)> onEnd,
    QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_link(link)
    , m_id(id)
    , m_segments(std::move(segments))
    , m_totalMs(totalMs)
    , m_cache(cache)
    , m_stallAfter(mode == DownloadFile || mode == DownloadTime ? stallAfter : -1)
    , m_onEnd(std::move(onEnd))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { Pump(); });
    // Pump resumes here only if Blocked had stopped it. The flag is cleared first because Pump may
    // set it again.
    m_link->SetWrittenHandler([this] {
        if (m_blocked) {
            m_blocked = false;
            Pump();
        }
    });
}

CSimMediaSender::~CSimMediaSender()
{
    // The handler captures this, so it must not stay on a link that outlives the sender.
    if (m_link) {
        m_link->SetWrittenHandler({});
    }
}

void CSimMediaSender::Start()
{
    // The first pump waits for the event loop, so nothing is sent and m_onEnd is not called before
    // Start returns.
    QTimer::singleShot(0, this, [this] { Pump(); });
}

void CSimMediaSender::Stop()
{
    // Ends the sending without an end mark and without calling m_onEnd.
    m_ended = true;
    m_timer->stop();
    if (m_link) {
        m_link->SetWrittenHandler({});
    }
}

CSimMediaSender::Summary CSimMediaSender::Result() const
{
    Summary summary;
    summary.complete = m_ended;
    summary.stalled = m_stalled;
    summary.bytes = m_sent;
    if (m_mode == DownloadFile) {
        // A whole file is the content's own digest; of a part none is given.
        summary.sha256 = m_ended && m_content ? m_content->Digest() : QString();
    } else {
        summary.sha256 = QString::fromLatin1(m_hash.result().toHex());
    }
    return summary;
}

int CSimMediaSender::Control(int action, int value)
{
    switch (action) {
    case wire::PlayPause:
        m_paused = true;
        m_timer->stop();
        return 1;
    case wire::PlayResume:
        if (m_paused) {
            m_paused = false;
            // Dropping the anchor makes the next frame due at once; otherwise the time spent
            // paused would count as lateness.
            m_anchored = false;
            Pump();
        }
        return 1;
    case wire::PlaySeek: {
        if (m_mode != Play) {
            return wire::ErrNotSupported;
        }
        // The value is in seconds from the start of the whole recording: 90 becomes 90000 ms.
        const qint64 target = qint64(value) * 1000;
        if (value < 0 || target > m_totalMs) {
            return wire::ErrParam;
        }
        size_t segment = 0;
        // Finds the first segment that ends after the target, or else the last one. With a first
        // segment at offset 0 and toMs 60000, a target of 60000 already belongs to the second.
        while (segment + 1 < m_segments.size() && m_segments[segment].offsetMs + m_segments[segment].toMs <= target) {
            ++segment;
        }
        Segment &seek = m_segments[segment];
        seek.fromMs = int32_t(std::clamp<qint64>(target - seek.offsetMs, seek.fromMs, seek.toMs));
        m_segment = segment;
        m_content.reset();
        m_started = false;
        m_anchored = false;
        // Lets a playback that had reached its end run again.
        m_ended = false;
        m_timer->stop();
        if (!m_paused) {
            Pump();
        }
        return 1;
    }
    case wire::PlayFast:
    case wire::PlaySlow:
        if (m_mode != Play) {
            return wire::ErrNotSupported;
        }
        if (value < 0 || value > 3) {
            return wire::ErrParam;
        }
        // Values 0 to 3 give 1, 2, 4 and 8 times the speed, or 1, 1/2, 1/4 and 1/8 for slow. The
        // new rate counts from the next frame, since the old anchor belongs to the old speed.
        m_speed = action == wire::PlayFast ? double(1 << value) : 1.0 / double(1 << value);
        m_anchored = false;
        m_timer->stop();
        if (!m_paused) {
            Pump();
        }
        return 1;
    default:
        return wire::ErrParam;
    }
}

// Has a side effect: a true result arms the written handler to call Pump, so the caller may simply
// return.
bool CSimMediaSender::Blocked()
{
    if (m_link && m_link->PendingBytes() > kMaxPending) {
        m_blocked = true;
        return true;
    }
    return false;
}

void CSimMediaSender::WaitForMore(size_t have)
{
    // Pump checks all its conditions afresh, so it just waits again if the frame it needs is still
    // not there.
    m_cache->WhenGrown(m_content, have, this, [this] { Pump(); });
}

void CSimMediaSender::NextSegment()
{
    // m_chunk is left alone, so a download by time may join the end of one segment and the start
    // of the next in one chunk.
    ++m_segment;
    m_content.reset();
    m_started = false;
    m_index = 0;
}

// Total and done are bytes for DownloadFile and milliseconds for the other modes that report. Each
// report restarts the kReportEvery interval.
void CSimMediaSender::SendPosition(uint32_t total, uint32_t done)
{
    std::vector<uint8_t> payload;
    PutU32(payload, total);
    PutU32(payload, done);
    m_link->SendStream(m_id, wire::StreamDataPosition, payload);
    m_lastReport = Clock::now();
}

// Returns false only when the stall strikes; an empty chunk counts as success.
bool CSimMediaSender::FlushChunk()
{
    if (m_chunk.empty()) {
        return true;
    }
    // A chunk that would pass the limit is held back whole. With a limit of 600000 and chunks of
    // 262144 bytes, two go out (524288) and the third stalls. A negative limit turns this off, and
    // is tested before the cast to unsigned.
    if (m_stallAfter >= 0 && m_sent + m_chunk.size() > uint64_t(m_stallAfter)) {
        // The armed stall: what is left is never sent; the connection stays.
        m_stalled = true;
        m_timer->stop();
        return false;
    }
    m_link->SendStream(m_id, wire::StreamDataBytes, m_chunk.data(), m_chunk.size());
    if (m_mode != DownloadFile) {
        m_hash.addData(QByteArrayView(m_chunk.data(), qsizetype(m_chunk.size())));
    }
    m_sent += m_chunk.size();
    m_chunk.clear();
    return true;
}

void CSimMediaSender::Finish()
{
    // The last partial chunk must go out before the final position and the end mark. If it stalls,
    // neither is sent and m_onEnd is not called.
    if (!FlushChunk()) {
        return;
    }
    if (m_mode == DownloadFile) {
        SendPosition(uint32_t(m_fileBytes), uint32_t(m_fileBytes));
    } else if (m_mode != Pictures) {
        SendPosition(uint32_t(m_totalMs), uint32_t(m_totalMs));
    }
    m_link->SendStream(m_id, wire::StreamDataEnd, nullptr, 0);
    // Set before the callback so that Result reports a complete transfer.
    m_ended = true;
    if (m_onEnd) {
        m_onEnd(Result());
    }
}

// A download by file: the whole content, once encoded, in chunks.
bool CSimMediaSender::PumpFile()
{
    const Segment &segment = m_segments.front();
    // The reports need the total size, which is known only once the content is complete.
    if (!m_content->Complete()) {
        WaitForMore(m_content->Count());
        return false;
    }
    if (!m_started) {
        m_started = true;
        m_index = 0;
        m_fileBytes = m_content->Bytes();
        if (segment.file.picture) {
            // The total leaves out the frame head that is skipped below; the min keeps the
            // unsigned subtraction from wrapping.
            m_fileBytes -= std::min<uint64_t>(m_fileBytes, CPrivateFrameHead::HeadSize(privateframe::KindKey));
        }
    }
    while (!Blocked()) {
        const SimRecordedFrame *frame = m_content->At(m_index);
        if (!frame) {
            Finish();
            return false;
        }
        // A picture downloads as its JPEG bytes, without the frame head.
        const size_t skip = segment.file.picture
            ? std::min(frame->bytes.size(), CPrivateFrameHead::HeadSize(privateframe::KindKey))
            : 0;
        m_chunk.insert(m_chunk.end(), frame->bytes.begin() + long(skip), frame->bytes.end());
        ++m_index;
        // Frames are added whole, so a chunk may be larger than kChunk. A smaller rest stays in
        // m_chunk for the next call or for Finish.
        if (m_chunk.size() >= kChunk) {
            if (!FlushChunk()) {
                return false;
            }
            SendPosition(uint32_t(m_fileBytes), uint32_t(m_sent));
        }
    }
    return false;
}

void CSimMediaSender::Pump()
{
    if (m_ended || m_stalled || m_paused || !m_link || !m_link->IsOpen()) {
        return;
    }
    // Pump may have been called by something other than the timer, and a pending shot would then
    // be out of date.
    m_timer->stop();
    while (!Blocked()) {
        if (m_segment >= m_segments.size()) {
            Finish();
            return;
        }
        const Segment &segment = m_segments[m_segment];
        if (!m_content) {
            m_content = m_cache->Get(segment.file);
        }
        if (m_content->Complete() && !m_content->Error().empty()) {
            // Nothing to make of this file; what there is ends here.
            m_segment = m_segments.size();
            continue;
        }
        if (m_mode == DownloadFile) {
            PumpFile();
            return;
        }
        if (!m_started) {
            size_t start = 0;
            // A start inside the file can be found only once enough of it is encoded; until then
            // the sender waits for more frames.
            if (segment.fromMs > 0 && !m_content->StartAt(segment.fromMs, start)) {
                WaitForMore(m_content->Count());
                return;
            }
            m_index = start;
            m_started = true;
        }
        const SimRecordedFrame *frame = m_content->At(m_index);
        // No frame means either the end of a complete file or one that is not encoded yet.
        if (!frame) {
            if (m_content->Complete()) {
                NextSegment();
                continue;
            }
            WaitForMore(m_index);
            return;
        }
        // toMs is exclusive: a frame exactly at it is not sent.
        if (frame->ms >= segment.toMs) {
            NextSegment();
            continue;
        }
        // Position in the whole recording: a frame at 1500 ms in a segment with offset 60000 is at
        // 61500.
        const qint64 position = std::max<qint64>(0, segment.offsetMs + frame->ms);
        const Clock::time_point now = Clock::now();
        if (m_mode == Play) {
            if (!m_anchored) {
                m_anchored = true;
                m_anchorWall = now;
                m_anchorPosition = position;
            }
            // Due time is the distance from the anchor divided by the speed: at double speed, a
            // frame 4000 ms past the anchor is due 2000 ms after it.
            const auto due = m_anchorWall
                + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double, std::milli>(double(position - m_anchorPosition) / m_speed));
            if (due > now) {
                // Rounded up, since cutting 0.3 ms down to 0 would fire the timer before the frame
                // is due.
                m_timer->start(int(std::ceil(std::chrono::duration<double, std::milli>(due - now).count())));
                return;
            }
            // Smaller delays keep the anchor, so the following frames go out at once until the
            // pace is caught up.
            if (now - due > kMaxLate) {
                m_anchorWall = now;
                m_anchorPosition = position;
            }
        }
        if (m_mode == DownloadTime) {
            m_chunk.insert(m_chunk.end(), frame->bytes.begin(), frame->bytes.end());
            if (m_chunk.size() >= kChunk && !FlushChunk()) {
                return;
            }
        } else {
            m_link->SendStream(m_id, wire::StreamDataFrame, frame->bytes);
            m_sent += frame->bytes.size();
        }
        m_position = position;
        ++m_index;
        if (m_mode != Pictures && now - m_lastReport >= kReportEvery) {
            // Gathered bytes go out first, so the reported position does not run ahead of the
            // data. A chunk may therefore be smaller than kChunk.
            if (!FlushChunk()) {
                return;
            }
            SendPosition(uint32_t(m_totalMs), uint32_t(std::min(m_position, m_totalMs)));
        }
    }
}
