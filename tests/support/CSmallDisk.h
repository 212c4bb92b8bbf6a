// A real small disk for tests of what a full disk does: a tmpfs of the given
// size mounted on a folder of its own, or over a folder that is there (an
// application folder in use: what it holds is copied onto the small disk,
// links as links, and shows again when the disk goes). The tests run as
// root; without the right to mount, Mounted() is false and the test skips.
// Fill() takes every byte of it; Free() gives the room back.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <sys/mount.h>

class CSmallDisk
{
public:
    explicit CSmallDisk(const char *size = "256k")
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->path();
        m_mounted = m_dir->isValid() && Mount(size);
    }
    CSmallDisk(const QString &over, const char *size)
        : m_path(QDir(over).absolutePath())
    {
        struct Entry
        {
            QString relative;
            QString link; // the target of a link
            QByteArray data;
            bool folder = false;
        };
        QList<Entry> entries;
        QDirIterator it(m_path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            Entry entry { QDir(m_path).relativeFilePath(info.filePath()), info.symLinkTarget(), {}, false };
            if (!info.isSymLink() && info.isDir()) {
                entry.folder = true;
            } else if (!info.isSymLink()) {
                QFile file(info.filePath());
                if (!file.open(QIODevice::ReadOnly))
                    return;
                entry.data = file.readAll();
            }
            entries.append(entry);
        }
        if (!Mount(size))
            return;
        m_mounted = true;
        // Parents come before what they hold in the iteration.
        for (const Entry &entry : entries) {
            const QString path = m_path + QLatin1Char('/') + entry.relative;
            if (entry.folder) {
                QDir().mkpath(path);
            } else if (!entry.link.isEmpty()) {
                QFile::link(entry.link, path);
            } else {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(entry.data) != entry.data.size())
                    m_mounted = false;
            }
        }
    }
    ~CSmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    CSmallDisk(const CSmallDisk &) = delete;
    CSmallDisk &operator=(const CSmallDisk &) = delete;

    bool Mounted() const { return m_mounted; }
    QString Path() const { return m_path; }
    QString FilePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

    // Fills the disk to its last byte with a file of its own; again, takes
    // what was given back since (a file another thread removed).
    bool Fill() const
    {
        QFile filler(FilePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size()) { }
        while (filler.write("x", 1) == 1) { }
        return true;
    }
    bool Free() const { return QFile::remove(FilePath(QStringLiteral(".filler"))); }

private:
    bool Mount(const char *size)
    {
        const QByteArray options = QByteArray("size=") + size + ",mode=0755";
        return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) == 0;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    bool m_mounted = false;
};
