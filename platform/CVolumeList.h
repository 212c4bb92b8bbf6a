// The local volumes the recording pages offer as disks, and their space.
// A volume is named by its root path ending in "/" (the mount point). Without
// an override the list is the system's mounted, ready, writable volumes in
// the system's order and the space comes from QStorageInfo; tests inject a
// list of folders with the sizes they want.
//
// Read from any thread; the override is set by tests before pages use it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CVolumeList
{
public:
    struct Volume
    {
        QString rootPath;
        qint64 totalBytes = -1;
        qint64 freeBytes = -1;
    };

    static QStringList rootPaths();
    // False (and -1 in both) when the volume's space cannot be read, or it is
    // not in the injected list.
    static bool space(const QString &rootPath, qint64 *freeBytes, qint64 *totalBytes);
    // Free space in whole GiB (2^30 bytes), -1 when it cannot be read.
    static int freeGiB(const QString &rootPath);

    static void setOverride(const QList<Volume> &volumes);
    static void clearOverride();
};
