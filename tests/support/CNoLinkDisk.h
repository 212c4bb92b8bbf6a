// A real disk whose file system refuses hard links, as exFAT, FAT and many
// SMB mounts do: an exFAT image made in a temporary folder, put on a loop
// device and mounted through FUSE (exfat-fuse, exfatprogs and losetup, which
// scripts/setup installs). The tests run as root; where the programs or the
// right to mount are missing, Mounted() is false and Why() says what lacks.
// Remount() plays the disk unplugged and plugged in again.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/mount.h>

class CNoLinkDisk
{
public:
    explicit CNoLinkDisk(qint64 bytes = 64 * 1024 * 1024)
    {
#if defined(__SANITIZE_THREAD__)
        // The disk is made and mounted through QProcess, which ThreadSanitizer cannot follow.
        Q_UNUSED(bytes);
        m_why = QStringLiteral("QProcess under ThreadSanitizer");
        return;
#endif
        m_path = m_dir.filePath(QStringLiteral("disk"));
        const QString image = m_dir.filePath(QStringLiteral("disk.img"));
        for (const char *program : { "mkfs.exfat", "mount.exfat-fuse", "losetup" }) {
            if (Program(program).isEmpty()) {
                m_why = QStringLiteral("%1 is not installed (scripts/setup installs exfatprogs, exfat-fuse and mount)")
                            .arg(QLatin1String(program));
                return;
            }
        }
        QFile file(image);
        if (!m_dir.isValid() || !QDir().mkpath(m_path) || !file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
            m_why = QStringLiteral("no room for the disk's image");
            return;
        }
        file.close();
        QByteArray out;
        if (!Run("mkfs.exfat", { image }, &out) || !Run("losetup", { "--find", "--show", image }, &out)) {
            m_why = QStringLiteral("cannot make the disk: ") + QString::fromLocal8Bit(out);
            return;
        }
        m_loop = QString::fromLocal8Bit(out.trimmed());
        if (!Run("mount.exfat-fuse", { m_loop, m_path }, &out)) {
            m_why = QStringLiteral("cannot mount the disk: ") + QString::fromLocal8Bit(out);
            return;
        }
        m_mounted = true;
    }
    ~CNoLinkDisk()
    {
        // A file of it still open (a program's log, a recording not yet let
        // go) keeps the plain unmount from ending; the disk then leaves the
        // tree at once and ends with the last file, never left mounted in a
        // temporary folder that is gone.
        if (m_mounted && ::umount2(QFile::encodeName(m_path).constData(), 0) != 0)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        if (!m_loop.isEmpty()) {
            QByteArray out;
            Run("losetup", { "-d", m_loop }, &out);
        }
    }
    CNoLinkDisk(const CNoLinkDisk &) = delete;
    CNoLinkDisk &operator=(const CNoLinkDisk &) = delete;

    // Unmounts the disk and mounts it again, as a disk plugged in anew: FUSE
    // numbers its files anew, in the order they are looked up. False when
    // something still holds a file of it open, or it does not mount again.
    bool Remount()
    {
        if (!m_mounted || ::umount2(QFile::encodeName(m_path).constData(), 0) != 0)
            return false;
        QByteArray out;
        m_mounted = Run("mount.exfat-fuse", { m_loop, m_path }, &out);
        return m_mounted;
    }

    bool Mounted() const
    {
        return m_mounted;
    }
    QString Why() const
    {
        return m_why;
    }
    QString Path() const
    {
        return m_path;
    }
    QString FilePath(const QString &name) const
    {
        return m_path + QLatin1Char('/') + name;
    }

private:
    static QString Program(const char *name)
    {
        return QStandardPaths::findExecutable(QLatin1String(name),
            { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                QStringLiteral("/bin") });
    }
    // Runs a program to its end; its output, or why it failed, in `out`.
    static bool Run(const char *name, const QStringList &arguments, QByteArray *out)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(Program(name), arguments);
        // mount.exfat-fuse leaves its file system's process behind: the end
        // of the program it started is what is waited for.
        const bool ended = process.waitForFinished(30000);
        *out = process.readAll();
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_loop;
    QString m_why;
    bool m_mounted = false;
};
