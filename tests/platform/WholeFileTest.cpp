#include "CNoLinkDisk.h"
#include "CSmallDisk.h"
#include "CTestHost.h"
#include "platform/CSecretCipher.h"
#include "platform/CWholeFile.h"
#include "platform/PathBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool Put(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size() && file.flush();
}

mode_t ModeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// The files of the folder other than the disk's filler.
QStringList Names(const QString &folder)
{
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QRegularExpression("^[^.]"));
}

struct Umask
{
    explicit Umask(mode_t mask)
        : previous(::umask(mask))
    { }
    ~Umask() { ::umask(previous); }
    mode_t previous;
};

} // namespace

// A full disk: the 3,032-byte layout of a closing program. QSaveFile answers
// true and leaves an empty file; every save of ours answers false and keeps
// the last good file whole, and says why.
TEST(WholeFile, AFullDiskKeepsTheLastGoodFileAndAnswersFalse)
{
    CSmallDisk disk("64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    const QByteArray before = QByteArray("<r>") + QByteArray(3020, 'a') + "</r>";
    const QByteArray after = QByteArray("<r>") + QByteArray(3020, 'b') + "</r>";
    const QString layout = disk.FilePath("preview.xml");
    const QString qtSaved = disk.FilePath("qt.xml");
    const QString source = disk.FilePath("source.xml");
    for (const QString &path : { layout, qtSaved, source })
        ASSERT_TRUE(Put(path, before));
    ASSERT_TRUE(disk.Fill());

    QString error;
    EXPECT_FALSE(CWholeFile::Save(layout, after, CWholeFile::kKeepMode, &error));
    EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
    EXPECT_FALSE(CWholeFile::Copy(source, layout, CWholeFile::kKeepMode, &error));
    EXPECT_FALSE(CWholeFile::Create(disk.FilePath("new.key"), after, 0600));
    EXPECT_FALSE(writeWhole(layout, after));
    EXPECT_EQ(ReadAll(layout), before);
    EXPECT_EQ(Names(disk.Path()), QStringList({ "preview.xml", "qt.xml", "source.xml" })) << "nothing left beside";

    // What Qt 6.4 does: the write is taken, the commit answers true, the file is empty.
    QSaveFile qt(qtSaved);
    ASSERT_TRUE(qt.open(QIODevice::WriteOnly));
    EXPECT_EQ(qt.write(after), after.size());
    EXPECT_TRUE(qt.commit()) << "QSaveFile now tells a full disk: " << qt.errorString().toStdString();
    EXPECT_EQ(QFileInfo(qtSaved).size(), 0) << "QSaveFile kept the file";

    // Room again: the next save goes through.
    ASSERT_TRUE(disk.Free());
    EXPECT_TRUE(CWholeFile::Save(layout, after, CWholeFile::kKeepMode, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(layout), after);
}

// The mode is set on the new file whatever the umask; a replaced file keeps
// its own, a new one gets what a plain create would; a link at the path is
// replaced, never written through; Create never replaces.
TEST(WholeFile, ModesLinksAndFilesMadeFirst)
{
    CTempHome home;
    const Umask mask(027);
    EXPECT_EQ(CWholeFile::Umask(), mode_t(027));
    EXPECT_EQ(::umask(027), mode_t(027)) << "reading the mask leaves it";

    const QString fresh = home.FilePath("fresh.ini");
    ASSERT_TRUE(CWholeFile::Save(fresh, "a"));
    EXPECT_EQ(ModeOf(fresh), mode_t(0640));
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0604), 0);
    ASSERT_TRUE(CWholeFile::Save(fresh, "b"));
    EXPECT_EQ(ModeOf(fresh), mode_t(0604)) << "a replaced file keeps its mode";
    ASSERT_TRUE(CWholeFile::Save(fresh, "c", 0600));
    EXPECT_EQ(ModeOf(fresh), mode_t(0600));
    EXPECT_EQ(ReadAll(fresh), "c");

    const QString target = home.FilePath("target");
    const QString link = home.FilePath("link.xml");
    ASSERT_TRUE(Put(target, "kept"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(CWholeFile::Save(link, "new"));
    EXPECT_EQ(ReadAll(target), "kept");
    EXPECT_TRUE(pathState(link).file) << "the link itself was replaced";

    const QString key = home.FilePath("secret.key");
    ASSERT_TRUE(CWholeFile::Create(key, "first", 0600));
    EXPECT_TRUE(CWholeFile::Create(key, "second", 0600)) << "a key made first stands";
    EXPECT_EQ(ReadAll(key), "first");

    EXPECT_FALSE(CWholeFile::Save(home.FilePath("missing/a.xml"), "x"));
    EXPECT_FALSE(CWholeFile::Copy(home.FilePath("none"), fresh));
    EXPECT_EQ(ReadAll(fresh), "c");
    EXPECT_EQ(QDir(home.Path()).entryList({ "fresh.ini*", "secret.key*" }, QDir::Files | QDir::Hidden),
        QStringList({ "fresh.ini", "secret.key" }))
        << "nothing left beside";
}

// Tags are written while other threads make files: none of theirs may ever
// see another umask than the program's 077 (reading the mask by setting it
// to 0 and back made one in ten thousand world-writable).
TEST(WholeFile, FilesOtherThreadsMakeWhileTagsAreWrittenKeepTheUmask)
{
    // A file system that syncs at once, so the writer turns fast.
    QTemporaryDir memory(QStringLiteral("/dev/shm/wholefile-XXXXXX"));
    QTemporaryDir other;
    const QTemporaryDir &shared = memory.isValid() ? memory : other;
    ASSERT_TRUE(shared.isValid());
    const Umask mask(077);
    std::atomic<bool> done { false };
    std::thread writer([&] {
        const QString tag = shared.filePath(".20240301101500000.avi.tag");
        while (!done.load())
            writeWhole(tag, "id=1\n");
    });
    const QByteArray made = QFile::encodeName(shared.filePath("made"));
    int open = 0;
    const int kFiles = 50000;
    for (int i = 0; i < kFiles; ++i) {
        const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        struct stat info
        {
        };
        ::fstat(fd, &info);
        ::close(fd);
        ::unlink(made.constData());
        open += (info.st_mode & 077) != 0 ? 1 : 0;
    }
    done = true;
    writer.join();
    EXPECT_EQ(open, 0) << "files made open to others, of " << kFiles;
    EXPECT_EQ(ModeOf(shared.filePath(".20240301101500000.avi.tag")), mode_t(0600));
}

// exFAT, FAT and many SMB mounts refuse link(): a file made once (the
// installation's key) is made all the same, a key made first still stands,
// and nothing is left beside it.
TEST(WholeFile, FilesMadeOnceAreMadeWhereTheFileSystemHasNoLinks)
{
    CNoLinkDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system without links: " << disk.Why().toStdString();
    ASSERT_TRUE(Put(disk.FilePath("a"), "a"));
    ASSERT_NE(
        ::link(QFile::encodeName(disk.FilePath("a")).constData(), QFile::encodeName(disk.FilePath("b")).constData()), 0)
        << "the disk takes links";

    QString error;
    const QString key = disk.FilePath("secret.key");
    EXPECT_TRUE(CWholeFile::Create(key, "first", 0600, &error)) << error.toStdString();
    EXPECT_TRUE(CWholeFile::Create(key, "second", 0600, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(key), "first") << "a key made first stands";
    EXPECT_TRUE(CWholeFile::Save(disk.FilePath("config.ini"), "[a]\n", CWholeFile::kKeepMode, &error))
        << error.toStdString();

    const QByteArray made = CSecretCipher::LoadOrCreateKey(disk.FilePath("app/secret.key"));
    EXPECT_EQ(made.size(), CSecretCipher::kKeyBytes);
    EXPECT_EQ(CSecretCipher::LoadOrCreateKey(disk.FilePath("app/secret.key")), made);
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "a", "config.ini", "secret.key" }))
        << "nothing left beside";
}

// A save killed mid-way (its source a pipe nobody writes, so it hangs in its
// copy) leaves its file beside the target: while its process lives the file
// stays, once it is gone the sweep removes it, and what only looks alike
// (another length, a name the writer never saves, a link) stays, and so do a
// user's own copies beside the files ("config.ini.backup", a dated
// "config.ini.201224") and what earlier versions' saves left under names a
// user might give.
TEST(WholeFile, WhatAKilledSaveLeftIsRemovedAndNothingElse)
{
    CTempHome home;
    const QString pipe = home.FilePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opened both ways so that the save's own open does not wait for a writer.
    const int feed = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    const QString config = home.FilePath("config.ini");
    ASSERT_TRUE(Put(config, "[a]\n"));
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        CWholeFile::Copy(pipe, config);
        ::_exit(0);
    }
    QStringList left;
    for (int i = 0; i < 500 && left.isEmpty(); ++i) {
        left = QDir(home.Path()).entryList({ "config.ini.*" }, QDir::Files);
        if (left.isEmpty())
            ::usleep(10000);
    }
    ASSERT_EQ(left.size(), 1);
    // Its file is made a moment before its lock is taken: wait for the lock.
    const QByteArray inFlight = QFile::encodeName(home.FilePath(left.first()));
    for (int i = 0; i < 500; ++i) {
        const int fd = ::open(inFlight.constData(), O_RDONLY | O_CLOEXEC);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        if (locked)
            break;
        ::usleep(10000);
    }
    const QStringList names { "*.ini", "*.key", "*.xml" };
    EXPECT_EQ(CWholeFile::RemoveLeftovers(home.Path(), names), 0) << "a save in flight keeps its file";
    EXPECT_TRUE(QFileInfo::exists(home.FilePath(left.first())));
    ::kill(saver, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    ::close(feed);

    const char *alike[]
        = { "secret.key.tesra-saving-Ab12Cd", "preview.xml.tesra-saving-zZ9aB0", "notes.txt.tesra-saving-Ab12Cd",
              "config.ini.tesra-saving-Ab12C", "config.ini.tesra-saving-Ab12Cde", "config.ini.tesra-saving-Ab-2Cd",
              "secret.key", "config.ini.backup", "secret.key.backup", "config.ini.201224", "secret.key.Ab12Cd" };
    for (const char *name : alike)
        ASSERT_TRUE(Put(home.FilePath(name), "x"));
    ASSERT_TRUE(QFile::link(home.FilePath("config.ini"), home.FilePath("config.ini.tesra-saving-L1nk00")));
    EXPECT_EQ(CWholeFile::RemoveLeftovers(home.Path(), names), 3);
    EXPECT_EQ(QDir(home.Path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
        QStringList({ "config.ini", "config.ini.201224", "config.ini.backup", "config.ini.tesra-saving-Ab-2Cd",
            "config.ini.tesra-saving-Ab12C", "config.ini.tesra-saving-Ab12Cde", "config.ini.tesra-saving-L1nk00",
            "notes.txt.tesra-saving-Ab12Cd", "pipe", "secret.key", "secret.key.Ab12Cd", "secret.key.backup" }));
    EXPECT_EQ(ReadAll(config), "[a]\n") << "the file itself is untouched";
}
