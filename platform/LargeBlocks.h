// Large blocks (device records of megabytes, picture and stream buffers) are
// mapped from the system on their own and unmapped when freed. The C
// library's default raises that bar to the size of each such block freed,
// so after the first one the next land inside the threads' heaps, which keep
// the memory once they are freed: a configuration window opened once held on
// to tens of MB for the rest of the run.
#pragma once

// Fixes the bar at 512 KB for the whole process; later calls change nothing.
void keepLargeBlocksReturnable();
