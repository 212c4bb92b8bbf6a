// The library's table of device status blocks: 232 bytes per device, owned
// by the device record, which keeps only the block's 32-bit handle (the
// record is copied in bulk and must keep its size). Handles start at 1 and are
// not handed out again while the library runs, so a stale handle finds
// nothing instead of another device's block.
#pragma once

#include <cstddef>
#include <cstdint>

class CDeviceStatusTable
{
public:
    static const size_t kBlockSize = 232;

    // A new zeroed block and its handle.
    static int32_t Create();
    // Frees the block; nothing for 0 or an unknown handle.
    static void Free(int32_t handle);
    // Whether the handle names a live block.
    static bool Exists(int32_t handle);
    // Copy out of or into a block under the table's lock; false for an unknown
    // handle or a range past the block's end. No pointer into a block leaves
    // the table, so a device deleted meanwhile is never read through one.
    static bool Read(int32_t handle, size_t offset, void *out, size_t length);
    static bool Write(int32_t handle, size_t offset, const void *in, size_t length);
    // Number of live blocks.
    static size_t Count();

private:
    template <typename Copy> static bool WithRange(int32_t handle, size_t offset, size_t length, Copy copy);
};
