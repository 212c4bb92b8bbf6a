#include "CFileHold.h"

#include "PathBytes.h"

#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcHold, "platform.file")

struct Held
{
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};

QMutex g_mutex;
// By path; under g_mutex.
std::map<QByteArray, Held> g_holds;

int OpenFile(const QByteArray &name, struct stat *opened)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, opened) != 0 || !S_ISREG(opened->st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A file whose size or time changed this recently is being written, whoever
// holds it: where locks do not pass between the programs sharing a disk (a
// FUSE file system such as sshfs, a network mount without locks), the
// writer's hold tells nobody, and its writes are all that does.
constexpr qint64 kWritingSeconds = 60;

bool WrittenLately(int fd, const struct stat &opened)
{
    struct stat now
    {
    };
    if (::fstat(fd, &now) != 0 || now.st_size != opened.st_size || now.st_mtim.tv_sec != opened.st_mtim.tv_sec
        || now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec)
        return true;
    // A time ahead of this clock (another machine's) counts as now.
    return QDateTime::currentSecsSinceEpoch() - qint64(now.st_mtim.tv_sec) < kWritingSeconds;
}

// Holds of files that are gone or were replaced (a writer that removed its
// file without telling): nobody can ask about them any more. Under g_mutex.
void DropStale()
{
    for (auto it = g_holds.begin(); it != g_holds.end();) {
        struct stat now
        {
        };
        if (::lstat(it->first.constData(), &now) == 0 && now.st_dev == it->second.dev && now.st_ino == it->second.ino) {
            ++it;
            continue;
        }
        ::close(it->second.fd);
        it = g_holds.erase(it);
    }
}

} // namespace

bool CFileHold::Hold(const QString &path)
{
    const QByteArray name = pathBytes(path);
    if (name.isEmpty())
        return false;
    QMutexLocker lock(&g_mutex);
    DropStale();
    if (g_holds.count(name))
        return true;
    struct stat opened
    {
    };
    const int fd = OpenFile(name, &opened);
    if (fd < 0)
        return false;
    // Shared: a second writer's hold (or this one's again) never waits; only
    // a program acting on the file takes it alone.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        qCWarning(lcHold).noquote() << "Cannot hold the file being written:" << path << "-" << qt_error_string(errno);
        ::close(fd);
        return false;
    }
    g_holds[name] = Held { fd, opened.st_dev, opened.st_ino };
    return true;
}

void CFileHold::Release(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    const auto found = g_holds.find(pathBytes(path));
    if (found == g_holds.end())
        return;
    ::close(found->second.fd);
    g_holds.erase(found);
}

void CFileHold::ReleaseAll()
{
    QMutexLocker lock(&g_mutex);
    for (const auto &held : g_holds)
        ::close(held.second.fd);
    g_holds.clear();
}

CFileHold::Use CFileHold::WhileUnheld(const QString &path, const std::function<void()> &what)
{
    const QByteArray name = pathBytes(path);
    struct stat opened
    {
    };
    const int fd = name.isEmpty() ? -1 : OpenFile(name, &opened);
    if (fd < 0)
        return Use::Gone;
    Use use = Use::Unheld;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            use = Use::Held;
        } else {
            qCWarning(lcHold).noquote() << "The disk keeps no locks; nothing tells whether" << path
                                        << "is being written:" << qt_error_string(errno);
        }
    }
    if (use == Use::Unheld && WrittenLately(fd, opened)) {
        qCInfo(lcHold).noquote() << "Written within the last minute, so being written, though nobody holds it:" << path;
        use = Use::Held;
    }
    if (use == Use::Unheld)
        what();
    ::close(fd);
    return use;
}
