// The shared play state and the live-view layout file.
#include "CTestHost.h"
#include "core/CGlobalData.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <thread>

namespace {

// Checks the lists of playing windows, of windows to resume or reconnect and of talks that
// CGlobalData keeps, and the preview.xml it writes. GoogleTest builds a new fixture for each test,
// which fetches the shared instance, and TearDown() drops that instance, so that what one test
// adds does not reach the next. The tests fill the lists by device, channel and window, then look
// entries up, remove them and check what is left. The last test does so from two threads at once.
class GlobalDataTest : public ::testing::Test
{
protected:
    void TearDown() override { CGlobalData::UnInstance(); }

    CGlobalData *data = CGlobalData::Instance();
    CTempHome home;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as a marker text, so it can't pass for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(GlobalDataTest, PlayWindowList)
{
    // The first four arguments are device, channel, window and stream, so device 5 plays channel 1
    // in both window 4 and window 9.
    data->addPlayWindow(5, 0, 3, 0, false, false);
    data->addPlayWindow(5, 1, 4, 1, false, false);
    data->addPlayWindow(6, 0, 70, 0, false, false);
    data->addPlayWindow(5, 1, 9, 0, false, false);

    PlayWindowInfo info;
    ASSERT_TRUE(data->findWindowInfo(4, &info));
    EXPECT_EQ(info.device, 5);
    EXPECT_EQ(info.stream, 1);
    // The first entry of a channel.
    ASSERT_TRUE(data->findWindowByChannel(5, 1, &info));
    EXPECT_EQ(info.window, 4);
    EXPECT_FALSE(data->findWindowInfo(11, &info));

    // Removes one entry, not the whole channel: window 4 goes, and window 9, added later, is found
    // next.
    data->removePlayChannel(5, 1);
    ASSERT_TRUE(data->findWindowByChannel(5, 1, &info));
    EXPECT_EQ(info.window, 9);
    // Of windows 3, 70 and 9 this leaves 70 and 9. Removing device 5 then takes 9 and leaves
    // device 6 alone.
    data->removePlayWindow(3);
    EXPECT_EQ(data->getPlayWindows().size(), 2);
    data->removePlayDevice(5);
    ASSERT_EQ(data->getPlayWindows().size(), 1);
    EXPECT_EQ(data->getPlayWindows().at(0).device, 6);

    // A copy: changing it leaves the list alone.
    QList<PlayWindowInfo> copy = data->getPlayWindows();
    copy.clear();
    EXPECT_EQ(data->getPlayWindows().size(), 1);
}

TEST_F(GlobalDataTest, ResumeAndReconnectLists)
{
    data->addResumeWindow(5, 2, 10, 1, false, false);
    int window = -1;
    int stream = -1;
    // Channel 3 was not added, and this miss must leave the entry of channel 2 in place for the
    // next call.
    EXPECT_FALSE(data->takeResumeWindow(5, 3, &window, &stream));
    ASSERT_TRUE(data->takeResumeWindow(5, 2, &window, &stream));
    EXPECT_EQ(window, 10);
    EXPECT_EQ(stream, 1);
    // Taking removes the entry, so the same window is not resumed twice.
    EXPECT_FALSE(data->takeResumeWindow(5, 2, &window, &stream));

    PlayWindowInfo entry;
    entry.device = 5;
    entry.channel = 2;
    entry.window = 12;
    data->addReconnectWindow(entry);
    entry.window = 13;
    // Two entries are added for one channel: the lookup gives the first, window 12, and the single
    // removal below leaves neither to be found.
    data->addReconnectWindow(entry);
    ASSERT_TRUE(data->findReconnectWindow(5, 2, &window, &stream));
    EXPECT_EQ(window, 12);
    ASSERT_TRUE(data->findReconnectWindow(5, 2, &window, &stream)); // found, not taken
    data->removeReconnectWindow(5, 2);
    EXPECT_FALSE(data->findReconnectWindow(5, 2, &window, &stream));
}

TEST_F(GlobalDataTest, TalkRecords)
{
    TalkInfo first;
    first.device = 5;
    first.vendorType = 2;
    data->insertTalk(first);
    TalkInfo second = first;
    second.vendorType = 9;
    // A second record for device 5 does not hide the first: vendor type 2 is still found, not 9.
    data->insertTalk(second);
    TalkInfo found;
    ASSERT_TRUE(data->findTalk(5, &found));
    EXPECT_EQ(found.vendorType, 2);
    EXPECT_FALSE(found.talking);
    EXPECT_TRUE(data->setTalking(5, true));
    ASSERT_TRUE(data->findTalk(5, &found));
    EXPECT_TRUE(found.talking);
    // Device 6 has no talk record, so there is nothing to mark and the call returns false.
    EXPECT_FALSE(data->setTalking(6, true));

    // Removing a device drops its play windows too, with or without a talk record.
    data->addPlayWindow(5, 0, 1, 0, false, false);
    data->addPlayWindow(7, 0, 2, 0, false, false);
    data->removeTalk(5);
    data->removeTalk(7);
    EXPECT_FALSE(data->findTalk(5, &found));
    EXPECT_TRUE(data->getPlayWindows().isEmpty());
    EXPECT_EQ(data->getTalkDevice(), -1);
    EXPECT_EQ(data->getTalkChannel(), -1);
}

TEST_F(GlobalDataTest, PreviewFileHoldsTheOpenPagesOnly)
{
    // Live pages 1 and 3 open; windows play on pages 1, 2 and 3.
    data->setPageOpen(0, true);
    data->setPageWndCount(0, 4);
    data->setPageOpen(2, true);
    data->setPageWndCount(2, 9);
    data->setPageOpen(1, false);
    data->setPageWndCount(1, 16);
    data->addPlayWindow(3, 0, 1, 0, false, false);
    // A device id above the int range: 3000000000 is passed as -1294967296 and must come out in
    // the file as the unsigned number again.
    data->addPlayWindow(static_cast<int>(3000000000u), 2, 0, 1, false, false);
    // Window 70 lies on the page that is closed, so device 7 must be absent from the first file.
    data->addPlayWindow(7, 1, 70, 0, false, false);
    data->addPlayWindow(8, 4, 130, 1, false, false);
    ASSERT_TRUE(data->savePreview(home.Path()));

    // Monitors stand in the order they were added, window 1 before window 0. WndNo is the window's
    // number counted across the pages, so window 130 is written as 130 and not as its place on its
    // page.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                "<preview>\n"
                                "    <page PageNo=\"0\" WndCount=\"4\" Detach=\"0\" Actived=\"0\">\n"
                                "        <Monitor WndNo=\"1\" DeviceID=\"3\" Channel=\"0\" Stream=\"0\" Record=\"0\" "
                                "Audio=\"0\" />\n"
                                "        <Monitor WndNo=\"0\" DeviceID=\"3000000000\" Channel=\"2\" Stream=\"1\" "
                                "Record=\"0\" Audio=\"0\" />\n"
                                "    </page>\n"
                                "    <page PageNo=\"2\" WndCount=\"9\" Detach=\"0\" Actived=\"0\">\n"
                                "        <Monitor WndNo=\"130\" DeviceID=\"8\" Channel=\"4\" Stream=\"1\" Record=\"0\" "
                                "Audio=\"0\" />\n"
                                "    </page>\n"
                                "</preview>\n";
    EXPECT_EQ(readFile(home.FilePath(QStringLiteral("preview.xml"))).toStdString(), expected.toStdString());

    // Window 70 lies on page 2 (PageNo 1).
    data->setPageOpen(1, true);
    // Opening the page is enough to bring its window into the file, since the play list kept
    // window 70 while the page was closed.
    ASSERT_TRUE(data->savePreview(home.Path()));
    EXPECT_TRUE(readFile(home.FilePath(QStringLiteral("preview.xml")))
                    .contains("<page PageNo=\"1\" WndCount=\"16\" Detach=\"0\" Actived=\"0\">\n"
                              "        <Monitor WndNo=\"70\" DeviceID=\"7\""));
    // A folder that doesn't exist makes the save report failure.
    EXPECT_FALSE(data->savePreview(home.FilePath(QStringLiteral("no/such/folder"))));
}

// The threads use separate windows and devices: the tour has windows 64 to 127 on device 9, this
// thread 0 to 63 on device 5. So the end state is known however their steps interleave.
TEST_F(GlobalDataTest, TheTourThreadAndTheGuiThreadShareThePlayList)
{
    // The tour runner starts and stops windows while the GUI thread does the
    // same and reads the list.
    std::atomic<bool> stop { false };
    std::thread tour([&]() {
        for (int i = 0; i < 20000; ++i) {
            const int window = 64 + i % 64;
            // Removing first keeps one entry for each window, since the 20000 rounds pass over the
            // same 64 windows about 312 times.
            data->removePlayWindow(window);
            data->addPlayWindow(9, i % 16, window, 0, false, false);
            PlayWindowInfo info;
            data->findWindowInfo(window, &info);
        }
        // Set after the last add, so the loop below keeps the list busy for as long as the tour
        // thread changes it.
        stop = true;
    });
    int reads = 0;
    // At least one pass, however quickly the tour thread is done.
    do {
        for (int w = 0; w < 64; ++w) {
            data->removePlayWindow(w);
            data->addPlayWindow(5, w, w, 0, false, false);
        }
        // Goes over a copy of the list, so the tour thread can change the list itself meanwhile.
        for (const PlayWindowInfo &info : data->getPlayWindows())
            reads += info.window >= 0 ? 1 : 0;
        // Ends each pass, so none of this thread's windows are left when the loop stops.
        data->removePlayDevice(5);
    } while (!stop);
    tour.join();
    EXPECT_GT(reads, 0);
    // What remains is the tour's windows 64 to 127, one entry each.
    EXPECT_EQ(data->getPlayWindows().size(), 64);
}
