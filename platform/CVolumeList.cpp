#include "CVolumeList.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <optional>

namespace {

QMutex g_mutex;
std::optional<QList<CVolumeList::Volume>> g_override;

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// A disk list is stored joined with ",", so such a folder could not be named
// in it.
bool isListable(const QString &rootPath)
{
    return !rootPath.isEmpty() && !rootPath.contains(QLatin1Char(','));
}

} // namespace

bool CVolumeList::isRecordingFileSystem(const QByteArray &type)
{
    // Kernel views, memory-backed and layered file systems: nothing recorded
    // there survives or belongs to a disk of its own.
    static const char *const kRefused[] = { "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup",
        "cgroup2", "securityfs", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "pstore", "bpf",
        "autofs", "binfmt_misc", "overlay", "overlayfs", "aufs", "squashfs", "nsfs", "rpc_pipefs", "efivarfs",
        "selinuxfs", "nfsd", "rootfs", "none" };
    if (type.isEmpty())
        return false;
    for (const char *refused : kRefused) {
        if (type == refused)
            return false;
    }
    return !type.startsWith("fuse.gvfs") && !type.startsWith("fuse.portal");
}

QStringList CVolumeList::rootPaths()
{
    QStringList paths;
    {
        QMutexLocker lock(&g_mutex);
        if (g_override) {
            for (const Volume &volume : *g_override) {
                if (isListable(volume.rootPath))
                    paths.append(withSlash(volume.rootPath));
            }
            return paths;
        }
    }
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid() || !info.isReady() || info.isReadOnly())
            continue;
        if (!isRecordingFileSystem(info.fileSystemType()) || !isListable(info.rootPath()))
            continue;
        paths.append(withSlash(info.rootPath()));
    }
    return paths;
}

QList<CVolumeList::Volume> CVolumeList::recordingVolumes()
{
    QList<Volume> volumes;
    for (const QString &root : rootPaths()) {
        if (!canCreateFolder(root))
            continue;
        Volume volume;
        volume.rootPath = root;
        space(root, &volume.freeBytes, &volume.totalBytes);
        volume.system = isSystemVolume(root);
        volumes.append(volume);
    }
    return volumes;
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

bool CVolumeList::isSystemVolume(const QString &rootPath)
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_override) {
            for (const Volume &volume : *g_override) {
                if (withSlash(volume.rootPath) == withSlash(rootPath))
                    return volume.system;
            }
            return false;
        }
    }
    return withSlash(rootPath) == QLatin1String("/");
}

bool CVolumeList::canCreateFolder(const QString &rootPath)
{
    if (rootPath.isEmpty())
        return false;
    const QDir root(rootPath);
    // A name no one else uses, so an operator's own folder is never the one
    // created or removed.
    const QString name = QStringLiteral(".tesra-probe-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    if (!root.mkdir(name))
        return false;
    root.rmdir(name);
    return true;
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
