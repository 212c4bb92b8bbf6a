// Small pure helpers of the program entry, kept apart so they can be tested
// without starting the program.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// The program file's name between the last "/" and the last ".exe"
// (case-sensitive); a name without ".exe" stays whole.
QString applicationNameFromPath(const QString &filePath);

// The main window's geometry on a screen's available area: a stored size
// with a zero side becomes 80 % of the area, then at least the minimum; the
// window is centred by the area's size (its origin is not added).
QRect mainWindowGeometry(const QSize &stored, const QSize &minimum, const QSize &available);

// Buffers of 256 KiB and more (device records of up to 4 MB, their copies
// to and from the library, decoder pictures) get pages of their own that go
// back to the system when freed. Left to itself, the C library raises that
// bound to the largest buffer freed so far; such buffers then come from the
// shared heaps, whose freed middle stays resident, and each round of
// configuration pages and playbacks left megabytes behind. Once, first
// thing in the program.
void keepLargeBuffersMapped();

// At most kThreadHeaps heaps for all threads. Left to itself, the C library
// gives threads heaps of their own, up to eight per core; the blocks a
// player or a reader thread frees stay in its heap, where the other threads
// never take them, and the resident memory crept up with each page and
// playback opened. Shared heaps cost the players no time per frame that
// could be measured. Once, first thing in the program.
constexpr int kThreadHeaps = 4;
void shareThreadHeaps();

// Hands the free pages of every heap back to the system. Threads that
// decoded or read records keep heaps of their own whose freed middle stays
// resident; a closed page or playback is the time to give it back.
void returnFreeMemory();
