// Microphone capture of one player library, for talk: 16-bit mono PCM in
// blocks of a fixed length handed to a callback on the capture thread.
//
// The samples come from the default audio input (QAudioSource on a thread of
// its own), or, when a fake source is set, from that source, asked for one
// block every block's duration on a plain thread (tests and hosts that
// capture elsewhere). One capture at a time.
//
// Stop may be called from the capture callback itself; the thread then ends
// after the callback returns.
#pragma once

#include "CEventThread.h"
#include "PlayCore.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class QAudioSource;
class QIODevice;

namespace playcore {

// A captured block: (data, length in bytes, user value).
typedef void (*CaptureCallback)(const char *data, int length, intptr_t user);
// A fake source fills at most `size` bytes and returns how many it gave (0: none now).
typedef int (*CaptureSourceCallback)(char *buffer, int size, intptr_t user);

class CAudioCapture
{
public:
    static CAudioCapture &Instance();

    // bits must be 16, rate 8000 to 48000, length an even count of bytes up to 64 KiB.
    PlayError Start(CaptureCallback callback, int bits, int rate, int length, intptr_t user);
    bool Stop();
    bool IsRunning();

    // Null `source` goes back to the microphone; takes effect at the next Start.
    void SetFakeSource(CaptureSourceCallback source, intptr_t user);

    void Shutdown();

private:
    CAudioCapture() = default;
    void RunFake(uint64_t generation); // the fake source's thread
    // Capture thread: cuts into blocks; nothing once the capture of `generation` has ended.
    void Deliver(const char *data, int64_t size, uint64_t generation);
    // Under m_mutex: the fake source's thread for joining (detached when it is this thread).
    std::thread TakeFakeThread();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    uint64_t m_generation = 0; // grows with every start and stop
    bool m_usingDevice = false;
    CaptureCallback m_callback = nullptr;
    intptr_t m_user = 0;
    int m_length = 0;
    int m_rate = 8000;
    CaptureSourceCallback m_fake = nullptr;
    intptr_t m_fakeUser = 0;
    std::thread m_fakeThread;

    CEventThread m_thread; // the microphone's
    QAudioSource *m_source = nullptr; // capture thread only
    QIODevice *m_io = nullptr;
    std::vector<char> m_pending; // capture thread only
};

} // namespace playcore
