// Dorvel, the restore helper of Vistrel's backup page:
//
//     Dorvel <backup folder> <user's data folder> <application name>
//
// Waits until the running program (the holder of the application name's
// single-instance lock) has ended, copies the backup's files into the user's
// data folder and starts Vistrel again from its own folder. Only regular
// files of the names a backup holds are taken: *.xml, *.ini and *.db at the
// top, *.jpg, *.png and *.bmp in "maps"; links, sub-folders and other files
// are skipped. Each file is saved whole (CWholeFile), so a failed copy (a full
// disk among them) leaves the older file whole. The backup's
// "secret.key", with which its passwords are enciphered, joins the keys of
// the application folder (kept 0600).
#include "platform/CSecretCipher.h"
#include "platform/CSingleInstance.h"
#include "platform/CWholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How long the program may take to shut down before the restore gives up.
constexpr int kExitWaitMs = 60 * 1000;

// Blocks until the process ends or the time is up; true when it has ended.
bool waitForExit(qint64 pid, int timeoutMs)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0)
        return ::kill(static_cast<pid_t>(pid), 0) != 0;
    pollfd entry { fd, POLLIN, 0 };
    int ready = 0;
    while ((ready = ::poll(&entry, 1, timeoutMs)) < 0 && errno == EINTR) { }
    ::close(fd);
    return ready > 0;
}

// Copies the regular files of `from` matching `patterns` into `to`; the
// number that failed.
int restoreFolder(const QString &from, const QString &to, const QStringList &patterns)
{
    int failed = 0;
    const QDir source(from);
    const QFileInfoList files = source.entryInfoList(patterns, QDir::Files | QDir::NoSymLinks);
    if (!files.isEmpty() && !QDir().mkpath(to))
        return int(files.size());
    for (const QFileInfo &file : files) {
        // A link in the user folder is replaced, never written through.
        const QFileInfo target(to + QLatin1Char('/') + file.fileName());
        if (target.isSymLink())
            QFile::remove(target.filePath());
        if (!CWholeFile::Copy(file.filePath(), to + QLatin1Char('/') + file.fileName())) {
            std::fprintf(stderr, "Dorvel: cannot restore %s\n", qPrintable(file.filePath()));
            ++failed;
        }
    }
    return failed;
}

// Makes the backup's keys ones this installation deciphers with; its own key
// stays first, as the other users' data needs it. 0 when done, 1 on failure.
int restoreKey(const QString &backup)
{
    const QFileInfo file(backup + QStringLiteral("/secret.key"));
    const QString target = CSecretCipher::InstallationKeyPath();
    if (!file.isFile() || file.isSymLink()) {
        if (!QDir(backup).entryList({ QStringLiteral("*.db") }, QDir::Files).isEmpty())
            std::fprintf(stderr,
                "Dorvel: the backup holds no secret.key: the device passwords of its devices.db can be read only "
                "if the key of %s enciphered them, else they must be given again\n",
                qPrintable(target));
        return 0;
    }
    const QByteArray keys = CSecretCipher::ReadKeyFile(file.filePath());
    bool added = !keys.isEmpty();
    for (int at = 0; added && at < keys.size(); at += CSecretCipher::kKeyBytes)
        added = CSecretCipher::AddKey(target, keys.mid(at, CSecretCipher::kKeyBytes));
    if (!added) {
        std::fprintf(stderr,
            "Dorvel: cannot restore %s into %s: the restored device passwords and kept passwords cannot be read\n",
            qPrintable(file.filePath()), qPrintable(target));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // What the program writes in the application folder (settings, logs,
    // stores, pictures) is the user's alone.
    ::umask(077);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: Dorvel <backup folder> <user's data folder> <application name>\n");
        return 2;
    }
    const QString backup = arguments.at(1);
    const QString user = arguments.at(2);
    const QString appName = arguments.at(3);
    const QFileInfo backupInfo(backup);
    const QFileInfo userInfo(user);
    if (!backupInfo.isDir() || !userInfo.isDir()) {
        std::fprintf(stderr, "Dorvel: %s or %s is not a folder\n", qPrintable(backup), qPrintable(user));
        return 1;
    }
    if (backupInfo.canonicalFilePath() == userInfo.canonicalFilePath()) {
        std::fprintf(stderr, "Dorvel: the backup is the user's data folder\n");
        return 1;
    }

    // Never write under a program that still runs: it would save its own
    // copies over the restored files at its end.
    if (!appName.isEmpty()) {
        const qint64 pid = CSingleInstance::holderPid(CSingleInstance::lockPathFor(appName));
        if (pid > 0 && pid != QCoreApplication::applicationPid() && ::kill(static_cast<pid_t>(pid), 0) == 0
            && !waitForExit(pid, kExitWaitMs)) {
            std::fprintf(stderr, "Dorvel: %s is still running; nothing restored\n", qPrintable(appName));
            return 1;
        }
    }

    int failed
        = restoreFolder(backup, user, { QStringLiteral("*.xml"), QStringLiteral("*.ini"), QStringLiteral("*.db") });
    const QString maps = backup + QStringLiteral("/maps");
    if (QFileInfo(maps).isDir() && !QFileInfo(maps).isSymLink()) {
        failed += restoreFolder(maps, user + QStringLiteral("/maps"),
            { QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp") });
    }
    failed += restoreKey(backup);

    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Vistrel");
    if (!QProcess::startDetached(program, QStringList())) {
        std::fprintf(stderr, "Dorvel: cannot start %s\n", qPrintable(program));
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
