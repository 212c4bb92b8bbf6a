/*
 * Encodes recordings and pictures on worker threads and keeps the results up to a byte limit. Get
 * queues a file the first time it is asked for and returns its content at once, still growing;
 * Work encodes it and Hand passes it back through the wakeup to TakeHanded, which counts finished
 * content, evicts and calls the waiters. The entries and waiters have no lock, so Get, WhenGrown
 * and TakeHanded must run on one thread; only the job queue and the handed list are shared with
 * the workers.
 */
#include "CSimRecordingCache.h"

#include "CPrivateFrameHead.h"
#include "CSimPictureEncoder.h"
#include "CSimStreamSource.h"
#include "CSimWakeup.h"

#include <cstdio>
#include <ctime>

using namespace privateframe;

namespace {

constexpr int kEncoderThreads = 2;
constexpr int32_t kAudioFrameMs = 40;

FrameTime TimeOf(qint64 localSeconds)
{
    // The seconds are already local time, so they are split up as if UTC and no time zone is
    // applied a second time.
    const std::time_t seconds = static_cast<std::time_t>(localSeconds);
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    return FrameTime::FromTm(parts);
}

std::string Label(const SimRecordingFile &file)
{
    char text[32];
    // Channels count from 0 inside and from 1 in the label: channel 0, stream 0 gives "CH01 M".
    std::snprintf(text, sizeof(text), "CH%02d %s", file.channel + 1, file.stream == 0 ? "M" : "S");
    return text;
}

} // namespace

CSimRecordingCache::CSimRecordingCache(const CSimRecordings *catalogue, qint64 maxBytes, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_maxBytes(maxBytes)
    , m_wake(new CSimWakeup([this] { TakeHanded(); }, this))
{
    for (int i = 0; i < kEncoderThreads; ++i) {
        m_threads.emplace_back([this] { Work(); });
    }
}

CSimRecordingCache::~CSimRecordingCache()
{
    {
        // Set under the lock the workers wait with, so none can check the flag, miss the notify
        // and sleep on. Queued jobs are dropped; a running video stops before its next frame, a
        // running picture is waited for.
        std::lock_guard<std::mutex> lock(m_jobLock);
        m_quit = true;
        m_stopping = true;
    }
    m_jobAdded.notify_all();
    for (std::thread &thread : m_threads) {
        thread.join();
    }
}

CSimRecordingCache::Content CSimRecordingCache::Get(const SimRecordingFile &file)
{
    Entry &entry = m_entries[file.name];
    // A running number instead of a clock: the smallest one marks the entry unused for longest.
    entry.lastUse = ++m_useCounter;
    if (!entry.content) {
        entry.content = std::make_shared<CSimRecordedContent>(file);
        {
            std::lock_guard<std::mutex> lock(m_jobLock);
            m_jobs.push_back(entry.content);
        }
        m_jobAdded.notify_one();
    }
    return entry.content;
}

void CSimRecordingCache::WhenGrown(const Content &content, size_t have, QObject *context, std::function<void()> ready)
{
    // Asked first, looked at second: an encoder that appends in between either
    // sees the wish or leaves a frame this look finds.
    content->Want();
    if (content->Complete() || content->Count() > have) {
        // Queued even though the frames are there, so ready never runs inside this call, and not
        // at all if the context is gone by then.
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            this,
            [guard, ready = std::move(ready)] {
                if (guard) {
                    ready();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // The waiter holds the content too, so the address used as key cannot be reused by another one
    // while it waits.
    m_waiters.emplace(content.get(), Waiter { content, QPointer<QObject>(context), std::move(ready) });
}

void CSimRecordingCache::Work()
{
    for (;;) {
        Content job;
        {
            std::unique_lock<std::mutex> lock(m_jobLock);
            m_jobAdded.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_quit) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Encode(job);
        // Handed over after failures as well, since waiters must learn of the end and only
        // finished content gets counted.
        Hand(job);
    }
}

void CSimRecordingCache::Encode(const Content &job)
{
    if (job->File().picture) {
        EncodePicture(*job);
    } else {
        EncodeVideo(job);
    }
}

void CSimRecordingCache::EncodeVideo(const Content &job)
{
    CSimRecordedContent &content = *job;
    const SimRecordingFile &file = content.File();
    SimStreamSourceConfig settings = m_catalogue->EncodeSettings(file.channel, file.stream);
    // The picture shows the recording's own time, frame by frame.
    auto now = std::make_shared<FrameTime>(TimeOf(file.begin));
    // The source reads the time through this shared value, which the loop sets before each
    // picture.
    settings.clock = [now] { return *now; };
    CSimStreamSource source(settings);
    if (!source.Open()) {
        content.Finish(source.ErrorText());
        return;
    }
    const int64_t lengthMs = int64_t(file.seconds) * 1000;
    int64_t videoIndex = 0;
    int64_t audioIndex = 0;
    std::vector<SimFrame> frames;
    for (;;) {
        if (m_stopping) {
            content.Finish("stopped");
            return;
        }
        // Worked out from the index, so rounding does not add up: at 30 frames a second the times
        // are 0, 33, 66, 100.
        const int64_t videoMs = videoIndex * 1000 / settings.frameRate;
        const int64_t audioMs = audioIndex * kAudioFrameMs;
        const bool videoLeft = videoMs < lengthMs;
        const bool audioLeft = settings.audio && audioMs < lengthMs;
        if (!videoLeft && !audioLeft) {
            break;
        }
        frames.clear();
        int64_t ms = 0;
        // Merges both tracks in time order, video first on a tie. At 10 frames a second that gives
        // video 0, audio 0, 40, 80, then video 100. StartAt relies on times that never go back.
        if (audioLeft && (!videoLeft || audioMs < videoMs)) {
            source.AudioNext(frames);
            ms = audioMs;
            ++audioIndex;
        } else {
            *now = TimeOf(file.begin + videoMs / 1000);
            if (!source.EncodeNext(frames)) {
                content.Finish(source.ErrorText());
                return;
            }
            ms = videoMs;
            ++videoIndex;
        }
        bool wanted = false;
        for (SimFrame &frame : frames) {
            SimRecordedFrame recorded;
            recorded.kind = frame.kind;
            recorded.ms = int32_t(ms);
            recorded.bytes = std::move(frame.bytes);
            // Append stands on the left so that it runs for every frame; the other way round, the
            // first wish would skip the frames after it.
            wanted = content.Append(std::move(recorded)) || wanted;
        }
        if (wanted) {
            Hand(job);
        }
    }
    content.Finish(std::string());
}

void CSimRecordingCache::EncodePicture(CSimRecordedContent &content)
{
    const SimRecordingFile &file = content.File();
    const SimStreamSourceConfig settings = m_catalogue->EncodeSettings(file.channel, 0);
    const FrameTime time = TimeOf(file.begin);
    CSimPictureEncoder encoder;
    std::vector<uint8_t> jpeg;
    if (!encoder.Encode(settings.width, settings.height, settings.fisheye, time, Label(file), jpeg)) {
        content.Finish(encoder.ErrorText());
        return;
    }
    FrameHead head;
    // A picture is stored as a single key frame at 0 ms, so readers handle it like a recording of
    // one frame.
    head.kind = KindKey;
    head.encodeType = EncodeJpeg;
    head.frameRate = 0;
    head.width = settings.width;
    head.height = settings.height;
    head.time = time;
    head.length = uint32_t(jpeg.size());
    SimRecordedFrame frame;
    frame.kind = KindKey;
    frame.bytes.resize(CPrivateFrameHead::HeadSize(KindKey) + jpeg.size());
    if (CPrivateFrameHead::Write(head, frame.bytes.data()) == 0) {
        content.Finish("picture too large for its head");
        return;
    }
    std::copy(jpeg.begin(), jpeg.end(), frame.bytes.begin() + long(CPrivateFrameHead::HeadSize(KindKey)));
    content.Append(std::move(frame));
    content.Finish(std::string());
}

void CSimRecordingCache::Hand(const Content &content)
{
    if (!content) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_handLock);
        m_handed.push_back(content);
    }
    m_wake->Wake();
}

void CSimRecordingCache::TakeHanded()
{
    std::vector<Content> handed;
    {
        std::lock_guard<std::mutex> lock(m_handLock);
        // Swapped out so that encoders are not held up while the contents are worked through.
        handed.swap(m_handed);
    }
    std::vector<Waiter> ready;
    for (const Content &content : handed) {
        auto range = m_waiters.equal_range(content.get());
        for (auto it = range.first; it != range.second; ++it) {
            // Moved out and erased before any is called, because a callback may ask to wait again
            // and would change the map under the loop. Each waiter is called once at most.
            ready.push_back(std::move(it->second));
        }
        m_waiters.erase(range.first, range.second);
        if (content->Complete()) {
            auto entry = m_entries.find(content->File().name);
            // Content can be handed over several times, and counted keeps its bytes from being
            // added twice. Comparing the content matters when the entry was evicted and the same
            // name asked for again in between.
            if (entry != m_entries.end() && entry->second.content == content && !entry->second.counted) {
                entry->second.counted = true;
                m_cachedBytes += qint64(content->Bytes());
            }
        }
    }
    Evict();
    for (const Waiter &waiter : ready) {
        if (waiter.context) {
            waiter.ready();
        }
    }
}

void CSimRecordingCache::Evict()
{
    // With a limit of 100, A of 60 used before B of 50 makes 110, so A goes and 50 remain. A
    // single file above the limit is dropped as soon as it is counted; whoever still holds it can
    // play on.
    while (m_cachedBytes > m_maxBytes) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            // Content still being encoded is not counted and so never chosen.
            if (it->second.counted && (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse)) {
                oldest = it;
            }
        }
        if (oldest == m_entries.end()) {
            return;
        }
        m_cachedBytes -= qint64(oldest->second.content->Bytes());
        m_entries.erase(oldest);
    }
}
