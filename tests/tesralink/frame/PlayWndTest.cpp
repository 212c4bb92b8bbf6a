/*
 * Checks the exported window functions and the initialisers of two device records. The window
 * functions work on the slots of the shared message centre, so a test can register through an
 * export and look in the centre, or set a slot there and query it through an export. The fixture
 * drops the centre around each test; otherwise window 300, registered by one test, would still
 * exist in the next. The record test needs no centre.
 */
#include "TesraLink.h"
#include "core/CMessageCenter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct PlayWndExports : ::testing::Test
{
    void SetUp() override { CMessageCenter::UnInstance(); }
    void TearDown() override { CMessageCenter::UnInstance(); }
};

TEST_F(PlayWndExports, RegistrationGoesToTheMapOfTheKind)
{
    EXPECT_EQ(Tesra_Client_CreatePlayWindow(5, 0x1000, 0), 0);
    EXPECT_EQ(CMessageCenter::Instance()->GetWndInfo(5)->GetHwnd(), 0x1000u);
    // The last argument picks the map: 0 is live, 1 is playback. Number 300 lies outside the live
    // slots, but the playback map makes a slot for it.
    EXPECT_EQ(Tesra_Client_CreatePlayWindow(300, 0x2000, 1), 0);
    EXPECT_EQ(CMessageCenter::Instance()->GetPlaybackWndInfo(300)->GetHwnd(), 0x2000u);
    EXPECT_EQ(CMessageCenter::Instance()->GetWndInfo(300), nullptr);

    // Any other kind registers nothing.
    EXPECT_EQ(Tesra_Client_CreatePlayWindow(301, 0x3000, 2), 0);
    EXPECT_EQ(CMessageCenter::Instance()->GetPlaybackWndInfo(301), nullptr);
    EXPECT_EQ(CMessageCenter::Instance()->GetWndInfo(301), nullptr);

    // Registering again only replaces the handle; the slot and its state stay.
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(5);
    // The device id marks the slot, so a slot replaced or reset by the second registration would
    // show.
    slot->SetDeviceID(4);
    Tesra_Client_CreatePlayWindow(5, 0x1001, 0);
    EXPECT_EQ(CMessageCenter::Instance()->GetWndInfo(5), slot);
    EXPECT_EQ(slot->GetDeviceID(), 4);
    EXPECT_EQ(slot->GetHwnd(), 0x1001u);
}

TEST_F(PlayWndExports, QueriesOfIdleAndUnknownWindows)
{
    Tesra_Client_CreatePlayWindow(300, 0x2000, 1);
    // -5 is a value no query here should give, so an output that was written can be told from one
    // left alone.
    int device = -5, channel = -5, kind = -5;
    // Window 300 exists in the playback map alone, and this query looks among the live slots.
    EXPECT_EQ(Tesra_Client_GetWndChannelInfo(300, &device, &channel), TESRA_CLIENT_ERROR_NO_WINDOW);
    EXPECT_EQ(Tesra_Client_GetWndChannelInfo(3, nullptr, &channel), TESRA_CLIENT_ERROR_INVALID_PARAM);
    // An idle window is no error: the result is 0, against 1 for the open one in the next test.
    EXPECT_EQ(Tesra_Client_GetWndChannelInfo(3, &device, &channel), 0);
    EXPECT_EQ(Tesra_Client_GetPlayStatus(3, &kind), TESRA_CLIENT_ERROR_NOT_PLAYING);
    EXPECT_EQ(kind, -5);
    EXPECT_EQ(Tesra_Client_GetPlayStatus(300, &kind), TESRA_CLIENT_ERROR_NOT_PLAYING);
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(3));
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(300));
    // The speed comes from the playback map: 300 was registered above, while 400 never was and
    // gives the error.
    EXPECT_EQ(Tesra_Client_GetPlaySpeed(300), 1024);
    EXPECT_EQ(Tesra_Client_GetPlaySpeed(400), TESRA_CLIENT_ERROR_NOT_PLAYING);
    EXPECT_EQ(Tesra_Client_GetPlaySpeed(5), 1024); // the 64 slots under 0..63 of the playback map
}

TEST_F(PlayWndExports, QueriesOfAPlayingWindow)
{
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(70);
    // An open request alone makes the window count as playing, before any play state is set.
    slot->SetOpenRequest(1);
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(70));
    slot->SetDeviceID(12);
    slot->SetChannel(3);
    slot->SetPlayKind(CPlayWndInfo::KIND_LIVE);
    slot->SetPlayState(CPlayWndInfo::STATE_PAUSED);
    int device = 0, channel = 0, kind = 0;
    EXPECT_EQ(Tesra_Client_GetWndChannelInfo(70, &device, &channel), 1);
    EXPECT_EQ(device, 12);
    EXPECT_EQ(channel, 3);
    // The state is the return value and the kind comes through the pointer; a paused window is
    // still reported, not refused.
    EXPECT_EQ(Tesra_Client_GetPlayStatus(70, &kind), CPlayWndInfo::STATE_PAUSED);
    EXPECT_EQ(kind, CPlayWndInfo::KIND_LIVE);
    // The channel goes above bit 24 and the device id below it: channel 3 and device 12 give
    // 0x0300000C.
    EXPECT_EQ(TESRA_CHANNEL_KEY(3, 12), (3u << 24) | 12u);
}

TEST(Records, DeviceDefaults)
{
    Tesra_DeviceInfo d;
    // Filling with a non-zero byte first proves that the zeros found below were written by the
    // initialiser.
    std::memset(&d, 0x5A, sizeof d);
    Tesra_InitDeviceInfo(&d);
    EXPECT_STREQ(d.UserName, "admin");
    EXPECT_EQ(d.Port, 34567);
    EXPECT_EQ(d.DeviceType, 2);
    EXPECT_EQ(d.Vendor, 0);
    EXPECT_EQ(d.RefCount, 1);
    EXPECT_EQ(d.Name[0], 0);
    EXPECT_EQ(d.LoginHandle, 0);

    Tesra_LanDeviceInfo lan;
    std::memset(&lan, 0x5A, sizeof lan);
    Tesra_InitLanDeviceInfo(&lan);
    EXPECT_EQ(lan.TcpPort, 34567);
    EXPECT_EQ(lan.IP[0], 0);
}

} // namespace
