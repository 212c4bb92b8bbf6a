#include "PathHelpers.h"

#include <QDir>
#include <QFileInfo>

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
