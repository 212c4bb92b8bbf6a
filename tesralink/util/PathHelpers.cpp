#include "PathHelpers.h"

#include "platform/CAppFolder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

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
        const QString prefix = QString::fromUtf8(buffer.constData(), i);
        const QFileInfo info(prefix);
        if (info.exists()) {
            if (!info.isDir())
                return false;
            continue;
        }
        if (!QDir().mkdir(prefix))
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
