#include "LargeBlocks.h"

#include <malloc.h>

#include <mutex>

void keepLargeBlocksReturnable()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Setting the threshold also turns its growth off.
        mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    });
}
