// A device's factory disk record (STORAGEDEVICEINFO_CONFIG, config 36) and
// its layout: what the simulator answers until an operation changes it, and
// what tests build their expectations on.
//
// Layout (little-endian 32-bit integers): byte 0 snapshot disks offered,
// byte 1 operations offered, the disk count at 4, 8 disk entries of 696 bytes
// at 8 (disk number, partition count, 4 partitions of 160 bytes at 56 of the
// entry: kind, -, total MB, free MB, state, -, start time and end time of 8
// integers each: year, month, day, -, hour, minute, second, -), and the
// operation block at 5576 (operation, disk index, partition index, new kind,
// record part MB, snapshot part MB).
//
// Profile: two disks, disk number 2 stored first with a read-only partition
// and a snapshot partition, then disk number 0 with one work partition.
#pragma once

#include "setvane_records.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace setvane {

struct DiskRecord
{
    static constexpr int kDisks = 8;
    static constexpr int kPartitions = 4;
    static constexpr int kSnapshotFlag = 0;
    static constexpr int kOperationsFlag = 1;
    static constexpr int kDiskCount = 4;
    static constexpr int Disk(int i) { return 8 + 696 * i; }
    static constexpr int kDiskNumber = 0;
    static constexpr int kPartitionCount = 4;
    static constexpr int Partition(int i, int j) { return Disk(i) + 56 + 160 * j; }
    static constexpr int kPartitionSize = 160;
    // Fields of a partition entry.
    static constexpr int kKind = 0;
    static constexpr int kTotal = 8;
    static constexpr int kFree = 12;
    static constexpr int kState = 16;
    static constexpr int kStart = 24;
    static constexpr int kEnd = 56;
    static constexpr int kTimeSize = 32;
    // The operation block and its fields.
    static constexpr int kOperation = 5576;
    static constexpr int kOperationSize = 32;
    static constexpr int kOpCode = 0;
    static constexpr int kOpDisk = 4;
    static constexpr int kOpPartition = 8;
    static constexpr int kOpKind = 12;
    static constexpr int kOpRecordSize = 16;
    static constexpr int kOpSnapshotSize = 20;

    static void Put(std::vector<char> &r, int offset, int32_t value) { std::memcpy(r.data() + offset, &value, 4); }
    static int32_t Get(const char *r, int offset)
    {
        int32_t value = 0;
        std::memcpy(&value, r + offset, 4);
        return value;
    }

    // A time as year, month, day, hour, minute, second.
    static void PutTime(std::vector<char> &r, int at, const int (&t)[6])
    {
        const int slots[6] = { 0, 4, 8, 16, 20, 24 };
        for (int k = 0; k < 6; ++k)
            Put(r, at + slots[k], t[k]);
    }

    static void PutPartition(std::vector<char> &r, int i, int j, int32_t kind, int32_t total, int32_t free,
        const int (&start)[6], const int (&end)[6])
    {
        const int at = Partition(i, j);
        Put(r, at + kKind, kind);
        Put(r, at + kTotal, total);
        Put(r, at + kFree, free);
        PutTime(r, at + kStart, start);
        PutTime(r, at + kEnd, end);
    }

    static std::vector<char> Build()
    {
        std::vector<char> r(SETVANE_DISK_INFO_SIZE, 0);
        r[kSnapshotFlag] = 1;
        r[kOperationsFlag] = 1;
        Put(r, kDiskCount, 2);
        Put(r, Disk(0) + kDiskNumber, 2);
        Put(r, Disk(0) + kPartitionCount, 2);
        PutPartition(r, 0, 0, 1, 204800, 102400, { 2026, 1, 5, 8, 0, 0 }, { 2026, 12, 14, 18, 30, 0 });
        PutPartition(r, 0, 1, 4, 51200, 51200, { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 });
        Put(r, Disk(1) + kDiskNumber, 0);
        Put(r, Disk(1) + kPartitionCount, 1);
        PutPartition(r, 1, 0, 0, 953869, 12000, { 2025, 11, 1, 0, 0, 0 }, { 2026, 12, 15, 2, 0, 0 });
        return r;
    }
};

} // namespace setvane
