// Helpers the facade's source files share; nothing outside the facade
// includes this.
#pragma once

#include "tesralink/TesraLink.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace GlobalLogicPrivate {

// The record the manual alarm output hands to the device.
const int kAlarmOutBufferSize = 528;
// Folders read back from the library come through a zeroed buffer of this size.
const int kFolderBufferSize = 512;

inline Tesra_DeviceInfo defaultDevice()
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    return info;
}

inline QByteArray local8(const QString &text)
{
    return text.toUtf8();
}

inline void setLocalTime(Tesra_LogInfo *row, const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    row->Year = date.year();
    row->Month = date.month();
    row->Day = date.day();
    row->Hour = clock.hour();
    row->Minute = clock.minute();
    row->Second = clock.second();
}

inline QString folderText(const char *buffer)
{
    return QString::fromLocal8Bit(buffer, qstrnlen(buffer, kFolderBufferSize));
}

// The texts the library tells the operator while a log-in runs on this
// thread (why it refused the log-in); they are kept while `collecting`.
struct LoginNotices
{
    bool collecting = false;
    QStringList texts;
};
LoginNotices &loginNotices();

} // namespace GlobalLogicPrivate
