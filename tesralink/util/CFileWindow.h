// Reads a file through a window of its bytes, for the scans that step from
// frame head to frame head over payloads they skip (a recording's length):
// a step that stays within the window reads nothing, one past it reads a
// little from where it lands, so a scan reads each byte of the file about
// once whatever its steps, never a block per step.
//
// The library's end stops every scan (StopScans): a scan asks ScansStopped()
// as it goes and answers no length, so the end never waits for a long file.
#pragma once

#include <QByteArray>

#include <cstdint>

class QFile;

class CFileWindow
{
public:
    // The file must be open; it is read by its descriptor, without moving it.
    explicit CFileWindow(QFile &file);

    qint64 Size() const { return m_size; }
    // The bytes from `offset` on, at least `length` of them where the file
    // holds so many; *available says how many the pointer reaches (0 past
    // the end or on a read error), often more. Where the window does not hold
    // them, `readAhead` bytes (at least `length`) are read from `offset` on.
    const uint8_t *At(qint64 offset, qint64 length, qint64 *available, qint64 readAhead = 4096);

    // Every scan answers no length from now on (the library ends), or scans
    // again (it starts).
    static void StopScans(bool stop);
    static bool ScansStopped();

private:
    int m_fd = -1;
    qint64 m_size = 0;
    QByteArray m_window;
    qint64 m_start = 0; // the file offset of the window's first byte
};
