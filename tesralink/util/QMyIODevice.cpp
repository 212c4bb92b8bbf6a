/*
 * Passes each block written to the device on to a plain callback. The callback and its user value
 * are set and read as a pair under the mutex, but called outside it, so a write already under way
 * may still use the old pair after SetCallback returns.
 */
#include "QMyIODevice.h"

#include <QMutexLocker>

#include <algorithm>
#include <climits>

QMyIODevice::QMyIODevice(QObject *parent)
    : QIODevice(parent)
{ }

QMyIODevice::~QMyIODevice() = default;

bool QMyIODevice::open(OpenMode mode)
{
    return QIODevice::open(mode);
}

void QMyIODevice::close()
{
    QIODevice::close();
}

void QMyIODevice::SetCallback(MyIODeviceCallback callback, intptr_t user)
{
    QMutexLocker lock(&m_mutex);
    m_callback = callback;
    m_user = user;
}

qint64 QMyIODevice::readData(char *, qint64)
{
    return 0;
}

qint64 QMyIODevice::writeData(const char *data, qint64 size)
{
    MyIODeviceCallback callback = nullptr;
    intptr_t user = 0;
    {
        QMutexLocker lock(&m_mutex);
        callback = m_callback;
        user = m_user;
    }
    if (callback && user && data) {
        for (qint64 at = 0; at < size;) {
            // The callback takes an int length, so a block above INT_MAX goes out in pieces.
            const int piece = int(std::min<qint64>(size - at, INT_MAX));
            callback(data + at, piece, user);
            at += piece;
        }
    }
    return size;
}
