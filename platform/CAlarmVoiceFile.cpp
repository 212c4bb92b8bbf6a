/*
 * Turns fopen-style mode strings into open() flags and checks the opened descriptor rather than
 * the path, so the file cannot be swapped between check and use. Only then is the descriptor
 * wrapped in a stream. A refusal after the open closes the descriptor.
 */
#include "CAlarmVoiceFile.h"

#include "CAppFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString CAlarmVoiceFile::Path()
{
    return CAppFolder::Path() + QStringLiteral("/customAlarmVoice.pcm");
}

FILE *CAlarmVoiceFile::Open(const QString &path, const char *mode)
{
    if (!mode || path.isEmpty()) {
        errno = EINVAL;
        return nullptr;
    }
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    bool creates = true;
    if (std::strcmp(mode, "wb+") == 0) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else if (std::strcmp(mode, "ab+") == 0) {
        flags |= O_RDWR | O_CREAT | O_APPEND;
    } else if (std::strcmp(mode, "rb+") == 0) {
        flags |= O_RDWR;
        creates = false;
    } else if (std::strcmp(mode, "rb") == 0) {
        flags |= O_RDONLY;
        creates = false;
    } else {
        errno = EINVAL;
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps a FIFO at the path from blocking the open; it is
    // refused below and cleared for a regular file.
    const int fd = ::open(name.constData(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // Only the modes that may create also tighten: an existing 0644 file becomes 0600 under "wb+"
    // but stays 0644 under "rb".
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || (creates && (info.st_mode & 07777) != (S_IRUSR | S_IWUSR) && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)) {
        ::close(fd);
        return nullptr;
    }
    // fdopen does not truncate, so "wb+" relies on O_TRUNC above. On success the stream owns fd
    // and fclose closes both.
    FILE *file = ::fdopen(fd, mode);
    if (!file)
        ::close(fd);
    return file;
}
