/*
 * Creates files and folders and sets their permission bits by path. MakeFolder and Prepare make
 * what is missing and leave the mode of what exists to Tighten, which does the lstat and chmod.
 * TightenOwnFolder compares the owner before it calls Tighten, and turns to MakeFolder when lstat
 * fails.
 */
#include "CPrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const mode_t kFileMode = S_IRUSR | S_IWUSR;
const mode_t kFolderMode = S_IRWXU;

} // namespace

bool CPrivateFile::MakeFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // The levels that are missing now, from the top down.
    QStringList missing;
    // Runs before mkpath, since afterwards nothing shows which levels are new. With only /a
    // present, /a/b/c gives the list /a/b, /a/b/c.
    for (QString level = clean; !level.isEmpty() && !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        if (parent == level)
            break;
        level = parent;
    }
    if (!QDir().mkpath(clean))
        return false;
    for (const QString &level : missing)
        ::chmod(QFile::encodeName(level).constData(), kFolderMode);
    if (Tighten(clean))
        return true;
    // A folder the operator has made a link to another place is used as it
    // stands: the link is not followed to change a mode, but the folder is there.
    const QFileInfo made(clean);
    return made.isSymLink() && made.isDir();
}

bool CPrivateFile::Tighten(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    const mode_t wanted = S_ISDIR(info.st_mode) ? kFolderMode : kFileMode;
    if ((info.st_mode & 07777) == wanted)
        return true;
    return ::chmod(name.constData(), wanted) == 0;
}

bool CPrivateFile::TightenOwnFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return MakeFolder(path);
    // Root could change another user's folder, so the owner is compared here instead of leaving
    // the refusal to chmod.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return Tighten(path);
}

bool CPrivateFile::Prepare(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL fails when the name is taken, even by a link, so an existing file keeps its contents
    // and goes to Tighten.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd >= 0) {
        ::fchmod(fd, kFileMode);
        ::close(fd);
        return true;
    }
    return Tighten(path);
}
