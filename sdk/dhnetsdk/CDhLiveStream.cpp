/*
 * Hands the video of one attached connection to a user callback. The first non-null callback
 * starts reading on the link. Frames then pass through the handler given to Start, which drops
 * what is not video, and on to Deliver, which calls whichever callback is set at that moment.
 * Closing or destroying the stream closes the link.
 */
#include "CDhLiveStream.h"

#include "CPrivateFrameHead.h"
#include "CWireLink.h"
#include "WireProtocol.h"

CDhLiveStream::CDhLiveStream(int handle, int loginHandle, std::shared_ptr<CWireLink> link)
    : m_handle(handle)
    , m_loginHandle(loginHandle)
    , m_link(std::move(link))
{ }

CDhLiveStream::~CDhLiveStream()
{
    m_link->Close();
}

void CDhLiveStream::SetCallback(DHNET_DataCallback callback, void *user, std::function<void()> lost)
{
    bool start = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_callbackLock);
        m_callback = callback;
        m_user = user;
        // A null callback does not start the link, and later calls only swap the callback: the
        // link keeps the `lost` of the call that started it.
        start = callback && !m_started;
        m_started = m_started || start;
    }
    if (start) {
        // The handlers hold the stream weakly: a stream that is gone takes nothing.
        std::weak_ptr<CDhLiveStream> weak = shared_from_this();
        m_link->Start(
            [weak](int32_t type, const uint8_t *data, size_t size) {
                const uint8_t *payload = nullptr;
                size_t length = 0;
                const std::shared_ptr<CDhLiveStream> self = weak.lock();
                if (self && type == wire::StreamDataFrame
                    && CPrivateFrameHead::VideoPayload(data, size, payload, length)) {
                    self->Deliver(payload, int(length));
                }
            },
            std::move(lost));
    }
}

void CDhLiveStream::Deliver(const unsigned char *data, int size)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackLock);
    if (m_callback) {
        m_callback(m_handle, DHNET_DATA_STREAM, data, size, m_user);
    }
}

void CDhLiveStream::Close()
{
    m_link->Close();
}
