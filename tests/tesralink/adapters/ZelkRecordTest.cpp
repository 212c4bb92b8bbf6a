// The maker adapter's record search and picture downloads against the
// simulator: pages of 64 in order and their final statuses, the sub-stream
// storage check, record types by the tags in the names, searches running at
// once, and pictures saved under "/FacePath".
#include "CSmallDisk.h"
#include "CZelkTestBase.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/RecordQueryItem.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What one search reported: its pages and statuses in order.
class CSearchLog
{
public:
    struct Call
    {
        int requestId = 0;
        int count = 0;
        std::vector<RecordQueryItem> items;
    };

    static void Callback(int requestId, const void *records, int count, void *user)
    {
        auto *self = static_cast<CSearchLog *>(user);
        Call call;
        call.requestId = requestId;
        call.count = count;
        const auto *items = static_cast<const RecordQueryItem *>(records);
        if (items && count > 0)
            call.items.assign(items, items + count);
        else if (items)
            call.items.push_back(items[0]);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_calls.push_back(call);
        self->m_changed.notify_all();
    }

    // Waits for a status that ends a search (a first call of 0, or below 0).
    bool WaitForEnd(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return Ended(); });
    }
    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<int> Counts() const
    {
        std::vector<int> counts;
        for (const Call &call : Calls())
            counts.push_back(call.count);
        return counts;
    }

private:
    bool Ended() const
    {
        if (m_calls.empty())
            return false;
        const int last = m_calls.back().count;
        return last < 0 || (last == 0 && m_calls.size() == 1);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

uint32_t Seconds(const char *local)
{
    return uint32_t(
        QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch());
}

QDateTime TimeOf(const RecordQueryItem::Time &t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

class ZelkRecordTest : public CZelkTestBase
{
protected:
    void SetUp() override
    {
        QJsonObject device = DeviceConfig(0);
        QJsonObject defaults = device.value("channelDefaults").toObject();
        defaults.insert(
            "recordings", QJsonObject { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 } });
        device.insert("channelDefaults", defaults);
        Start(QJsonArray { device });
        m_login = Login(0);
        ASSERT_GT(m_login, 0);
    }
    void TearDown() override
    {
        if (m_adapter && m_login > 0)
            m_adapter->DisconnectDevice(m_login);
        CZelkTestBase::TearDown();
    }

    RecordQueryCondition Condition(const char *begin, const char *end, int recordType = 0, int requestId = 5) const
    {
        RecordQueryCondition condition;
        condition.loginHandle = m_login;
        condition.requestId = requestId;
        condition.channel = 0;
        condition.beginTime = Seconds(begin);
        condition.endTime = Seconds(end);
        condition.recordType = recordType;
        condition.pageCapacity = 64;
        return condition;
    }

    int m_login = 0;
};

// More than a page comes in pages of 64 in time order, then -2; 63 files
// in one page, then -2.
TEST_F(ZelkRecordTest, PagesInOrderThenTheEnd)
{
    struct Row
    {
        const char *end;
        std::vector<int> counts;
    } rows[] = { { "2024-03-05 12:00:00", { 64, 56, -2 } }, { "2024-03-05 11:03:00", { 63, -2 } } };
    for (const Row &row : rows) {
        CSearchLog log;
        EXPECT_EQ(m_adapter->FindFile(Condition("2024-03-05 10:00:00", row.end), &CSearchLog::Callback, &log), 0);
        ASSERT_TRUE(log.WaitForEnd(20s));
        EXPECT_EQ(log.Counts(), row.counts) << row.end;
        QDateTime previous;
        int files = 0;
        for (const CSearchLog::Call &call : log.Calls()) {
            EXPECT_EQ(call.requestId, 5);
            if (call.count <= 0)
                continue;
            for (const RecordQueryItem &item : call.items) {
                const QDateTime begin = TimeOf(item.beginTime);
                if (previous.isValid()) {
                    EXPECT_EQ(previous.secsTo(begin), 60) << item.fileName;
                }
                previous = begin;
                EXPECT_EQ(TimeOf(item.endTime), begin.addSecs(60));
                EXPECT_EQ(item.channel, 0);
                EXPECT_EQ(item.stream, 0);
                ++files;
            }
        }
        EXPECT_EQ(files, row.counts.front() + (row.counts.size() == 3 ? row.counts[1] : 0));
    }
}

// Searches that end without -2: nothing found (0), no answer in time (-3),
// and a sub stream the device neither stores nor plays back (-4).
TEST_F(ZelkRecordTest, StatusesThatEndASearch)
{
    CSearchLog empty;
    m_adapter->FindFile(Condition("2024-03-05 13:00:00", "2024-03-05 14:00:00"), &CSearchLog::Callback, &empty);
    ASSERT_TRUE(empty.WaitForEnd(10s));

    CSearchLog sub;
    RecordQueryCondition subCondition = Condition("2024-03-05 10:00:00", "2024-03-05 11:00:00");
    subCondition.stream = 1;
    m_adapter->FindFile(subCondition, &CSearchLog::Callback, &sub);
    ASSERT_TRUE(sub.WaitForEnd(20s));

    ASSERT_TRUE(m_sim.SetNextSilent(0, "findFile"));
    CSearchLog silent;
    m_adapter->FindFile(Condition("2024-03-05 10:00:00", "2024-03-05 11:00:00"), &CSearchLog::Callback, &silent);
    ASSERT_TRUE(silent.WaitForEnd(20s));

    std::this_thread::sleep_for(300ms); // nothing follows a final status
    EXPECT_EQ(empty.Counts(), std::vector<int> { 0 });
    EXPECT_EQ(sub.Counts(), std::vector<int> { -4 });
    EXPECT_EQ(silent.Counts(), std::vector<int> { -3 });
    EXPECT_TRUE(m_sim.Received(0, "findFile").size() == 2) << "the sub-stream search asked nothing";
}

// Record types follow the tags: a motion search gives 2, a search of motion
// pictures 9, and a search of everything the type of each file's tag.
TEST_F(ZelkRecordTest, RecordTypesByTag)
{
    struct Row
    {
        bool picture;
        int recordType;
        int expected; // -1: by tag
    } rows[] = { { false, 2, 2 }, { true, 9, 9 }, { false, 0, -1 } };
    for (const Row &row : rows) {
        RecordQueryCondition condition = Condition("2024-03-05 10:00:00", "2024-03-05 11:00:00", row.recordType);
        condition.pictureFlag = row.picture ? 1 : 0;
        CSearchLog log;
        m_adapter->FindFile(condition, &CSearchLog::Callback, &log);
        ASSERT_TRUE(log.WaitForEnd(20s));
        int files = 0;
        for (const CSearchLog::Call &call : log.Calls()) {
            for (const RecordQueryItem &item : call.items) {
                if (call.count <= 0)
                    continue;
                ++files;
                const QString name = QString::fromUtf8(item.fileName);
                int expected = row.expected;
                if (expected < 0)
                    expected = name.contains("[R]") ? 3
                        : name.contains("[M]")      ? 2
                        : name.contains("[A]")      ? 1
                        : name.contains("[H]")      ? 4
                                                    : 6;
                EXPECT_EQ(item.recordType, expected) << name.toStdString();
                EXPECT_EQ(name.endsWith(".jpg"), row.picture) << name.toStdString();
            }
        }
        EXPECT_GT(files, 0) << row.recordType;
    }
}

// Two searches at once each report only to their own callback and user value.
TEST_F(ZelkRecordTest, SearchesAtOnceReachTheirOwnCallbacks)
{
    CSearchLog first;
    CSearchLog second;
    const auto other = [](int requestId, const void *records, int count, void *user) {
        CSearchLog::Callback(requestId + 1000, records, count, user);
    };
    m_adapter->FindFile(Condition("2024-03-05 10:00:00", "2024-03-05 12:00:00", 0, 1), &CSearchLog::Callback, &first);
    m_adapter->FindFile(Condition("2024-03-05 10:00:00", "2024-03-05 11:03:00", 0, 2), other, &second);
    ASSERT_TRUE(first.WaitForEnd(20s));
    ASSERT_TRUE(second.WaitForEnd(20s));
    EXPECT_EQ(first.Counts(), (std::vector<int> { 64, 56, -2 }));
    EXPECT_EQ(second.Counts(), (std::vector<int> { 63, -2 }));
    for (const CSearchLog::Call &call : first.Calls())
        EXPECT_EQ(call.requestId, 1);
    for (const CSearchLog::Call &call : second.Calls())
        EXPECT_EQ(call.requestId, 1002);
}

// The synchronous twin does nothing without a stored callback; with one it
// searches on the caller's thread.
TEST_F(ZelkRecordTest, GetNetPictureNeedsAStoredCallback)
{
    ASSERT_TRUE(m_sim.ClearReceived(0));
    CSearchLog log;
    RecordQueryCondition condition = Condition("2024-03-05 10:00:00", "2024-03-05 10:30:00", 9);
    condition.pictureFlag = 1;
    EXPECT_EQ(m_adapter->GetNetPicture(condition, &log), 0);
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_TRUE(m_sim.Received(0, "findFile").isEmpty());

    m_adapter->SetRecordQueryCallback(&CSearchLog::Callback);
    EXPECT_EQ(m_adapter->GetNetPicture(condition, &log), 0);
    const std::vector<int> counts = log.Counts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[0], 0);
    EXPECT_EQ(counts[1], -2);
    EXPECT_EQ(m_sim.Received(0, "findFile").size(), 1);
}

// A picture download saves every picture of the span as a JPEG under
// "/FacePath" named by the time and its number, reports 1 for each and -1
// after the last; a span without pictures reports -2.
TEST_F(ZelkRecordTest, PictureDownloadIntoFacePath)
{
    CSearchLog log;
    m_adapter->FindFile(Condition("2024-03-05 10:00:00", "2024-03-05 10:20:00", 16), &CSearchLog::Callback, &log);
    ASSERT_TRUE(log.WaitForEnd(30s));
    const std::vector<CSearchLog::Call> calls = log.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back().count, -1);
    const QRegularExpression name(QStringLiteral("^\\d{14}_(\\d+)\\.jpg$"));
    const QString folder = m_home.FilePath(QStringLiteral("FacePath"));
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].count, 1);
        const QString path = QString::fromUtf8(calls[i].items.at(0).fileName);
        const QFileInfo info(path);
        EXPECT_EQ(QDir(info.absolutePath()).canonicalPath(), QDir(folder).canonicalPath()) << path.toStdString();
        const QRegularExpressionMatch match = name.match(info.fileName());
        ASSERT_TRUE(match.hasMatch()) << path.toStdString();
        EXPECT_EQ(match.captured(1).toInt(), int(i));
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(calls[i].items.at(0).beginTime.year, 2024);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), int(calls.size() - 1));

    CSearchLog none;
    m_adapter->FindFile(Condition("2024-03-05 13:00:00", "2024-03-05 14:00:00", 16), &CSearchLog::Callback, &none);
    ASSERT_TRUE(none.WaitForEnd(10s));
    EXPECT_EQ(none.Counts(), std::vector<int> { -2 });
}

// A full disk under "/FacePath": no picture is listed as downloaded (each
// entry goes without a file name, which hosts leave out), none is left cut
// there, and the download still ends.
TEST_F(ZelkRecordTest, PicturesAFullDiskRefusesAreNotListed)
{
    const QString folder = m_home.FilePath(QStringLiteral("FacePath"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CSmallDisk disk(folder, "64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    ASSERT_TRUE(disk.Fill());
    CSearchLog log;
    m_adapter->FindFile(Condition("2024-03-05 10:00:00", "2024-03-05 10:20:00", 16), &CSearchLog::Callback, &log);
    ASSERT_TRUE(log.WaitForEnd(30s));
    const std::vector<CSearchLog::Call> calls = log.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back().count, -1);
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].count, 1);
        EXPECT_STREQ(calls[i].items.at(0).fileName, "") << i;
    }
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("*.jpg*") }, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
