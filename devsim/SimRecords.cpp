/*
 * Converts between Qt values and the SDK's fixed fields for IPv4 addresses and times, keeping no
 * state.
 */
#include "SimRecords.h"

#include "CWireSocket.h"

namespace simrecords {

void PutIpv4(uint8_t (&field)[4], const QString &text)
{
    uint32_t address = 0;
    CWireSocket::ParseIpv4(text.toStdString(), address);
    // Highest byte first: a value of 0x7F000001 is stored as 127, 0, 0, 1, the order in which
    // Ipv4Text prints it.
    field[0] = static_cast<uint8_t>(address >> 24);
    field[1] = static_cast<uint8_t>(address >> 16);
    field[2] = static_cast<uint8_t>(address >> 8);
    field[3] = static_cast<uint8_t>(address);
}

QString Ipv4Text(const uint8_t (&field)[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(field[0]).arg(field[1]).arg(field[2]).arg(field[3]);
}

Ravok_Time ToTime(const QDateTime &time)
{
    Ravok_Time t {};
    t.Year = time.date().year();
    t.Month = time.date().month();
    t.Day = time.date().day();
    // Qt counts Monday 1 to Sunday 7; the remainder makes Sunday 0 and leaves the other days
    // alone.
    t.WeekDay = time.date().dayOfWeek() % 7;
    t.Hour = time.time().hour();
    t.Minute = time.time().minute();
    t.Second = time.time().second();
    return t;
}

QDateTime FromTime(const Ravok_Time &t, Qt::TimeSpec zone)
{
    return QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second), zone);
}

} // namespace simrecords
