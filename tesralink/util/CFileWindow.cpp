/*
 * Serves positioned reads of an open file from one buffered block, refilled with pread when a
 * request falls outside it. The stop flag is shared by the whole process; At() does not look at
 * it, so a scan must ask for itself.
 */
#include "CFileWindow.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

std::atomic<bool> g_stopped { false };

} // namespace

CFileWindow::CFileWindow(QFile &file)
    : m_fd(file.handle())
    , m_size(file.size())
{ }

const uint8_t *CFileWindow::At(qint64 offset, qint64 length, qint64 *available, qint64 readAhead)
{
    *available = 0;
    if (m_fd < 0 || offset < 0 || offset >= m_size || length <= 0)
        return nullptr;
    const qint64 wanted = std::min(length, m_size - offset);
    // The whole request must lie in the window: with bytes 0 to 4095 of a longer file held, 8
    // bytes at 4092 cause a refill from 4092.
    const bool inside = offset >= m_start && offset + wanted <= m_start + m_window.size();
    if (!inside) {
        const qint64 read = std::min(std::max(length, readAhead), m_size - offset);
        m_window.resize(read);
        qint64 done = 0;
        while (done < read) {
            const ssize_t got = ::pread(m_fd, m_window.data() + done, size_t(read - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        m_window.resize(done);
        m_start = offset;
    }
    const qint64 from = offset - m_start;
    *available = m_window.size() - from;
    // Points into m_window, so it holds only until a later call refills the window.
    return *available > 0 ? reinterpret_cast<const uint8_t *>(m_window.constData()) + from : nullptr;
}

void CFileWindow::StopScans(bool stop)
{
    g_stopped.store(stop);
}

bool CFileWindow::ScansStopped()
{
    return g_stopped.load();
}
