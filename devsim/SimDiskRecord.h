// The simulated device's disks: an operation the client sends in the disk
// record's operation block (SetvaneDiskRecord.h) applied to the disk record
// the device keeps. The rest of the sent record is the client's copy and is
// not taken.
#pragma once

#include <QByteArray>

namespace simdisk {

// Applies the operation block of `sent` to `kept` (both disk records) and
// clears the block in `kept`. Returns the device's answer: 1 done,
// wire::ErrRebootNeeded for a format (it takes effect after a restart), or
// wire::ErrParam for a malformed record or an unknown operation, disk,
// partition or kind (`kept` unchanged).
//   0 set a partition's kind (0, 1, 3 or 4);
//   1 recover: the partition's state back to normal;
//   2 split a disk into a work partition (record part) and a snapshot
//     partition (snapshot part), both empty;
//   3 format a partition: no recordings left (times cleared, all free).
int ApplyOperation(QByteArray &kept, const QByteArray &sent);

} // namespace simdisk
