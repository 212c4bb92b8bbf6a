// The login module with an adapter of the test's own: what a log-in writes
// back, one log-in of a device at a time, the retry rules, alarms from the
// device-message callback, and the live windows of a device that is lost or
// cannot be logged in.
#include "CExportsFixture.h"
#include "CFakeAdapter.h"
#include "LoginTestSupport.h"
#include "adapters/SocketFactory.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"
#include "modules/CLoginDeviceMdl.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct LoginModule : CExportsFixture
{
    std::shared_ptr<CFakeAdapter> fake = std::make_shared<CFakeAdapter>();

    void SetUp() override
    {
        replaceSocketInterface(0, fake);
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
    void TearDown() override
    {
        fake->OpenGate();
        fake->OpenLogoutGate();
        CExportsFixture::TearDown();
        replaceSocketInterface(0, nullptr);
    }

    // A device of the maker's family that logs in by serial (no ping first).
    int AddDevice(const char *name)
    {
        const std::string idText = std::string("SN") + name + "_02:00:00:00:00:01";
        const int id = Tesra_Client_AddDeviceByID(idText.c_str(), "admin", "", 0, name, 0);
        EXPECT_GT(id, 0);
        EXPECT_EQ(Record(id).LoginType, 2);
        return id;
    }
    static Tesra_DeviceInfo Record(int id) { return DeviceRecord(id); }
    static CLoginDeviceMdl *Module() { return RunningLoginModule(); }
    // The log-in state event of the device with this status.
    bool WaitLoginEvent(int id, int status, std::chrono::milliseconds timeout = 5s)
    {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                    && e.v[2] == status;
            },
            timeout);
    }
    int LogInDevice(int id)
    {
        EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
        EXPECT_TRUE(WaitLoginEvent(id, 1));
        return Record(id).LoginHandle;
    }
    // Another connection holding the device database: a log-in that brings a
    // new channel count (the fake's) waits at the write of the device's row,
    // after the record names the new session, until Release().
    struct HeldDatabase
    {
        explicit HeldDatabase(const CTempHome &home)
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
            db.setDatabaseName(home.FilePath(QStringLiteral("data/users/admin/devices.db")));
            EXPECT_TRUE(db.open());
            EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        ~HeldDatabase() { Release(); }
        void Release()
        {
            if (!QSqlDatabase::contains(kName))
                return;
            {
                QSqlDatabase db = QSqlDatabase::database(kName);
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(kName);
        }
        static inline const QString kName = QStringLiteral("held");
    };
    // A live window as an opening leaves it: bound to the channel and playing.
    static void MarkPlaying(int window, int id, int channel)
    {
        CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
        slot->SetDeviceID(id);
        slot->SetChannel(channel);
        slot->SetStreamType(1);
        slot->SetOpenRequest(1);
        slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
        slot->SetPlayKind(CPlayWndInfo::KIND_LIVE);
    }
};

// One alarm record of the device: channel, event, status, local date and time.
std::vector<char> AlarmRecord(int channel, int status, const QDateTime &when, int length = 172)
{
    std::vector<char> data(static_cast<size_t>(length), 0);
    const int32_t words[] = { channel, 4, status, when.date().year(), when.date().month(), when.date().day(), 77,
        when.time().hour(), when.time().minute(), when.time().second(), 9 };
    std::memcpy(data.data(), words, std::min(sizeof(words), data.size()));
    return data;
}

} // namespace

TEST_F(LoginModule, LoginWritesBackOnlyWhatTheAdapterFilledIn)
{
    const int id = AddDevice("Cam");
    fake->SucceedWith(8);
    fake->CloseGate();
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    ASSERT_TRUE(fake->WaitForLogins(1, 5s));

    // An edit of a field the log-in does not own, while the device logs in.
    Tesra_DeviceInfo edited = Record(id);
    std::strcpy(edited.Name, "Gate Cam");
    edited.GroupID = Record(id).GroupID;
    ASSERT_EQ(Tesra_Client_EditDevice(id, &edited), 0);
    fake->OpenGate();
    ASSERT_TRUE(WaitLoginEvent(id, 1));

    const Tesra_DeviceInfo after = Record(id);
    EXPECT_STREQ(after.Name, "Gate Cam");
    EXPECT_EQ(after.AnalogChan, 8);
    EXPECT_STREQ(after.DeviceInfoText, "FakeModel");
    EXPECT_EQ(after.LoginHandle, fake->LastHandle());
    EXPECT_EQ(after.Status, 1);
}

TEST_F(LoginModule, ALoginFieldEditedDuringALoginLogsInAgainWithoutWaiting)
{
    const int id = AddDevice("Cam");
    fake->CloseGate();
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    ASSERT_TRUE(fake->WaitForLogins(1, 5s));

    Tesra_DeviceInfo edited = Record(id);
    std::strcpy(edited.Password, "changed");
    auto edit = std::async(std::launch::async, [&] { return Tesra_Client_EditDevice(id, &edited); });
    // The export does not wait for the log-in under way.
    ASSERT_EQ(edit.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(edit.get(), 0);
    fake->OpenGate();

    // The session of the old password goes; the new one logs in.
    ASSERT_TRUE(fake->WaitForLogins(2, 5s));
    ASSERT_TRUE(Eventually([&] { return Record(id).LoginHandle == fake->LastHandle(); }));
    const std::vector<int> logouts = fake->Logouts();
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_NE(logouts[0], fake->LastHandle());
    EXPECT_EQ(fake->LastPassword(), "changed");
    EXPECT_EQ(CDataCenter::Instance()->GetDeviceLoginState(id), 2);
}

// The operator puts a refused password right while a log-in with the old
// one is under way (the host's request or the relogin worker's): the
// device's refusal answers a password no longer stored, so the host does not
// hear it; the device is asked again at once with the new one and keeps that
// one session (the edit's own log-in finds it done).
TEST_F(LoginModule, APasswordPutRightDuringALoginWithTheOldOneLogsInWithTheNewOne)
{
    fake->AcceptOnly("right");
    for (const bool worker : { false, true }) {
        SCOPED_TRACE(worker ? "relogin worker" : "host request");
        const int id = AddDevice(worker ? "Worker" : "Request");
        ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
        ASSERT_TRUE(WaitLoginEvent(id, -7));
        const int logins = fake->Logins();
        fake->CloseGate();
        if (worker)
            CMessageCenter::Instance()->GetLogicMdl()->AddReloginDevice(id);
        else
            ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
        ASSERT_TRUE(fake->WaitForLogins(logins + 1, 5s));
        events.Clear();
        Tesra_DeviceInfo edited = Record(id);
        std::strcpy(edited.Password, "right");
        ASSERT_EQ(Tesra_Client_EditDevice(id, &edited), 0);
        fake->OpenGate();

        ASSERT_TRUE(WaitLoginEvent(id, 1));
        ASSERT_TRUE(Eventually([] { return Module()->ReloginDevices().empty(); }));
        EXPECT_FALSE(fake->WaitForLogins(logins + 3, 1s)) << "logged out and in again";
        EXPECT_EQ(fake->Logins(), logins + 2);
        EXPECT_EQ(fake->LastPassword(), "right");
        const Tesra_DeviceInfo after = Record(id);
        EXPECT_EQ(after.LoginHandle, fake->LastHandle());
        EXPECT_EQ(after.Status, 1);
        EXPECT_EQ(CDataCenter::Instance()->GetDeviceLoginState(id), 2);
        const std::vector<int> logouts = fake->Logouts();
        EXPECT_EQ(std::find(logouts.begin(), logouts.end(), after.LoginHandle), logouts.end());
        EXPECT_FALSE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                    && e.v[2] < 0;
            },
            0ms))
            << "the old password's refusal was told after the edit";
    }
}

TEST_F(LoginModule, ADeviceQueuedAgainWhileTheWorkerEndsItsLoginIsLoggedInAgain)
{
    // The relogin worker's log-in of the device has ended, and the worker is
    // still in the host's callback of its event, when the device is queued
    // again: by an edit of its password or by the loss of the new session.
    enum class Requeue { Edit, Loss };
    for (const Requeue how : { Requeue::Edit, Requeue::Loss }) {
        SCOPED_TRACE(how == Requeue::Edit ? "edit" : "loss");
        const int id = AddDevice(how == Requeue::Edit ? "Edited" : "Lost");
        const int loginsBefore = fake->Logins();
        auto held = std::make_shared<std::atomic<bool>>(false);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        events.SetReaction([id, held, released](const TestEvent &e) {
            if (e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id && e.v[2] == 1
                && !held->exchange(true))
                released.wait();
        });
        CMessageCenter::Instance()->GetLogicMdl()->AddReloginDevice(id);
        ASSERT_TRUE(Eventually([&] { return held->load(); }));
        const int first = Record(id).LoginHandle;
        ASSERT_GT(first, 0);
        if (how == Requeue::Edit) {
            Tesra_DeviceInfo edited = Record(id);
            std::strcpy(edited.Password, "changed");
            ASSERT_EQ(Tesra_Client_EditDevice(id, &edited), 0);
        } else {
            fake->FireLost(first);
        }
        ASSERT_TRUE(Eventually([&] {
            const std::list<int> queued = Module()->ReloginDevices();
            return std::find(queued.begin(), queued.end(), id) != queued.end();
        }));
        release.set_value();

        // The queueing is not lost with the end of the earlier log-in.
        ASSERT_TRUE(fake->WaitForLogins(loginsBefore + 2, 5s));
        ASSERT_TRUE(Eventually([&] {
            return Record(id).LoginHandle == fake->LastHandle()
                && CDataCenter::Instance()->GetDeviceLoginState(id) == 2;
        }));
        EXPECT_NE(fake->LastHandle(), first);
        const std::vector<int> logouts = fake->Logouts();
        EXPECT_NE(std::find(logouts.begin(), logouts.end(), first), logouts.end());
        if (how == Requeue::Edit)
            EXPECT_EQ(fake->LastPassword(), "changed");
        events.SetReaction(nullptr);
    }
}

TEST_F(LoginModule, RecordReadsOnlineOnlyOnceTheDeviceTakesOpenings)
{
    const int id = AddDevice("Cam");
    fake->SucceedWith(8);
    HeldDatabase held(home);
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    ASSERT_TRUE(fake->WaitForLogins(1, 5s));
    // A host opens video once the record reads online: the opening must not
    // be refused as offline then.
    EXPECT_FALSE(Eventually(
        [&] { return Record(id).Status >= 1 && CDataCenter::Instance()->GetDeviceLoginState(id) != 2; }, 500ms));
    held.Release();
    ASSERT_TRUE(WaitLoginEvent(id, 1, 10s));
    EXPECT_EQ(Record(id).Status, 1);
    EXPECT_EQ(CDataCenter::Instance()->GetDeviceLoginState(id), 2);
}

TEST_F(LoginModule, SessionLostWhileItsLoginFinishesIsLoggedInAgain)
{
    const int id = AddDevice("Cam");
    fake->SucceedWith(8);
    HeldDatabase held(home);
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    // The record names the new session while the log-in still writes.
    ASSERT_TRUE(Eventually([&] { return Record(id).LoginHandle > 0; }));
    const int handle = Record(id).LoginHandle;

    // The dispatcher is busy with a host callback while the session is lost,
    // so it reads the device's state only after the log-in has finished.
    std::promise<void> hostDone;
    std::shared_future<void> hostReturns = hostDone.get_future().share();
    events.SetReaction([hostReturns](const TestEvent &e) {
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PTZ_RESULT && e.v[0] == -77)
            hostReturns.wait();
    });
    std::thread prober([&] { DispatcherThread(events); });
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PTZ_RESULT, 5s));
    fake->FireLost(handle);
    held.Release();
    ASSERT_TRUE(WaitLoginEvent(id, 1));
    hostDone.set_value();
    prober.join();

    // The lost session is closed and the device logs in anew.
    ASSERT_TRUE(fake->WaitForLogins(2, 10s));
    ASSERT_TRUE(Eventually([&] { return Record(id).LoginHandle == fake->LastHandle(); }, 10s));
    EXPECT_NE(fake->LastHandle(), handle);
    EXPECT_EQ(fake->Logouts(), std::vector<int> { handle });
}

TEST_F(LoginModule, ReloginTakenBeforeALogoutLeavesTheDeviceLoggedOut)
{
    const int id = AddDevice("Cam");
    fake->SucceedWith(1);
    LogInDevice(id);
    // The user's log-out holds the device while the adapter closes the
    // session; the relogin worker takes the device meanwhile and waits.
    fake->CloseLogoutGate();
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, false), 1);
    ASSERT_TRUE(fake->WaitForLogouts(1, 5s));
    CMessageCenter::Instance()->GetLogicMdl()->AddReloginDevice(id);
    ASSERT_TRUE(Eventually([] { return Module()->ReloginDevices().empty(); }));
    fake->OpenLogoutGate();
    ASSERT_TRUE(Eventually([&] { return Record(id).LoginHandle == 0; }));
    EXPECT_FALSE(fake->WaitForLogins(2, 1500ms));
}

TEST_F(LoginModule, LoginsOfOneDeviceDoNotOverlap)
{
    const int id = AddDevice("Cam");
    fake->CloseGate();
    CMessageCenter::Instance()->GetLogicMdl()->AddReloginDevice(id);
    ASSERT_TRUE(fake->WaitForLogins(1, 5s));
    // A request of the host while the relogin worker logs the device in.
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    EXPECT_FALSE(fake->WaitForLogins(2, 1s));
    fake->OpenGate();
    ASSERT_TRUE(WaitLoginEvent(id, 1));
    // The request found the device logged in (its answer came): no second session.
    ASSERT_TRUE(Eventually([] { return CMessageCenter::Instance()->PendingCount() == 0; }));
    EXPECT_EQ(fake->Logins(), 1);
    EXPECT_EQ(fake->MostAtOnce(), 1);
    EXPECT_TRUE(fake->Logouts().empty());
}

TEST_F(LoginModule, FailuresAreRetriedUnlessTheDeviceRefusesTheAccount)
{
    struct Case
    {
        int status;
        bool retried;
    } cases[] = { { -3, true }, { -10, true }, { -7, false }, { -8, false }, { -43, false } };
    for (const Case &c : cases) {
        const int id = AddDevice(("Cam" + std::to_string(-c.status)).c_str());
        fake->FailWith(c.status);
        const int before = fake->Logins();
        CMessageCenter::Instance()->GetLogicMdl()->AddReloginDevice(id);
        ASSERT_TRUE(WaitLoginEvent(id, c.status)) << c.status;
        const auto inRetryList = [&] {
            const std::list<int> retry = Module()->UnreachableDevices();
            return std::find(retry.begin(), retry.end(), id) != retry.end();
        };
        if (c.retried)
            EXPECT_TRUE(Eventually(inRetryList)) << c.status;
        else
            EXPECT_FALSE(Eventually(inRetryList, 300ms)) << c.status;
        EXPECT_TRUE(Module()->ReloginDevices().empty());
        EXPECT_EQ(fake->Logins(), before + 1);
        // Out of the way of the next case.
        Module()->LogoutDevice(id, -1);
        Tesra_Client_RemoveDevice(id);
    }
}

TEST_F(LoginModule, AlarmsReachTheHostInOrderOnTheDispatcherThread)
{
    const int id = AddDevice("Cam");
    const int handle = LogInDevice(id);
    const std::thread::id dispatcher = DispatcherThread(events);
    const QDateTime when(QDate(2024, 3, 2), QTime(20, 15, 7), Qt::LocalTime);

    // A record shorter than the eleven values the worker reads is dropped.
    const std::vector<char> cut = AlarmRecord(5, 1, when, 40);
    fake->FireMessage(handle, 2, cut.data(), static_cast<int>(cut.size()));
    const std::vector<char> first = AlarmRecord(1, 1, when);
    const std::vector<char> second = AlarmRecord(2, 0, when.addSecs(3), 44);
    fake->FireMessage(handle, 2, first.data(), static_cast<int>(first.size()));
    fake->FireMessage(handle, 7, second.data(), static_cast<int>(second.size()));
    // Another log-in's alarms are not this device's.
    fake->FireMessage(handle + 1000, 2, first.data(), static_cast<int>(first.size()));

    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) { return e.type == TESRA_EVENT_ALARM && e.subType == TESRA_ALARM_BLUR; }, 5s));
    std::vector<TestEvent> alarms;
    for (const TestEvent &e : events.Events())
        if (e.type == TESRA_EVENT_ALARM)
            alarms.push_back(e);
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0].subType, TESRA_ALARM_MOTION);
    EXPECT_EQ(alarms[0].v[0], id);
    EXPECT_EQ(alarms[0].v[1], 1);
    EXPECT_EQ(alarms[0].v[2], when.toSecsSinceEpoch());
    EXPECT_EQ(alarms[0].v[3], 1);
    EXPECT_EQ(alarms[1].subType, TESRA_ALARM_BLUR);
    EXPECT_EQ(alarms[1].v[1], 2);
    EXPECT_EQ(alarms[1].v[2], when.toSecsSinceEpoch() + 3);
    EXPECT_EQ(alarms[1].v[3], 0);
    for (const TestEvent &e : alarms)
        EXPECT_EQ(e.thread, dispatcher);
}

TEST_F(LoginModule, WindowWaitingForALoginThatFailsIsReleased)
{
    const int id = AddDevice("Cam");
    fake->FailWith(-10);
    MarkPlaying(5, id, 1);
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);

    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CLOSED && e.v[0] == id && e.v[2] == 5;
        },
        5s));
    EXPECT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_OPENED && e.v[0] == id && e.v[5] == -10;
        },
        1s));
    int kind = -1;
    EXPECT_EQ(Tesra_Client_GetPlayStatus(5, &kind), TESRA_CLIENT_ERROR_NOT_PLAYING);
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(5));
}

TEST_F(LoginModule, LostDeviceKeepsItsWindowsBoundButNotPlaying)
{
    const int id = AddDevice("Cam");
    const int handle = LogInDevice(id);
    MarkPlaying(7, id, 2);
    // The device stays away: every new log-in fails.
    fake->FailWith(-3);
    fake->FireLost(handle);

    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, 5s));
    TestEvent closed;
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_DEVICE_LOST && e.v[2] == 7;
        },
        1s, &closed));
    EXPECT_EQ(closed.v[0], id);
    EXPECT_EQ(closed.v[1], 2);
    EXPECT_EQ(closed.v[5], 1); // the stream it played
    // The log-out handshake closed the lost session and the device is tried again.
    ASSERT_TRUE(WaitLoginEvent(id, -3));
    EXPECT_EQ(fake->Logouts(), std::vector<int> { handle });

    int kind = -1;
    EXPECT_EQ(Tesra_Client_GetPlayStatus(7, &kind), TESRA_CLIENT_ERROR_NOT_PLAYING);
    int device = 0;
    int channel = 0;
    EXPECT_EQ(Tesra_Client_GetWndChannelInfo(7, &device, &channel), 0);
    EXPECT_EQ(device, id);
    EXPECT_EQ(channel, 2);
    EXPECT_TRUE(CMessageCenter::Instance()->GetWndInfo(7)->GetReconnect());
    EXPECT_EQ(Record(id).LoginHandle, 0);
}

// A session lost because the device refuses the log-in's credentials (its
// password was changed) ends as a log-in refused so: the host sees the
// device offline and then its log-in state -7, the record keeps -7, and the
// device is not tried again until something queues it, as after a log-in
// the device refused.
TEST_F(LoginModule, SessionLostToRefusedCredentialsIsReportedAsTheLoginsRefusal)
{
    const int id = AddDevice("Cam");
    const int handle = LogInDevice(id);
    MarkPlaying(4, id, 0);
    events.Clear();
    // A log-in now would work: none may happen.
    fake->FireLost(handle, -7);

    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, 5s));
    ASSERT_TRUE(WaitLoginEvent(id, -7));
    EXPECT_EQ(fake->Logouts(), std::vector<int> { handle });
    EXPECT_EQ(Record(id).Status, -7);
    EXPECT_EQ(Record(id).LoginHandle, 0);
    EXPECT_EQ(CDataCenter::Instance()->GetDeviceLoginState(id), 1);
    const auto queued = [&] {
        const std::list<int> login = Module()->ReloginDevices();
        const std::list<int> retry = Module()->UnreachableDevices();
        return std::find(login.begin(), login.end(), id) != login.end()
            || std::find(retry.begin(), retry.end(), id) != retry.end();
    };
    EXPECT_FALSE(Eventually(queued, 300ms));
    EXPECT_FALSE(fake->WaitForLogins(2, 1500ms));
    EXPECT_TRUE(CMessageCenter::Instance()->GetWndInfo(4)->GetReconnect());

    // Queued by the host again, it logs in.
    CMessageCenter::Instance()->GetLogicMdl()->AddReloginDevice(id);
    ASSERT_TRUE(WaitLoginEvent(id, 1));
    EXPECT_EQ(fake->Logins(), 2);
}

TEST_F(LoginModule, LogoutHandshakeWakesTheRemovalWithItsResult)
{
    const int id = AddDevice("Cam");
    const int handle = LogInDevice(id);
    const auto data = CDataCenter::Instance();

    // A result given with the handshake stands: nothing is logged out.
    LogicMsg given;
    given.Id() = MSG_LOGIN_LOGOUT;
    given.Kind() = LOGIC_MSG_NOTIFY;
    given.Result() = 5;
    given.DeviceId() = id;
    CMessageCenter::Instance()->GetLogicMdl()->Post(given);
    ASSERT_TRUE(data->RemovalSemaphore().tryAcquire(1, 5000));
    EXPECT_EQ(data->GetRemovalResult(), 5);
    EXPECT_TRUE(fake->Logouts().empty());

    // A log-out on request: the device goes, and is left alone afterwards.
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, false), 1);
    ASSERT_TRUE(data->RemovalSemaphore().tryAcquire(1, 5000));
    EXPECT_EQ(data->GetRemovalResult(), 1);
    EXPECT_EQ(fake->Logouts(), std::vector<int> { handle });
    EXPECT_EQ(data->GetDeviceLoginState(id), 4);
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, 5s));
    EXPECT_EQ(Module()->LogoutDevice(id, -1), 0);
    EXPECT_EQ(fake->Logouts().size(), 1u);
    EXPECT_EQ(Record(id).LoginHandle, 0);
    // No second handshake follows the close of its video.
    EXPECT_FALSE(data->RemovalSemaphore().tryAcquire(1, 300));
}
