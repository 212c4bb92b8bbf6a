/*
 * Plays one stream or one file: encoded input becomes frames, frames become pictures, and pictures
 * go to the display at the right moment. For a stream, InputData parses on the caller's thread and
 * fills a queue; for a file, the play thread reads the frames itself. Run, on that thread,
 * decodes, paces and shows, while control calls change state under m_mutex and wake it. Parser,
 * recorder, last picture and statistics have mutexes of their own. Where they nest, the parser's
 * is taken before m_mutex, and the picture and statistics ones after it.
 */
#include "CPlayPort.h"

#include "CFileSource.h"
#include "CSoundOut.h"
#include "CStreamRecorder.h"
#include "IStreamParser.h"
#include "platform/G711.h"

#include <QPainter>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace playcore {

namespace {

constexpr int kLiveBacklog = 50; // queued video frames a live stream may hold before it drops
constexpr size_t kMinBuffer = 1024;
constexpr auto kPrebufferIdle = std::chrono::milliseconds(500);
// Coded heights are often rounded up to whole 16-row blocks, so a 1080-row picture can count as
// 1088.
constexpr int64_t kOneThreadPixels = 1920 * 1088; // live pictures up to this size decode on one thread

} // namespace

CPlayPort::CPlayPort(int port, StreamFormat format)
    : m_port(port)
    , m_format(format)
    , m_lastPicture(av_frame_alloc())
    , m_picture(av_frame_alloc())
    , m_redrawPicture(av_frame_alloc())
{
    // The handler just raises a flag and wakes the play thread, which does the drawing in Redraw;
    // the caller of the handler never waits for a picture to be scaled.
    m_display.SetRedrawHandler([this]() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_redraw = true;
        }
        m_wake.notify_all();
    });
}

// The redraw handler goes first because it captures this object. The second join covers a worker
// that was stopped from its own callback earlier: StopLocked returns at once for it, yet the
// thread still has to be joined before the frames it uses are freed.
CPlayPort::~CPlayPort()
{
    m_display.SetRedrawHandler(nullptr);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        StopLocked(lock);
        m_source = Source::None;
        ClearQueue();
        m_file.reset();
    }
    JoinWorker();
    if (m_ring)
        CSoundOut::Instance().Close(m_ring);
    av_frame_free(&m_lastPicture);
    av_frame_free(&m_picture);
    av_frame_free(&m_redrawPicture);
}

// Stores the outcome as the last error and turns it into the return value, so a call can end with
// one statement. Success overwrites an earlier error too.
bool CPlayPort::Report(PlayError error)
{
    m_lastError.store(error);
    return error == ErrNone;
}

// ---------------------------------------------------------------- streams

bool CPlayPort::SetStreamOpenMode(int mode)
{
    if (mode != ModeRealTime && mode != ModeFile)
        return Report(ErrBadArgument);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openMode = mode;
    return Report(ErrNone);
}

bool CPlayPort::OpenStream(const uint8_t *header, int headerSize, int bufferSize)
{
    (void)header; // the stream says everything the player needs
    if (headerSize < 0 || bufferSize < int(kMinBuffer))
        return Report(ErrBadArgument);
    // The parser lock is held to the end of the call. An InputData that already sees the source as
    // open then waits here for the new parser instead of finding none.
    std::lock_guard<std::mutex> parserLock(m_parserMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::None)
            return Report(ErrOrder);
        m_source = Source::Stream;
        m_bufferSize = size_t(bufferSize);
        ClearQueue();
        // Marks what earlier InputData calls still hold as outdated, so their frames are not
        // queued into this stream.
        ++m_inputGeneration;
        m_waitKey = false;
        m_shownIndex = -1;
        m_shownTime = -1;
        m_fileEnded = false;
    }
    m_parser = IStreamParser::Create(m_format);
    m_inputVideoCount = 0;
    ResetStatistics();
    return Report(ErrNone);
}

// Frames circulate through a pool of spares instead of being allocated for each packet. This and
// Recycle are called with m_mutex held.
std::unique_ptr<MediaFrame> CPlayPort::TakeFrame()
{
    return m_spare.Take();
}

void CPlayPort::Recycle(std::unique_ptr<MediaFrame> frame)
{
    m_spare.Give(std::move(frame));
}

// Called with m_mutex held. The byte and video counts must be cleared together with the queue, and
// feeders waiting for room are woken to look again.
void CPlayPort::ClearQueue()
{
    while (!m_queue.empty()) {
        Recycle(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    m_queuedBytes = 0;
    m_queuedVideo = 0;
    m_room.notify_all();
}

// Works in stages, each under its own lock: note the state, count and record the raw bytes, parse
// into a local list, record the parsed frames, then queue them. In file mode the last stage can
// block until the play thread has made room, so it must not be called from that thread's callbacks
// while the queue is full.
bool CPlayPort::InputData(const uint8_t *data, int length)
{
    if (!data || length <= 0)
        return Report(ErrBadArgument);
    uint64_t generation = 0;
    int mode = ModeRealTime;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::Stream)
            return Report(ErrOrder);
        // The generation changes on close, stop and a source reset. Comparing it again below shows
        // whether the frames parsed here still belong to the current input.
        generation = m_inputGeneration;
        mode = m_openMode;
        m_lastInput = Clock::now();
    }
    CountInput(length);
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        if (m_recorder)
            m_recorder->WriteInput(data, size_t(length));
    }

    // Collected first and queued later, so that the parser lock is free while this thread waits
    // for room; a source reset needs that lock.
    std::vector<std::unique_ptr<MediaFrame>> frames;
    {
        std::lock_guard<std::mutex> parserLock(m_parserMutex);
        if (!m_parser)
            return Report(ErrOrder);
        if (!m_parser->Push(data, size_t(length)))
            return Report(ErrBufferFull);
        for (;;) {
            std::unique_ptr<MediaFrame> frame;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                frame = TakeFrame();
            }
            // The parser fills a spare frame; when it has no complete frame left, the unused spare
            // goes back to the pool.
            if (!m_parser->Next(*frame)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                Recycle(std::move(frame));
                break;
            }
            // Numbers video frames from the opening of the stream on. A source reset does not
            // restart the count, so indices keep rising, as the timing and the picture lookup
            // expect.
            if (frame->kind == FrameKind::Video)
                frame->index = m_inputVideoCount++;
            frames.push_back(std::move(frame));
        }
    }
    if (frames.empty())
        return Report(ErrNone);
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        if (m_recorder) {
            for (const auto &frame : frames)
                m_recorder->WriteFrame(*frame);
        }
    }

    int64_t dropped = 0;
    int refused = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (auto &frame : frames) {
        if (m_inputGeneration != generation || m_source != Source::Stream) {
            Recycle(std::move(frame)); // reset or closed meanwhile
            continue;
        }
        const bool video = frame->kind == FrameKind::Video;
        // After a gap, frames that build on lost ones are useless, so video is skipped until a key
        // frame; sound still passes.
        if (video && m_waitKey && !frame->key) {
            ++dropped;
            Recycle(std::move(frame));
            continue;
        }
        const size_t size = frame->Size();
        // File mode loses nothing while playing: the feeder waits instead. An empty queue accepts
        // a frame of any size, since one larger than the whole buffer would otherwise wait for
        // ever.
        if (mode == ModeFile) {
            // Back-pressure only while a play thread empties the buffer.
            while (!m_queue.empty() && m_queuedBytes + size > m_bufferSize && m_inputGeneration == generation
                && m_source == Source::Stream && m_playing)
                m_room.wait(lock);
            if (m_inputGeneration != generation || m_source != Source::Stream) {
                Recycle(std::move(frame));
                continue;
            }
            // Reached when no play thread empties the queue; waiting would then never end, so the
            // frame is refused.
            if (!m_queue.empty() && m_queuedBytes + size > m_bufferSize) {
                ++refused; // full and nobody playing
                Recycle(std::move(frame));
                continue;
            }
        } else if (video && (m_queuedBytes + size > m_bufferSize || m_queuedVideo >= kLiveBacklog)) {
            // A live stream falls behind: drop the oldest frames up to a key frame.
            bool first = true;
            while (
                !m_queue.empty() && (first || !(m_queue.front()->kind == FrameKind::Video && m_queue.front()->key))) {
                first = false;
                if (m_queue.front()->kind == FrameKind::Video) {
                    --m_queuedVideo;
                    ++dropped;
                }
                m_queuedBytes -= m_queue.front()->Size();
                Recycle(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            // No key frame was left in the queue and this frame is not one either, so nothing
            // decodable can follow until the next key frame.
            if (m_queue.empty() && !frame->key) {
                m_waitKey = true;
                ++dropped;
                Recycle(std::move(frame));
                continue;
            }
        }
        if (video && frame->key)
            m_waitKey = false;
        m_queuedBytes += size;
        if (video)
            ++m_queuedVideo;
        m_queue.push_back(std::move(frame));
    }
    // One wake-up after the whole batch is enough, as the play thread goes on taking frames while
    // the queue has any.
    m_wake.notify_all();
    lock.unlock();
    if (dropped) {
        std::lock_guard<std::mutex> statsLock(m_statsMutex);
        m_stats.droppedFrames += dropped;
    }
    // Reported if even one frame was refused, although others of the same call may have been
    // queued.
    return Report(refused ? ErrBufferFull : ErrNone);
}

// The locks are taken one after another and not nested, because taking the parser's inside m_mutex
// would reverse the order used elsewhere and could deadlock. Playing ends first, so that the play
// thread is no longer using the queue or decoder when they are emptied.
bool CPlayPort::CloseStream()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_source != Source::Stream)
            return Report(ErrOrder);
        StopLocked(lock);
        m_source = Source::None;
        ClearQueue();
        ++m_inputGeneration;
        FreePlayState();
    }
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        if (m_recorder)
            m_recorder->Stop();
    }
    std::lock_guard<std::mutex> parserLock(m_parserMutex);
    m_parser.reset();
    return Report(ErrNone);
}

// ---------------------------------------------------------------- files

bool CPlayPort::OpenFile(const char *path)
{
    if (!path || !*path)
        return Report(ErrBadArgument);
    {
        // A quick refusal before the file is opened; the check is repeated below because the lock
        // is not held during the opening.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::None)
            return Report(ErrOrder);
    }
    PlayError error = ErrNone;
    std::unique_ptr<CFileSource> file = CFileSource::Open(path, error);
    if (!file)
        return Report(error);
    FileCallback indexed = nullptr;
    void *indexedUser = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::None)
            return Report(ErrOrder);
        m_file = std::move(file);
        m_source = Source::File;
        m_shownIndex = -1;
        m_shownTime = -1;
        m_seekTarget = -1;
        m_discardUntil = -1;
        m_fileEnded = false;
        m_speed = 0;
        // Copied under the lock and called after its release, so the callback may call back into
        // this port without blocking on m_mutex.
        indexed = m_fileIndexCallback;
        indexedUser = m_fileIndexUser;
    }
    ResetStatistics();
    if (indexed)
        indexed(m_port, indexedUser);
    return Report(ErrNone);
}

bool CPlayPort::CloseFile()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_source != Source::File)
        return Report(ErrOrder);
    StopLocked(lock);
    m_source = Source::None;
    m_file.reset();
    FreePlayState();
    return Report(ErrNone);
}

// Called with m_mutex held, after playing has stopped, to give back what decoding and drawing had
// reserved.
void CPlayPort::FreePlayState()
{
    // A close from the play thread's own callback: the thread still runs
    // and owns all this until it ends.
    if (m_worker.joinable())
        return;
    m_decoder.Close();
    av_frame_unref(m_picture);
    av_frame_unref(m_redrawPicture);
    m_meta.clear();
    m_spare.Clear();
    // Swapping with an empty vector releases the memory; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_i420);
    std::vector<int16_t>().swap(m_samples);
    {
        // The picture lock is taken inside m_mutex here, so no code may take m_mutex while holding
        // the picture lock.
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        av_frame_unref(m_lastPicture);
        m_pictureWidth = 0;
        m_pictureHeight = 0;
    }
    m_display.FreePictures();
}

// ---------------------------------------------------------------- play

bool CPlayPort::Play(uintptr_t hwnd)
{
    // Starts playing, or acts on a port already playing: with a window it just binds that window,
    // without one it resumes normal play. The lock is dropped twice on the way, once to join an
    // old thread and once to bind.
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_source == Source::None)
        return Report(ErrOrder);
    if (m_playing) {
        if (hwnd) {
            lock.unlock();
            m_display.Bind(hwnd);
            return Report(ErrNone);
        }
        // Play again without a window: normal play from a pause or from stepping.
        m_paused = false;
        m_stepForward = 0;
        m_nextDue = Clock::now();
        m_wake.notify_all();
        return Report(ErrNone);
    }
    // A thread stopped from its own callback could not join itself and is still joinable. It has
    // to be joined now, because assigning a new thread over a joinable one ends the program.
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id())
            return Report(ErrOrder); // stopped from its own callback: not yet gone
        lock.unlock();
        JoinWorker();
        lock.lock();
        // The lock was free during the join, so another Play may have got in first.
        if (m_playing || m_worker.joinable())
            return Report(ErrOrder);
    }
    m_stop = false;
    m_playing = true;
    m_paused = false;
    m_speed = 0;
    m_stepForward = 0;
    m_nextDue = Clock::now();
    // Only playback streams gather frames first; live ones show a picture as soon as it is
    // decoded.
    m_prebuffering = m_source == Source::Stream && m_openMode == ModeFile;
    if (m_source == Source::File && m_fileEnded) {
        m_seekTarget = 0; // played to its end before: from the start again
        // Cleared together with setting the target, since Run would otherwise go on waiting at the
        // end of the file.
        m_fileEnded = false;
    } else if (m_source == Source::File && m_seekTarget < 0 && m_shownIndex >= 0) {
        // A position chosen while stopped is already in m_seekTarget and takes precedence over the
        // picture last shown.
        m_seekTarget = m_shownIndex; // stopped on the way: on from the picture shown
    }
    // m_playing is set by now, so a second Play in this gap takes the branch for a playing port.
    // The redraw handler locks m_mutex and would block if it ran on this thread during Bind with
    // the lock held.
    lock.unlock();
    if (hwnd)
        m_display.Bind(hwnd);
    {
        std::lock_guard<std::mutex> statsLock(m_statsMutex);
        // Starts a new measuring period, so that the time spent stopped does not lower the rates.
        m_secondStart = Clock::now();
        m_secondBytes = 0;
        m_secondFrames = 0;
    }
    lock.lock();
    m_worker = std::thread(&CPlayPort::Run, this);
    return Report(ErrNone);
}

// Expects the lock held and returns with it held, but releases it in between, so callers must not
// rely on state they read before. The release is needed because the play thread takes m_mutex to
// see m_stop and finish. On a port that is not playing it does nothing.
void CPlayPort::StopLocked(std::unique_lock<std::mutex> &lock)
{
    if (!m_playing)
        return;
    m_playing = false;
    m_stop = true;
    ++m_inputGeneration; // feeders waiting for room give up
    m_wake.notify_all();
    m_room.notify_all();
    // Taken out of the member under the lock, so SoundOff cannot close the same ring a second
    // time.
    std::shared_ptr<SoundRing> ring = std::move(m_ring);
    lock.unlock();
    JoinWorker();
    m_display.Unbind();
    if (ring)
        CSoundOut::Instance().Close(ring);
    lock.lock();
}

// Moves the thread object out under the lock, which leaves it to a single caller, and joins with
// the lock released so that the thread can finish. A thread cannot join itself; called from the
// play thread it returns, and a later Play or the destructor does the join.
void CPlayPort::JoinWorker()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_worker.joinable() || m_worker.get_id() == std::this_thread::get_id())
            return;
        worker = std::move(m_worker);
    }
    worker.join();
}

// Leaves the source open and the position untouched, so Play can go on from there. Stopping an
// open source that is not playing also succeeds.
bool CPlayPort::Stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_source == Source::None)
        return Report(ErrOrder);
    StopLocked(lock);
    return Report(ErrNone);
}

bool CPlayPort::Pause(bool pause)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playing)
        return Report(ErrOrder);
    m_paused = pause;
    if (!pause) {
        m_stepForward = 0;
        // The next picture is due at once, instead of at a time set before the pause.
        m_nextDue = Clock::now();
    }
    m_wake.notify_all();
    return Report(ErrNone);
}

bool CPlayPort::Fast()
{
    return StepSpeed(1);
}

bool CPlayPort::Slow()
{
    return StepSpeed(-1);
}

// Each step doubles or halves the speed, and a step beyond the limits leaves it as it was. A live
// stream cannot be sped up or slowed, as its pictures are shown on arrival.
bool CPlayPort::StepSpeed(int step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playing)
        return Report(ErrOrder);
    if (m_source == Source::Stream && m_openMode == ModeRealTime)
        return Report(ErrNotSupported);
    const int speed = m_speed + step;
    if (speed < kSpeedMin || speed > kSpeedMax)
        return Report(ErrOrder);
    m_speed = speed;
    m_nextDue = Clock::now();
    m_wake.notify_all();
    return Report(ErrNone);
}

int CPlayPort::Speed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_speed;
}

// Pauses and adds one to a count that HandlePicture lowers for each picture shown, so three quick
// calls advance three pictures and not one.
bool CPlayPort::NextFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playing)
        return Report(ErrOrder);
    if (m_source == Source::File && m_fileEnded)
        return Report(ErrOrder);
    m_paused = true;
    ++m_stepForward;
    m_wake.notify_all();
    return Report(ErrNone);
}

bool CPlayPort::PrevFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playing)
        return Report(ErrOrder);
    if (m_source != Source::File)
        return Report(ErrNotSupported);
    // A target not yet reached counts as the current position: a waiting seek first, then the one
    // being decoded, then the picture shown. From picture 10, two quick calls therefore aim at 9
    // and then 8.
    const int64_t from = m_seekTarget >= 0 ? m_seekTarget : m_discardUntil >= 0 ? m_discardUntil : m_shownIndex;
    // Covers both the first picture, index 0, and no picture shown yet, index -1.
    if (from <= 0)
        return Report(ErrOrder);
    m_seekTarget = from - 1;
    m_paused = true;
    m_stepForward = 0;
    // Lets the one picture through although the port is paused.
    m_showAfterSeek = true;
    m_fileEnded = false;
    m_wake.notify_all();
    return Report(ErrNone);
}

bool CPlayPort::SetPlayPos(float position)
{
    // Written as a negation so that NaN is refused too, since comparisons with it are false.
    if (!(position >= 0.0f && position <= 1.0f))
        return Report(ErrBadArgument);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == Source::Stream)
        return Report(ErrNotSupported);
    if (m_source != Source::File)
        return Report(ErrOrder);
    const int64_t total = m_file->VideoCount();
    // Position 1 is the last picture, not one past it: with 101 pictures, 0.5 gives index 50. The
    // seek itself is done by the play thread, and if the port is stopped it waits for the next
    // Play.
    m_seekTarget = int64_t(std::llround(double(position) * double(total - 1)));
    m_showAfterSeek = true;
    m_stepForward = 0;
    m_fileEnded = false;
    m_wake.notify_all();
    return Report(ErrNone);
}

float CPlayPort::GetPlayPos()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != Source::File) {
        Report(m_source == Source::Stream ? ErrNotSupported : ErrOrder);
        return 0.0f;
    }
    Report(ErrNone);
    const int64_t total = m_file->VideoCount();
    // Reports the target during a seek, so the position does not jump back to the old picture
    // meanwhile.
    const int64_t at = m_seekTarget >= 0 ? m_seekTarget : m_discardUntil >= 0 ? m_discardUntil : m_shownIndex;
    if (at < 0)
        return 0.0f;
    // A single picture counts as the end, which also avoids dividing by zero below.
    if (total <= 1)
        return 1.0f;
    return float(double(at) / double(total - 1));
}

int64_t CPlayPort::ShownFrameIndex()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shownIndex;
}

int64_t CPlayPort::CurrentFrameTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops the fraction of a second; 0 stands for an unknown time.
    return m_shownTime >= 0 ? int64_t(m_shownTime) : 0;
}

uint32_t CPlayPort::PlayedTimeMs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_shownIndex < 0)
        return 0;
    // Derived from the index and the rate of the picture shown, not from a clock: index 50 at 25 a
    // second gives 2000 ms, whatever the play speed.
    const int rate = m_shownRate > 0 ? m_shownRate : 25;
    return uint32_t(m_shownIndex * 1000 / rate);
}

bool CPlayPort::Refresh()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_playing)
            return Report(ErrOrder);
    }
    m_display.Refresh();
    return Report(ErrNone);
}

// Empties one stage of the path: the unparsed input with the queued frames, the sound waiting for
// output, or the pictures waiting for display. The other stages keep what they hold.
bool CPlayPort::ResetBuffer(int kind)
{
    switch (kind) {
    case ResetSource: {
        std::lock_guard<std::mutex> parserLock(m_parserMutex);
        if (m_parser)
            m_parser->Reset();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::Stream)
            return Report(ErrOrder);
        ClearQueue();
        // Frames that InputData has parsed but not yet queued are dropped as well, because their
        // generation no longer matches.
        ++m_inputGeneration;
        // What follows may depend on the frames just removed, so queueing resumes at a key frame.
        m_waitKey = true;
        m_prebuffering = m_playing && m_openMode == ModeFile;
        m_wake.notify_all();
        return Report(ErrNone);
    }
    case ResetAudio: {
        std::shared_ptr<SoundRing> ring;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ring = m_ring;
        }
        if (ring) {
            // The ring has its own mutex, since samples are pushed to the sound output without
            // m_mutex.
            std::lock_guard<std::mutex> lock(ring->mutex);
            ring->samples.clear();
        }
        return Report(ErrNone);
    }
    case ResetPictures:
        m_display.DropPending();
        return Report(ErrNone);
    default:
        return Report(ErrBadArgument);
    }
}

// Just leaves a request, because the decoder belongs to the play thread; Run flushes it and waits
// for the next key frame.
bool CPlayPort::ResetDecoder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == Source::None)
        return Report(ErrOrder);
    m_resetDecoder = true;
    m_wake.notify_all();
    return Report(ErrNone);
}

// Adds the bytes still inside the parser to those of the queued frames, and limits the sum to what
// an int can hold.
int CPlayPort::SourceBufferRemain()
{
    size_t parsed = 0;
    std::lock_guard<std::mutex> parserLock(m_parserMutex);
    if (m_parser)
        parsed = m_parser->Buffered();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != Source::Stream) {
        Report(ErrOrder);
        return 0;
    }
    Report(ErrNone);
    return int(std::min<size_t>(m_queuedBytes + parsed, size_t(INT32_MAX)));
}

// ---------------------------------------------------------------- callbacks

bool CPlayPort::SetDrawCallback(DrawCallback callback, intptr_t user)
{
    // Function and user value are stored under one lock, so that the play thread, which copies
    // both together, never pairs a new function with an old value. The other setters do the same.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawCallback = callback;
    m_drawUser = user;
    return Report(ErrNone);
}

bool CPlayPort::SetDecodeCallback(DecodeCallback callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_decodeCallback = callback;
    m_decodeUser = user;
    return Report(ErrNone);
}

bool CPlayPort::SetInfoCallback(InfoCallback callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_infoCallback = callback;
    m_infoUser = user;
    return Report(ErrNone);
}

bool CPlayPort::SetFileEndCallback(FileCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileEndCallback = callback;
    m_fileEndUser = user;
    return Report(ErrNone);
}

// OpenFile calls this function as soon as the file is open, so it has to be set before then to
// have an effect on that file.
bool CPlayPort::SetFileIndexCallback(FileCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileIndexCallback = callback;
    m_fileIndexUser = user;
    return Report(ErrNone);
}

// ---------------------------------------------------------------- pictures

bool CPlayPort::GetPictureSize(int *width, int *height)
{
    if (!width || !height)
        return Report(ErrBadArgument);
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    if (m_pictureWidth <= 0)
        return Report(ErrNoPicture);
    *width = m_pictureWidth;
    *height = m_pictureHeight;
    return Report(ErrNone);
}

// Cloning adds a reference to the same picture buffers, so the lock is held briefly and converting
// and writing do not hold up decoding. The picture is the last one decoded, which may be ahead of
// the one shown.
bool CPlayPort::CapturePicture(const char *path, PictureFormat format)
{
    if (!path || !*path)
        return Report(ErrBadArgument);
    AVFrame *picture = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        if (m_pictureWidth > 0)
            picture = av_frame_clone(m_lastPicture);
    }
    if (!picture)
        return Report(ErrNoPicture);
    const bool written = CPictureWriter::Write(picture, path, format);
    av_frame_free(&picture);
    return Report(written ? ErrNone : ErrWriteFile);
}

bool CPlayPort::CapturePicture(const char *path, int format)
{
    if (format != kPictureBmp && format != kPictureJpeg)
        return Report(ErrBadArgument);
    return CapturePicture(path, format == kPictureJpeg ? PictureFormat::Jpeg : PictureFormat::Bmp);
}

// Builds the whole file first and sets `length` before comparing sizes, so a caller can learn the
// size from a refused call and try again with a larger buffer.
bool CPlayPort::GetBmp(uint8_t *buffer, int size, int *length)
{
    if (!buffer || !length || size <= 0)
        return Report(ErrBadArgument);
    AVFrame *picture = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        if (m_pictureWidth > 0)
            picture = av_frame_clone(m_lastPicture);
    }
    if (!picture)
        return Report(ErrNoPicture);
    std::vector<uint8_t> bmp;
    const bool made = CPictureWriter::ToBmp(picture, bmp);
    av_frame_free(&picture);
    if (!made)
        return Report(ErrNoPicture);
    *length = int(bmp.size());
    if (bmp.size() > size_t(size))
        return Report(ErrBadArgument); // the buffer is too small; length says how much it needs
    std::memcpy(buffer, bmp.data(), bmp.size());
    return Report(ErrNone);
}

// ---------------------------------------------------------------- display and settings

bool CPlayPort::SetDisplayRegion(const QRectF &region, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QRectF whole(0, 0, 1, 1);
    // The region is in fractions of the picture. Flipped corners are put right and the part
    // outside is cut off: x 0.5 with width 1 leaves a width of 0.5.
    m_region = region.normalized().intersected(whole);
    // A region without area is treated as switched off, so the whole picture is shown.
    m_regionEnabled = enable && m_region.width() > 0 && m_region.height() > 0;
    return Report(ErrNone);
}

bool CPlayPort::SetColor(const ColorAdjust &color)
{
    auto valid = [](int v) { return v >= 0 && v <= 128; };
    // All four values are checked before one is stored, so a refused call changes nothing.
    if (!valid(color.brightness) || !valid(color.contrast) || !valid(color.saturation) || !valid(color.hue))
        return Report(ErrBadArgument);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_color = color;
    return Report(ErrNone);
}

bool CPlayPort::SetColorValues(int region, int brightness, int contrast, int saturation, int hue)
{
    // Region 0 is the one accepted here and in GetColorValues.
    if (region != 0)
        return Report(ErrBadArgument);
    ColorAdjust color;
    color.brightness = brightness;
    color.contrast = contrast;
    color.saturation = saturation;
    color.hue = hue;
    return SetColor(color);
}

bool CPlayPort::GetColorValues(int region, int *brightness, int *contrast, int *saturation, int *hue)
{
    if (region != 0 || !brightness || !contrast || !saturation || !hue)
        return Report(ErrBadArgument);
    const ColorAdjust color = Color();
    *brightness = color.brightness;
    *contrast = color.contrast;
    *saturation = color.saturation;
    *hue = color.hue;
    return true;
}

ColorAdjust CPlayPort::Color()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Report(ErrNone);
    return m_color;
}

// `setting` refers to a member of this port and is written under m_mutex. Both limits are allowed
// values, and a value outside them leaves the setting alone.
bool CPlayPort::SetSetting(int &setting, int value, int lowest, int highest)
{
    if (value < lowest || value > highest)
        return Report(ErrBadArgument);
    std::lock_guard<std::mutex> lock(m_mutex);
    setting = value;
    return Report(ErrNone);
}

bool CPlayPort::SetPicQuality(bool high)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_highQuality = high;
    return Report(ErrNone);
}

// The number of video frames a playback stream gathers before it starts; 1 turns the gathering
// off.
bool CPlayPort::SetDisplayBuf(int frames)
{
    return SetSetting(m_displayBuf, frames, 1, 50);
}

// With mode 2, Process passes key frames alone to the decoder.
bool CPlayPort::SetDecodeMode(int mode)
{
    return SetSetting(m_decodeMode, mode, 1, 2);
}

// Affects how many threads decode large live pictures; see DecodeThreads.
bool CPlayPort::SetFluency(int level)
{
    return SetSetting(m_fluency, level, 1, 7);
}

bool CPlayPort::SetParam(int param, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (param) {
    case ParamKeepAspect:
        m_keepAspect = value != 0;
        return Report(ErrNone);
    case ParamRender:
        m_render = value != 0;
        return Report(ErrNone);
    default:
        return Report(ErrBadArgument);
    }
}

// Called with m_mutex held. A changed result does not take effect at once: Process opens a decoder
// with the new count at the next key frame.
int CPlayPort::DecodeThreads() const
{
    const int level = m_fluency;
    if (m_source == Source::Stream && m_openMode == ModeRealTime) {
        // Live: each frame thread adds a frame of delay, and a small picture
        // decodes in a fraction of a frame's time on one thread, where frame
        // threads would only add hand-overs (many sub streams play at once).
        if (m_keyPixels > 0 && m_keyPixels <= kOneThreadPixels)
            return 1;
        // Reached for larger pictures or when the size is not known. A 2560x1440 key frame has
        // 3686400 pixels, above the limit of 2088960, so level 4 gives 2 threads and level 7 gives
        // 3.
        return level >= 7 ? 3 : level >= 4 ? 2 : 1;
    }
    const int cores = int(std::thread::hardware_concurrency());
    // The number of cores may be reported as 0 when unknown, hence the lower limit of 1.
    return std::max(1, std::min(4, cores));
}

// ---------------------------------------------------------------- sound

bool CPlayPort::SoundOn()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_soundOn = true;
    return Report(ErrNone);
}

bool CPlayPort::SoundOff()
{
    std::shared_ptr<SoundRing> ring;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_soundOn = false;
        // Taking the ring away under the lock lets it be closed without holding m_mutex; PlaySound
        // makes a new one when sound is on again.
        ring = std::move(m_ring);
    }
    if (ring)
        CSoundOut::Instance().Close(ring);
    return Report(ErrNone);
}

bool CPlayPort::SetVolume(int volume)
{
    return SetSetting(m_volume, volume, 0, kMaxVolume);
}

int CPlayPort::Volume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Report(ErrNone);
    return m_volume;
}

// Runs on the play thread. Sound is left out when it would not match the picture: at other speeds,
// when paused or stepping, and on the way to a seek target.
void CPlayPort::PlaySound(const MediaFrame &frame)
{
    std::shared_ptr<SoundRing> ring;
    int volume = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_soundOn || m_speed != 0 || m_paused || m_discardUntil >= 0 || m_stepForward > 0)
            return;
        // Made with the first sound that is to be heard, so a silent port has no ring.
        if (!m_ring)
            m_ring = std::make_shared<SoundRing>();
        ring = m_ring;
        volume = m_volume;
    }
    if (frame.sampleRate != 0 && frame.sampleRate != 8000)
        return; // the output runs at 8000 Hz
    const uint8_t *data = frame.Data();
    size_t count = frame.Size();
    // Two bytes make a sample; an odd byte at the end is ignored.
    if (frame.codec == FrameCodec::Pcm16)
        count /= 2;
    m_samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        int sample = 0;
        if (frame.codec == FrameCodec::Alaw)
            sample = g711ALawDecode(data[i]);
        else if (frame.codec == FrameCodec::Ulaw)
            sample = g711MuLawDecode(data[i]);
        else if (frame.codec == FrameCodec::Pcm16)
            sample = int16_t(data[2 * i] | (data[2 * i + 1] << 8));
        else
            return;
        // A linear scale: the highest volume leaves the sample unchanged and 0 silences it, so the
        // result stays within 16 bits.
        m_samples[i] = int16_t(sample * volume / kMaxVolume);
    }
    CSoundOut::Instance().Push(ring, m_samples.data(), m_samples.size());
}

// ---------------------------------------------------------------- recording and statistics

bool CPlayPort::StartDataRecord(const char *path)
{
    if (!path || !*path)
        return Report(ErrBadArgument);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source != Source::Stream)
            return Report(m_source == Source::File ? ErrNotSupported : ErrOrder);
    }
    std::lock_guard<std::mutex> lock(m_recordMutex);
    // Made on first use and kept after a stop, so later recordings use the same object.
    if (!m_recorder)
        m_recorder = std::make_unique<CStreamRecorder>();
    return Report(m_recorder->Start(path, m_format == StreamFormat::Private));
}

bool CPlayPort::StopDataRecord()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return Report(m_recorder && m_recorder->Stop() ? ErrNone : ErrOrder);
}

// Gives 0 when not recording, 1 while recording, and -1 when the recording under way has failed.
int CPlayPort::DataRecordState()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (!m_recorder || !m_recorder->IsRecording())
        return 0;
    return m_recorder->Failed() ? -1 : 1;
}

// Called with m_statsMutex held. Once at least a second has passed, it turns the counts into rates
// over the time that really passed: 50 frames in 2000 ms give 25, and 128000 bytes give 500 kbit/s
// with 1024 bits to the kilobit.
void CPlayPort::RollSecond(Clock::time_point now)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_secondStart).count();
    if (elapsed < 1000)
        return;
    m_stats.frameRate = int32_t(m_secondFrames * 1000 / elapsed);
    m_stats.bitRateKbps = int32_t(m_secondBytes * 8 / 1024 * 1000 / elapsed);
    m_secondStart = now;
    m_secondBytes = 0;
    m_secondFrames = 0;
}

void CPlayPort::ResetStatistics()
{
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        m_stats = PlayStatistics {};
    }
    {
        // A new stream or file has no picture until its first one is decoded.
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        av_frame_unref(m_lastPicture);
        m_pictureWidth = 0;
        m_pictureHeight = 0;
    }
    m_display.ResetCounters();
}

void CPlayPort::CountInput(int64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    m_stats.inputBytes += bytes;
    m_secondBytes += bytes;
    RollSecond(Clock::now());
}

bool CPlayPort::GetStatistics(PlayStatistics *out)
{
    if (!out)
        return Report(ErrBadArgument);
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        // Rolled here too, so the rates fall when neither input nor pictures arrive to do it.
        RollSecond(Clock::now());
        *out = m_stats;
    }
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        out->width = m_pictureWidth;
        out->height = m_pictureHeight;
    }
    out->paintedFrames = m_display.Painted();
    const QSize painted = m_display.PaintedSize();
    out->paintedWidth = painted.width();
    out->paintedHeight = painted.height();
    // Adds the pictures dropped by the display to the frames that InputData dropped from the
    // queue.
    out->droppedFrames += m_display.Dropped();
    return Report(ErrNone);
}

// ---------------------------------------------------------------- the play thread

void CPlayPort::Run()
{
    // Whatever the decoder held belongs to an earlier play: start at a key frame.
    m_decoder.Flush();
    m_meta.clear();
    m_waitKeyDecode = true;
    m_lastKeyIndex = -1;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Each turn starts with the lock held and does at most one thing, in order of urgency: redraw,
    // decoder reset, seek, pause, then the next frame. Work that takes long runs with the lock
    // released, and `continue` looks at the state afresh afterwards, since it may have changed
    // meanwhile.
    while (!m_stop) {
        if (Redraw(lock))
            continue;
        if (m_resetDecoder) {
            m_resetDecoder = false;
            lock.unlock();
            m_decoder.Flush();
            m_meta.clear();
            m_waitKeyDecode = true;
            lock.lock();
            continue;
        }
        if (m_source == Source::File && m_seekTarget >= 0) {
            // The target moves to m_discardUntil in the same step, so the
            // position and a further step back never see the seek as done.
            const int64_t target = std::max<int64_t>(0, std::min(m_seekTarget, m_file->VideoCount() - 1));
            m_seekTarget = -1;
            m_discardUntil = target;
            m_fileEnded = false;
            m_nextDue = Clock::now();
            lock.unlock();
            SeekFile(target);
            lock.lock();
            continue;
        }
        // A pause holds back the loop only when nothing is owed: a requested step, an unfinished
        // seek or a sought picture that was not shown yet keeps frames flowing.
        if (m_paused && m_stepForward == 0 && m_discardUntil < 0 && !m_showAfterSeek) {
            m_wake.wait(lock);
            continue;
        }

        std::unique_ptr<MediaFrame> frame;
        if (m_source == Source::Stream) {
            // The gathering ends with enough video frames, or when no input has come for 500 ms,
            // so that a clip shorter than the wanted count still plays.
            if (m_prebuffering) {
                // A playback stream gathers a few frames before it starts showing them.
                if (m_queuedVideo >= m_displayBuf || m_displayBuf <= 1) {
                    m_prebuffering = false;
                } else if (m_queue.empty()) {
                    m_wake.wait(lock);
                    continue;
                } else if (Clock::now() < m_lastInput + kPrebufferIdle) {
                    m_wake.wait_until(lock, m_lastInput + kPrebufferIdle);
                    continue;
                } else {
                    m_prebuffering = false;
                }
            }
            if (m_queue.empty()) {
                m_wake.wait(lock);
                continue;
            }
            frame = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= frame->Size();
            if (frame->kind == FrameKind::Video)
                --m_queuedVideo;
            // Feeders in InputData may be waiting for the room this frame has left.
            m_room.notify_all();
        } else if (m_source == Source::File) {
            if (m_fileEnded) {
                // At the end of the file the thread stays alive and waits, so a later seek can go
                // on from here.
                m_wake.wait(lock);
                continue;
            }
            frame = TakeFrame();
            lock.unlock();
            // Read without the lock, so that control calls do not wait for the disk.
            const bool read = m_file->ReadNext(*frame);
            if (read) {
                CountInput(int64_t(frame->Size()));
            } else {
                FinishFile();
                lock.lock();
                Recycle(std::move(frame));
                continue;
            }
            lock.lock();
        } else {
            m_wake.wait(lock);
            continue;
        }
        lock.unlock();
        Process(*frame);
        lock.lock();
        Recycle(std::move(frame));
    }
}

// Takes the first rate between 1 and 240 from the frame, the decoder's stream and the file, in
// that order, and 25 if none has one. The result is never 0, which the divisions by it rely on.
int CPlayPort::FrameRateFor(const MediaFrame &frame) const
{
    if (frame.frameRate > 0 && frame.frameRate <= 240)
        return frame.frameRate;
    const int stream = m_decoder.StreamFrameRate();
    if (stream > 0 && stream <= 240)
        return stream;
    if (m_file && m_file->FrameRate() > 0 && m_file->FrameRate() <= 240)
        return m_file->FrameRate();
    return 25;
}

// Handles one frame on the play thread with m_mutex released. Information goes to its callback,
// sound to PlaySound, and video to the decoder, whose finished pictures go to HandlePicture.
// Callbacks are copied under the lock and called without it.
bool CPlayPort::Process(MediaFrame &frame)
{
    if (frame.kind == FrameKind::Info) {
        InfoCallback callback = nullptr;
        intptr_t user = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            callback = m_infoCallback;
            user = m_infoUser;
        }
        if (callback)
            callback(m_port, int(frame.Size()), frame.infoKind, frame.Data(), 0, user);
        return true;
    }
    if (frame.kind == FrameKind::Audio) {
        PlaySound(frame);
        return true;
    }

    // Must precede DecodeThreads, which picks the number of threads by this size.
    if (frame.key)
        m_keyPixels = int64_t(frame.width) * int64_t(frame.height);
    int threads = 1;
    int decodeMode = 1;
    bool lowDelay = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads = DecodeThreads();
        decodeMode = m_decodeMode;
        lowDelay = m_source == Source::Stream && m_openMode == ModeRealTime;
    }
    if (decodeMode == 2 && !frame.key)
        return true;
    // A change of codec or thread count needs a new decoder. Until a key frame comes, the other
    // frames are passed over, since a new decoder has nothing to build them on.
    if (!m_decoder.Matches(frame.codec, threads)) {
        if (!frame.key)
            return false; // a new decoder starts at a key frame
        static const std::vector<uint8_t> none;
        if (!m_decoder.Open(frame.codec, threads, lowDelay, m_file ? m_file->Extradata() : none))
            return Report(ErrDecode);
        m_meta.clear();
        m_waitKeyDecode = false;
    }
    if (m_waitKeyDecode) {
        if (!frame.key)
            return true;
        m_waitKeyDecode = false;
    }

    const int rate = FrameRateFor(frame);
    double time = -1;
    if (frame.key)
        m_lastKeyIndex = frame.index;
    // The key frame is the base and later frames are placed by counting: with a key frame at index
    // 25 and 25 frames a second, index 30 lies 5 / 25 = 0.2 seconds after the base time.
    if (frame.wallTime >= 0 && m_lastKeyIndex >= 0)
        time = double(frame.wallTime) + double(frame.index - m_lastKeyIndex) / rate;
    // Frames that never yield a picture would leave their entries behind; removing the lowest
    // index keeps the map small.
    if (m_meta.size() > 64)
        m_meta.erase(m_meta.begin());
    // Kept until the picture comes out, which may be several frames later; HandlePicture finds it
    // again by the index.
    m_meta[frame.index] = PictureMeta { time, rate };

    if (!m_decoder.Send(frame)) {
        // Without the key frame, those that follow cannot be decoded properly, so they are skipped
        // up to the next one.
        if (frame.key)
            m_waitKeyDecode = true;
        m_meta.erase(frame.index);
        return false;
    }
    // A frame sent may yield no picture yet, or release several, so the decoder is emptied each
    // time.
    while (m_decoder.Receive(m_picture)) {
        HandlePicture(m_picture);
        av_frame_unref(m_picture);
    }
    return true;
}

// Decoding can begin only at a key frame. For target 37 with a key frame at 25, the file goes back
// to 25, and HandlePicture withholds 25 to 36 because m_discardUntil is 37.
void CPlayPort::SeekFile(int64_t target)
{
    m_file->SeekToVideo(m_file->KeyAtOrBefore(target));
    m_decoder.Flush();
    m_meta.clear();
    m_waitKeyDecode = true;
}

void CPlayPort::FinishFile()
{
    // The pictures the decoder still holds, then the end.
    if (m_decoder.SendEnd()) {
        // These pictures keep their normal pacing, so the end is reported after the last one has
        // had its turn.
        while (m_decoder.Receive(m_picture)) {
            HandlePicture(m_picture);
            av_frame_unref(m_picture);
        }
    }
    FileCallback callback = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A seek requested during the draining cancels the end; SeekFile flushes the decoder then,
        // and Run does so at the start of the next play.
        if (m_stop || m_seekTarget >= 0)
            return; // left before the end
        // Set before the callback runs, so the callback already finds the file at its end and can
        // seek or stop.
        m_fileEnded = true;
        m_discardUntil = -1;
        m_showAfterSeek = false;
        m_stepForward = 0;
        callback = m_fileEndCallback;
        user = m_fileEndUser;
    }
    // A drained decoder takes no more packets until it is flushed.
    m_decoder.Flush();
    m_waitKeyDecode = true;
    if (callback)
        callback(m_port, user);
}

// Called with the lock held, which is released while waiting. Returns true when the picture's turn
// has come, and false when a stop, a seek or a decoder reset has made it obsolete. The conditions
// are tested again after each wake-up, because any control call may have caused it.
bool CPlayPort::WaitToShow(std::unique_lock<std::mutex> &lock, bool &showNow)
{
    const bool paced = m_source == Source::File || (m_source == Source::Stream && m_openMode == ModeFile);
    showNow = false;
    for (;;) {
        if (m_stop || m_seekTarget >= 0 || m_resetDecoder)
            return false;
        // Keeps the window painted during a long wait such as a pause.
        if (Redraw(lock))
            continue;
        // Steps and sought pictures ignore both the pause and the due time.
        if (m_showAfterSeek || m_stepForward > 0) {
            showNow = true;
            return true;
        }
        if (m_paused) {
            m_wake.wait(lock);
            continue;
        }
        // Live pictures are not held back: arrival sets their pace.
        if (!paced)
            return true;
        if (Clock::now() >= m_nextDue)
            return true;
        m_wake.wait_until(lock, m_nextDue);
    }
}

// Takes a decoded picture through its last stages: find its time and rate, keep it for capture and
// redraw, hand it to the decode callback, drop it if it lies before a seek target, wait for its
// turn, then record the position and show it. The caller keeps ownership and releases its
// reference afterwards.
void CPlayPort::HandlePicture(AVFrame *picture)
{
    const int64_t index = picture->pts != AV_NOPTS_VALUE ? picture->pts : picture->best_effort_timestamp;
    PictureMeta meta { -1, 25 };
    auto it = m_meta.find(index);
    if (it != m_meta.end())
        meta = it->second;
    // Pictures come out in rising order, so entries up to this index are no longer needed.
    m_meta.erase(m_meta.begin(), m_meta.upper_bound(index));

    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        ++m_stats.decodedFrames;
    }
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        // The old reference must go first, as av_frame_ref expects an empty target. This happens
        // before the discard and the wait, so a capture sees pictures that are not shown yet.
        av_frame_unref(m_lastPicture);
        if (av_frame_ref(m_lastPicture, picture) == 0) {
            m_pictureWidth = picture->width;
            m_pictureHeight = picture->height;
        }
    }

    DecodeCallback decodeCallback = nullptr;
    intptr_t decodeUser = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        decodeCallback = m_decodeCallback;
        decodeUser = m_decodeUser;
    }
    if (decodeCallback && (picture->format == AV_PIX_FMT_YUV420P || picture->format == AV_PIX_FMT_YUVJ420P)) {
        // Alignment 1 packs the rows without gaps, whatever the decoder's strides: 1920x1080 gives
        // 1920 * 1080 * 3 / 2 = 3110400 bytes.
        const int size = av_image_get_buffer_size(AVPixelFormat(picture->format), picture->width, picture->height, 1);
        if (size > 0) {
            m_i420.resize(size_t(size));
            av_image_copy_to_buffer(m_i420.data(), size, picture->data, picture->linesize,
                AVPixelFormat(picture->format), picture->width, picture->height, 1);
            // The buffer is reused for the next picture, so the callback must copy what it wants
            // to keep. It also receives pictures passed over on the way to a seek target, with a
            // time counted from index 0.
            decodeCallback(m_port, m_i420.data(), size, picture->width, picture->height,
                int(meta.rate > 0 ? index * 1000 / meta.rate : 0), kDecodeTypeI420, decodeUser);
        }
    }

    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_discardUntil >= 0) {
        if (index < m_discardUntil)
            return; // on the way to a seek target
        // Cleared by the first picture at or after the target, so a missing target picture does
        // not hold back the rest.
        m_discardUntil = -1;
    }
    bool showNow = false;
    // The picture is given up and the position stays at the one shown before.
    if (!WaitToShow(lock, showNow))
        return;
    m_shownIndex = index;
    m_shownTime = meta.time;
    m_shownRate = meta.rate;
    if (m_stepForward > 0)
        --m_stepForward;
    m_showAfterSeek = false;
    // Speed 2 means four times as fast: at 25 pictures a second the interval is 1 / (25 * 4) = 10
    // ms; speed -1 makes it 80 ms.
    const double speed = std::pow(2.0, m_speed);
    const auto interval
        = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (meta.rate * speed)));
    const Clock::time_point now = Clock::now();
    if (m_nextDue < now - std::chrono::milliseconds(100))
        m_nextDue = now; // late (a pause, a slow decoder): no burst to catch up
    // Counted from the due time and not from now, so small delays do not add up.
    m_nextDue += interval;
    {
        // Counted with the position, so that no reader sees the position on
        // this picture and the count still before it.
        std::lock_guard<std::mutex> statsLock(m_statsMutex);
        ++m_stats.shownFrames;
        ++m_secondFrames;
        RollSecond(Clock::now());
    }
    // Show takes m_mutex itself and would deadlock if it were still held.
    lock.unlock();

    Show(picture);
}

// Called with the lock held. Returns true if it released the lock to draw, which tells the caller
// to check its conditions again.
bool CPlayPort::Redraw(std::unique_lock<std::mutex> &lock)
{
    if (!m_redraw)
        return false;
    m_redraw = false;
    lock.unlock();
    {
        std::lock_guard<std::mutex> pictureLock(m_pictureMutex);
        // A second reference keeps the picture alive while it is drawn, even if m_lastPicture is
        // replaced. A frame without a buffer means there is no picture yet.
        if (m_lastPicture->buf[0])
            av_frame_ref(m_redrawPicture, m_lastPicture);
    }
    if (m_redrawPicture->buf[0])
        Show(m_redrawPicture);
    av_frame_unref(m_redrawPicture);
    lock.lock();
    return true;
}

// Scales a picture into an image of the display and hands it over, on the play thread and without
// m_mutex. The settings are copied together first, so a change made meanwhile applies to the next
// picture as a whole.
void CPlayPort::Show(AVFrame *picture)
{
    bool render = true;
    bool keepAspect = false;
    bool highQuality = false;
    ColorAdjust color;
    QRectF region;
    bool regionEnabled = false;
    DrawCallback drawCallback = nullptr;
    intptr_t drawUser = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        render = m_render;
        keepAspect = m_keepAspect;
        highQuality = m_highQuality;
        color = m_color;
        region = m_region;
        regionEnabled = m_regionEnabled;
        drawCallback = m_drawCallback;
        drawUser = m_drawUser;
    }
    if (!render)
        return;
    const QSize target = m_display.TargetSize();
    if (target.isEmpty())
        return;
    QRect crop;
    if (regionEnabled) {
        // Fractions become whole pixels, rounded down: x 0.25 and width 0.5 of a 1920-pixel
        // picture give 480 and 960. If a side comes out as 0 the rectangle is empty, which the
        // scaler takes as the whole picture.
        crop = QRect(int(region.x() * picture->width), int(region.y() * picture->height),
            int(region.width() * picture->width), int(region.height() * picture->height));
    }
    QSize size = target;
    if (keepAspect) {
        const QSize source = crop.isEmpty() ? QSize(picture->width, picture->height) : crop.size();
        // Fits the shown part inside the window: 1920x1080 in 800x800 gives 800x450. The lower
        // limit of 2 keeps a very narrow shape from shrinking to nothing.
        size = source.scaled(target, Qt::KeepAspectRatio);
        size = QSize(std::max(2, size.width()), std::max(2, size.height()));
    }
    QImage *image = m_display.Acquire(size);
    if (!image)
        return;
    if (!m_scaler.Scale(picture, crop, color, highQuality, *image)) {
        // An acquired image is handed back through Present even when scaling fails, here with
        // false.
        m_display.Present(image, false);
        return;
    }
    if (drawCallback) {
        // The painter lives in this block so that it has finished with the image before Present
        // takes it.
        QPainter painter(image);
        drawCallback(m_port, &painter, drawUser);
    }
    m_display.Present(image);
}

} // namespace playcore
