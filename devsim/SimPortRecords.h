// Factory records of a simulated device's serial port and snapshot
// schedule: what it answers until the client stores one, and what tests
// build their expectations on.
//
// Serial port: 9600 baud, 8 data bits, no parity, 1 stop bit, serving
// "Transparent", which the device's function list holds twice (its second
// entry is the one a client shows). A variant differs only in its baud rate.
//
// Snapshot schedule: channel 0 takes pictures for its storage every 150 s
// (Interval), channel 1 at three times of the day (Uploading), every other
// channel none (Close); Breviary on.
#pragma once

#include "setvane_records.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace simrecords {

inline void PutI32(QByteArray &record, int offset, int32_t value)
{
    std::memcpy(record.data() + offset, &value, 4);
}

inline void PutName(QByteArray &record, int offset, const char *name)
{
    std::strncpy(record.data() + offset, name, 31);
}

struct Uart
{
    static constexpr int kDataBits = 36;
    static constexpr int kStopBits = 40;
    static constexpr int kParity = 44;
    static constexpr int kBaudRate = 48;
    static constexpr int kCount = 104;
    static constexpr int kList = 108;
    static constexpr const char *kFunctions[] = { "None", "GPS", "Transparent", "Ranging", "Transparent" };

    static QByteArray Build(int32_t baudRate = 9600)
    {
        QByteArray r(SETVANE_UART_CONFIG_SIZE, '\0');
        PutName(r, 0, "Transparent");
        PutI32(r, kDataBits, 8);
        PutI32(r, kStopBits, 1);
        PutI32(r, kParity, 0);
        PutI32(r, kBaudRate, baudRate);
        PutI32(r, kCount, int32_t(std::size(kFunctions)));
        for (size_t i = 0; i < std::size(kFunctions); ++i)
            PutName(r, kList + 32 * int(i), kFunctions[i]);
        return r;
    }
};

struct SnapSchedule
{
    static constexpr int kBlock = 9236;
    static constexpr int kBreviary = 591104;
    static constexpr int Block(int channel) { return channel * kBlock; }
    static constexpr int Point(int channel, int entry) { return Block(channel) + 20 + 36 * entry; }

    static QByteArray Build()
    {
        QByteArray r(SETVANE_SNAP_SCHEDULE_SIZE, '\0');
        for (int c = 0; c < 64; ++c)
            PutI32(r, Block(c), 2);
        PutI32(r, Block(0), 0);
        PutI32(r, Block(0) + 16, 150);
        // 06:30:00 to FTP, 12:00:00 to e-mail and storage, 18:45:30 to storage.
        struct
        {
            int32_t h, m, s;
            char ftp, email, storage;
        } const points[] = { { 6, 30, 0, 1, 0, 0 }, { 12, 0, 0, 0, 1, 1 }, { 18, 45, 30, 0, 0, 1 } };
        PutI32(r, Block(1), 1);
        PutI32(r, Block(1) + 4, int32_t(std::size(points)));
        for (size_t i = 0; i < std::size(points); ++i) {
            const int at = Point(1, int(i));
            PutI32(r, at + 16, points[i].h);
            PutI32(r, at + 20, points[i].m);
            PutI32(r, at + 24, points[i].s);
            r[at + 32] = points[i].ftp;
            r[at + 33] = points[i].email;
            r[at + 34] = points[i].storage;
        }
        r[kBreviary] = 1;
        return r;
    }
};

} // namespace simrecords
