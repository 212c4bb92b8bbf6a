#include "CVolumeList.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>

#include <optional>

namespace {

QMutex g_mutex;
std::optional<QList<CVolumeList::Volume>> g_override;

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

QStringList CVolumeList::rootPaths()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_override) {
            QStringList paths;
            for (const Volume &volume : *g_override)
                paths.append(withSlash(volume.rootPath));
            return paths;
        }
    }
    QStringList paths;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        if (info.isValid() && info.isReady() && !info.isReadOnly())
            paths.append(withSlash(info.rootPath()));
    }
    return paths;
}

bool CVolumeList::space(const QString &rootPath, qint64 *freeBytes, qint64 *totalBytes)
{
    qint64 freeValue = -1;
    qint64 totalValue = -1;
    bool found = false;
    {
        QMutexLocker lock(&g_mutex);
        if (g_override) {
            for (const Volume &volume : *g_override) {
                if (withSlash(volume.rootPath) == withSlash(rootPath)) {
                    freeValue = volume.freeBytes;
                    totalValue = volume.totalBytes;
                    found = freeValue >= 0;
                    break;
                }
            }
            if (freeBytes)
                *freeBytes = found ? freeValue : -1;
            if (totalBytes)
                *totalBytes = found ? totalValue : -1;
            return found;
        }
    }
    if (!rootPath.isEmpty()) {
        const QStorageInfo info(rootPath);
        found = info.isValid() && info.isReady();
        if (found) {
            freeValue = info.bytesAvailable();
            totalValue = info.bytesTotal();
        }
    }
    if (freeBytes)
        *freeBytes = found ? freeValue : -1;
    if (totalBytes)
        *totalBytes = found ? totalValue : -1;
    return found;
}

int CVolumeList::freeGiB(const QString &rootPath)
{
    qint64 freeBytes = -1;
    if (!space(rootPath, &freeBytes, nullptr))
        return -1;
    return int(freeBytes >> 30);
}

void CVolumeList::setOverride(const QList<Volume> &volumes)
{
    QMutexLocker lock(&g_mutex);
    g_override = volumes;
}

void CVolumeList::clearOverride()
{
    QMutexLocker lock(&g_mutex);
    g_override.reset();
}
