// A host killed while it records two channels: at the next start of the
// library both files are closed playable from their start to about the
// kill, and local search finds them with their real length.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "MediaSeconds.h"
#include "TestPaths.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <climits>
#include <cstdio>
#include <list>

#include <signal.h>

namespace {

constexpr const char *kPassword = "kill-pw";

struct RecordKill : CExportsFixture, ::testing::WithParamInterface<int>
{
    CDevsimFixture sim;

    void SetUp() override
    {
        const QJsonObject device { { "users",
                                       QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 2 },
            { "channelDefaults",
                QJsonObject { { "audio", false }, { "sub", QJsonObject { { "keyFrameInterval", 5 } } } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        CExportsFixture::SetUp();
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
    }
};

} // namespace

TEST_P(RecordKill, RecordingsOfAKilledHostAreClosedAndFound)
{
    const int seconds = GetParam();
    const QString records = home.FilePath(QStringLiteral("records"));
    ASSERT_TRUE(QDir().mkpath(records));
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    CChildProgram host;
    ASSERT_TRUE(host.Start(TestPaths::BuildFile(RECORD_KILL_HOST_PATH),
        { QString::fromStdString(d.address), QString::number(d.port), kPassword, records }));
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((output = host.Output()).find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline
        && !host.Wait(std::chrono::milliseconds(20))) { }
    ASSERT_EQ(output.rfind("recording ", 0), 0u) << output << host.Errors();
    int device = 0;
    long long asked = 0;
    long long recording = 0;
    ASSERT_EQ(std::sscanf(output.c_str(), "recording %d %lld %lld", &device, &asked, &recording), 3) << output;
    // The host's own clock readings bound the recordings' start, however long
    // its line took to reach the test: not before they were asked for, not
    // after both were seen recording.
    const auto since = [](long long wallMs) {
        const auto now
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        return double(now - wallMs) / 1000;
    };
    // The recording's length is what is waited for; a host that ends early fails.
    while (since(recording) < seconds)
        ASSERT_FALSE(host.Wait(std::chrono::milliseconds(100))) << host.Errors();
    const double leastRecorded = since(recording);
    host.Kill();
    const double mostRecorded = since(asked);
    ASSERT_TRUE(host.Wait(std::chrono::seconds(10)));

    // The next start of the library closes what the host left open.
    LogIn("admin", "quast");
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        std::list<RecordFileEntry> rows;
        std::list<QString> paths;
        ASSERT_EQ(CStorageManager::Instance()->queryRecordsOfChannel(device, channel, 0, INT_MAX, &rows, 0, &paths), 1);
        const QString path = paths.front();
        EXPECT_TRUE(path.startsWith(records + QStringLiteral("/%1/").arg(channel + 2))) << path.toStdString();
        const double media = MediaSeconds(path);
        // The first key frame comes a moment after the start: half a second more.
        EXPECT_GT(media, leastRecorded - 1.5) << path.toStdString();
        EXPECT_LT(media, mostRecorded + 0.5) << path.toStdString();
        const RecordFileEntry &row = rows.front();
        EXPECT_EQ(row.recordType, 4);
        EXPECT_GE(int64_t(row.endTime) - int64_t(row.beginTime), int64_t(media) - 1);
        EXPECT_LE(int64_t(row.endTime) - int64_t(row.beginTime), int64_t(media) + 2);
        EXPECT_EQ(row.fileSize, uint32_t(QFileInfo(path).size() / 1024));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, RecordKill, ::testing::Values(3, 20),
    [](const ::testing::TestParamInfo<int> &info) { return std::to_string(info.param) + "s"; });
