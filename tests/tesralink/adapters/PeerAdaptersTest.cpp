// The Hikvision, Dahua and ONVIF adapters against the simulator's
// personalities: log-in and its errors, live frames up to the stop, key
// frames, a stream opening the device never answers, the Dahua clock, record
// search and download by name, and the ONVIF recorder's channel table.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "TesraLink.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/RecordQueryItem.h"
#include "adapters/SocketFactory.h"
#include "platform/CIniFile.h"
#include "stores/RecordFileEntry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Users puts this password in the simulator and Record sends it by default, so a log-in is refused
// only where a test passes another one.
constexpr const char *kPassword = "peer-pw";

// Frames of one stream, counted on the SDK's thread.
struct Frames
{
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    std::vector<int> types;

    // The adapter takes a plain function, so the object comes back through the user pointer. Every
    // call leaves its type, but only calls with data raise the count that WaitFor looks at.
    static int Callback(int, int type, const unsigned char *, int size, void *user)
    {
        auto *self = static_cast<Frames *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (size > 0)
            ++self->count;
        self->types.push_back(type);
        self->changed.notify_all();
        return 1;
    }
    bool WaitFor(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before sleeping, so frames that came before the call count too.
        // The result is false when n frames have not come within 15 seconds.
        return changed.wait_for(lock, 15s, [&] { return count >= n; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};

// What a record search reported.
struct Search
{
    // No lock guards these lists: the tests read them as soon as the search call returns, so they
    // rely on the reports having come by then.
    std::vector<RecordQueryItem> items;
    std::vector<int> statuses;
    std::vector<int> requestIds;

    static void Callback(int requestId, const void *records, int count, void *user)
    {
        auto *self = static_cast<Search *>(user);
        self->requestIds.push_back(requestId);
        // A positive count is a number of records; zero or below is a status. One page with one
        // record followed by -2 leaves one item, the status list { -2 } and two request ids.
        if (count > 0) {
            const auto *items = static_cast<const RecordQueryItem *>(records);
            self->items.insert(self->items.end(), items, items + count);
        } else {
            self->statuses.push_back(count);
        }
    }
};

// Lets a test sleep until a download reports its end. The flag stays set, so an end that comes
// before the wait is not missed.
struct Position
{
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;

    static void Callback(int, int64_t, int64_t done, void *user)
    {
        auto *self = static_cast<Position *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        // The end is told by the value 4294967295 in 64 bits, so -1 would not match it. Other
        // positions are ignored, though they wake the waiter to check again.
        if (done == 0xFFFFFFFFLL)
            self->ended = true;
        self->changed.notify_all();
    }
};

QJsonArray Users()
{
    return QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
}

QJsonObject SmallChannels()
{
    // Ten frames a second make one frame every 100 ms, which the 400 ms pause in PlayAndStop
    // counts on: a lower rate would make that check weaker.
    const QJsonObject small { { "width", 160 }, { "height", 120 }, { "frameRate", 10 }, { "keyFrameInterval", 10 } };
    return QJsonObject { { "main", small }, { "sub", small }, { "audio", false } };
}

// A test sets m_vendor before it calls Start, because Start picks the adapter by it and TearDown
// releases the adapter by the same number.
class PeerAdaptersTest : public ::testing::Test
{
protected:
    void Start(const QJsonObject &device)
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        m_adapter = getSocketInterface(0, m_vendor);
        ASSERT_NE(m_adapter, nullptr);
    }
    void TearDown() override
    {
        // The fixture's reference is dropped before the release, and the simulator outlives both,
        // so the adapter never loses its device while the fixture still holds it.
        m_adapter.reset();
        releaseSocketInterface(0, m_vendor);
        m_sim.Stop();
    }

    // Describes the first simulated device, so the simulator must be running: with no device,
    // at(0) throws.
    Tesra_DeviceInfo Record(const char *password = kPassword) const
    {
        Tesra_DeviceInfo device {};
        const CDevsimFixture::Device &sim = m_sim.Devices().at(0);
        strncpy(device.Address, sim.address.c_str(), sizeof(device.Address) - 1);
        strcpy(device.UserName, "admin");
        strncpy(device.Password, password, sizeof(device.Password) - 1);
        device.Port = sim.port;
        device.DeviceType = 2;
        device.Vendor = m_vendor;
        return device;
    }

    // Live frames reach the callback until DisconnectChanel returns, none after.
    void PlayAndStop(int login, int channel, Frames &frames)
    {
        // The caller's Frames object is handed over as the user pointer, so it must live until the
        // stream has been stopped.
        const int stream = m_adapter->ConnectChanel(login, channel, 0, 0, nullptr, &Frames::Callback, &frames);
        ASSERT_GT(stream, 0);
        // Five frames, about half a second at the small channels' rate, show that the stream is
        // really running before it is stopped.
        ASSERT_TRUE(frames.WaitFor(5));
        EXPECT_EQ(m_adapter->DisconnectChanel(stream, login, channel, 0), 1);
        // Read only after the stop has returned, since frames may still rightly arrive while it is
        // under way.
        const int stopped = frames.Count();
        // Four frame intervals: a frame let through after the stop would be here.
        std::this_thread::sleep_for(400ms);
        EXPECT_EQ(frames.Count(), stopped);
        // The stop also removes the stream's callback entry, so a lookup by its handle fails.
        EXPECT_EQ(m_adapter->FindStreamCallback(stream, nullptr, nullptr), -1);
    }

    CTempHome m_home;
    CDevsimFixture m_sim;
    // The tests use 1 for ONVIF, 2 for Hikvision and 3 for Dahua.
    int m_vendor = 0;
    std::shared_ptr<ISocketInterFace> m_adapter;
};

} // namespace

TEST_F(PeerAdaptersTest, HikvisionShiftsHandlesAndAsksEachStreamsKeyFrame)
{
    m_vendor = 2;
    Start(QJsonObject { { "vendor", "hikvision" }, { "serial", "HK-1" }, { "users", Users() }, { "analogChannels", 1 },
        { "digitalChannels", 2 }, { "alarmOutputs", 3 }, { "channelDefaults", SmallChannels() } });

    Tesra_DeviceInfo target = Record();
    // A value the device does not report, so the 2 expected below can only have been written by
    // the log-in.
    target.DeviceType = 9;
    // The SDK's first handle, 0, is handed out as 1.
    const int login = m_adapter->ConnectDevice(Record(), &target);
    ASSERT_EQ(login, 1);
    EXPECT_EQ(target.Status, 1);
    EXPECT_EQ(target.DeviceType, 2); // information byte 52 is 1
    EXPECT_EQ(target.AnalogChan, 1);
    EXPECT_EQ(target.DigitalChan, 2);
    EXPECT_EQ(target.AlarmChan, 3);

    Frames frames;
    PlayAndStop(login, 0, frames);

    // Forgets what the log-in and the stream sent, so that exactly the two requests below are
    // counted.
    m_sim.ClearReceived(0);
    EXPECT_EQ(m_adapter->MakeKeyFrame(login, 0, 0), 1);
    EXPECT_EQ(m_adapter->MakeKeyFrame(login, 0, 1), 1);
    const QJsonArray keyFrames = m_sim.Received(0, "keyFrame");
    ASSERT_EQ(keyFrames.size(), 2);
    EXPECT_EQ(keyFrames.at(0).toObject().value("channel").toInt(), 0);
    EXPECT_EQ(keyFrames.at(0).toObject().value("stream").toInt(), 0);
    EXPECT_EQ(keyFrames.at(1).toObject().value("stream").toInt(), 1);

    // Handle 1 logs out the SDK's handle 0, which is then gone.
    EXPECT_EQ(m_adapter->DisconnectDevice(login), 1);
    // The first log-out used the handle up, so the second finds nothing and gives 0.
    EXPECT_EQ(m_adapter->DisconnectDevice(login), 0);

    Tesra_DeviceInfo refused = Record("wrong");
    // Zero means failure here, which is why the SDK's handle 0 has to be shifted. The reason, -7,
    // is found only in the record's status.
    EXPECT_EQ(m_adapter->ConnectDevice(Record("wrong"), &refused), 0);
    EXPECT_EQ(refused.Status, -7);

    // No search on these devices: the deferred search still ends, with -25.
    Search search;
    RecordQueryCondition condition;
    condition.requestId = 5;
    // The direct search returns the error and leaves the callback alone, while the deferred one
    // below returns 0 and reports the same error through the callback.
    EXPECT_EQ(m_adapter->FindFile(condition, &Search::Callback, &search), -25);
    EXPECT_TRUE(search.statuses.empty());
    // GetNetPicture takes a user pointer but no callback, so the callback has to be stored first.
    m_adapter->SetRecordQueryCallback(&Search::Callback);
    EXPECT_EQ(m_adapter->GetNetPicture(condition, &search), 0);
    EXPECT_EQ(search.statuses, std::vector<int> { -25 });
}

// A stream opening the device never answers fails after the library's
// wait: its result says only that it failed (the caller's error is left as
// it was), and one line of the log says why.
TEST_F(PeerAdaptersTest, AnUnansweredStreamOpeningSaysWhyInTheLog)
{
    // The handler must be a plain function, so its lambda can capture nothing and reaches the list
    // and its mutex only because they are static.
    static QMutex linesMutex;
    static QStringList lines;
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              if (type == QtWarningMsg) {
                  QMutexLocker lock(&linesMutex);
                  lines.append(text);
              }
          });
    // A failed ASSERT returns from the test at once; the guard puts the previous handler back on
    // that path too.
    const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    const struct
    {
        const char *name;
        int vendor;
        // The families differ in how a failed opening is returned: -1 for Hikvision, 0 for Dahua.
        int failed;
    } families[] = { { "hikvision", 2, -1 }, { "dahua", 3, 0 } };
    for (const auto &family : families) {
        SCOPED_TRACE(family.name);
        m_vendor = family.vendor;
        // An ASSERT inside Start ends only Start, so this check is needed to stop the test before
        // it uses a missing adapter.
        ASSERT_NO_FATAL_FAILURE(Start(QJsonObject { { "vendor", family.name }, { "serial", "NA-1" },
            { "users", Users() }, { "analogChannels", 1 }, { "channelDefaults", SmallChannels() } }));
        Tesra_DeviceInfo target = Record();
        const int login = m_adapter->ConnectDevice(Record(), &target);
        ASSERT_GT(login, 0);
        // Asks for silence on the next live opening only. It is sent after the log-in, so the
        // device answers that as usual.
        ASSERT_TRUE(
            m_sim.Control(QJsonObject { { "cmd", "next" }, { "device", 0 }, { "match", "liveOpen" }, { "silent", 1 } })
                .value("ok")
                .toBool());
        {
            // Only lines of the coming opening may count. The lock ends with this block, because
            // the handler takes the same mutex and would hang if the adapter logged a warning
            // while it was held.
            QMutexLocker lock(&linesMutex);
            lines.clear();
        }
        // An arbitrary value that makes any write to the caller's error show up.
        int error = 12345;
        Frames frames;
        EXPECT_EQ(m_adapter->ConnectChanel(login, 0, 1, 0, &error, &Frames::Callback, &frames), family.failed);
        EXPECT_EQ(error, 12345);
        {
            QMutexLocker lock(&linesMutex);
            EXPECT_EQ(lines.filter(QStringLiteral("not opened, the device did not answer within the wait")).size(), 1)
                << lines.join('\n').toStdString();
        }
        // The device answers the next opening.
        const int stream = m_adapter->ConnectChanel(login, 0, 1, 0, &error, &Frames::Callback, &frames);
        EXPECT_GT(stream, 0);
        EXPECT_TRUE(frames.WaitFor(1));
        EXPECT_EQ(m_adapter->DisconnectChanel(stream, login, 0, 0), 1);
        EXPECT_EQ(m_adapter->DisconnectDevice(login), 1);
        // The next family needs its own adapter and simulator, so the round cleans up after
        // itself. After the last round TearDown repeats these steps, which must therefore bear a
        // second call.
        m_adapter.reset();
        releaseSocketInterface(0, m_vendor);
        m_sim.Stop();
    }
}

TEST_F(PeerAdaptersTest, DahuaSetsTheClockFindsRecordsByNameAndDownloadsThem)
{
    m_vendor = 3;
    // Files of 1800 seconds are half an hour long, so the search from 10:00 to 10:30 below matches
    // one whole file.
    const QJsonObject recordings { { "daysBack", 1 }, { "until", "2024-03-01 12:00:00" }, { "fileSeconds", 1800 },
        { "types", "R" }, { "pictures", false } };
    QJsonObject channels = SmallChannels();
    channels.insert("recordings", recordings);
    Start(QJsonObject { { "vendor", "dahua" }, { "serial", "DH-1" }, { "mac", "02:00:00:00:0d:01" },
        { "users", Users() }, { "analogChannels", 3 }, { "alarmOutputs", 2 }, { "channelDefaults", channels } });

    Tesra_DeviceInfo target = Record();
    const QDateTime before = QDateTime::currentDateTime();
    const int login = m_adapter->ConnectDevice(Record(), &target);
    ASSERT_GT(login, 1);
    EXPECT_EQ(target.Status, 1);
    EXPECT_EQ(target.AnalogChan, 3);
    // The record went in with type 2, so the 0 comes from the log-in.
    EXPECT_EQ(target.DeviceType, 0);
    EXPECT_EQ(target.AlarmChan, 2);
    EXPECT_STREQ(target.CloudID, "DH-1");
    // The log-in set the device clock to the PC's.
    const QJsonArray times = m_sim.Received(0, "setTime");
    ASSERT_EQ(times.size(), 1);
    // Only the date is compared, so the time the log-in takes does not matter.
    EXPECT_TRUE(times.at(0).toObject().value("time").toString().startsWith(before.toString("yyyy-MM-dd")))
        << times.at(0).toObject().value("time").toString().toStdString();

    Tesra_DeviceInfo refused = Record("wrong");
    // Here the reason is both returned and stored, whereas a refused Hikvision log-in returns 0.
    EXPECT_EQ(m_adapter->ConnectDevice(Record("wrong"), &refused), -7);
    EXPECT_EQ(refused.Status, -7);

    Frames frames;
    PlayAndStop(login, 1, frames);

    // Channel 2, 10:00 to 10:30: one page, then -2.
    RecordQueryCondition condition;
    condition.loginHandle = login;
    condition.requestId = 42;
    condition.channel = 2;
    // The condition wants seconds since 1970, made from the PC's local time; the file name below
    // shows the same 10:00 as the device's clock time.
    condition.beginTime = uint32_t(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)).toSecsSinceEpoch());
    condition.endTime = uint32_t(QDateTime(QDate(2024, 3, 1), QTime(10, 30, 0)).toSecsSinceEpoch());
    condition.pageCapacity = 512;
    Search search;
    // By the time this returns 1 the whole search has been reported, so the results can be read
    // without waiting.
    EXPECT_EQ(m_adapter->FindFile(condition, &Search::Callback, &search), 1);
    ASSERT_EQ(search.items.size(), 1u);
    EXPECT_EQ(search.statuses, std::vector<int> { -2 });
    // The reports with records and the closing status alike carry the caller's id.
    for (int id : search.requestIds)
        EXPECT_EQ(id, 42);
    const RecordQueryItem &item = search.items.front();
    const QByteArray name(item.fileName);
    EXPECT_TRUE(name.startsWith("/idea0/2024-03-01/002/10.00.00-10.30.00[")) << name.toStdString();
    EXPECT_TRUE(name.endsWith("].h264")) << name.toStdString();
    // Three bracketed groups follow the times. They hold the values that identify the recording,
    // and the download below depends on them.
    EXPECT_EQ(name.count('['), 3);
    EXPECT_EQ(item.channel, 2);
    EXPECT_EQ(item.beginTime.hour, 10);
    EXPECT_EQ(item.endTime.minute, 30);
    EXPECT_GT(item.fileSize, 0);

    // The same search on the deferred path reports to the stored callback.
    Search deferred;
    m_adapter->SetRecordQueryCallback(&Search::Callback);
    // The return value says only that the search was taken; its results arrive through the stored
    // callback with this call's user pointer.
    EXPECT_EQ(m_adapter->GetNetPicture(condition, &deferred), 0);
    EXPECT_EQ(deferred.items.size(), 1u);
    EXPECT_EQ(deferred.statuses, std::vector<int> { -2 });

    // The download hands the device the identifying values of the name back.
    RecordFileEntry entry;
    entry.channel = 2;
    // Copies as many bytes as the entry's field holds, terminator included, so the item's field
    // must not be the shorter one.
    memcpy(entry.fileName, item.fileName, sizeof(entry.fileName));
    entry.fileSize = uint32_t(item.fileSize);
    QTemporaryDir dir;
    const QString path = dir.filePath("dh.dav");
    Position position;
    // Clears the list so that the single playOpen expected below belongs to this download.
    m_sim.ClearReceived(0);
    const int download = m_adapter->DownLoadByRecordFile(
        login, 2, &entry, path.toLocal8Bit().constData(), &Position::Callback, &position);
    ASSERT_GT(download, 0);
    {
        // The block ends the lock before StopDownload, so a callback still waiting for the mutex
        // can finish while the download is being stopped.
        std::unique_lock<std::mutex> lock(position.mutex);
        EXPECT_TRUE(position.changed.wait_for(lock, 30s, [&] { return position.ended; }));
    }
    EXPECT_TRUE(m_adapter->StopDownload(download, 0, 0));
    // The size is read after the stop, when the download has finished with the file.
    EXPECT_GT(QFileInfo(path).size(), 0);
    const QJsonArray opens = m_sim.Received(0, "playOpen");
    ASSERT_EQ(opens.size(), 1);
    // A result above 0 shows that the device recognised the name it was given.
    EXPECT_GT(opens.at(0).toObject().value("result").toInt(), 0);
    EXPECT_TRUE(opens.at(0).toObject().value("name").toString().contains("10"));

    // A name the device never gave finds nothing.
    strcpy(entry.fileName, "/idea0/2024-03-01/002/10.00.00-10.30.00[1 0][0 52][0].h264");
    EXPECT_EQ(m_adapter->DownLoadByRecordFile(
                  login, 2, &entry, dir.filePath("x.dav").toLocal8Bit().constData(), &Position::Callback, &position),
        0);
    // Zero is what the failed download returned, and it is no handle that can be stopped.
    EXPECT_FALSE(m_adapter->StopDownload(0, 0, 0));
    EXPECT_EQ(m_adapter->DisconnectDevice(login), 1);
}

// An answer whose address text is five characters or fewer is no device.
// The search asks the discovery addresses of the application's settings, as
// the other adapters' searches do (another simulator may answer at the
// default address).
TEST_F(PeerAdaptersTest, DahuaLanSearchSkipsEntriesWithShortAddresses)
{
    m_vendor = 3;
    // A null address leaves the "lan" entry out, and the device then answers with its simulator
    // address, as the expected list shows.
    auto device = [](const char *serial, const char *lanAddress) {
        QJsonObject entry { { "vendor", "dahua" }, { "serial", serial }, { "users", Users() } };
        if (lanAddress)
            entry.insert("lan", QJsonObject { { "address", lanAddress } });
        return entry;
    };
    std::string error;
    // Start takes a single device, so this test starts the simulator with its three devices
    // itself.
    ASSERT_TRUE(m_sim.Start(
        QJsonObject {
            { "devices", QJsonArray { device("DH-A", nullptr), device("DH-B", "1.2.3"), device("DH-C", "1.2.34") } } },
        &error))
        << error;
    m_adapter = getSocketInterface(0, m_vendor);
    ASSERT_NE(m_adapter, nullptr);
    // The discovery list comes from the running simulator, so it can be written only now, and it
    // must be in place before the search reads it.
    ASSERT_TRUE(
        CIniFile(m_home.FilePath(QStringLiteral("config.ini")))
            .SetString(QStringLiteral("LanSearch/DiscoveryAddresses"), QString::fromStdString(m_sim.DiscoveryList())));

    // Eight places for three devices: an entry missing from the result was skipped, not left out
    // for lack of room.
    std::vector<Tesra_LanDeviceInfo> records(8);
    int count = 0;
    EXPECT_TRUE(m_adapter->SearchDevice(records.data(), int(records.size()), &count, 1500));
    std::vector<std::string> addresses;
    for (int i = 0; i < count; ++i)
        addresses.emplace_back(records[size_t(i)].IP);
    // Devices may answer in any order, so both lists are sorted before they are compared.
    std::sort(addresses.begin(), addresses.end());
    // "1.2.3" has five characters and is dropped; "1.2.34" has six and stays, which fixes the
    // limit from both sides.
    std::vector<std::string> expected { m_sim.Devices().at(0).address, "1.2.34" };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(addresses, expected);
}

TEST_F(PeerAdaptersTest, OnvifRecorderTakesItsCountsFromTheChannelTable)
{
    m_vendor = 1;
    Start(QJsonObject { { "vendor", "onvif" }, { "serial", "OV-1" }, { "users", Users() }, { "deviceKind", 3 },
        { "analogChannels", 1 }, { "digitalChannels", 3 }, { "alarmOutputs", 2 },
        { "channelDefaults", SmallChannels() } });

    Tesra_DeviceInfo device = Record();
    // Counts no device here has, so a value left over from the host would be seen after the
    // log-in.
    device.AnalogChan = 99;
    device.DigitalChan = 99;
    Tesra_DeviceInfo target = device;
    const int login = m_adapter->ConnectDevice(device, &target);
    ASSERT_GT(login, 0);
    EXPECT_EQ(target.Status, 1);
    EXPECT_EQ(target.DigitalChan, 3);
    // The test asks only that the host's count was replaced, not which analog count a recorder
    // gives.
    EXPECT_NE(target.AnalogChan, 99);
    EXPECT_EQ(target.AlarmChan, 2);
    EXPECT_STREQ(target.CloudID, "OV-1");

    // A refused log-in reads nothing of the device.
    Tesra_DeviceInfo refused = Record("wrong");
    // This count must survive the refusal, which shows that only the status was written.
    refused.AlarmChan = 77;
    EXPECT_EQ(m_adapter->ConnectDevice(Record("wrong"), &refused), -7);
    EXPECT_EQ(refused.Status, -7);
    EXPECT_EQ(refused.AlarmChan, 77);

    Frames frames;
    PlayAndStop(login, 0, frames);
    // Read without the lock, which is fine once PlayAndStop has shown that no more frames arrive.
    for (int type : frames.types)
        EXPECT_EQ(type, 0); // live frames carry no progress

    EXPECT_TRUE(m_adapter->SyncTime(login));
    // Nothing has been cleared since the start, so a count of one also means that the log-in sent
    // no such request itself, unlike Dahua's, which sets the clock.
    EXPECT_EQ(m_sim.Received(0, "time").size(), 1);

    Search search;
    RecordQueryCondition condition;
    condition.requestId = 9;
    // This adapter reports the error both ways, as the return value and through the callback; the
    // Hikvision one only returns it.
    EXPECT_EQ(m_adapter->FindFile(condition, &Search::Callback, &search), -25);
    EXPECT_EQ(search.statuses, std::vector<int> { -25 });
    EXPECT_EQ(search.requestIds, std::vector<int> { 9 });
    // The message callback carries the device's alarms: it is stored.
    EXPECT_EQ(m_adapter->SetCallback(0, nullptr, nullptr), 1);
    EXPECT_EQ(m_adapter->DisconnectDevice(login), 1);
    // Zero is never a log-in handle, so there is nothing to log out.
    EXPECT_EQ(m_adapter->DisconnectDevice(0), 0);
}

// The second vendor's devices answer their own LAN probe: the search lists
// each with its address, port, MAC and serial number, and the name it gives.
TEST_F(PeerAdaptersTest, HikvisionLanSearchListsEachDeviceWithItsName)
{
    m_vendor = 2;
    Start(QJsonObject { { "vendor", "hikvision" }, { "serial", "HK-7" }, { "name", "Hall" }, { "users", Users() },
        { "analogChannels", 4 }, { "channelDefaults", SmallChannels() } });
    ASSERT_TRUE(
        CIniFile(m_home.FilePath(QStringLiteral("config.ini")))
            .SetString(QStringLiteral("LanSearch/DiscoveryAddresses"), QString::fromStdString(m_sim.DiscoveryList())));

    // There is room for four, so a device listed twice would show up as a count above one.
    std::vector<Tesra_LanDeviceInfo> records(4);
    int count = 0;
    ASSERT_TRUE(m_adapter->SearchDevice(records.data(), int(records.size()), &count, 1500));
    ASSERT_EQ(count, 1);
    const Tesra_LanDeviceInfo &found = records[0];
    const CDevsimFixture::Device &sim = m_sim.Devices().at(0);
    EXPECT_EQ(found.Vendor, 2);
    EXPECT_EQ(std::string(found.IP), sim.address);
    EXPECT_EQ(found.TcpPort, sim.port);
    EXPECT_STREQ(found.HostName, "Hall");
    EXPECT_STREQ(found.SerialNo, "HK-7");
    // Six pairs of digits and five separators: 6 * 2 + 5 = 17 characters.
    EXPECT_EQ(std::strlen(found.MAC), 17u);

    // What the search found logs in.
    Tesra_DeviceInfo device = Record();
    Tesra_DeviceInfo target = device;
    const int login = m_adapter->ConnectDevice(device, &target);
    EXPECT_GT(login, 0);
    EXPECT_EQ(target.AnalogChan, 4);
    EXPECT_EQ(m_adapter->DisconnectDevice(login), 1);
}

// A camera of several video sources that the host added as a one-channel
// camera (as the LAN search adds it) logs in with every source as a channel,
// each plays, and the type the host stored stays; a count the host gave
// above the sources stays.
TEST_F(PeerAdaptersTest, OnvifCameraTakesEachVideoSourceAsAChannel)
{
    m_vendor = 1;
    Start(QJsonObject { { "vendor", "onvif" }, { "serial", "OV-4" }, { "users", Users() }, { "analogChannels", 4 },
        { "channelDefaults", SmallChannels() } });

    Tesra_DeviceInfo device = Record();
    // The larger count wins: 1 from the host against 4 sources gives 4, while the 6 tried further
    // down stays 6.
    device.AnalogChan = 1;
    device.DeviceType = 2;
    Tesra_DeviceInfo target = device;
    const int login = m_adapter->ConnectDevice(device, &target);
    ASSERT_GT(login, 0);
    EXPECT_EQ(target.AnalogChan, 4);
    EXPECT_EQ(target.DigitalChan, 0);
    EXPECT_EQ(target.DeviceType, 2) << "the type stays the user's";
    // Channels count from 0, so these are the second and the last of the four sources.
    for (int channel : { 1, 3 }) {
        SCOPED_TRACE(channel);
        Frames frames;
        PlayAndStop(login, channel, frames);
    }
    EXPECT_EQ(m_adapter->DisconnectDevice(login), 1);

    device.AnalogChan = 6;
    // A different type from the first round, so the check shows that the host's value is kept
    // rather than a fixed 2 written.
    device.DeviceType = 1;
    // Starts again from the host's record, so that nothing from the first log-in can pass for a
    // result of the second.
    target = device;
    const int again = m_adapter->ConnectDevice(device, &target);
    ASSERT_GT(again, 0);
    EXPECT_EQ(target.AnalogChan, 6);
    EXPECT_EQ(target.DeviceType, 1);
    EXPECT_EQ(m_adapter->DisconnectDevice(again), 1);
}
