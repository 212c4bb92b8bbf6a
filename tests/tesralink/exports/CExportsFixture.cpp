/*
 * Starts the library afresh for a test, on a config.ini written beforehand, and supplies the steps
 * the tests share. Each start hands the library the recorder's callback, and the log-in helpers
 * wait on what that recorder collects instead of sleeping. The tests can log in, restart the
 * library on the same data folder, touch users.db from outside, open play windows and post plan
 * messages. The order in SetUp and TearDown matters: configuration before Init, windows destroyed
 * after UnInit.
 */
#include "CExportsFixture.h"

#include "TestPaths.h"
#include "core/CAppThread.h"
#include "core/CDataCenter.h"
#include "modules/LogicMsg.h"
#include "modules/LogicMsgViews.h"
#include "platform/CIniFile.h"
#include "util/CLibSettings.h"
#include "util/CRecordClock.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

void CExportsFixture::SetUp()
{
    EnsureTestApplication();
    // No pings and no log-in queue unless a test asks for them.
    WriteAppConfig(setupConfig);
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), clientType), 0);
}

void CExportsFixture::TearDown()
{
    Tesra_Client_UnInit();
    // The library was given these windows' handles in Window(), so they must outlive its shutdown.
    windows.clear();
}

void CExportsFixture::WriteAppConfig(const QString &text)
{
    QFile file(home.FilePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString content = QStringLiteral("[Local]\n");
    // This default goes before the text, while [Local] is still the open section; the text may
    // open others. The check is a plain substring search over the whole text.
    if (!text.contains(QLatin1String("autoConnectDevice")))
        content += QStringLiteral("autoConnectDevice=false\n");
    content += text;
    ASSERT_TRUE(home.Silent().Valid());
    // A section the text already has is left entirely to it: a test that passes
    // "[Cloud]\nAdministerLocalUsers=true\n" gets no Url line added.
    if (!text.contains(QLatin1String("DiscoveryAddresses")))
        content += QStringLiteral("\n[LanSearch]\nDiscoveryAddresses=%1\n").arg(home.Silent().DiscoveryList());
    if (!text.contains(QLatin1String("[Cloud]")))
        content += QStringLiteral("\n[Cloud]\nUrl=%1\n").arg(home.Silent().CloudUrl());
    file.write(content.toUtf8());
}

void CExportsFixture::LogIn(const char *name, const char *password, int kind, const char *server)
{
    // The load event of an earlier log-in must not satisfy the wait below.
    events.Clear();
    ASSERT_EQ(Tesra_Client_UserLogin(name, password, kind, server), 1);
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, 10s));
}

bool CExportsFixture::OtherProcess(const QString &statement, const QVariantList &values)
{
    bool done = false;
    {
        // The inner block destroys the query and the connection before removeDatabase, because Qt
        // wants no object still using a connection when its name is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-process"));
        db.setDatabaseName(home.FilePath(QStringLiteral("data/users/users.db")));
        QSqlQuery q(db);
        if (db.open() && q.prepare(statement)) {
            for (const QVariant &value : values)
                q.addBindValue(value);
            // A statement that runs but changes no row, or several, counts as failed.
            done = q.exec() && q.numRowsAffected() == 1;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-process"));
    return done;
}

std::unique_ptr<CChildProgram> CExportsFixture::HoldUsers(QStringList options)
{
    auto holder = std::make_unique<CChildProgram>();
    options << home.FilePath(QStringLiteral("data/users/users.db"));
    // The database path goes last, after the options. ADD_FAILURE is used because GoogleTest's
    // ASSERT macros need a function that returns void.
    if (!StartAndAwait(*holder, TestPaths::BuildFile(STORE_HOLDER_PATH), options, "held")) {
        ADD_FAILURE() << holder->Errors();
        return nullptr;
    }
    return holder;
}

void CExportsFixture::Restart()
{
    Tesra_Client_UnInit();
    // Cleared between the two runs, so that events of the old run, its shutdown included, are not
    // taken for those of the new one. Nobody is logged in afterwards.
    events.Clear();
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), clientType), 0);
}

int CExportsFixture::AddAndLogIn(
    const std::string &address, int port, const char *password, int vendor, const std::string &name)
{
    const int id
        = Tesra_Client_AddDeviceByIP(address.c_str(), port, "admin", password, vendor, name.c_str(), 0, 0, 2, 1);
    EXPECT_GT(id, 0);
    EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    // Matching on the id keeps another device's log-in from ending the wait.
    EXPECT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id && e.v[2] >= 1;
        },
        15s));
    return id;
}

QWidget *CExportsFixture::Window(int wnd, int kind)
{
    // operator[] makes an empty entry for a new number, and the reference lets the window be
    // stored straight into it.
    std::unique_ptr<QWidget> &window = windows[wnd];
    if (!window) {
        window = MakeTestWindow(320, 180);
        window->show();
        EXPECT_EQ(Tesra_Client_CreatePlayWindow(wnd, WindowHandle(window.get()), kind), 0);
    }
    return window.get();
}

Tesra_DeviceInfo CExportsFixture::Device(int id)
{
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    device.DeviceID = id;
    return device;
}

void CExportsFixture::RecordOnRoomyDisk(const QString &disk, const QString &alarms)
{
    ASSERT_TRUE(QDir().mkpath(disk));
    // Reports 64 GiB (64 << 30 = 68719476736 bytes) as both free and total, whatever the real disk
    // has.
    CRecordClock::SetDiskSource([](const QString &, int64_t *freeBytes, int64_t *totalBytes) {
        *freeBytes = *totalBytes = int64_t(64) << 30;
        return true;
    });
    if (clientType == 1) {
        CIniFile ini(CLibSettings::ConfigPathIn(CDataCenter::UserFolder()));
        ASSERT_TRUE(ini.SetString(QStringLiteral("Skedra/DiskNo"), disk));
        ASSERT_TRUE(ini.SetString(QStringLiteral("Skedra/DiskReserveSpace"), QStringLiteral("1")));
    } else {
        Tesra_RecordSettingsInfo settings;
        settings.ReservedSpace = 100;
        settings.PackTime = 30;
        settings.Disks = { disk.toStdString() };
        ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    }
    ASSERT_TRUE(QDir().mkpath(alarms));
    QByteArray path = alarms.toLocal8Bit();
    path.resize(TESRA_PATH_SIZE);
    ASSERT_EQ(Tesra_Client_AlarmRecordPath(path.data(), 1), 1);
}

void CExportsFixture::PostPlan(int id, int device, int channel, int window, const QString &folder)
{
    LogicMsg message;
    message.Id() = id;
    message.Kind() = LOGIC_MSG_REQUEST;
    LiveRecordRequest request;
    request.device = device;
    request.channel = channel;
    request.window = window;
    request.To(message);
    // At most 255 bytes of the folder are copied, counted in the local 8-bit encoding.
    std::strncpy(message.Payload(), folder.toLocal8Bit().constData(), 255);
    CAppThread::Post(message);
}

int CExportsFixture::CountOf(int type, int subType, int wnd) const
{
    int count = 0;
    for (const TestEvent &e : events.Events())
        count += e.type == type && e.subType == subType && e.v[2] == wnd ? 1 : 0;
    return count;
}

// Events recorded before the call count too, so clear the recorder first to wait for new ones. An
// empty window list is satisfied at once.
bool CExportsFixture::WaitEach(int type, int subType, const std::vector<int> &wnds, std::chrono::milliseconds timeout)
{
    return PumpEvents(
        [&] {
            for (int wnd : wnds) {
                if (CountOf(type, subType, wnd) == 0)
                    return false;
            }
            return true;
        },
        timeout);
}
