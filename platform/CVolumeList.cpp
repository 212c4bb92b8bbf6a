#include "CVolumeList.h"

#include "PathBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <optional>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

// A field of the mount table: a space, tab, line feed or backslash in it is
// written as a backslash and three octal digits; every other byte stands as
// it is.
QByteArray unescapeField(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool octal = digits.size() == 3;
            for (char d : digits)
                octal = octal && d >= '0' && d <= '7';
            if (octal) {
                bytes.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        bytes.append(c);
    }
    return bytes;
}

// Special mounts Qt's volume list never offered either.
bool isSpecialPlace(const QString &root)
{
    for (const char *place : { "/dev", "/proc", "/sys", "/var/run", "/var/lock" }) {
        const QLatin1String p(place);
        if (root == p || root.startsWith(p + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

QList<CVolumeList::Mount> CVolumeList::parseMounts(const QByteArray &table)
{
    QList<Mount> mounts;
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4)
            continue;
        Mount mount;
        // The name as it stands on disk, byte for byte.
        mount.rootPath = pathFromBytes(unescapeField(fields.at(1)));
        mount.type = unescapeField(fields.at(2));
        mount.readOnly = fields.at(3).split(',').contains("ro");
        mounts.append(mount);
    }
    return mounts;
}

QStringList CVolumeList::rootPathsOf(const QByteArray &table)
{
    QStringList paths;
    for (const Mount &mount : parseMounts(table)) {
        if (mount.readOnly || !isRecordingFileSystem(mount.type) || !isListable(mount.rootPath)
            || isSpecialPlace(mount.rootPath))
            continue;
        struct statvfs info
        {
        };
        if (::statvfs(pathBytes(mount.rootPath).constData(), &info) != 0 || (info.f_flag & ST_RDONLY) != 0)
            continue;
        // An empty file system is a pseudo one, but for the root.
        if (info.f_blocks == 0 && mount.rootPath != QLatin1String("/"))
            continue;
        const QString root = withSlash(mount.rootPath);
        // A mount over another at the same place: the place is one volume.
        if (!paths.contains(root))
            paths.append(root);
    }
    return paths;
}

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
    // Read whole and by its bytes: Qt's volume list names a mount point that
    // is no UTF-8 as another folder.
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return paths;
    return rootPathsOf(table.readAll());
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
        struct statvfs info
        {
        };
        found = ::statvfs(pathBytes(rootPath).constData(), &info) == 0;
        if (found) {
            freeValue = qint64(info.f_bavail) * qint64(info.f_frsize);
            totalValue = qint64(info.f_blocks) * qint64(info.f_frsize);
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
    // A name no one else uses, so an operator's own folder is never the one
    // created or removed.
    const QString name = QStringLiteral(".tesra-probe-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QByteArray probe = pathBytes(withSlash(rootPath) + name);
    if (::mkdir(probe.constData(), 0700) != 0)
        return false;
    ::rmdir(probe.constData());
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
