// The cloud client library against the simulator's cloud role.
#include "Nimbrel.h"
#include "CDevsimFixture.h"
#include "CWireCloud.h"
#include "CWireFrame.h"
#include "CWireInbox.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Gives every test a fresh simulator and the client library pointed at its cloud port. The server
// set by Init is kept inside the library, so List needs only the account.
struct Nimbrel : ::testing::Test
{
    CDevsimFixture devsim;
    uint16_t port = 0;

    void SetUp() override
    {
        const QJsonObject alice { { "name", "alice" }, { "password", "wonder" },
            { "devices",
                QJsonArray { QJsonObject {
                    { "serial", "SIMGATE01" }, { "name", "Gate" }, { "user", "admin" }, { "password", "g4te" } } } } };
        // SIMBOB01 belongs to bob so that alice's attempts to add or change it have something to
        // run into.
        const QJsonObject bob { { "name", "bob" }, { "password", "builder" },
            { "devices", QJsonArray { QJsonObject { { "serial", "SIMBOB01" } } } } };
        const QJsonObject cloud { { "accounts", QJsonArray { alice, bob } } };
        std::string error;
        ASSERT_TRUE(devsim.Start(QJsonObject { { "devices", QJsonArray() }, { "cloud", cloud } }, &error)) << error;
        // The port is known only once the simulator runs, so it is asked for over the control
        // channel. A failed assertion in SetUp keeps the test body from running.
        port = static_cast<uint16_t>(devsim.Control(QJsonObject { { "cmd", "cloud" } }).value("port").toInt());
        ASSERT_GT(port, 0);
        ASSERT_EQ(ZelkCloudClient_Init("127.0.0.1", port, 3000), NIMBREL_OK);
    }

    // Gives the number of devices listed, or one of the NIMBREL_ERR codes.
    int List(ZelkCloudDeviceEntry *entries, const char *account, const char *password)
    {
        return ZelkCloudClient_GetDeviceByUserName(entries, account, password);
    }

    // One request on a fresh connection: the answer's result and the rest.
    static int32_t Ask(int fd, CWireInbox &buffer, uint16_t type, const std::vector<uint8_t> &payload,
        std::vector<uint8_t> *rest = nullptr)
    {
        wire::WireHeader header;
        header.type = type;
        header.seq = 7;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(CWireSocket::SendFrame(fd, header, payload, 2000));
        wire::WireHeader answer;
        std::vector<uint8_t> body;
        if (!CWireSocket::ReadFrame(fd, buffer, answer, body, 2000))
            return 0;
        CWireReader reader(body);
        int32_t result = 0;
        reader.GetI32(result);
        // The first four bytes are the 32-bit result read above; what follows them belongs to the
        // message type.
        if (rest)
            rest->assign(body.begin() + 4, body.end());
        return result;
    }
};

} // namespace

TEST_F(Nimbrel, AnAccountListsAndChangesItsDevices)
{
    // The call takes no array size, so the array has room for NIMBREL_MAX_DEVICES entries.
    auto entries = std::make_unique<ZelkCloudDeviceEntry[]>(NIMBREL_MAX_DEVICES);
    ASSERT_EQ(List(entries.get(), "alice", "wonder"), 1);
    EXPECT_STREQ(entries[0].SerialNo, "SIMGATE01");
    EXPECT_STREQ(entries[0].DevName, "Gate");
    EXPECT_STREQ(entries[0].Password, "g4te");
    EXPECT_EQ(List(entries.get(), "alice", "nope"), NIMBREL_ERR_PASSWORD);
    EXPECT_EQ(List(entries.get(), "carol", "x"), NIMBREL_ERR_NO_USER);
    EXPECT_EQ(List(nullptr, "alice", "wonder"), NIMBREL_ERR_PARAM);

    ZelkCloudAddRecord record;
    // Fields not filled in below, such as the password, go over as empty strings.
    std::memset(&record, 0, sizeof(record));
    std::strcpy(record.SerialNo, "SIMNEW02");
    std::strcpy(record.DevName, "Dock");
    std::strcpy(record.Port, "34567");
    std::strcpy(record.UserName, "root");
    EXPECT_EQ(ZelkCloudClient_AddDevice(record, "alice", "wonder"), NIMBREL_OK);
    std::strcpy(record.SerialNo, "SIMBOB01");
    EXPECT_EQ(ZelkCloudClient_AddDevice(record, "alice", "wonder"), NIMBREL_ERR_DEVICE_TAKEN);

    ZelkCloudDeviceEntry change;
    std::memset(&change, 0, sizeof(change));
    std::strcpy(change.SerialNo, "SIMNEW02");
    std::strcpy(change.DevName, "Dock 2");
    EXPECT_EQ(ZelkCloudClient_ChangeDevInfo(&change, "alice", "wonder"), NIMBREL_OK);
    // For a change, another account's device counts as not there; only adding it says that it is
    // taken.
    std::strcpy(change.SerialNo, "SIMBOB01");
    EXPECT_EQ(ZelkCloudClient_ChangeDevInfo(&change, "alice", "wonder"), NIMBREL_ERR_NO_DEVICE);
    // SIMGATE01 stays first and the added SIMNEW02 comes second, so the new name shows in entry 1.
    ASSERT_EQ(List(entries.get(), "alice", "wonder"), 2);
    EXPECT_STREQ(entries[1].DevName, "Dock 2");

    EXPECT_EQ(ZelkCloudClient_DeleteDevice("SIMGATE01", "alice", "wonder"), NIMBREL_OK);
    EXPECT_EQ(ZelkCloudClient_DeleteDevice("SIMGATE01", "alice", "wonder"), NIMBREL_ERR_NO_DEVICE);
    EXPECT_EQ(List(entries.get(), "alice", "wonder"), 1);
}

TEST_F(Nimbrel, FailuresAndTimeLimits)
{
    // Only loopback servers are ever reached.
    EXPECT_EQ(ZelkCloudClient_Init("192.0.2.7", 15010, 300), NIMBREL_ERR_CONNECT);
    EXPECT_EQ(ZelkCloudClient_Init(nullptr, 15010, 300), NIMBREL_ERR_PARAM);
    // "host:port" names the port itself.
    const std::string server = "127.0.0.1:" + std::to_string(port);
    // The port argument 1 must lose against the port in the string; otherwise this connect would
    // not reach the simulator.
    ASSERT_EQ(ZelkCloudClient_Init(server.c_str(), 1, 300), NIMBREL_OK);
    // The simulator takes the next list request and does not answer it. The connection itself
    // succeeds, which is why the result is a time-out and not a connect error.
    ASSERT_TRUE(devsim.Control(QJsonObject { { "cmd", "cloudnext" }, { "op", "list" }, { "silent", true } })
                    .value("ok")
                    .toBool());
    auto entries = std::make_unique<ZelkCloudDeviceEntry[]>(NIMBREL_MAX_DEVICES);
    EXPECT_EQ(List(entries.get(), "alice", "wonder"), NIMBREL_ERR_TIMEOUT);
    // With the simulator stopped nothing accepts the connection, so the same call now fails a step
    // earlier.
    devsim.Stop();
    EXPECT_EQ(List(entries.get(), "alice", "wonder"), NIMBREL_ERR_CONNECT);
}

// Speaks the wire protocol directly, since the replay needs a proof kept from one connection and
// sent on another. Round 0 logs in with a proof for its own nonce; round 1 gets a new nonce but
// sends the old proof, which is refused like a wrong password.
TEST_F(Nimbrel, AProofServesItsOwnConnectionOnly)
{
    uint32_t loopback = 0;
    ASSERT_TRUE(CWireSocket::ParseIpv4("127.0.0.1", loopback));
    std::vector<uint8_t> proof;
    for (int round = 0; round < 2; ++round) {
        const int fd = CWireSocket::ConnectTcp(loopback, port, 2000);
        ASSERT_GE(fd, 0);
        CWireInbox buffer;
        std::vector<uint8_t> rest;
        // The hello has to come first: its answer carries the nonce that the proof is made from.
        ASSERT_EQ(Ask(fd, buffer, wire::MsgCloudHello, CWireWriter().PutU32(1).Take(), &rest), 1);
        std::vector<uint8_t> nonce;
        CWireReader(rest).GetBytes(nonce);
        // The second connection replays the first one's proof.
        if (round == 0)
            proof = CWireCloud::LoginProof("wonder", nonce, "alice");
        const int32_t result = Ask(fd, buffer, wire::MsgCloudLogin,
            CWireWriter().PutText("alice").PutBytes(proof.data(), proof.size()).Take());
        EXPECT_EQ(result, round == 0 ? NIMBREL_OK : NIMBREL_ERR_PASSWORD);
        // Nothing of an account's devices before its log-in.
        if (round == 1) {
            // The refused log-in leaves the connection open, so the list request still gets an
            // answer, but only a failure.
            EXPECT_EQ(Ask(fd, buffer, wire::MsgCloudDeviceList, {}), NIMBREL_ERR_FAILED);
        }
        CWireSocket::Close(fd);
    }
}
