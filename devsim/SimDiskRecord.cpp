/*
 * Carries out one disk operation on the record the device keeps. The sent record supplies only the
 * operation block, while disk and partition counts come from the kept one, so a client cannot
 * widen the range by sending other counts. Each check comes before the first write, so a refused
 * operation leaves the kept record as it was.
 */
#include "SimDiskRecord.h"

#include "SetvaneDiskRecord.h"
#include "WireProtocol.h"

#include <algorithm>
#include <cstring>

namespace simdisk {

namespace {

using setvane::DiskRecord;

void PutI32(QByteArray &r, int offset, int32_t value)
{
    memcpy(r.data() + offset, &value, 4);
}

int32_t I32(const QByteArray &r, int offset)
{
    return DiskRecord::Get(r.constData(), offset);
}

} // namespace

int ApplyOperation(QByteArray &kept, const QByteArray &sent)
{
    // The offsets below are used without further bounds checks and rely on both records being full
    // size.
    if (kept.size() != SETVANE_DISK_INFO_SIZE || sent.size() != SETVANE_DISK_INFO_SIZE) {
        return wire::ErrParam;
    }
    const int block = DiskRecord::kOperation;
    const int32_t operation = I32(sent, block + DiskRecord::kOpCode);
    const int32_t disk = I32(sent, block + DiskRecord::kOpDisk);
    const int32_t partition = I32(sent, block + DiskRecord::kOpPartition);
    const int disks = std::clamp<int>(I32(kept, DiskRecord::kDiskCount), 0, DiskRecord::kDisks);
    if (disk < 0 || disk >= disks) {
        return wire::ErrParam;
    }
    const int diskAt = DiskRecord::Disk(disk);
    const int partitions = std::clamp<int>(I32(kept, diskAt + DiskRecord::kPartitionCount), 0, DiskRecord::kPartitions);
    // A split works on the whole disk, so the partition number sent with it is ignored.
    const bool onPartition = operation != 2;
    if (onPartition && (partition < 0 || partition >= partitions)) {
        return wire::ErrParam;
    }
    const int at = onPartition ? DiskRecord::Partition(disk, partition) : 0;
    int result = 1;
    switch (operation) {
    case 0: {
        const int32_t kind = I32(sent, block + DiskRecord::kOpKind);
        if (kind != 0 && kind != 1 && kind != 3 && kind != 4) {
            return wire::ErrParam;
        }
        PutI32(kept, at + DiskRecord::kKind, kind);
        break;
    }
    case 1:
        PutI32(kept, at + DiskRecord::kState, 0);
        break;
    case 2: {
        const int32_t recordPart = I32(sent, block + DiskRecord::kOpRecordSize);
        const int32_t snapshotPart = I32(sent, block + DiskRecord::kOpSnapshotSize);
        if (recordPart < 0 || snapshotPart < 0) {
            return wire::ErrParam;
        }
        // Clears every partition entry of the disk, so old partitions beyond the new two leave no
        // data behind.
        memset(kept.data() + DiskRecord::Partition(disk, 0), 0,
            static_cast<size_t>(DiskRecord::kPartitions * DiskRecord::kPartitionSize));
        PutI32(kept, diskAt + DiskRecord::kPartitionCount, 2);
        const int first = DiskRecord::Partition(disk, 0);
        const int second = DiskRecord::Partition(disk, 1);
        PutI32(kept, first + DiskRecord::kKind, 0);
        // Total and free are set alike, which makes the part empty: sizes 300 and 100 give a kind
        // 0 partition with 300 free and a kind 4 one with 100 free.
        PutI32(kept, first + DiskRecord::kTotal, recordPart);
        PutI32(kept, first + DiskRecord::kFree, recordPart);
        PutI32(kept, second + DiskRecord::kKind, 4);
        PutI32(kept, second + DiskRecord::kTotal, snapshotPart);
        PutI32(kept, second + DiskRecord::kFree, snapshotPart);
        break;
    }
    case 3:
        // Clears two time fields in one go, counted from kStart.
        memset(kept.data() + at + DiskRecord::kStart, 0, 2 * DiskRecord::kTimeSize);
        PutI32(kept, at + DiskRecord::kFree, I32(kept, at + DiskRecord::kTotal));
        result = wire::ErrRebootNeeded;
        break;
    default:
        return wire::ErrParam;
    }
    // Reached only after success; the finished operation must not stay in the kept record.
    memset(kept.data() + block, 0, DiskRecord::kOperationSize);
    return result;
}

} // namespace simdisk
