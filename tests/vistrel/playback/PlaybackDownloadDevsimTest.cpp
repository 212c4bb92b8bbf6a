// Downloads of the record file list through the real library and the
// simulator: what lands in the download folder is what the device sent, a
// span's file is renamed, and an AVI copy of a download opens with
// libavformat.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "DownloadTestSupport.h"
#include "core/FacadeTestSupport.h"
#include "playback/CDownloadByTimeDialog.h"
#include "playback/CPlaybackRecordList.h"
#include "ui/CLoadingTableView.h"

#include <QCryptographicHash>
#include <QDateTimeEdit>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const char kDevicePassword[] = "dl-pw";
constexpr int kChannel = 1;

// The text is read as local time, so toSecsSinceEpoch() depends on the zone of the machine. Text
// that does not fit the pattern gives an invalid QDateTime, not an error.
QDateTime when(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm:ss");
}

// True when libavformat reads the file and finds a video stream in it.
bool opensAsVideo(const QString &path)
{
    // The null pointer makes avformat_open_input() allocate the context. When opening fails the
    // library has released it already, so the early return has nothing to close.
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, path.toLocal8Bit().constData(), nullptr, nullptr) != 0)
        return false;
    // The streams are probed first, because a container header alone may not describe them.
    // av_find_best_stream() returns a negative code when there is no video stream.
    bool video = avformat_find_stream_info(context, nullptr) >= 0
        && av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
    // The container is checked as well as the stream, so a raw stream merely named ".avi" does not
    // pass. It must be read before the close, which frees the context.
    video = video && QString::fromLatin1(context->iformat->name).contains(QLatin1String("avi"));
    avformat_close_input(&context);
    return video;
}

// Fixture with one simulated device, logged in and searched, whose record list is ready to click.
// Each test starts from at least two rows and an empty download folder.
class PlaybackDownloadDevsimTest : public FacadeTest
{
protected:
    // The simulator starts first because the device is added with the address and port it reports.
    // A failed ASSERT here ends the setup and gtest skips the test body, but TearDown() still
    // runs.
    void SetUp() override
    {
        // Files of 4 seconds make the 30-second search below cover several records, and the tests
        // need rows 0 and 1.
        const QJsonObject recordings { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 4 },
            { "types", "R" } };
        const QJsonObject picture { { "width", 320 }, { "height", 180 }, { "frameRate", 10 },
            { "keyFrameInterval", 10 } };
        const QJsonObject simulated { { "name", "Yard" },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 },
            { "channels",
                QJsonArray { QJsonObject { { "channel", kChannel }, { "audio", false }, { "main", picture },
                    { "recordings", recordings } } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) << error;
        FacadeTest::SetUp();
        logInAdmin();
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Yard"), 0, 0, 2, 1);
        ASSERT_GT(device, 0);
        facade->deviceLogin(device);
        // The login completes later, so the state is polled while events are pumped. The info
        // structure is initialised anew for each query.
        ASSERT_TRUE(PumpEvents(
            [&] {
                Tesra_DeviceInfo info;
                Tesra_InitDeviceInfo(&info);
                return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
            },
            15s))
            << "the device did not log in";
        ASSERT_TRUE(folder.isValid());
        facade->setDownloadPath(folder.path());

        list = std::make_unique<CPlaybackRecordList>(256);
        // A negative result marks the end of the search, and the flag stays set whatever report
        // follows.
        bool ended = false;
        // The list is connected before the flag's lambda. Slots run in connection order, so the
        // list has handled the closing report by the time the flag is set.
        QObject::connect(facade, &CGlobalLogic::recordSearched, list.get(), &CPlaybackRecordList::onRecordSearched);
        QObject::connect(facade, &CGlobalLogic::recordSearched, list.get(),
            [&ended](long, long, Tesra_RecordInfo, int result) { ended = ended || result < 0; });
        list->onClearRecordList();
        list->onSearchStateChanged(true);
        facade->queryDeviceRecord(device, kChannel, when("2024-03-05 11:00:00").toSecsSinceEpoch(),
            when("2024-03-05 11:00:30").toSecsSinceEpoch(), 0, 1, 0);
        ASSERT_TRUE(PumpEvents([&] { return ended; }, 30s)) << "the search did not end";
        // Drops both connections at once. The lambda holds a reference to a local of SetUp(),
        // which must not be used after the return.
        QObject::disconnect(facade, &CGlobalLogic::recordSearched, list.get(), nullptr);
        list->onSearchStateChanged(false);
        ASSERT_GE(list->model()->rowCount(), 2);
    }

    void TearDown() override
    {
        // The list goes before the base class takes down its side, and the simulator stops last,
        // after its client.
        list.reset();
        FacadeTest::TearDown();
        sim.Stop();
    }

    // Button 0 is the file download and button 1 the time span. The result is null when the row
    // has no operation widget or too few buttons.
    QToolButton *button(int row, int which) const
    {
        QWidget *cell = list->table()->indexWidget(list->model()->index(row, CPlaybackRecordList::OperationColumn));
        const QList<QToolButton *> buttons = cell ? cell->findChildren<QToolButton *>() : QList<QToolButton *>();
        return which < buttons.size() ? buttons.at(which) : nullptr;
    }
    // The download state and paths of a row are kept on its first column's item.
    QVariant role(int row, int role) const { return list->model()->item(row, 0)->data(role); }

    // The simulator's journal of the last download, once it is written.
    QJsonObject lastDownload()
    {
        // The list may be done before the simulator has written its entry, hence the wait of up to
        // 10 seconds. On a timeout the object stays empty, and expectSameBytes() then fails, as a
        // missing "bytes" reads as 0.
        QJsonObject sent;
        PumpEvents(
            [&] {
                const QJsonArray entries = sim.Received(0, "download");
                if (entries.isEmpty())
                    return false;
                sent = entries.last().toObject();
                return true;
            },
            10s);
        // The values are taken from a nested "fields" object if the entry has one, otherwise from
        // the entry itself.
        return sent.value("fields").isObject() ? sent.value("fields").toObject() : sent;
    }

    // Compares length and SHA-256 with the journal. The check for more than 0 bytes keeps an empty
    // file from matching an empty entry. The ASSERT leaves only this helper, not the calling test.
    static void expectSameBytes(const QString &path, const QJsonObject &sent)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_GT(bytes.size(), 0);
        EXPECT_EQ(qint64(bytes.size()), sent.value("bytes").toVariant().toLongLong());
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
            sent.value("sha256").toString());
    }

    CDevsimFixture sim;
    int device = 0;
    QTemporaryDir folder;
    std::unique_ptr<CPlaybackRecordList> list;
    ShownFiles shown;
};

} // namespace

TEST_F(PlaybackDownloadDevsimTest, FileAndSpanDownloadsLandWithTheDevicesBytes)
{
    // The journal is emptied before each download so that lastDownload() cannot return an earlier
    // entry.
    sim.ClearReceived(0);
    button(0, 0)->click();
    ASSERT_TRUE(list->isDownloading());
    // State 0 is the finished file. The list must be idle too, so that no transfer is still open
    // when the bytes are read.
    ASSERT_TRUE(PumpEvents(
        [&] { return role(0, CPlaybackRecordList::FileDownloadStateRole).toInt() == 0 && !list->isDownloading(); },
        30s))
        << "the file download did not finish";
    EXPECT_EQ(button(0, 0)->toolTip(), "Go to File");
    const QString path = role(0, CPlaybackRecordList::LocalPathRole).toString();
    EXPECT_TRUE(path.startsWith(folder.path() + "/")) << path.toStdString();
    EXPECT_TRUE(path.endsWith(".h265x")) << path.toStdString();
    expectSameBytes(path, lastDownload());
    // The same button now shows the file instead of fetching it again.
    button(0, 0)->click();
    EXPECT_EQ(shown.paths(), QStringList { path });

    // A span of the second record.
    sim.ClearReceived(0);
    // The handler is set before the click that opens the dialog. The span is 2 seconds, half of a
    // 4-second record.
    whenModal<CDownloadByTimeDialog>([](CDownloadByTimeDialog *dialog) {
        dialog->endEdit()->setDateTime(dialog->beginTime().addSecs(2));
        dialog->downloadButton()->click();
    });
    ASSERT_NE(button(1, 1), nullptr);
    button(1, 1)->click();
    ASSERT_TRUE(list->isDownloading());
    // State 2 alone is not enough: the file name is awaited too, because the file is looked up by
    // it below.
    ASSERT_TRUE(PumpEvents(
        [&] {
            return role(1, CPlaybackRecordList::TimeDownloadStateRole).toInt() == 2
                && !role(1, CPlaybackRecordList::TimeFileNameRole).toString().isEmpty();
        },
        30s))
        << "the span download did not finish";
    EXPECT_FALSE(list->isDownloading());
    const QString spanName = role(1, CPlaybackRecordList::TimeFileNameRole).toString();
    EXPECT_FALSE(spanName.endsWith(".h264")) << spanName.toStdString();
    // The role holds a bare name, so the folder is put in front. The rename must leave the bytes
    // as they were sent.
    expectSameBytes(folder.path() + "/" + spanName, lastDownload());
}

TEST_F(PlaybackDownloadDevsimTest, ADownloadBecomesAnAviWhenAsked)
{
    CMainIni::setPlaybackDownFormat(1);
    bool converted = false;
    // The list is the context object, so the connection ends when the list is destroyed.
    QObject::connect(facade, &CGlobalLogic::emitConverSuccess, list.get(), [&converted] { converted = true; });
    button(0, 0)->click();
    // The end of the transfer and the end of the conversion are separate reports, and the test
    // waits for both.
    ASSERT_TRUE(
        PumpEvents([&] { return role(0, CPlaybackRecordList::FileDownloadStateRole).toInt() == 0 && converted; }, 60s))
        << "the download or its conversion did not finish";
    const QString avi = role(0, CPlaybackRecordList::LocalPathRole).toString();
    ASSERT_TRUE(avi.endsWith(".avi")) << avi.toStdString();
    EXPECT_TRUE(opensAsVideo(avi)) << avi.toStdString();
    // Cutting the 4 characters of ".avi" gives the stem: "a.avi" becomes "a.h265x". The stream
    // file is removed some time after the conversion, so its absence is polled.
    const QString source = avi.chopped(4) + ".h265x";
    EXPECT_TRUE(PumpEvents([&] { return !QFile::exists(source); }, 10s)) << "the stream file stays";
    button(0, 0)->click();
    EXPECT_EQ(shown.paths(), QStringList { avi });
}
