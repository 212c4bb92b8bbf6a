// Helpers that fill and read the fixed records of the maker's SDK (Ravok.h)
// on the device side: texts cut on a character boundary, times and IPv4
// fields.
#pragma once

#include "Ravok.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <cstring>

namespace simrecords {

// Cuts to the field (keeping a terminator) without splitting a UTF-8 sequence.
template <size_t N> void PutText(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    int size = static_cast<int>(std::min<size_t>(N - 1, static_cast<size_t>(bytes.size())));
    while (size > 0 && size < bytes.size() && (static_cast<uint8_t>(bytes[size]) & 0xC0) == 0x80) {
        --size;
    }
    memset(field, 0, N);
    if (size > 0) {
        memcpy(field, bytes.constData(), static_cast<size_t>(size));
    }
}

// The bytes as they stand, as many as the field holds: a text as long as
// the field or longer fills it without a terminator.
template <size_t N> void PutBytes(char (&field)[N], const QByteArray &bytes)
{
    memset(field, 0, N);
    memcpy(field, bytes.constData(), std::min<size_t>(N, static_cast<size_t>(bytes.size())));
}

template <size_t N> QString GetText(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, N)));
}

void PutIpv4(uint8_t (&field)[4], const QString &text);
QString Ipv4Text(const uint8_t (&field)[4]);

Ravok_Time ToTime(const QDateTime &time);
QDateTime FromTime(const Ravok_Time &time, Qt::TimeSpec zone);

} // namespace simrecords
