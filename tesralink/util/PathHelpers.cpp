/*
 * Makes folders, looks for links and builds file names for what the library stores. The folder
 * functions work on the path's bytes; linkBelow and makeFolderBelow both take their levels from
 * levelsBelow, so links are judged only under the given folder, not in the way to it.
 * recordChannelFolder passes the device name through safeFileName before joining it, and
 * uniqueFilePath looks for a free name without creating anything.
 */
#include "PathHelpers.h"

#include "platform/CAppFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {
const size_t kPathBuffer = 500;
}

bool makeFolderChain(const char *path)
{
    if (!path)
        return false;
    const size_t len = std::strlen(path);
    // Leaves room for the appended slash and a terminator: 500 - 2 = 498 bytes.
    if (len > kPathBuffer - 2)
        return false;
    QByteArray buffer(path, static_cast<int>(len));
    buffer.replace('\\', '/');
    if (!buffer.endsWith('/'))
        buffer.append('/');

    // Every slash ends a prefix to check or make: "a/b/" gives "a", then "a/b". Without the slash
    // appended above, the last level would be left out.
    for (int i = 0; i < buffer.size(); ++i) {
        if (buffer.at(i) != '/')
            continue;
        // The root of an absolute path is there already.
        if (i == 0)
            continue;
        const QByteArray prefix = buffer.left(i);
        struct stat info
        {
        };
        // stat follows links, so a link to a folder counts as a folder here, unlike in
        // makeFolderBelow.
        if (::stat(prefix.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        // Another thread or process may make the folder between stat and mkdir, so EEXIST is no
        // failure.
        if (::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

namespace {

// The levels of `path` after `folder`, both cleaned, as bytes: false when
// the path does not lie below the folder (or is the folder itself).
bool levelsBelow(const QString &folder, const QString &path, QByteArray *base, QList<QByteArray> *levels)
{
    // cleanPath resolves ".." in the text first, so "/a/../b" does not count as below "/a".
    const QByteArray root = pathBytes(QDir::cleanPath(folder));
    const QByteArray full = pathBytes(QDir::cleanPath(path));
    if (root.isEmpty())
        return false;
    // The closing slash keeps "/data/rec2" from counting as below "/data/rec"; the root "/" has it
    // already.
    const QByteArray prefix = root.endsWith('/') ? root : root + '/';
    if (!full.startsWith(prefix) || full.size() == prefix.size())
        return false;
    *base = root;
    *levels = full.mid(prefix.size()).split('/');
    return true;
}

} // namespace

bool linkBelow(const QString &folder, const QString &path)
{
    QByteArray at;
    QList<QByteArray> levels;
    if (!levelsBelow(folder, path, &at, &levels))
        return true;
    for (const QByteArray &level : levels) {
        at += '/' + level;
        struct stat info
        {
        };
        // lstat looks at the entry itself, not at a link's target. The first level it fails on
        // ends the walk, since the later ones hang on it.
        if (::lstat(at.constData(), &info) != 0)
            return false;
        if (S_ISLNK(info.st_mode))
            return true;
    }
    return false;
}

bool makeFolderBelow(const QString &root, const QString &folder)
{
    QByteArray at;
    QList<QByteArray> levels;
    if (!levelsBelow(root, folder, &at, &levels))
        return false;
    // Here `at` still holds the cleaned root; its own levels may be links.
    if (!makeFolderChain(at.constData()))
        return false;
    for (const QByteArray &level : levels) {
        at += '/' + level;
        struct stat info
        {
        };
        if (::lstat(at.constData(), &info) != 0) {
            if (::mkdir(at.constData(), 0777) != 0 && errno != EEXIST)
                return false;
            // Made here, or by another in the meantime: what is there now counts.
            if (::lstat(at.constData(), &info) != 0)
                return false;
        }
        // lstat reports a link as a link, so even one that leads to a folder fails this test.
        if (!S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

QString textBeforeColon(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : text.left(colon);
}

QString safeFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        // One character gives one "_", so the length stays, but names can fall together: "a:b" and
        // "a/b" both become "a_b".
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe.append(bad ? QChar('_') : c);
    }
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("_");
    return safe;
}

QString storagePath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(path))
        return path;
    return CAppFolder::FilePath(path);
}

QString recordChannelFolder(const QString &root, const QString &sub, int channel, const QString &deviceName)
{
    // Channels count from 0 in the code and from 1 in the folder name: channel 0 of "Gate" gives
    // "Ch1_Gate".
    QString folder = root + sub + QStringLiteral("/Ch%1_%2").arg(channel + 1).arg(safeFileName(deviceName));
    // One pass turns "///" into "//", hence the loop.
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    return folder;
}

QString uniqueFilePath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the name (".hidden") or sits in a folder is no ending.
    if (dot <= slash + 1)
        dot = path.size();
    const QString base = path.left(dot);
    const QString ending = path.mid(dot);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(ending);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
