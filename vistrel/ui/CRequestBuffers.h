// The answer buffers of the device requests that the client library fills
// later (channel names, digital-channel states). One buffer per device and
// kind may be outstanding; it stays here, untouched, until its answer comes
// back, the device is removed or the owner goes. Any thread may ask for a
// buffer (the status thread does); the answer is taken on the GUI thread.
#pragma once

#include <QMutex>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>

class CRequestBuffers
{
public:
    enum Kind { ChannelNames = 0, DecoderStatus = 1 };

    // A zeroed buffer of `size` bytes for the request, or null while one of
    // this device and kind is still out.
    char *take(long device, int kind, size_t size);
    // The buffer of an answer, handed back to the caller to read and free;
    // null when `buffer` is not the one outstanding for the device and kind
    // (then it is not ours to read or free).
    std::unique_ptr<char[]> answer(long device, int kind, const char *buffer);
    // Frees every buffer of the device (it was removed).
    void dropDevice(long device);
    bool isOutstanding(long device, int kind) const;
    size_t count() const;

private:
    mutable QMutex m_lock;
    std::map<std::pair<long, int>, std::unique_ptr<char[]>> m_buffers;
};
