// The record file list fed by a real device search: the facade's results
// from the library and the simulator become the list's pages.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "playback/CPlaybackRecordList.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QStandardItemModel>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const char kDevicePassword[] = "rec-pw";
// Channels count from 0, so this is the second of the device's two.
constexpr int kChannel = 1;

class PlaybackRecordListDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        // Recordings end at noon and are cut into files of 600 seconds. Twelve hours without gaps
        // would make 72 files, well over one page of the list.
        const QJsonObject recordings { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 600 } };
        const QJsonObject simulated { { "name", "Yard" },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 },
            { "channels",
                QJsonArray {
                    QJsonObject { { "channel", kChannel }, { "audio", false }, { "recordings", recordings } } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) << error;
        FacadeTest::SetUp();
        logInAdmin();
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Yard"), 0, 0, 2, 1);
        ASSERT_GT(device, 0);
        facade->deviceLogin(device);
        // The search in the test goes to the device itself, so set-up ends only when the device is
        // logged in.
        ASSERT_TRUE(PumpEvents(
            [&] {
                Tesra_DeviceInfo info;
                Tesra_InitDeviceInfo(&info);
                return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
            },
            15s))
            << "the device did not log in";
    }

    void TearDown() override
    {
        // The list goes before the facade is torn down. As it is the receiver of the test's
        // connections, destroying it also ends them.
        list.reset();
        FacadeTest::TearDown();
        sim.Stop();
    }

    CDevsimFixture sim;
    int device = 0;
    std::unique_ptr<CPlaybackRecordList> list;
};

} // namespace

TEST_F(PlaybackRecordListDevsimTest, ADaysSearchListsItsRecordings)
{
    // Both times are local time. The simulator gets them as text and the facade as seconds since
    // the epoch, so both are asked about the same span.
    const QDateTime from = QDateTime::fromString("2024-03-05 00:00:00", "yyyy-MM-dd hh:mm:ss");
    const QDateTime to = QDateTime::fromString("2024-03-05 12:00:00", "yyyy-MM-dd hh:mm:ss");
    // The simulator's own answer for the span is the measure, so the test needs no fixed number of
    // files.
    const QJsonArray expected
        = sim.Control(
                 QJsonObject { { "cmd", "recordings" }, { "device", 0 }, { "channel", kChannel },
                     { "begin", from.toString("yyyy-MM-dd hh:mm:ss") }, { "end", to.toString("yyyy-MM-dd hh:mm:ss") } })
              .value("files")
              .toArray();
    // More than 20 files means a full first page and at least one more.
    ASSERT_GT(expected.size(), 20);

    list = std::make_unique<CPlaybackRecordList>(256);
    bool ended = false;
    QObject::connect(facade, &CGlobalLogic::recordSearched, list.get(), &CPlaybackRecordList::onRecordSearched);
    // Connected after the list's own slot, so the list has handled the closing result by the time
    // the flag is set. A negative result marks the end, and the flag then stays set.
    QObject::connect(facade, &CGlobalLogic::recordSearched, list.get(),
        [&ended](long, long, Tesra_RecordInfo, int result) { ended = ended || result < 0; });
    // The list is emptied, given its record type and told that a search is running before the
    // query can deliver results.
    list->onClearRecordList();
    list->onRecordTypeSearch(0);
    list->onSearchStateChanged(true);
    facade->queryDeviceRecord(device, kChannel, from.toSecsSinceEpoch(), to.toSecsSinceEpoch(), 0, 1, 0);
    ASSERT_TRUE(PumpEvents([&] { return ended; }, 30s)) << "the search did not end";
    list->onSearchStateChanged(false);

    EXPECT_EQ(list->totalCount(), expected.size());
    // Rounds up to whole pages of 20: 72 files give 71 / 20 + 1 = 4 pages, and exactly 40 give 39
    // / 20 + 1 = 2, not 3.
    const int pages = (int(expected.size()) - 1) / 20 + 1;
    EXPECT_EQ(list->pageLabel()->text(), QStringLiteral("1/%1").arg(pages));
    // The model holds just the page being shown, while totalCount covers the whole search.
    ASSERT_EQ(list->model()->rowCount(), 20);
    const QStandardItem *first = list->model()->item(0, 0);
    EXPECT_EQ(first->text(), "Yard");
    EXPECT_EQ(first->data(CPlaybackRecordList::DeviceRole).toInt(), device);
    EXPECT_EQ(first->data(CPlaybackRecordList::ChannelRole).toInt(), kChannel);
    // The first row must be the simulator's first file, so the list has to keep the order in which
    // the simulator names them.
    EXPECT_EQ(
        first->data(CPlaybackRecordList::FileNameRole).toString(), expected.at(0).toObject().value("name").toString());
    EXPECT_GE(first->data(CPlaybackRecordList::BeginRole).toLongLong(), from.toSecsSinceEpoch());
}
