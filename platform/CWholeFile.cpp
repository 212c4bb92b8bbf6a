#include "CWholeFile.h"

#include "PathBytes.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QList>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcFile, "platform.file")

// What the writer puts between the name of the file it saves and the six
// characters mkostemp() makes unique: a name no user gives a file, so the
// start's sweep never takes a user's "config.ini.backup" or "secret.key.201224".
const char kSavingMark[] = ".tesra-saving-";
const int kUniqueChars = 6;

// What a failed step of the system says: "writing: No space left on device".
QString Reason(const char *step, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

bool WriteAll(int fd, const char *data, qint64 size, QString *why)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, size_t(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write that took nothing without an error is a full disk too.
            *why = Reason("writing", put < 0 ? errno : ENOSPC);
            return false;
        }
        done += put;
    }
    return true;
}

mode_t ModeFor(const QByteArray &target, int mode)
{
    if (mode >= 0)
        return mode_t(mode) & 07777;
    struct stat info
    {
    };
    if (::lstat(target.constData(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return 0666 & ~CWholeFile::Umask();
}

// The folder's entry of the rename reaches the disk; a file system that
// cannot sync a folder keeps it in its own time.
void SyncFolder(const QByteArray &target)
{
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The answers of a file system that has no hard links.
bool RefusesLinks(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Makes the file at `target` through `fill` unless one is there already
// (made by another process first: it stands). A file this call made but
// could not fill is removed.
bool CreateExclusive(
    const QByteArray &target, mode_t mode, const std::function<bool(int, QString *)> &fill, QString *why)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST)
        return true;
    if (fd < 0) {
        *why = Reason("creating it", errno);
        return false;
    }
    bool ok = true;
    if (::fchmod(fd, mode) != 0) {
        *why = Reason("setting its mode", errno);
        ok = false;
    }
    ok = ok && fill(fd, why);
    if (ok && ::fsync(fd) != 0) {
        *why = Reason("syncing", errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        *why = Reason("closing", errno);
        ok = false;
    }
    if (!ok)
        ::unlink(target.constData());
    return ok;
}

// Fills a new file beside the path through `fill` and puts it in place:
// renamed over the old file, or with `replace` false linked in.
bool Put(const QString &path, int mode, bool replace, const std::function<bool(int, QString *)> &fill, QString *error)
{
    const QByteArray target = pathBytes(path);
    QString why;
    bool ok = !target.isEmpty();
    if (!ok)
        why = QStringLiteral("no path");
    QByteArray temp;
    int fd = -1;
    // Held until the file is in place: a start's sweep of what killed saves
    // left (RemoveLeftovers) takes only files no save holds. One it took
    // between their making and the lock is made again.
    int held = -1;
    for (int tries = 0; ok && fd < 0 && tries < 3; ++tries) {
        temp = target + kSavingMark + "XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            why = Reason("creating a file beside it", errno);
            ok = false;
            break;
        }
        struct stat made
        {
        };
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &made) == 0 && made.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (ok && fd < 0) {
        why = QStringLiteral("creating a file beside it: taken away at once, three times");
        ok = false;
    }
    if (fd >= 0)
        held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) {
        if (::fchmod(fd, ModeFor(target, mode)) != 0) {
            why = Reason("setting its mode", errno);
            ok = false;
        }
        ok = ok && fill(fd, &why);
        if (ok && ::fsync(fd) != 0) {
            why = Reason("syncing", errno);
            ok = false;
        }
        // A file system may tell a failed write only at the close.
        if (::close(fd) != 0 && ok) {
            why = Reason("closing", errno);
            ok = false;
        }
        if (ok && replace && ::rename(temp.constData(), target.constData()) != 0) {
            why = Reason("renaming it into place", errno);
            ok = false;
        }
        // link() never replaces a file: one another process made first stands.
        if (ok && !replace && ::link(temp.constData(), target.constData()) != 0 && errno != EEXIST) {
            if (RefusesLinks(errno)) {
                // exFAT, FAT and many SMB mounts: the disk took the contents beside it, so an exclusive create
                // of the file itself is as safe.
                ok = CreateExclusive(target, ModeFor(target, mode), fill, &why);
            } else {
                why = Reason("linking it into place", errno);
                ok = false;
            }
        }
        if (!ok || !replace)
            ::unlink(temp.constData());
        if (held >= 0)
            ::close(held);
        if (ok)
            SyncFolder(target);
    }
    if (!ok)
        qCWarning(lcFile).noquote() << "Cannot save" << path << "-" << why;
    if (error)
        *error = why;
    return ok;
}

} // namespace

bool CWholeFile::Save(const QString &path, const QByteArray &data, int mode, QString *error)
{
    return Put(
        path, mode, true, [&](int fd, QString *why) { return WriteAll(fd, data.constData(), data.size(), why); },
        error);
}

bool CWholeFile::Create(const QString &path, const QByteArray &data, int mode, QString *error)
{
    return Put(
        path, mode, false, [&](int fd, QString *why) { return WriteAll(fd, data.constData(), data.size(), why); },
        error);
}

bool CWholeFile::Copy(const QString &source, const QString &target, int mode, QString *error)
{
    const int in = ::open(pathBytes(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const QString why = Reason("opening its source", errno);
        qCWarning(lcFile).noquote() << "Cannot save" << target << "-" << why << source;
        if (error)
            *error = why;
        return false;
    }
    const bool copied = Put(
        target, mode, true,
        [in](int fd, QString *why) {
            char block[64 * 1024];
            for (;;) {
                const ssize_t got = ::read(in, block, sizeof block);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0) {
                    *why = Reason("reading its source", errno);
                    return false;
                }
                if (got == 0)
                    return true;
                if (!WriteAll(fd, block, got, why))
                    return false;
            }
        },
        error);
    ::close(in);
    return copied;
}

bool CWholeFile::IsLeftover(const QString &fileName, const QStringList &names)
{
    // "<name>.tesra-saving-XXXXXX", as Put() makes it beside <name>. Files of
    // the form "<name>.XXXXXX" that earlier versions left are not told from
    // a user's own ("config.ini.backup"): they stay.
    const QLatin1String mark(kSavingMark);
    const int at = fileName.size() - kUniqueChars - mark.size();
    if (at < 1 || fileName.mid(at, mark.size()) != mark)
        return false;
    for (int i = fileName.size() - kUniqueChars; i < fileName.size(); ++i) {
        const QChar c = fileName.at(i);
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    }
    return QDir::match(names, fileName.left(at));
}

bool CWholeFile::RemoveLeftover(const QString &path)
{
    const QByteArray name = pathBytes(path);
    struct stat named
    {
    };
    if (name.isEmpty() || ::lstat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A save in flight holds its file locked; one whose process is gone does not.
    struct stat opened
    {
    };
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && ::unlink(name.constData()) == 0;
    ::close(fd);
    if (removed)
        qCInfo(lcFile).noquote() << "Removed what a save that never ended left:" << path;
    return removed;
}

int CWholeFile::RemoveLeftovers(const QString &folder, const QStringList &names)
{
    int removed = 0;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : files) {
        if (IsLeftover(file, names) && RemoveLeftover(folder + QLatin1Char('/') + file))
            ++removed;
    }
    return removed;
}

mode_t CWholeFile::Umask()
{
    // The kernel tells the mask in the process's status; umask() could only
    // read it by setting it, and another thread would create its files with
    // the passing value.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // A file of /proc tells no size: read to its end.
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask) & 0777;
        }
    }
    // Unknown: the strictest mask a program of ours sets.
    return 077;
}
