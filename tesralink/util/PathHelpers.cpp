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
    if (len > kPathBuffer - 2)
        return false;
    QByteArray buffer(path, static_cast<int>(len));
    buffer.replace('\\', '/');
    if (!buffer.endsWith('/'))
        buffer.append('/');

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
        if (::stat(prefix.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        if (::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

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
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            valid = (data[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (data[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
        valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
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
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            code = QChar::surrogateToUcs4(unit, path.at(i + 1).unicode());
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // A byte of a name that is no UTF-8.
            bytes.append(char(unit - 0xDC00));
            continue;
        } else if (QChar::isSurrogate(unit)) {
            code = 0xFFFD;
        }
        const char32_t one[1] = { code };
        bytes.append(QString::fromUcs4(one, 1).toUtf8());
    }
    return bytes;
}

namespace {

// The levels of `path` after `folder`, both cleaned, as bytes: false when
// the path does not lie below the folder (or is the folder itself).
bool levelsBelow(const QString &folder, const QString &path, QByteArray *base, QList<QByteArray> *levels)
{
    const QByteArray root = pathBytes(QDir::cleanPath(folder));
    const QByteArray full = pathBytes(QDir::cleanPath(path));
    if (root.isEmpty())
        return false;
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
    QString folder = root + sub + QStringLiteral("/Ch%1_%2").arg(channel + 1).arg(safeFileName(deviceName));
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
