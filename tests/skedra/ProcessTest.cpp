// The program Skedra on the real library: whom it logs in from its command
// line and config.ini, what it reports in Skedra/RunStatus, how it stops on 7
// and on a signal to end, and refuses a second copy, and, with the simulator,
// that it records a scheduled channel and alarms until it is stopped (and
// starts nothing as it stops), and says so when no disk is chosen to record
// on or the chosen one has less free room than the reserve.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "TestPaths.h"
#include "core/PasswordCipher.h"
#include "platform/CIniFile.h"
#include "tesralink/TesraLink.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The built-in administrator's first password: an administrator logs in with
// one only.
const char kAdminPassword[] = "skedra-admin";

class SkedraProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ini().SetString(QStringLiteral("Security/DefaultAdminPassword"), kAdminPassword));
        // What a start as "admin" stores, which a start without arguments uses.
        QString stored;
        ASSERT_TRUE(encipherSecret(QString::fromLatin1(kAdminPassword), &stored));
        ASSERT_TRUE(ini().SetString(QStringLiteral("Skedra/UserName"), QStringLiteral("admin")));
        ASSERT_TRUE(ini().SetString(QStringLiteral("Skedra/Password"), stored));
    }
    void TearDown() override
    {
        for (auto &p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    CIniFile ini() const { return CIniFile(home.FilePath(QStringLiteral("config.ini"))); }
    int runStatus() const { return ini().Int(QStringLiteral("Skedra/RunStatus"), -99); }

    // Started as "admin" with his password, as Vistrel starts it.
    QProcess *startAdmin()
    {
        return start({ QStringLiteral("admin"), QStringLiteral("--password-stdin") },
            QByteArray(kAdminPassword) + QByteArray("\n"));
    }
    QProcess *start(const QStringList &arguments, const QByteArray &input = QByteArray(), bool restarted = false)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESRA_HOME"), home.Path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The tray tip is reported on a debug line, off unless switched on.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("skedra.debug=true"));
        if (restarted)
            env.insert(QStringLiteral("TESRA_SKEDRA_RESTARTED"), QStringLiteral("1"));
        process->setProcessEnvironment(env);
        process->start(TestPaths::BuildFile(SKEDRA_PATH), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        if (!input.isNull()) {
            // Without an event loop the data only goes out while waiting for it.
            process->write(input);
            process->waitForBytesWritten(5000);
            process->closeWriteChannel();
        }
        processes.push_back(std::move(process));
        return processes.back().get();
    }
    // Waits for a log-in result (3, 4 or 5) in the key.
    int waitForLogin(QProcess *process)
    {
        int status = runStatus();
        PumpEvents(
            [&] {
                status = runStatus();
                return status == 3 || status == 4 || status == 5 || process->state() != QProcess::Running;
            },
            20s);
        return status;
    }
    // Writes 7 and waits for the end; the milliseconds it took, -1 when it had
    // not ended after 10 s. How fast it ends is left to measurements: under
    // the sanitizers the 2 s wait for late events and the library's shut-down
    // take longer.
    qint64 stop(QProcess *process)
    {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(ini().SetInt(QStringLiteral("Skedra/RunStatus"), 7));
        if (!process->waitForFinished(10000))
            return -1;
        return timer.elapsed();
    }
    QString errors(QProcess *process) { return QString::fromUtf8(process->readAllStandardError()); }
    // What a program that ended badly left: the end of its output and the
    // crash handler's report, when it wrote one.
    std::string crashReport(QProcess *process)
    {
        QFile dump(home.FilePath(QStringLiteral("CrashDumpFile.dmp")));
        const QByteArray report = dump.open(QIODevice::ReadOnly) ? dump.readAll() : QByteArray("(no crash report)");
        return (errors(process).right(4000) + QLatin1Char('\n') + QString::fromUtf8(report)).toStdString();
    }

    // Adds a user through the library, as Vistrel's users page does.
    void addUser(const char *name, const char *password, int rights)
    {
        ASSERT_EQ(Tesra_Client_Init(0, nullptr, 0, 0), 0);
        ASSERT_EQ(Tesra_Client_UserLogin("admin", kAdminPassword, 0, ""), 1);
        EXPECT_GT(Tesra_Client_AddUser(name, password, rights), 0);
        Tesra_Client_UnInit();
    }

    // The simulator's first device as a schedule channel with one period a
    // day from 0 to end of kind (4 Normal, 2 motion), as Vistrel's record-plan
    // page stores it; the device id. The library is left shut down.
    struct Plan
    {
        int channel;
        int stream; // 0 main, 1 sub
        int kind;
        int end;
    };
    int storePlans(const CDevsimFixture &sim, std::initializer_list<Plan> plans)
    {
        EXPECT_EQ(Tesra_Client_Init(0, nullptr, 0, 0), 0);
        EXPECT_EQ(Tesra_Client_UserLogin("admin", kAdminPassword, 0, ""), 1);
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        const int device
            = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "dev-pw", 0, "Hall", 0, 0, 2, 1);
        EXPECT_GT(device, 0);
        int slot = 0;
        for (const Plan &plan : plans) {
            Tesra_SkedraDeviceInfo entry {};
            entry.ID = ++slot;
            entry.DeviceID = device;
            std::strcpy(entry.Name, "Hall");
            std::strncpy(entry.Address, d.address.c_str(), sizeof entry.Address - 1);
            entry.Port = d.port;
            std::strcpy(entry.UserName, "admin");
            std::strcpy(entry.Password, "dev-pw");
            entry.RecordChannel = plan.channel;
            entry.StreamType = plan.stream;
            entry.DeviceType = 2;
            EXPECT_TRUE(Tesra_Client_AddSkedraDevice(entry));
            for (int day = 0; day < 7; ++day) {
                Tesra_SkedraTimeInfo time {};
                time.DeviceID = device;
                time.Channel = plan.channel;
                time.WeekDay = day;
                time.PeriodNum = 1;
                time.Period[0] = Tesra_SkedraPeriod { plan.kind, 0, plan.end };
                EXPECT_TRUE(Tesra_Client_AddSkedraTime(&time));
            }
        }
        Tesra_Client_UnInit();
        return device;
    }
    // "Disk Set" of the user "admin".
    CIniFile userIni() const { return CIniFile(home.FilePath(QStringLiteral("data/users/admin/config.ini"))); }
    void chooseDisks(const QString &disks) { ASSERT_TRUE(userIni().SetString(QStringLiteral("Skedra/DiskNo"), disks)); }
    int noRecordReason() const { return ini().Int(QStringLiteral("Skedra/NoRecordReason"), -99); }
    static bool startSimulator(CDevsimFixture &sim)
    {
        const QJsonObject deviceConfig {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", "dev-pw" } } } },
            { "analogChannels", 4 }, { "channelDefaults", QJsonObject { { "audio", false } } }
        };
        std::string error;
        const bool started = sim.Start(QJsonObject { { "devices", QJsonArray { deviceConfig } } }, &error);
        EXPECT_TRUE(started) << error;
        return started;
    }

    CTempHome home;
    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(SkedraProcess, WhomItLogsInAndWhatItReports)
{
    addUser("viewer", "view-pw", TESRA_RIGHT_MONITOR | TESRA_RIGHT_PLAYBACK);
    struct Case
    {
        QStringList arguments;
        QByteArray input;
        int status;
        const char *tip;
    };
    const QString stdinFlag = QStringLiteral("--password-stdin");
    ASSERT_TRUE(ini().Remove(QStringLiteral("Skedra/UserName")));
    ASSERT_TRUE(ini().Remove(QStringLiteral("Skedra/Password")));
    const Case cases[] = {
        // No arguments and nothing stored: "admin" with an empty password,
        // which no administrator logs in with.
        { {}, QByteArray(), 3, "Vistrel-Skedra:Login Failed" },
        { { QStringLiteral("admin") }, QByteArray(), 3, "Vistrel-Skedra:Login Failed" },
        { { QString(), QStringLiteral("x") }, QByteArray(), 3, "Vistrel-Skedra:Login Failed" },
        { { QStringLiteral("admin"), stdinFlag }, QByteArray(kAdminPassword) + "\n", 5,
            "Vistrel-Skedra:Login Success" },
        { { QStringLiteral("viewer"), stdinFlag }, QByteArray("view-pw\n"), 4,
            "Vistrel-Skedra:Login Success(No Power)" },
        // A password on the command line is ignored.
        { { QStringLiteral("viewer"), QStringLiteral("view-pw") }, QByteArray(), 3, "Vistrel-Skedra:Login Failed" },
        { { QStringLiteral("viewer"), stdinFlag }, QByteArray("wrong\n"), 3, "Vistrel-Skedra:Login Failed" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const QString storedBefore = ini().String(QStringLiteral("Skedra/UserName"));
        QProcess *skedra = start(c.arguments, c.input);
        EXPECT_EQ(waitForLogin(skedra), c.status);
        const qint64 took = stop(skedra);
        const QString output = errors(skedra);
        EXPECT_GE(took, 0);
        EXPECT_EQ(skedra->exitCode(), 0);
        EXPECT_EQ(runStatus(), 0);
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.tip))) << output.toStdString();
        if (c.status == 3)
            EXPECT_EQ(ini().String(QStringLiteral("Skedra/UserName")), storedBefore);
        else
            EXPECT_EQ(ini().String(QStringLiteral("Skedra/UserName")),
                c.arguments.value(0).isEmpty() ? QStringLiteral("admin") : c.arguments.value(0));
    }
    // The stored password is enciphered, and a start without arguments uses it.
    QString plain;
    ASSERT_TRUE(decipherSecret(ini().String(QStringLiteral("Skedra/Password")), &plain));
    EXPECT_EQ(plain, QStringLiteral("view-pw"));
    QProcess *skedra = start({});
    EXPECT_EQ(waitForLogin(skedra), 4);
    EXPECT_GE(stop(skedra), 0);
}

TEST_F(SkedraProcess, ASecondCopyIsRefused)
{
    QProcess *first = startAdmin();
    ASSERT_EQ(waitForLogin(first), 5);

    // Started with a user (as Vistrel does): ends at once, silently, and the
    // key keeps the running copy's value.
    QProcess *second = startAdmin();
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(runStatus(), 5);

    // Started by hand: the "is running" box waits for the operator.
    QProcess *third = start({});
    EXPECT_FALSE(third->waitForFinished(1500));
    EXPECT_EQ(runStatus(), 5);
    third->kill();
    third->waitForFinished(5000);

    EXPECT_GE(stop(first), 0);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(runStatus(), 0);
}

// The copy an account switch starts waits for its predecessor's lock.
TEST_F(SkedraProcess, TheCopyAnAccountSwitchStartsWaitsForTheLock)
{
    QProcess *old = startAdmin();
    ASSERT_EQ(waitForLogin(old), 5);
    QProcess *next = start({}, QByteArray(), true);
    // A copy that does not wait would end at once, as a refused one does:
    // a grace in which it would have ended.
    EXPECT_FALSE(next->waitForFinished(300));
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_GE(stop(old), 0);
    ASSERT_TRUE(PumpEvents([&] { return runStatus() == 5; }, 10s));
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_GE(stop(next), 0);
    EXPECT_EQ(next->exitCode(), 0);
}

namespace {

// Every file below the folder with its size.
QMap<QString, qint64> filesBelow(const QString &folder)
{
    QMap<QString, qint64> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, QFileInfo(path).size());
    }
    return files;
}

} // namespace

// Channel 1 is scheduled Normal all week, channel 2 motion: Skedra logs the
// device in by itself, records channel 1 at once and channel 2 on an alarm,
// and closes both when it is told to stop.
TEST_F(SkedraProcess, RecordsTheScheduleAndAlarmsUntilStopped)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "starts processes";
#endif
    CDevsimFixture sim;
    ASSERT_TRUE(startSimulator(sim));
    const QString disk = home.FilePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    storePlans(sim, { { 0, 1, 4, 86400 }, { 1, 1, 2, 86400 } });
    chooseDisks(disk);

    QProcess *skedra = start({});
    ASSERT_EQ(waitForLogin(skedra), 5);

    // The Normal channel's file appears and grows.
    QString normal;
    ASSERT_TRUE(PumpEvents(
        [&] {
            const auto files = filesBelow(disk);
            for (auto it = files.begin(); it != files.end(); ++it) {
                if (it.value() > 0)
                    normal = it.key();
            }
            return !normal.isEmpty();
        },
        30s))
        << errors(skedra).toStdString();
    const qint64 first = QFileInfo(normal).size();
    EXPECT_TRUE(PumpEvents([&] { return QFileInfo(normal).size() > first; }, 10s));

    // A motion alarm on channel 2 adds its recording.
    const int before = filesBelow(disk).size();
    int delivered = 0;
    ASSERT_TRUE(sim.InjectAlarm(0, 1, 4, 1, &delivered));
    EXPECT_TRUE(PumpEvents([&] { return filesBelow(disk).size() > before; }, 15s));

    // The stop starts nothing: no schedule pass or alarm opens a new file
    // while Skedra ends.
    const QStringList recorded = filesBelow(disk).keys();
    const qint64 took = stop(skedra);
    EXPECT_GE(took, 0);
    EXPECT_EQ(skedra->exitCode(), 0) << crashReport(skedra);
    EXPECT_EQ(runStatus(), 0);
    // Nothing records any more: a grace in which a recording left running
    // would grow its file.
    const auto closed = filesBelow(disk);
    // (A file too small to keep is removed as it closes.)
    for (const QString &file : closed.keys())
        EXPECT_TRUE(recorded.contains(file)) << file.toStdString() << " was started by the stop";
    QThread::msleep(1500);
    EXPECT_EQ(filesBelow(disk), closed);
    sim.Stop();
}

// A signal to end (SIGTERM from a script or a system shut-down, Ctrl-C, a
// hang-up) ends Skedra as a stop from the page does, down to the 0 in the key:
// a 5 left behind would show a Skedra running that is not. Scripts send
// SIGTERM again while they wait for the end; that changes nothing.
TEST_F(SkedraProcess, ASignalToEndStopsItAsAStopDoes)
{
    const struct
    {
        int signal;
        bool again;
        const char *name;
    } cases[] = {
        { SIGTERM, false, "SIGTERM" },
        { SIGTERM, true, "SIGTERM again while it ends" },
        { SIGINT, false, "SIGINT" },
        { SIGHUP, false, "SIGHUP" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess *skedra = startAdmin();
        ASSERT_EQ(waitForLogin(skedra), 5);
        const pid_t pid = pid_t(skedra->processId());
        ASSERT_EQ(::kill(pid, c.signal), 0);
        QByteArray output;
        if (c.again) {
            // Its line once it has taken the first one.
            skedra->setReadChannel(QProcess::StandardError);
            while (!output.contains("- stopping") && skedra->waitForReadyRead(20000))
                output += skedra->readAllStandardError();
            ASSERT_TRUE(output.contains("- stopping")) << output.constData();
            ASSERT_EQ(::kill(pid, c.signal), 0);
        }
        ASSERT_TRUE(skedra->waitForFinished(20000));
        output += skedra->readAllStandardError();
        EXPECT_EQ(skedra->exitStatus(), QProcess::NormalExit) << output.constData();
        EXPECT_EQ(skedra->exitCode(), 0);
        EXPECT_EQ(runStatus(), 0);
    }
}

// A user with an all-day Normal plan for channel 1's main stream and no disk
// chosen in "Disk Set": the library records only on a chosen disk, so nothing
// is recorded, and Skedra says so (tool tip, toast, log) instead of running
// silently. With a disk chosen, the next start records the channel on it.
TEST_F(SkedraProcess, WithoutAChosenDiskItSaysItRecordsNothing)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "starts processes";
#endif
    CDevsimFixture sim;
    ASSERT_TRUE(startSimulator(sim));
    // The record-plan page's all-day Normal period.
    storePlans(sim, { { 0, 0, 4, 86399 } });
    QProcess *skedra = startAdmin();
    ASSERT_EQ(waitForLogin(skedra), 5);
    EXPECT_GE(stop(skedra), 0);
    QString output = errors(skedra);
    EXPECT_TRUE(output.contains(QStringLiteral("Vistrel-Skedra:Login Success(No Disk)"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("no disk chosen in \"Disk Set\" for \"admin\" - nothing is recorded")))
        << output.toStdString();

    const QString disk = home.FilePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    chooseDisks(disk);
    skedra = startAdmin();
    ASSERT_EQ(waitForLogin(skedra), 5);
    QString file;
    ASSERT_TRUE(PumpEvents(
        [&] {
            const auto files = filesBelow(disk);
            file = files.isEmpty() ? QString() : files.firstKey();
            return !file.isEmpty() && files.first() > 0;
        },
        30s))
        << errors(skedra).toStdString();
    EXPECT_TRUE(file.startsWith(disk + QStringLiteral("/Records/Skedra/"))) << file.toStdString();
    EXPECT_GE(stop(skedra), 0);
    output = errors(skedra);
    EXPECT_TRUE(output.contains(QStringLiteral("Vistrel-Skedra:Login Success\n"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("No Disk")));
    sim.Stop();
}

// The chosen disk has less free room than Skedra/DiskReserveSpace: the library
// records nothing, and Skedra says so in its tool tip, a toast and its log,
// and tells the record-plan page why (Skedra/NoRecordReason 3) next to its
// 5. Once the reserve leaves room the schedule records, and it says that too.
TEST_F(SkedraProcess, BelowItsReserveItSaysItRecordsNothing)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "starts processes";
#endif
    CDevsimFixture sim;
    ASSERT_TRUE(startSimulator(sim));
    storePlans(sim, { { 0, 1, 4, 86400 } });
    const QString disk = home.FilePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    chooseDisks(disk);
    // More than any disk holds: the temporary disk is below it.
    ASSERT_TRUE(userIni().SetInt(QStringLiteral("Skedra/DiskReserveSpace"), 1000000));

    QProcess *skedra = start({});
    ASSERT_EQ(waitForLogin(skedra), 5);
    ASSERT_TRUE(PumpEvents([&] { return noRecordReason() == 3; }, 20s)) << errors(skedra).toStdString();
    EXPECT_EQ(runStatus(), 5);
    EXPECT_TRUE(filesBelow(disk).isEmpty());

    ASSERT_TRUE(userIni().SetInt(QStringLiteral("Skedra/DiskReserveSpace"), 0));
    ASSERT_TRUE(PumpEvents(
        [&] {
            const auto files = filesBelow(disk);
            return noRecordReason() == 0 && !files.isEmpty() && files.first() > 0;
        },
        30s));
    EXPECT_GE(stop(skedra), 0);
    EXPECT_EQ(noRecordReason(), 0);
    const QString output = errors(skedra);
    const int noRoom = output.indexOf(QStringLiteral("Vistrel-Skedra:Login Success(No Room)"));
    const int again = output.lastIndexOf(QStringLiteral("Vistrel-Skedra:Login Success\n"));
    EXPECT_GE(noRoom, 0) << output.toStdString();
    EXPECT_GT(again, noRoom) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("have less free room than the reserve of 1000000 GB - nothing is "
                                               "recorded")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("has room again - recording"))) << output.toStdString();
    sim.Stop();
}
