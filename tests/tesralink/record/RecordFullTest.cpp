// Recordings that fill their disk, in live and playback windows: the host is
// told at once that they stopped with an error, the manual stops answer that
// error, and each file is filed with its real length and plays up to its last
// whole frame.
#include "AviChecks.h"
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "MediaSeconds.h"
#include "TestPaths.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <climits>
#include <cmath>
#include <list>

#include <sys/wait.h>

namespace {

constexpr const char *kPassword = "full-pw";
// Each file of the host may grow to this size, a few seconds of the stream.
constexpr qint64 kFileLimit = 256 * 1024;

struct RecordFull : CExportsFixture
{
    CDevsimFixture sim;

    void SetUp() override
    {
        const QJsonObject device { { "users",
                                       QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 3 },
            { "channelDefaults",
                QJsonObject { { "audio", false }, { "sub", QJsonObject { { "keyFrameInterval", 5 } } },
                    { "recordings",
                        QJsonObject {
                            { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 600 } } } } } };
        // The same device once more, of the family whose streams another
        // player plays.
        QJsonObject other = device;
        other.insert("vendor", 3);
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device, other } } }, &error)) << error;
        CExportsFixture::SetUp();
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
    }
    void RunHost(int index, int vendor);
};

} // namespace

// Runs the host against the simulator's device `index` of the vendor, and
// checks what it reports and what it leaves.
void RecordFull::RunHost(int index, int vendor)
{
    const QString records = home.FilePath(QStringLiteral("records"));
    ASSERT_TRUE(QDir().mkpath(records));
    const CDevsimFixture::Device &d = sim.Devices().at(size_t(index));
    CChildProgram host;
    ASSERT_TRUE(host.Start(TestPaths::BuildFile(RECORD_FULL_HOST_PATH),
        { QString::fromStdString(d.address), QString::number(d.port), kPassword, records, QString::number(kFileLimit),
            QString::number(vendor) }));
    int status = -1;
    ASSERT_TRUE(host.Wait(std::chrono::seconds(180), &status));
    const QByteArray output = QByteArray::fromStdString(host.Output());
    const QByteArray errors = QByteArray::fromStdString(host.Errors());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output.constData() << errors.right(4000).constData();
    // Both recordings were stopped by the library with the write error, and
    // the manual one's stop answers it.
    const QByteArray manual = "stopped 1 " + QByteArray::number(TESRA_CLIENT_ERROR_RECORD_WRITE) + '\n';
    const QByteArray plan = "stopped 2 " + QByteArray::number(TESRA_CLIENT_ERROR_RECORD_WRITE) + '\n';
    EXPECT_TRUE(output.contains(manual)) << output.constData();
    EXPECT_TRUE(output.contains(plan)) << output.constData();
    EXPECT_TRUE(output.contains("\nstop " + QByteArray::number(TESRA_CLIENT_ERROR_RECORD_WRITE) + '\n'))
        << output.constData();
    // So was the playback window's, whose stop answers it too.
    EXPECT_TRUE(output.contains("stopped " + QByteArray::number(TESRA_FIRST_PLAYBACK_WND) + ' '
        + QByteArray::number(TESRA_CLIENT_ERROR_RECORD_WRITE) + '\n'))
        << output.constData();
    EXPECT_TRUE(output.contains("playback stop " + QByteArray::number(TESRA_CLIENT_ERROR_RECORD_WRITE) + '\n'))
        << output.constData();
    const int at = output.indexOf("device ");
    ASSERT_GE(at, 0) << output.constData();
    const int device = output.mid(at + 7, output.indexOf('\n', at) - at - 7).toInt();

    LogIn("admin", "quast");
    // Channels 0 and 1 hold the live recordings, channel 2 the playback's.
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        std::list<RecordFileEntry> rows;
        std::list<QString> paths;
        ASSERT_EQ(CStorageManager::Instance()->queryRecordsOfChannel(device, channel, 0, INT_MAX, &rows, 0, &paths), 1);
        const QString path = paths.front();
        const RecordFileEntry &row = rows.front();
        EXPECT_LE(QFileInfo(path).size(), kFileLimit);
        EXPECT_EQ(row.fileSize, uint32_t(QFileInfo(path).size() / 1024));
        // A bare stream file carries no length of its own to check.
        if (!path.endsWith(QLatin1String(".avi")))
            continue;
        const double media = MediaSeconds(path);
        EXPECT_GT(media, 1) << path.toStdString() << "\n" << errors.right(6000).constData();
        // However full the disk, the file keeps its index: it can be sought.
        EXPECT_TRUE(HasAviIndex(path)) << path.toStdString();
        // The row's length is that of the media the file holds, not the time
        // until the stop. (Not so a playback's, which need not come at the
        // pace it was recorded.)
        if (channel == 2)
            continue;
        // (A frame's leeway: the two readings of the length need not agree
        // to the last frame.)
        EXPECT_GE(int64_t(row.endTime) - int64_t(row.beginTime), int64_t(media) - 1);
        EXPECT_LE(int64_t(row.endTime) - int64_t(row.beginTime), int64_t(std::ceil(media + 0.1)));
    }
}

TEST_F(RecordFull, AFullDiskStopsRecordingsAtOnceAndFilesWhatWasWritten)
{
    RunHost(0, 0);
}

// The other player family's own recording (the manual one) fails alike.
TEST_F(RecordFull, AFullDiskStopsTheOtherPlayersRecordingsAlike)
{
    RunHost(1, 3);
}
