/*
 * Maps stream handles to their callbacks and routes stream data through that map, with one mutex
 * guarding both the map and the pending start. BeginStreamStart parks a callback that OnStreamData
 * can bind to the first unknown handle, and EndStreamStart then settles which handle keeps it.
 * There is only one pending slot, so a second start before the first has ended would overwrite it.
 */
#include "ISocketInterFace.h"

#include <QMutexLocker>

int ISocketInterFace::AddStreamCallback(int streamHandle, StreamDataCallback callback, void *user)
{
    QMutexLocker lock(&m_streamMutex);
    // Adding a handle that is already present replaces its callback and user value.
    m_streams[streamHandle] = { callback, user };
    return 0;
}

int ISocketInterFace::RemoveStreamCallback(int streamHandle)
{
    // This does not wait for a call that OnStreamData has already begun outside the lock.
    QMutexLocker lock(&m_streamMutex);
    return m_streams.erase(streamHandle) ? 0 : -1;
}

int ISocketInterFace::FindStreamCallback(int streamHandle, StreamDataCallback *callback, void **user)
{
    QMutexLocker lock(&m_streamMutex);
    auto it = m_streams.find(streamHandle);
    if (it == m_streams.end())
        return -1;
    if (callback)
        *callback = it->second.first;
    if (user)
        *user = it->second.second;
    return 0;
}

void ISocketInterFace::OnStreamData(int streamHandle, int dataType, const unsigned char *buffer, int size)
{
    StreamDataCallback callback = nullptr;
    void *user = nullptr;
    {
        QMutexLocker lock(&m_streamMutex);
        auto it = m_streams.find(streamHandle);
        if (it == m_streams.end()) {
            // Stopped streams deliver nothing more, so an unknown handle is
            // the one being started; an end is never a start.
            if (!m_starting.active || m_starting.taken != 0 || dataType == kStreamEndedData)
                return;
            it = m_streams.emplace(streamHandle, std::make_pair(m_starting.callback, m_starting.user)).first;
            m_starting.taken = streamHandle;
        }
        // Copied out under the lock, so the callback may itself add or remove entries without
        // deadlocking.
        callback = it->second.first;
        user = it->second.second;
    }
    // A null user value suppresses delivery just as a null callback does.
    if (callback && user)
        callback(streamHandle, dataType, buffer, size, user);
}

void ISocketInterFace::BeginStreamStart(StreamDataCallback callback, void *user)
{
    QMutexLocker lock(&m_streamMutex);
    m_starting = StartingStream { callback, user, true, 0 };
}

void ISocketInterFace::EndStreamStart(int streamHandle)
{
    QMutexLocker lock(&m_streamMutex);
    if (streamHandle > 0)
        m_streams[streamHandle] = { m_starting.callback, m_starting.user };
    // If handle 7 took the callback but the start returned -1, entry 7 is dropped here.
    if (m_starting.taken != 0 && m_starting.taken != streamHandle)
        m_streams.erase(m_starting.taken);
    m_starting = StartingStream();
}
