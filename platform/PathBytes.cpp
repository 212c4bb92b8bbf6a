/*
 * Turns file names into text and back without losing a byte, and runs the file operations on the
 * system's own calls with those bytes. A path enters as text, goes through pathBytes just before
 * the system call, and names that come back from the system pass through pathFromBytes. The two
 * must stay inverse for names read from disk, or a listed file could not be opened again. An empty
 * path is turned down before the system is asked.
 */
#include "PathBytes.h"

#include "CWholeFile.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString pathFromBytes(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int size = bytes.size();
    for (int i = 0; i < size;) {
        const unsigned char lead = data[i];
        int length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        }
        // A lead byte that fits none of the ranges leaves length at 0 and fails here, as does a
        // sequence cut off by the end of the name.
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            valid = (data[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (data[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
        valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        // Just the lead byte is consumed, and the bytes after it are tried afresh: E9 41 reads as
        // U+DCE9 and then "A". A byte that lands here is 0x80 or more, so the result stays within
        // U+DC80 to U+DCFF.
        if (!valid) {
            text.append(QChar(char16_t(0xDC00 + lead)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(code)));
            text.append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return text;
}

QByteArray pathBytes(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    const int size = path.size();
    for (int i = 0; i < size; ++i) {
        const char16_t unit = path.at(i).unicode();
        char32_t code = unit;
        // Pairs must be tested before lone units: the low half of U+10080 is U+DC80, which would
        // otherwise be written as the single byte 0x80.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            code = QChar::surrogateToUcs4(unit, path.at(i + 1).unicode());
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // A byte of a name that is no UTF-8.
            bytes.append(char(unit - 0xDC00));
            continue;
        } else if (QChar::isSurrogate(unit)) {
            // Other lone surrogates stand for no byte and have no UTF-8 form, so they are written
            // as U+FFFD.
            code = 0xFFFD;
        }
        const char32_t one[1] = { code };
        bytes.append(QString::fromUcs4(one, 1).toUtf8());
    }
    return bytes;
}

bool hasOddBytes(const QString &path)
{
    return std::any_of(
        path.cbegin(), path.cend(), [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; });
}

PathState pathState(const QString &path, bool followLink)
{
    PathState state;
    struct stat info
    {
    };
    if (path.isEmpty())
        return state;
    const QByteArray bytes = pathBytes(path);
    // Each failure reads as "does not exist", a refused access included. When links are followed,
    // link stays false and a dangling link does not exist.
    if ((followLink ? ::stat(bytes.constData(), &info) : ::lstat(bytes.constData(), &info)) != 0)
        return state;
    state.exists = true;
    state.link = S_ISLNK(info.st_mode);
    state.file = S_ISREG(info.st_mode);
    state.folder = S_ISDIR(info.st_mode);
    state.size = qint64(info.st_size);
    state.modified = qint64(info.st_mtim.tv_sec);
    return state;
}

bool openPath(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    if (path.isEmpty())
        return false;
    int flags = O_CLOEXEC;
    // Both bits are compared, since ReadWrite contains WriteOnly and would also pass the test
    // below.
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else if (mode & QIODevice::WriteOnly)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode & QIODevice::WriteOnly) {
        flags |= O_CREAT;
        // Write-only access empties the file unless Append is given; ReadWrite keeps the contents
        // unless Truncate asks otherwise.
        if (mode & QIODevice::Append)
            flags |= O_APPEND;
        else if ((mode & QIODevice::Truncate) || !(mode & QIODevice::ReadOnly))
            flags |= O_TRUNC;
        if (mode & QIODevice::NewOnly)
            flags |= O_EXCL;
    }
    int fd = -1;
    do
        fd = ::open(pathBytes(path).constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool removePath(const QString &path)
{
    // A link is removed itself, not its target; a path that does not exist gives false.
    return !path.isEmpty() && ::unlink(pathBytes(path).constData()) == 0;
}

QString realPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // Given no buffer, realpath allocates the result, which must be freed after the text is made.
    char *real = ::realpath(pathBytes(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString text = pathFromBytes(QByteArray(real));
    std::free(real);
    return text;
}

bool writeWhole(const QString &path, const QByteArray &data)
{
    // A umask of 027, for example, gives mode 0640.
    return CWholeFile::Save(path, data, int(0644 & ~CWholeFile::Umask()));
}

namespace {

void collectFiles(const QByteArray &folder, bool deep, QStringList *files)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    // The names are gathered first so that the directory is closed before the descent, and nesting
    // does not hold one descriptor per level.
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    // The root already ends in a slash and must not get a second one.
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    std::vector<QByteArray> folders;
    for (const QByteArray &name : names) {
        const QByteArray path = prefix + name;
        struct stat info
        {
        };
        // An entry that vanished since it was read is left out.
        if (::lstat(path.constData(), &info) != 0)
            continue;
        // lstat reports a link to a folder as a link, so it is not entered and a link back to a
        // parent cannot cause an endless descent.
        if (S_ISDIR(info.st_mode)) {
            folders.push_back(path);
            continue;
        }
        struct stat target
        {
        };
        if (S_ISREG(info.st_mode)
            || (S_ISLNK(info.st_mode) && ::stat(path.constData(), &target) == 0 && S_ISREG(target.st_mode)))
            files->append(pathFromBytes(path));
    }
    // Sub-folders follow the folder's own files, so the order holds per folder, not over the whole
    // list: "b" comes before "a/x".
    if (deep) {
        for (const QByteArray &path : folders)
            collectFiles(path, deep, files);
    }
}

} // namespace

QStringList filesIn(const QString &folder, bool deep)
{
    QStringList files;
    // A folder that cannot be opened gives an empty list, the same as one without files.
    if (!folder.isEmpty())
        collectFiles(pathBytes(QDir::cleanPath(folder)), deep, &files);
    return files;
}
