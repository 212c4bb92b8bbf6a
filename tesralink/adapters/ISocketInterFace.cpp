#include "ISocketInterFace.h"

#include <QMutexLocker>

int ISocketInterFace::AddStreamCallback(int streamHandle, StreamDataCallback callback, void *user)
{
    QMutexLocker lock(&m_streamMutex);
    m_streams[streamHandle] = { callback, user };
    return 0;
}

int ISocketInterFace::RemoveStreamCallback(int streamHandle)
{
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
    if (FindStreamCallback(streamHandle, &callback, &user) != 0)
        return;
    if (callback && user)
        callback(streamHandle, dataType, buffer, size, user);
}
