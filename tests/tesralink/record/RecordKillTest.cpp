// A host killed while it records two channels: at the next start of the
// library both files are closed playable from their start to about the
// kill, and local search finds them with their real length.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "MediaSeconds.h"
#include "TestPaths.h"
#include "core/CDataCenter.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"
#include "stores/RecordTag.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <climits>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>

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

// Another installation (an application folder of its own, its own account
// of the same name) records two channels into the record folders of a disk
// this installation records to as well. While it records, this
// installation's administrator neither deletes nor takes those recordings:
// they are told as being recorded, the host hears they were left, and they
// go on growing. Once that installation is gone (killed), they are another
// owner's like any other and can go.
TEST_F(RecordKill, RecordingsAnotherInstallationIsMakingAreNeitherTakenNorDeleted)
{
    const QString disk = home.FilePath(QStringLiteral("disk"));
    const QString records = disk + QStringLiteral("/Records/Local Records");
    ASSERT_TRUE(QDir().mkpath(records));
    QTemporaryDir other;
    {
        QFile config(other.filePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // As the test's own: no pings, no log-in queue, silent peers.
        config.write("[Local]\nautoConnectDevice=false\n" + home.Silent().ConfigText().toUtf8());
    }
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    CChildProgram host;
    ASSERT_TRUE(host.Start(TestPaths::BuildFile(RECORD_KILL_HOST_PATH),
        { QString::fromStdString(d.address), QString::number(d.port), kPassword, records, other.path() }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Its two recordings, once their tags say whose they are and they hold
    // more than a recording too small to keep.
    QStringList made;
    const auto tagged = [&] {
        made.clear();
        QDirIterator it(records, { QStringLiteral("*.avi") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFile::exists(RecordTag::PathOf(file)) && QFileInfo(file).size() > 3000)
                made.append(file);
        }
        return made.size() == 2;
    };
    while (!tagged() && std::chrono::steady_clock::now() < deadline && !host.Wait(std::chrono::milliseconds(20))) { }
    ASSERT_EQ(made.size(), 2) << host.Output() << host.Errors();

    std::mutex textsMutex;
    QStringList texts;
    events.SetReaction([&](const TestEvent &e) {
        if (e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_FOR_OPERATOR && e.v[3] != 0) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(e.v[3]));
            std::lock_guard<std::mutex> lock(textsMutex);
            if (text.startsWith(QStringLiteral("Recordings of other owners on ")))
                texts.append(text);
        }
    });
    LogIn("admin", "quast");
    const CRecordIndexRebuild::NotOwn others
        = CRecordIndexRebuild::SurveyNotOwn(disk, CDataCenter::UserFolder(), QStringList());
    EXPECT_EQ(others.recording, 2);
    EXPECT_EQ(others.tagged, 0);
    ASSERT_EQ(others.owners.size(), 1) << others.Text().toStdString();
    EXPECT_TRUE(others.owners.first().startsWith(
        QStringLiteral("2 of account users/admin (another installation's account of that name), machine ")))
        << others.owners.first().toStdString();
    EXPECT_TRUE(others.owners.first().contains(QStringLiteral(", being recorded now, made ")))
        << others.owners.first().toStdString();

    std::map<QString, QByteArray> tags;
    for (const QString &file : made) {
        QFile tag(RecordTag::PathOf(file));
        ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
        tags[file] = tag.readAll();
    }
    const QByteArray folder = QFile::encodeName(disk);
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 1), 0);
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 0), 0);
    for (const QString &file : made) {
        QFile tag(RecordTag::PathOf(file));
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_TRUE(tag.open(QIODevice::ReadOnly) && tag.readAll() == tags[file]) << file.toStdString();
    }
    {
        std::lock_guard<std::mutex> lock(textsMutex);
        ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
        for (const QString &text : texts)
            EXPECT_TRUE(text.contains(QStringLiteral("left as they are: 2 being recorded now"))) << text.toStdString();
    }
    events.SetReaction(nullptr);
    // It goes on writing them.
    const qint64 size = QFileInfo(made.first()).size();
    const auto grown = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (QFileInfo(made.first()).size() <= size && std::chrono::steady_clock::now() < grown)
        ASSERT_FALSE(host.Wait(std::chrono::milliseconds(100))) << host.Errors();
    EXPECT_GT(QFileInfo(made.first()).size(), size);

    host.Kill();
    ASSERT_TRUE(host.Wait(std::chrono::seconds(10)));
    // Written within the last minute, they may still be being written
    // through a mount that passes no locks: left until a minute has passed.
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 1), 0);
    for (const QString &file : made) {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadWrite)
            && written.setFileTime(QDateTime::currentDateTime().addSecs(-61), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 1), 2);
    for (const QString &file : made)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}
