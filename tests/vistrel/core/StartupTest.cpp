// Program entry helpers: application name, main window geometry, the single
// instance lock and the crash report of a crashing program; Vistrel itself
// started from outside: its shut-down and a second copy.
#include "CXWindowProbe.h"
#include "CXvfbDisplay.h"
#include "TestPaths.h"
#include "core/StartupHelpers.h"
#include "platform/CCrashHandler.h"
#include "platform/CIniFile.h"
#include "platform/CProcessEnd.h"
#include "platform/CSingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "SanitizerHeap.h"

TEST(Startup, ApplicationNameCutsOnlyLowerCaseExe)
{
    const struct
    {
        const char *path;
        const char *name;
    } cases[] = {
        { "/opt/app/Vistrel", "Vistrel" },
        { "/opt/app/Vistrel.exe", "Vistrel" },
        { "/opt/app/Vistrel.EXE", "Vistrel.EXE" },
        { "Vistrel", "Vistrel" },
        { "/a.exe/b/Tool.exe.bak", "Tool" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(applicationNameFromPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(Startup, WindowGeometry)
{
    EXPECT_EQ(mainWindowGeometry(QSize(0, 0), QSize(1080, 720), QSize(1920, 1040)), QRect(192, 104, 1536, 832));
    // A larger minimum wins over 80 % of the screen.
    EXPECT_EQ(mainWindowGeometry(QSize(0, 0), QSize(1700, 900), QSize(1920, 1040)), QRect(110, 70, 1700, 900));
    // One zero side is enough to take the screen's share.
    EXPECT_EQ(mainWindowGeometry(QSize(1200, 0), QSize(1080, 720), QSize(1920, 1040)).size(), QSize(1536, 832));
    // A stored size stays and is centred with integer division.
    EXPECT_EQ(mainWindowGeometry(QSize(1201, 801), QSize(1080, 720), QSize(1920, 1040)), QRect(359, 119, 1201, 801));
}

// A large buffer freed does not move the bound: the next one of its size is
// mapped again (and goes back to the system when freed), not taken from the
// heap.
TEST(Startup, LargeBuffersStayMappedAfterOneIsFreed)
{
#ifdef TESRA_OWN_HEAP
    GTEST_SKIP() << "the sanitizer's own heap";
#endif
    keepLargeBuffersMapped();
    static char *volatile kept = nullptr;
    for (size_t size : { size_t(4) << 20, size_t(1) << 20, size_t(4) << 20, size_t(300) << 10 }) {
        const size_t before = mallinfo2().hblks;
        kept = static_cast<char *>(std::malloc(size));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(mallinfo2().hblks, before + 1) << size << " bytes from the heap";
        std::free(kept);
        EXPECT_EQ(mallinfo2().hblks, before) << size;
    }
}

// Threads that allocate at once share a few heaps instead of taking one each.
TEST(Startup, ThreadsShareAFewHeaps)
{
#ifdef TESRA_OWN_HEAP
    GTEST_SKIP() << "the sanitizer's own heap";
#endif
    const auto heaps = [] {
        char *text = nullptr;
        size_t length = 0;
        FILE *out = open_memstream(&text, &length);
        malloc_info(0, out);
        std::fclose(out);
        int count = 0;
        for (const char *at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
            ++count;
        std::free(text);
        return count;
    };
    shareThreadHeaps();
    const int before = heaps();
    // Sixteen threads, each holding a block while all of them start.
    std::atomic<int> started { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&started] {
            void *block = std::malloc(1024);
            ++started;
            while (started.load() < 16)
                std::this_thread::yield();
            std::free(block);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_LE(heaps(), std::max(before, kThreadHeaps)) << before << " heaps before";
}

TEST(Startup, ReportTextIsHexAndBounded)
{
    char buffer[256];
    const std::size_t length = CCrashHandler::formatReport(buffer, sizeof(buffer), 11, 0x401a2bU, 0);
    EXPECT_STREQ(buffer, "Exception Code:0xb\nException Address:0x401a2b\nParam:0x0");
    EXPECT_EQ(length, std::strlen(buffer));
    CCrashHandler::formatReport(buffer, sizeof(buffer), 7, UINTPTR_MAX, UINTPTR_MAX);
    EXPECT_LE(std::strlen(buffer), 127u);
    char small[10];
    CCrashHandler::formatReport(small, sizeof(small), 11, 1, 2);
    EXPECT_STREQ(small, "Exception");
}

namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

template <typename Condition> bool waitUntil(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(Startup, SingleInstanceRefusesSecondAndTakesOverStale)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ScopedEnv data("TESRA_HOME", home.path().toLocal8Bit());
    {
        CSingleInstance first(QStringLiteral("TestApp"));
        ASSERT_TRUE(first.tryLock());
        EXPECT_EQ(CSingleInstance::holderPid(first.lockPath()), QCoreApplication::applicationPid());

        // A second holder is refused while the first lives.
        CSingleInstance second(QStringLiteral("TestApp"));
        EXPECT_FALSE(second.tryLock());
    }

    // A copy killed with -9 leaves its lock file behind with a dead pid.
    QProcess dead;
    dead.start(QStringLiteral("true"), {});
    ASSERT_TRUE(dead.waitForFinished());
    const qint64 deadPid = dead.processId() ? dead.processId() : 999999;
    const QString path = CSingleInstance::lockPathFor(QStringLiteral("Stale"));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(deadPid) + "\nStale\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    CSingleInstance next(QStringLiteral("Stale"));
    EXPECT_TRUE(next.tryLock());
}

// The lock belongs to the data folder: every runtime folder a start may get
// (each scripts/run makes a new one) finds it, and another data folder has
// its own.
TEST(Startup, SingleInstanceLockIsTheDataFoldersWhateverTheRuntimeFolder)
{
    QTemporaryDir home;
    QTemporaryDir otherHome;
    QTemporaryDir runtimeA;
    QTemporaryDir runtimeB;
    ASSERT_TRUE(home.isValid() && otherHome.isValid() && runtimeA.isValid() && runtimeB.isValid());
    auto lockWith = [](const QString &data, const char *runtime) {
        const ScopedEnv dataEnv("TESRA_HOME", data.toLocal8Bit());
        const ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", QByteArray(runtime));
        return CSingleInstance::lockPathFor(QStringLiteral("TestApp"));
    };
    const QString first = lockWith(home.path(), runtimeA.path().toLocal8Bit().constData());
    EXPECT_EQ(lockWith(home.path(), runtimeB.path().toLocal8Bit().constData()), first);
    EXPECT_EQ(lockWith(home.path(), ""), first);
    EXPECT_NE(lockWith(otherHome.path(), runtimeA.path().toLocal8Bit().constData()), first);
    EXPECT_FALSE(first.startsWith(runtimeA.path()));
    EXPECT_FALSE(first.startsWith(QDir::tempPath() + QStringLiteral("/SystemObject_")))
        << "not in the folder every user shares";
}

namespace {

QJsonArray waitForReport(const QString &folder)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const QStringList files = QDir(folder).entryList({ QStringLiteral("*.json") }, QDir::Files);
        if (!files.isEmpty()) {
            QFile file(folder + QLatin1Char('/') + files.first());
            if (file.open(QIODevice::ReadOnly)) {
                const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
                if (document.isObject())
                    return document.object().value(QStringLiteral("arguments")).toArray();
            }
        }
        QThread::msleep(20);
    }
    return QJsonArray();
}

} // namespace

// The probe installs Vistrel's crash report and writes through a null pointer.
TEST(Startup, CrashLeavesDumpAndReporterArguments)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile version(home.filePath(QStringLiteral("version.txt")));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write("[info]\nappname=Vistrel\nversion=V2.1.0.3.17\nreleasedate=20260314\n");
    version.close();
    ASSERT_TRUE(
        QFile::link(TestPaths::AppDir() + QStringLiteral("/Fallwick"), home.filePath(QStringLiteral("Fallwick"))));

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESRA_HOME"), home.path());
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:detect_leaks=0"));
    probe.setProcessEnvironment(environment);
    const QString program = TestPaths::BuildFile(TESRA_CRASH_PROBE);
    probe.start(program, {});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 255);

    const QString dumpPath = home.filePath(QStringLiteral("CrashDumpFile.dmp"));
    QFile dump(dumpPath);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray text = dump.readAll();
    EXPECT_TRUE(text.startsWith("Exception Code:0xb\nException Address:0x")) << text.constData();
    EXPECT_TRUE(text.contains("\nParam:0x0\nBacktrace:\n")) << text.constData();
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(dumpPath).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const QJsonArray arguments = waitForReport(home.filePath(QStringLiteral("CrashReports")));
    ASSERT_EQ(arguments.size(), 7);
    EXPECT_EQ(arguments[0].toString(), program);
    EXPECT_EQ(arguments[1].toString(), QStringLiteral("CrashProbe"));
    EXPECT_EQ(arguments[2].toString(), QStringLiteral("20"));
    EXPECT_EQ(arguments[3].toString(), QStringLiteral("V2.1.0.3.17"));
    EXPECT_EQ(arguments[4].toString(), QStringLiteral("17"));
    EXPECT_EQ(arguments[5].toString(), QStringLiteral("20260314"));
    EXPECT_TRUE(arguments[6].toString().startsWith(QStringLiteral("Exception Code:0xb\nException Address:0x")));
}

namespace {

// Keepsel copied next to a stand-in "Vistrel" that records each start and
// ends at once, watching a first copy that is a short sleep, or a shell
// script (with TESRA_HOME set) reading its standard input.
class KeepselRun
{
public:
    explicit KeepselRun(const QByteArray &config, const QString &firstSeconds = QStringLiteral("0.3"),
        const QString &firstScript = QString())
    {
        const QString keepsel = folder.filePath(QStringLiteral("Keepsel"));
        QFile::copy(TestPaths::AppDir() + QStringLiteral("/Keepsel"), keepsel);
        QFile script(folder.filePath(QStringLiteral("Vistrel")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\necho start >> \"$TESRA_HOME/starts\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(home.filePath(QStringLiteral("config.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(config);
        ini.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESRA_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (firstScript.isEmpty()) {
            first.start(QStringLiteral("sleep"), { firstSeconds });
        } else {
            first.setProcessEnvironment(environment);
            first.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), firstScript });
        }
        first.waitForStarted();
        QFile lock(home.filePath(QStringLiteral("SystemObject_Vistrel.lock")));
        lock.open(QIODevice::WriteOnly);
        lock.write(QByteArray::number(first.processId()) + "\nVistrel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();

        watchdog.setProcessEnvironment(environment);
        watchdog.start(keepsel, {});
    }

    ~KeepselRun() { first.waitForFinished(); }

    // The watchdog's id, once it has written its lock file.
    qint64 watchdogPid() const
    {
        const QString lock = home.filePath(QStringLiteral("Keepsel.lock"));
        if (!waitUntil([&] { return CProcessEnd::LockFilePid(lock) > 0; }, 20000))
            return 0;
        return CProcessEnd::LockFilePid(lock);
    }

    int starts() const
    {
        QFile file(home.filePath(QStringLiteral("starts")));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("start")) : 0;
    }

    QTemporaryDir folder;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess first;
    QProcess watchdog;
};

} // namespace

TEST(Startup, KeepselRestartsAfterCrashAtMostThriceAMinute)
{
    KeepselRun run("[Process]\nExitCode=0\n");
    ASSERT_TRUE(run.watchdog.waitForFinished(20000));
    EXPECT_EQ(run.watchdog.exitCode(), 1);
    EXPECT_EQ(run.starts(), 3);
    // Its lock file goes with it.
    EXPECT_FALSE(QFile::exists(run.home.filePath(QStringLiteral("Keepsel.lock"))));
}

TEST(Startup, KeepselLeavesAClosedVistrelAndRestartsAfterASkinChange)
{
    KeepselRun closed("[Process]\nExitCode=-1\n");
    ASSERT_TRUE(closed.watchdog.waitForFinished(20000));
    EXPECT_EQ(closed.watchdog.exitCode(), 0);
    EXPECT_EQ(closed.starts(), 0);

    // After a skin change the stand-in ends with the code still -2, so the
    // limit ends the watch after three starts here too.
    KeepselRun skin("[process]\nexitcode=-2\n");
    ASSERT_TRUE(skin.watchdog.waitForFinished(20000));
    EXPECT_EQ(skin.starts(), 3);
}

// A close the operator confirmed while the application disk is full leaves
// the code 0 in config.ini: the closing copy's notice, sent before it ends,
// tells the watchdog that this was no crash. A notice from another process
// counts for nothing.
TEST(Startup, KeepselLeavesAVistrelThatToldItOfItsClose)
{
    const QString notice = QStringLiteral("read line; kill -s USR1 \"$(head -n 1 \"$TESRA_HOME/Keepsel.lock\")\"");
    KeepselRun closed("[Process]\nExitCode=0\n", QString(), notice);
    ASSERT_GT(closed.watchdogPid(), 0);
    closed.first.write("\n");
    ASSERT_TRUE(closed.first.waitForFinished(20000));
    ASSERT_TRUE(closed.watchdog.waitForFinished(20000));
    EXPECT_EQ(closed.watchdog.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(closed.watchdog.exitCode(), 0);
    EXPECT_EQ(closed.starts(), 0);

    KeepselRun crashed("[Process]\nExitCode=0\n", QString(), QStringLiteral("read line"));
    const qint64 watchdog = crashed.watchdogPid();
    ASSERT_GT(watchdog, 0);
    ASSERT_EQ(::kill(pid_t(watchdog), SIGUSR1), 0);
    crashed.first.write("\n");
    ASSERT_TRUE(crashed.first.waitForFinished(20000));
    ASSERT_TRUE(crashed.watchdog.waitForFinished(20000));
    EXPECT_EQ(crashed.watchdog.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(crashed.starts(), 3) << "a stranger's notice is no close";
}

// "Restart immediately" writes -2 while Vistrel runs on: the watchdog ends
// that copy and starts a new one.
TEST(Startup, KeepselRestartsARunningVistrelThatAsksForIt)
{
    KeepselRun run("[Process]\nExitCode=0\n", QStringLiteral("60"));
    ASSERT_TRUE(run.watchdog.waitForStarted());
    CIniFile(run.home.filePath(QStringLiteral("config.ini"))).SetInt(QStringLiteral("Process/ExitCode"), -2);
    ASSERT_TRUE(run.first.waitForFinished(20000)) << "the running copy is ended";
    EXPECT_TRUE(waitUntil([&run] { return run.starts() >= 1; }, 20000));
    // The stand-in ends at once with the code still -2: the limit ends the watch.
    ASSERT_TRUE(run.watchdog.waitForFinished(20000));
    EXPECT_EQ(run.starts(), 3);
}

namespace {

const QString kVistrel = TestPaths::AppDir() + QStringLiteral("/Vistrel");

// An application folder with the build's skin, sounds and translations.
void linkResources(const QString &home)
{
    for (const char *item : { "skin", "sound", "translations", "version.txt" }) {
        const QString source = TestPaths::AppDir() + QLatin1Char('/') + QLatin1String(item);
        if (QFile::exists(source))
            QFile::link(source, home + QLatin1Char('/') + QLatin1String(item));
    }
}

QProcessEnvironment vistrelEnvironment(const QString &home, const QString &runtime, const QString &platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESRA_HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The shut-down lines are debug lines, off unless switched on.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vistrel.*.debug=true"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

} // namespace

// With the log-in abandoned Vistrel still goes through the whole shut-down:
// the settings are written, then the page factory and the device models go,
// each behind its debug line.
TEST(Startup, ShutDownLinesComeInOrderAndTheSettingsAreWritten)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    linkResources(home.path());
    QProcess vistrel;
    vistrel.setProcessEnvironment(vistrelEnvironment(home.path(), runtime.path(), QStringLiteral("offscreen")));
    vistrel.start(kVistrel, { QStringLiteral("--quit-at-login") });
    ASSERT_TRUE(vistrel.waitForFinished(120000));
    EXPECT_EQ(vistrel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vistrel.exitCode(), 0);

    const QString output = QString::fromLocal8Bit(vistrel.readAllStandardError());
    qsizetype at = 0;
    for (const char *line : { "CMainIni::saveData before", "CFuncWidgetManager::UnInstance before",
             "CModelManager::UnInstance before", "CModelManager::UnInstance after" }) {
        const qsizetype found = output.indexOf(QLatin1String(line), at);
        EXPECT_GE(found, at) << line << " missing or out of order in:\n" << output.toStdString();
        if (found >= 0)
            at = found + 1;
    }
    // saveData wrote the cached interface and alarm keys.
    const CIniFile settings(home.filePath(QStringLiteral("config.ini")));
    for (const char *key : { "GUI/width", "GUI/windowstatus", "Local/language", "AlarmGlobal/MotionDetect" })
        EXPECT_TRUE(settings.Contains(QLatin1String(key))) << key;
    // The single-instance lock goes with the program.
    EXPECT_TRUE(QDir(home.path()).entryList({ QStringLiteral("SystemObject_*") }, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(runtime.path()).entryList({ QStringLiteral("SystemObject_*") }, QDir::Files).isEmpty());
}

// Another program's window may close while the probe looks at it: the look
// fails, and the test program goes on (Xlib's own handler would end it).
TEST(Startup, ProbeOutlivesAWindowThatIsGone)
{
    QString why;
    if (!CXvfbDisplay::Ensure(why))
        GTEST_SKIP() << why.toStdString();
    CXWindowProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    const unsigned long gone = 0x3fffffff;
    EXPECT_FALSE(probe.IsTranslucent(gone));
    EXPECT_TRUE(probe.ViewableWindowsOf(0).empty());
}

// A second copy on the same data folder, started while the first waits at its
// log-in, shows its message box and, once that is closed, ends with 0; the
// first goes on running. The runtime folders differ, as they do between two
// runs of scripts/run.
TEST(Startup, SecondCopyOnTheSameDataFolderShowsItsBoxAndEnds)
{
    QString why;
    if (!CXvfbDisplay::Ensure(why))
        GTEST_SKIP() << why.toStdString();
    CXWindowProbe probe;
    ASSERT_TRUE(probe.IsOpen());
    QTemporaryDir home;
    QTemporaryDir runtime;
    QTemporaryDir secondRuntime;
    ASSERT_TRUE(home.isValid() && runtime.isValid() && secondRuntime.isValid());
    linkResources(home.path());

    QProcess first;
    first.setProcessEnvironment(vistrelEnvironment(home.path(), runtime.path(), QStringLiteral("xcb")));
    first.start(kVistrel, {});
    ASSERT_TRUE(first.waitForStarted());
    // Its log-in dialog shows once it holds the instance lock.
    ASSERT_FALSE(probe.WaitForWindowsOf(first.processId(), 60000).empty()) << first.readAllStandardError().constData();

    QProcess second;
    second.setProcessEnvironment(vistrelEnvironment(home.path(), secondRuntime.path(), QStringLiteral("xcb")));
    second.start(kVistrel, {});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_FALSE(probe.WaitForWindowsOf(second.processId(), 60000).empty());
    EXPECT_EQ(second.state(), QProcess::Running); // the box waits for its answer
    // The box's windows (the dimming dialog and its panel) may show one after
    // the other: each is asked to close until the copy ends.
    bool closed = false;
    QElapsedTimer waited;
    waited.start();
    while (second.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        for (unsigned long window : probe.ViewableWindowsOf(second.processId()))
            closed = probe.Close(window) || closed;
        second.waitForFinished(100);
    }
    ASSERT_TRUE(closed);
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// Another data folder is another client: both run side by side.
TEST(Startup, CopiesOnDifferentDataFoldersRunSideBySide)
{
    QTemporaryDir home;
    QTemporaryDir secondHome;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && secondHome.isValid() && runtime.isValid());
    linkResources(home.path());
    linkResources(secondHome.path());
    QProcess first;
    first.setProcessEnvironment(vistrelEnvironment(home.path(), runtime.path(), QStringLiteral("offscreen")));
    first.start(kVistrel, {});
    ASSERT_TRUE(first.waitForStarted());
    // It holds its lock once the file names its pid.
    const QString firstLock = home.filePath(QStringLiteral("SystemObject_Vistrel.lock"));
    ASSERT_TRUE(waitUntil([&] { return CSingleInstance::holderPid(firstLock) == first.processId(); }, 60000));

    // The second reaches its log-in too and is ended at once there.
    QProcess second;
    second.setProcessEnvironment(vistrelEnvironment(secondHome.path(), runtime.path(), QStringLiteral("offscreen")));
    second.start(kVistrel, { QStringLiteral("--quit-at-login") });
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QDir(secondHome.filePath(QStringLiteral("data"))).exists()) << "it went past the instance check";
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}
