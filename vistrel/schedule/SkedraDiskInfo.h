// One recording disk as the schedule disks tab probed it. Sizes in whole GiB
// (2^30 bytes, truncated); 0 in all three when the space cannot be read.
#pragma once

#include <QString>

struct SkedraDiskInfo
{
    QString path; // the mount folder, ending in "/"
    bool systemDisk = false; // holds "/"
    int total = 0;
    int used = 0;
    int free = 0;
};
