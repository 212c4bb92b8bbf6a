/*
 * Runs one capture at a time and hands its samples to a callback in blocks of equal length. Start
 * records the settings under m_mutex, then launches RunFake on a plain thread or opens the
 * microphone on m_thread; both feed Deliver, which cuts the blocks. Each start and stop raises
 * m_generation, and work that carries an older number ends itself. Callbacks and joins happen with
 * m_mutex released, because the code on the other side takes it too.
 */
#include "CAudioCapture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <chrono>

namespace playcore {

CAudioCapture &CAudioCapture::Instance()
{
    static CAudioCapture instance;
    return instance;
}

void CAudioCapture::SetFakeSource(CaptureSourceCallback source, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fake = source;
    m_fakeUser = user;
}

bool CAudioCapture::IsRunning()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

// Moving the thread out leaves m_fakeThread empty, so just one caller gets to join it. After a
// detach the returned thread is not joinable, and the callers' joinable() check keeps a thread
// from waiting for itself.
std::thread CAudioCapture::TakeFakeThread()
{
    std::thread thread = std::move(m_fakeThread);
    // A capture stopped or restarted from its own callback: its thread ends by itself.
    if (thread.joinable() && thread.get_id() == std::this_thread::get_id())
        thread.detach();
    return thread;
}

PlayError CAudioCapture::Start(CaptureCallback callback, int bits, int rate, int length, intptr_t user)
{
    // A sample is two bytes, so an odd length would cut one in half at each block's end.
    if (!callback || bits != 16 || rate < 8000 || rate > 48000 || length <= 0 || length > 65536 || (length & 1))
        return ErrBadArgument;
    std::thread previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running)
            return ErrBusy;
        previous = TakeFakeThread();
    }
    // Joined without the lock, since the old thread needs m_mutex to leave RunFake.
    if (previous.joinable())
        previous.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked again because another Start may have got in while the lock was free for the
        // join.
        if (m_running)
            return ErrBusy;
        m_running = true;
        ++m_generation;
        m_callback = callback;
        m_user = user;
        m_length = length;
        m_rate = rate;
        if (m_fake) {
            // Started under the lock, which its first step takes.
            m_fakeThread = std::thread(&CAudioCapture::RunFake, this, m_generation);
            return ErrNone;
        }
    }

    bool started = false;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = m_generation;
    }
    const bool called = m_thread.Call([this, rate, generation, &started]() {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        QAudioFormat format;
        format.setSampleRate(rate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (device.isNull() || !device.isFormatSupported(format))
            return;
        m_source = new QAudioSource(device, format, m_thread.Context());
        m_io = m_source->start();
        if (!m_io) {
            delete m_source;
            m_source = nullptr;
            return;
        }
        // Bytes short of a block from an earlier capture must not open this one.
        m_pending.clear();
        QIODevice *io = m_io;
        QObject::connect(io, &QIODevice::readyRead, m_thread.Context(), [this, io, generation]() {
            // A late signal from a source that Stop has dropped no longer matches m_io.
            if (m_io != io)
                return;
            const QByteArray bytes = io->readAll();
            Deliver(bytes.constData(), bytes.size(), generation);
        });
        started = true;
    });
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!called || !started) {
        m_running = false;
        return ErrOpenFile; // no input device
    }
    m_usingDevice = true;
    return ErrNone;
}

// Collects bytes in m_pending and passes on whole blocks only. With a length of 320, 500 bytes
// give one block and leave 180; another 500 make 680, which gives two blocks and leaves 40. The
// callback and its settings are copied under the lock and used outside it, so the callback can
// itself call Stop.
void CAudioCapture::Deliver(const char *data, int64_t size, uint64_t generation)
{
    CaptureCallback callback = nullptr;
    intptr_t user = 0;
    int length = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_generation != generation)
            return;
        callback = m_callback;
        user = m_user;
        length = m_length;
    }
    m_pending.insert(m_pending.end(), data, data + size);
    size_t used = 0;
    while (m_pending.size() - used >= size_t(length)) {
        callback(m_pending.data() + used, length, user);
        used += size_t(length);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_generation != generation)
            return; // stopped from the callback: what is left goes with it
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(used));
}

void CAudioCapture::RunFake(uint64_t generation)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Bytes divided by bytes per second: 320 bytes at 8000 Hz are 320 * 1000000 / 16000 = 20000
    // microseconds, or 20 ms.
    const auto period = std::chrono::microseconds(int64_t(m_length) * 1000000 / (int64_t(m_rate) * 2));
    auto due = Clock::now() + period;
    std::vector<char> block(static_cast<size_t>(m_length));
    auto ended = [this, generation]() { return m_generation != generation; };
    while (!ended()) {
        // True means the generation changed, false that the block is due. The wait releases the
        // lock, so Stop can get in.
        if (m_wake.wait_until(lock, due, ended))
            break;
        // Counted from the previous due time, not from now, so time spent in the source and the
        // callback does not add up to drift.
        due += period;
        const CaptureSourceCallback fake = m_fake;
        const intptr_t fakeUser = m_fakeUser;
        lock.unlock();
        const int got = fake ? fake(block.data(), int(block.size()), fakeUser) : 0;
        // A source that reports more than the block holds is cut to the block's size, as nothing
        // beyond it may be read.
        if (got > 0)
            Deliver(block.data(), got > int(block.size()) ? int64_t(block.size()) : int64_t(got), generation);
        lock.lock();
    }
}

bool CAudioCapture::Stop()
{
    bool device = false;
    std::thread fake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return false;
        // Raised before the wake-up below, as RunFake's wait tests this number and would otherwise
        // go back to sleep.
        ++m_generation;
        m_running = false;
        device = m_usingDevice;
        m_usingDevice = false;
        fake = TakeFakeThread();
    }
    m_wake.notify_all();
    if (fake.joinable())
        fake.join();
    if (device) {
        // The source is taken down on the thread that created it and that handles its signals.
        m_thread.Call([this]() {
            if (!m_source)
                return;
            m_source->stop();
            // Later: Stop may run inside the source's own readyRead.
            m_source->deleteLater();
            m_source = nullptr;
            m_io = nullptr;
            m_pending.clear();
        });
    }
    return true;
}

void CAudioCapture::Shutdown()
{
    Stop();
    // Stop returns early when nothing is running, without looking at m_fakeThread.
    std::thread fake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fake = TakeFakeThread();
    }
    if (fake.joinable())
        fake.join();
    // Comes last, since Stop still needs this thread to take down the source.
    m_thread.Stop();
}

} // namespace playcore
