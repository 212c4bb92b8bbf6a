// Configuration by command number and the device log through the maker's adapter.
#include "CZelkTestBase.h"

#include "Ravok.h"

#include <vector>

class ZelkConfigTest : public CZelkTestBase
{
};

TEST_F(ZelkConfigTest, EachCommandReachesTheDeviceWithItsWait)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    ASSERT_TRUE(m_sim.ClearReceived(0));
    std::vector<char> buffer(4096, 0);
    int length = -1;

    // Reads: (command, channel) -> the request the device sees and its wait.
    const struct
    {
        int command;
        int channel;
        const char *kind;
        int wait;
    } reads[] = {
        { 134, 0, "getConfig", 15000 },
        { 192, 0, "getConfig", 15000 },
        { 129, 0, "getConfig", 10000 },
        { 51, 0, "getConfig", 10000 },
        { 67, 0, "getConfig", 10000 },
        { 313, 2, "getConfig", 3000 },
        { 18, -1, "getConfig", 3000 },
        { 7, 1, "getConfig", 3000 },
        { 65534, 0, "devInfo", 10000 },
        { 65535, 0, "devInfo", 30000 },
        { 65536, 0, "devInfo", 30000 },
    };
    for (const auto &r : reads)
        m_adapter->GetDevConfig(login, 0, r.command, r.channel, buffer.data(), 4096, &length, 0);
    const QJsonArray got = m_sim.Received(0);
    ASSERT_EQ(got.size(), static_cast<int>(std::size(reads)));
    for (int i = 0; i < got.size(); ++i) {
        const QJsonObject entry = got[i].toObject();
        EXPECT_EQ(entry.value("kind").toString(), reads[i].kind) << reads[i].command;
        EXPECT_EQ(entry.value("wait").toInt(), reads[i].wait) << reads[i].command;
        if (entry.value("kind").toString() == QLatin1String("getConfig")) {
            EXPECT_EQ(entry.value("command").toInt(), reads[i].command);
            EXPECT_EQ(entry.value("channel").toInt(), reads[i].channel) << reads[i].command;
        }
    }

    // Writes: the command's rule comes before the channel's.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    const struct
    {
        int command;
        int channel;
        int wait;
    } writes[] = {
        { 33, -1, 2000 },
        { 52, 0, 15000 },
        { 134, 0, 15000 },
        { 157, 1, 15000 },
        { 161, 255, 15000 },
        { 195, 0, 15000 },
        { 100, 255, 10000 },
        { 100, -1, 10000 },
        { 100, 3, 5000 },
    };
    const char record[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    for (const auto &w : writes)
        EXPECT_EQ(m_adapter->SetDevConfig(login, 0, w.command, w.channel, record, sizeof(record), 0), 1);
    const QJsonArray set = m_sim.Received(0, "setConfig");
    ASSERT_EQ(set.size(), static_cast<int>(std::size(writes)));
    for (int i = 0; i < set.size(); ++i) {
        EXPECT_EQ(set[i].toObject().value("command").toInt(), writes[i].command);
        EXPECT_EQ(set[i].toObject().value("channel").toInt(), writes[i].channel);
        EXPECT_EQ(set[i].toObject().value("wait").toInt(), writes[i].wait)
            << writes[i].command << " " << writes[i].channel;
    }
}

TEST_F(ZelkConfigTest, ResultsRawOrTranslated)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    char buffer[256] = {};
    int length = -1;
    // The time record: its length comes back, the result is 1 translated, the device's own raw.
    EXPECT_EQ(m_adapter->GetDevConfig(login, 0, 18, -1, buffer, sizeof(buffer), &length, 0), 1);
    EXPECT_EQ(length, 192);
    EXPECT_GT(m_adapter->GetDevConfig(login, 0, 18, -1, buffer, sizeof(buffer), &length, 1), 0);
    // A command the device does not know.
    EXPECT_EQ(m_adapter->GetDevConfig(login, 0, 4242, 0, buffer, sizeof(buffer), &length, 0), -25);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(m_adapter->GetDevConfig(login, 0, 4242, 0, buffer, sizeof(buffer), &length, 1), RAVOK_ERR_NOT_SUPPORTED);
    // A record larger than the buffer.
    EXPECT_EQ(m_adapter->GetDevConfig(login, 0, 18, -1, buffer, 100, &length, 0), -1);
    // The device information: the log-in record fills the buffer; a kind the
    // device does not keep fails, raw and translated, and never reads as success.
    std::vector<char> info(832, 0);
    length = -1;
    EXPECT_EQ(m_adapter->GetDevConfig(login, 0, 65534, 0, info.data(), 832, &length, 0), 1);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(info.data(), "V5.00.R02");
    EXPECT_EQ(m_adapter->GetDevConfig(login, 0, 65536, 0, info.data(), 832, &length, 0), -25);
    EXPECT_EQ(m_adapter->GetDevConfig(login, 0, 65536, 0, info.data(), 832, &length, 1), RAVOK_ERR_NOT_SUPPORTED);
    // Not logged in.
    EXPECT_EQ(m_adapter->SetDevConfig(9999, 0, 100, 0, buffer, 4, 0), -3);
}

TEST_F(ZelkConfigTest, DeviceLogPagesAndClearing)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    Ravok_LogQuery query {};
    std::vector<char> reply(sizeof(Ravok_LogReply), 0);
    EXPECT_EQ(m_adapter->SendDevCommand(login, &query, reply.data(), static_cast<int>(reply.size()), 0), 1);
    Ravok_LogReply page;
    memcpy(&page, reply.data(), sizeof(page));
    ASSERT_GT(page.Count, 0);
    const QJsonArray queries = m_sim.Received(0, "logQuery");
    ASSERT_EQ(queries.size(), 1);
    EXPECT_EQ(queries[0].toObject().value("wait").toInt(), 4000);

    // A buffer smaller than a page is refused, not overrun.
    std::vector<char> small(100, 0);
    EXPECT_EQ(m_adapter->SendDevCommand(login, &query, small.data(), static_cast<int>(small.size()), 0), -1);
    EXPECT_EQ(m_sim.Received(0, "logQuery").size(), 1);
    // A failed query is a failure.
    EXPECT_EQ(m_adapter->SendDevCommand(9999, &query, reply.data(), static_cast<int>(reply.size()), 0), -3);

    EXPECT_EQ(m_adapter->ClearDevLog(login), 1);
    const QJsonArray controls = m_sim.Received(0, "control");
    ASSERT_EQ(controls.size(), 1);
    EXPECT_EQ(controls[0].toObject().value("control").toInt(), RAVOK_CTRL_CLEAR_LOG);
    EXPECT_EQ(controls[0].toObject().value("wait").toInt(), 4000);
}
