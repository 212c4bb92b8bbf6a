// The local volumes the recording pages offer as disks, and their space.
// A volume is named by its root path ending in "/" (the mount point); the
// system disk is the volume mounted on "/". Without an override the list is
// the system's mounted, ready, writable volumes of real file systems (no
// pseudo, memory or overlay file systems) in the system's order, and the
// space is read from the file system; tests inject a list of folders with
// the sizes they want. Root paths holding "," are never listed: disk lists
// are stored joined with ",". Mount points are read byte for byte: one named
// with bytes that are no UTF-8 is a path text holding them (see PathBytes.h).
//
// Read from any thread; the override is set by tests before pages use it.
#pragma once

#include <QByteArray>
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
        // Only read from an injected list; otherwise the volume of "/".
        bool system = false;
    };

    // One entry of the mount table.
    struct Mount
    {
        QString rootPath;
        QByteArray type;
        bool readOnly = false;
    };

    static QStringList rootPaths();
    // The entries of a mount table written as /proc/self/mounts is (octal
    // escapes such as "\040" undone).
    static QList<Mount> parseMounts(const QByteArray &table);
    // The root paths such a table offers: writable, ready, of a recording
    // file system, listable, each place once.
    static QStringList rootPathsOf(const QByteArray &table);
    // The listed volumes on which a folder can be created (see
    // canCreateFolder), with their space (-1 where it cannot be read) and
    // the system flag; the recording disks.
    static QList<Volume> recordingVolumes();
    // False (and -1 in both) when the volume's space cannot be read, or it is
    // not in the injected list. Free bytes are those the user may write.
    static bool space(const QString &rootPath, qint64 *freeBytes, qint64 *totalBytes);
    // Free space in whole GiB (2^30 bytes), -1 when it cannot be read.
    static int freeGiB(const QString &rootPath);
    // Whether the volume holds the system ("/", or the injected flag).
    static bool isSystemVolume(const QString &rootPath);
    // Creates and removes a uniquely named folder in the root: true when that
    // worked. A folder of the same name that exists already is never touched.
    static bool canCreateFolder(const QString &rootPath);
    // Whether a mount of this file system type can hold recordings.
    static bool isRecordingFileSystem(const QByteArray &type);

    static void setOverride(const QList<Volume> &volumes);
    static void clearOverride();
};
