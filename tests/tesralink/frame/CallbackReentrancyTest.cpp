// A host calls back into the library from its callbacks: the library must
// neither tear itself down under its own feet nor hold a lock while it calls
// out.
#include "CTestHost.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "stores/CDeviceInfoManager.h"
#include "stores/CViewProjectInfoManager.h"
#include "util/CCallbackScope.h"
#include "util/TextHelpers.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

Tesra_UserInfo User(const QByteArray &name)
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof(user));
    copyTextField(user.Name, sizeof(user.Name), name);
    user.Type = 1;
    user.Right = 65535;
    return user;
}

LogicMsg Note(LogicMsgId id)
{
    LogicMsg m;
    m.Id() = id;
    m.Kind() = LOGIC_MSG_NOTIFY;
    m.DeviceId() = 1;
    return m;
}

struct Reentry
{
    std::atomic<int> uninit { 12345 };
    std::atomic<int> init { 12345 };
    std::atomic<int> seen { 0 };

    static void Callback(int type, int sub, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t user)
    {
        auto *self = reinterpret_cast<Reentry *>(user);
        if (type == TESRA_EVENT_WINDOW && sub == TESRA_WINDOW_SOUND && self->seen++ == 0) {
            self->uninit = Tesra_Client_UnInit();
            self->init = Tesra_Client_Init(0, &Reentry::Callback, user, 0);
        }
    }
};

TEST(CallbackReentrancy, InitAndUnInitAreRefusedInsideACallback)
{
    CTempHome home;
    Reentry host;
    ASSERT_EQ(Tesra_Client_Init(0, &Reentry::Callback, reinterpret_cast<intptr_t>(&host), 0), 0);
    CMessageCenter::Instance()->PushIncoming(Note(MSG_NOTE_SOUND_STATE));
    PumpEvents([&] { return host.seen > 0; });
    EXPECT_EQ(host.uninit.load(), TESRA_CLIENT_ERROR_IN_CALLBACK);
    EXPECT_EQ(host.init.load(), TESRA_CLIENT_ERROR_IN_CALLBACK);

    // The library runs on as before.
    CMessageCenter::Instance()->PushIncoming(Note(MSG_NOTE_SOUND_STATE));
    PumpEvents([&] { return host.seen >= 2; });
    EXPECT_EQ(host.seen.load(), 2);

    // A draw callback runs inside the same scope.
    {
        CCallbackScope draw;
        EXPECT_EQ(Tesra_Client_UnInit(), TESRA_CLIENT_ERROR_IN_CALLBACK);
    }
    EXPECT_EQ(Tesra_Client_UnInit(), 0);
}

// Every event the library raises, answered by a host that reads the library
// from inside it. A lock held across the event would deadlock the reader.
struct ReadingHost
{
    std::mutex mutex;
    std::vector<std::pair<int, int>> events;

    static void Callback(int type, int sub, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t user)
    {
        ReadEverything();
        auto *self = reinterpret_cast<ReadingHost *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->events.emplace_back(type, sub);
    }
    static void ReadEverything()
    {
        const auto center = CDataCenter::Instance();
        Tesra_LanDeviceInfo lan;
        center->FindLanDevice("SN_1", &lan);
        center->FindLanDeviceByIP("127.0.0.5", &lan);
        center->CountDevicesAtAddress(lan);
        center->GetDeviceList();
        center->GetGroupList();
        center->GetDeviceInfo(1);
        center->GetDeviceCount();
        center->GetGroupByName("Default Group");
        Tesra_UserInfo user;
        center->getLoginedUser(&user);
        center->GetUserByName("admin");
        center->GetCapturePath();
        center->GetDeviceLoginState(1);
        int pair[2];
        center->GetOpenChannel("1:0", pair);
        int device = 0, channel = 0, kind = 0;
        Tesra_Client_IsWindowPlaying(0);
        Tesra_Client_GetWndChannelInfo(0, &device, &channel);
        Tesra_Client_GetPlayStatus(0, &kind);
        Tesra_Client_GetPlaySpeed(256);
    }
    bool Saw(int type, int sub)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(events.begin(), events.end(), std::make_pair(type, sub)) != events.end();
    }
};

TEST(CallbackReentrancy, EveryEventLetsTheHostReadTheLibrary)
{
    CTempHome home;
    ReadingHost host;
    ASSERT_EQ(Tesra_Client_Init(0, &ReadingHost::Callback, reinterpret_cast<intptr_t>(&host), 0), 0);
    RunWithWatchdog("the events of the library", 30s, [&] {
        const auto center = CDataCenter::Instance();
        ASSERT_TRUE(center->SetLoginedUser(User("alice")));

        // A database error text from a store that opens for a LAN result.
        ASSERT_TRUE(QDir().mkpath(home.FilePath("data/users/alice/devices.db")));
        Tesra_LanDeviceInfo lan;
        Tesra_InitLanDeviceInfo(&lan);
        copyTextField(lan.IP, sizeof(lan.IP), QByteArray("127.0.0.5"));
        center->UpdateLanDevice("SN_1", lan);
        EXPECT_TRUE(host.Saw(TESRA_EVENT_TEXT, TESRA_TEXT_DATABASE_ERROR));

        // A changed device when a search finds a known device at a new address.
        ASSERT_TRUE(QDir().rmdir(home.FilePath("data/users/alice/devices.db")));
        CDeviceInfoManager::UnInstance();
        Tesra_DeviceInfo d;
        Tesra_InitDeviceInfo(&d);
        copyTextField(d.CloudID, sizeof(d.CloudID), QByteArray("SN9"));
        copyTextField(d.MAC, sizeof(d.MAC), QByteArray("a1b2c3d4e5f6"));
        ASSERT_TRUE(CDeviceInfoManager::Instance()->insertDevice(&d, true));
        center->UpdateLanDevice("SN9_a1b2c3d4e5f6", lan);
        EXPECT_TRUE(host.Saw(TESRA_EVENT_DEVICE, TESRA_DEVICE_CHANGED));

        // The database error and the loaded user data of a log-in's load, on
        // the loader thread.
        ASSERT_TRUE(QDir().mkpath(home.FilePath("data/users/bob/tour.db")));
        ASSERT_TRUE(center->SetLoginedUser(User("bob")));
        center->StartLoad();
        while (!center->StopLoad()) { }
        EXPECT_TRUE(host.Saw(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED));

        // A removed view project on the caller's thread.
        Tesra_ViewProjectInfo view {};
        ASSERT_GT(CViewProjectInfoManager::Instance()->insertViewProject(&view), 0);
        EXPECT_TRUE(CViewProjectInfoManager::Instance()->deleteViewProject(view.ProjectID));
        EXPECT_TRUE(host.Saw(TESRA_EVENT_WINDOW, TESRA_WINDOW_VIEW_REMOVED));

        // What the dispatcher raises from the modules' notifications.
        const std::pair<LogicMsgId, std::pair<int, int>> notes[] = {
            { MSG_NOTE_HOST_ALARM, { TESRA_EVENT_ALARM, TESRA_ALARM_VIDEO_LOSS } },
            { MSG_NOTE_PTZ_RESULT, { TESRA_EVENT_WINDOW, TESRA_WINDOW_PTZ_RESULT } },
            { MSG_NOTE_SOUND_STATE, { TESRA_EVENT_WINDOW, TESRA_WINDOW_SOUND } },
            { MSG_NOTE_COLOR_SET, { TESRA_EVENT_WINDOW, TESRA_WINDOW_COLOR_SET } },
            { MSG_NOTE_UPGRADE_PROGRESS, { TESRA_EVENT_CONFIG, TESRA_CONFIG_UPGRADE } },
            { MSG_NOTE_SUB_STREAM_LOST, { TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST } },
            { MSG_CFG_LOG_PAGE, { TESRA_EVENT_DEVICE, TESRA_DEVICE_LOG_ENTRY } },
            { MSG_CFG_LOG_PAGING, { TESRA_EVENT_DEVICE, TESRA_DEVICE_LOG_PAGING } },
            { MSG_PB_RECORD_SEARCH, { TESRA_EVENT_DEVICE, TESRA_DEVICE_RECORD_FOUND } },
        };
        // A lost stream is told for the window that still shows it: window
        // 0, as the bare note names it (device 1, channel 0).
        CPlayWndInfo *shown = CMessageCenter::Instance()->GetWndInfo(0);
        ASSERT_TRUE(shown);
        shown->SetDeviceID(1);
        shown->SetPlayKind(CPlayWndInfo::KIND_LIVE);
        for (const auto &note : notes)
            CMessageCenter::Instance()->PushIncoming(Note(note.first));
        const auto sawAll = [&] {
            for (const auto &note : notes)
                if (!host.Saw(note.second.first, note.second.second))
                    return false;
            return true;
        };
        PumpEvents(sawAll);
        for (const auto &note : notes)
            EXPECT_TRUE(host.Saw(note.second.first, note.second.second)) << note.first;
    });
    EXPECT_EQ(Tesra_Client_UnInit(), 0);
}

} // namespace
