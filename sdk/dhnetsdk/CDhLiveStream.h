// One live stream of the vendor 3 SDK stand-in: its attached connection,
// read from the moment the first data callback is set (until then the stream
// waits at the device, which drops what a viewer does not take up to the next
// key frame), and the callback that gets the stream's video as bare access
// units.
//
// The callback runs on the connection's reader thread. Once SetCallback or
// Close returns, the callback it replaced is neither running nor called
// again, unless the call came from inside that callback.
#pragma once

#include "DhNetSdk.h"

#include <functional>
#include <memory>
#include <mutex>

class CWireLink;

class CDhLiveStream : public std::enable_shared_from_this<CDhLiveStream>
{
public:
    CDhLiveStream(int handle, int loginHandle, std::shared_ptr<CWireLink> link);
    ~CDhLiveStream();
    CDhLiveStream(const CDhLiveStream &) = delete;
    CDhLiveStream &operator=(const CDhLiveStream &) = delete;

    int Handle() const { return m_handle; }
    int LoginHandle() const { return m_loginHandle; }

    // `lost` is told (on the reader thread) when the connection ends without Close.
    void SetCallback(DHNET_DataCallback callback, void *user, std::function<void()> lost);
    void Close();

private:
    void Deliver(const unsigned char *data, int size);

    const int m_handle;
    const int m_loginHandle;
    std::shared_ptr<CWireLink> m_link;
    // Held while the callback runs; recursive so that the callback may
    // replace itself or stop its stream.
    std::recursive_mutex m_callbackLock;
    DHNET_DataCallback m_callback = nullptr;
    void *m_user = nullptr;
    bool m_started = false;
};
