// Named JSON and numbered configuration, device information and faults.
#include "CRavokTestBase.h"
#include "CWireTap.h"

#include <QJsonArray>

#include <climits>
#include <cstring>

// Each test starts with its own log-in to device 1 and sends its requests through m_handle.
// Results are checked from two sides: what the SDK call returns, and what the simulator journalled
// through m_sim.Received. The m_sim.SetNext calls arm a fault for one coming request, so they must
// stand directly before the request they are meant for.
class RavokConfigTest : public CRavokTestBase
{
protected:
    void SetUp() override
    {
        CRavokTestBase::SetUp();
        m_handle = Login(1);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // unusable handle.
        ASSERT_GT(m_handle, 0);
    }

    // Reads a named value and returns the parsed answer. rc receives the SDK's own result, which
    // is separate from the device's "Ret" inside the JSON: a call can return 1 while the device
    // refuses the request.
    QJsonObject GetJson(const char *name, int commandId, int *rc = nullptr)
    {
        // The vector is zero-filled, so strlen below finds an end even when the call writes
        // nothing; length 0 then still matches.
        std::vector<char> buffer(65536);
        int length = 0;
        const int result = Ravok_GetDevConfig_JsonV2(
            m_handle, name, commandId, -1, buffer.data(), static_cast<int>(buffer.size()), &length, 20000);
        if (rc) {
            *rc = result;
        }
        EXPECT_EQ(length, static_cast<int>(strlen(buffer.data())));
        return ParseAnswer(buffer.data());
    }

    int m_handle = 0;
};

TEST_F(RavokConfigTest, SystemFunctionAnswersRet100WithTheAbilities)
{
    int rc = 0;
    const QJsonObject answer = GetJson("SystemFunction", 1360, &rc);
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(answer.value("Name").toString(), "SystemFunction");
    EXPECT_EQ(answer.value("Ret").toInt(), 100);
    EXPECT_TRUE(answer.value("SessionID").toString().startsWith("0x"));
    const QJsonObject other = answer.value("SystemFunction").toObject().value("OtherFunction").toObject();
    EXPECT_TRUE(other.value("SupportNetDetect").toBool());
    EXPECT_TRUE(other.value("SupportMultiLensJoin").toBool());

    // One entry shows that one read reached the device. The 20000 that GetJson passes as its
    // timeout travels with the request and is journalled as "wait".
    const QJsonArray reads = m_sim.Received(1, "jsonGet");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0].toObject().value("commandId").toInt(), 1360);
    EXPECT_EQ(reads[0].toObject().value("wait").toInt(), 20000);
}

TEST_F(RavokConfigTest, ConfiguredRetComesBackAsItIs)
{
    // Arms 101 for the next "SystemFunction" answer. The transport still succeeds, so rc stays 1
    // and only "Ret" carries the refusal, without the value object.
    ASSERT_TRUE(m_sim.SetNextRet(1, 101, "SystemFunction"));
    int rc = 0;
    QJsonObject answer = GetJson("SystemFunction", 1360, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(answer.value("Ret").toInt(), 101);
    EXPECT_FALSE(answer.contains("SystemFunction"));
    // One shot only.
    answer = GetJson("SystemFunction", 1360);
    EXPECT_EQ(answer.value("Ret").toInt(), 100);
}

TEST_F(RavokConfigTest, NamedJsonSetIsStoredAndReadBack)
{
    const char *text = "{ \"MachineName\": \"Yard\", \"LocalNo\": 7 }";
    EXPECT_EQ(
        Ravok_SetDevConfig_Json(m_handle, "General.General", 1040, -1, text, static_cast<int>(strlen(text)), 5000), 1);
    // The write used command 1040 and the read uses 1042; the name is what ties the two to the
    // same stored value.
    QJsonObject answer = GetJson("General.General", 1042);
    EXPECT_EQ(answer.value("Ret").toInt(), 100);
    EXPECT_EQ(answer.value("General.General").toObject().value("MachineName").toString(), "Yard");

    // An unknown name and a text that is not JSON are refused by the device.
    answer = GetJson("No.Such.Name", 1042);
    // Only "not 100" is asked for, so the test does not depend on which code the device picks for
    // an unknown name.
    EXPECT_NE(answer.value("Ret").toInt(), 100);
    const char *broken = "{ \"MachineName\": ";
    EXPECT_LT(
        Ravok_SetDevConfig_Json(m_handle, "General.General", 1040, -1, broken, static_cast<int>(strlen(broken)), 5000),
        0);
    // The refused text left the stored value alone: LocalNo is still the 7 from the first write.
    EXPECT_EQ(GetJson("General.General", 1042).value("General.General").toObject().value("LocalNo").toInt(), 7);

    const char *user = "{ \"UserName\": \"op\", \"Password\": \"hunter22\" }";
    EXPECT_EQ(
        Ravok_SetDevConfig_Json(m_handle, "User.Modify", 1040, -1, user, static_cast<int>(strlen(user)), 5000), 1);

    const QJsonArray writes = m_sim.Received(1, "jsonSet");
    // Good text, broken text and user change make three entries. The refused one is journalled
    // too, which is why the user change sits at index 2.
    ASSERT_EQ(writes.size(), 3);
    // The text is compared as a string, not as parsed JSON, so spacing and key order must arrive
    // unchanged.
    EXPECT_EQ(writes[0].toObject().value("text").toString(), text);
    EXPECT_EQ(writes[0].toObject().value("commandId").toInt(), 1040);
    // What the device journals never shows a password.
    EXPECT_FALSE(writes[2].toObject().value("text").toString().contains("hunter22"));
}

TEST_F(RavokConfigTest, RequestWithAnswerFillsTheSizedBuffer)
{
    const char *text = "{ \"pingIpAddr\": \"127.0.0.1\" }";
    char answer[512];
    int length = 0;
    // This form reports the answer's size through length, and its return value only has to be
    // positive. The form used further down has no length argument and returns the size itself.
    int rc = Ravok_DevConfig_JsonRequestEx(m_handle, "AppointPingIp", 1040, -1, text, static_cast<int>(strlen(text)),
        answer, sizeof(answer), &length, 5000);
    ASSERT_GT(rc, 0);
    EXPECT_EQ(length, static_cast<int>(strlen(answer)));
    EXPECT_EQ(ParseAnswer(answer).value("AppointPingIp").toObject().value("pingIpAddr").toString(), "127.0.0.1");

    // An empty text of length 0 is accepted here, since command 1042 reads and has nothing to
    // send.
    rc = Ravok_DevConfig_JsonRequest(m_handle, "General.General", 1042, -1, "", 0, answer, sizeof(answer), 5000);
    EXPECT_EQ(rc, static_cast<int>(strlen(answer)));
    EXPECT_EQ(ParseAnswer(answer).value("Ret").toInt(), 100);

    // An answer that does not fit is an error, never a cut text.
    char small[16];
    EXPECT_EQ(Ravok_DevConfig_JsonRequest(m_handle, "General.General", 1042, -1, "", 0, small, sizeof(small), 5000),
        RAVOK_ERR_PARAM);
}

TEST_F(RavokConfigTest, BinarySetThenGetRoundTripsTheBytes)
{
    std::vector<uint8_t> record(300);
    for (size_t i = 0; i < record.size(); ++i) {
        // The value wraps at 256: i = 36 gives 255, i = 37 gives 262, stored as 6. Neighbouring
        // bytes differ, so a shifted or cut record would not compare equal.
        record[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    EXPECT_GT(Ravok_SetDevConfig(m_handle, 100, 2, record.data(), static_cast<int>(record.size()), 2000), 0);
    // Larger than the record and filled with 0xEE, so the length must come from the device and not
    // from the buffer size.
    std::vector<uint8_t> back(1024, 0xEE);
    int length = 0;
    EXPECT_GT(Ravok_GetDevConfig(m_handle, 100, 2, back.data(), static_cast<int>(back.size()), &length, 3000), 0);
    // Fatal, because the comparison below relies on the whole record having been returned.
    ASSERT_EQ(length, 300);
    // Three iterators compare just the 300 record bytes; the untouched rest of the larger buffer
    // is left out.
    EXPECT_TRUE(std::equal(record.begin(), record.end(), back.begin()));
    // Channel first, command second gives the same record.
    length = 0;
    // The same record as above with the two numbers swapped: (100, 2) there, (2, 100) here.
    EXPECT_GT(
        Ravok_GetDevConfigByChannel(m_handle, 2, 100, back.data(), static_cast<int>(back.size()), &length, 3000), 0);
    EXPECT_EQ(length, 300);

    const QJsonArray writes = m_sim.Received(1, "setConfig");
    // The two reads add nothing under "setConfig"; only the one write is listed.
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].toObject().value("command").toInt(), 100);
    EXPECT_EQ(writes[0].toObject().value("channel").toInt(), 2);
    EXPECT_EQ(writes[0].toObject().value("wait").toInt(), 2000);
    EXPECT_EQ(writes[0].toObject().value("size").toInt(), 300);
}

TEST_F(RavokConfigTest, BinaryGetErrors)
{
    std::vector<uint8_t> buffer(16);
    // Starts at -1 so that the 0 checked after the failed read proves that the call resets the
    // length.
    int length = -1;
    // This call returns the error code itself, and the last error repeats it. Ravok_GetDevInfo,
    // tested further down, returns 0 instead and leaves the code only in the last error.
    EXPECT_EQ(Ravok_GetDevConfig(m_handle, 4242, -1, buffer.data(), 16, &length, 1000), RAVOK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_SUPPORTED);
    // Any command value is answered; the ends of the range name no record.
    for (const int command : { INT_MIN, INT_MIN + 1, INT_MAX, -20000 }) {
        // Names the command in a failure message. INT_MIN has no positive counterpart in int,
        // while INT_MIN + 1 negates to INT_MAX, so the list covers both sides of that edge.
        SCOPED_TRACE(command);
        EXPECT_EQ(Ravok_GetDevConfig(m_handle, command, -1, buffer.data(), 16, &length, 1000), RAVOK_ERR_NOT_SUPPORTED);
    }
    // Command 18 holds 192 bytes.
    EXPECT_EQ(Ravok_GetDevConfig(m_handle, 18, -1, buffer.data(), 16, &length, 1000), RAVOK_ERR_PARAM);
    // A channel without its own record reads the device-wide one.
    EXPECT_GT(Ravok_GetDevConfig(m_handle, 9, 3, buffer.data(), 16, &length, 1000), 0);
    // The read asked for channel 3 but returned the five-byte device-wide record, which fits the
    // 16-byte buffer.
    EXPECT_EQ(length, 5);
    EXPECT_EQ(buffer[4], 5);
}

TEST_F(RavokConfigTest, ArmedErrorsAndSilenceReachTheCaller)
{
    std::vector<uint8_t> buffer(16);
    int length = 0;
    // The armed error is tied to "getConfig" and is used up by the next such request, so the later
    // reads in this test are not affected by it.
    ASSERT_TRUE(m_sim.SetNextError(1, RAVOK_ERR_NO_RIGHT, "getConfig"));
    EXPECT_EQ(Ravok_GetDevConfig(m_handle, 9, -1, buffer.data(), 16, &length, 1000), RAVOK_ERR_NO_RIGHT);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NO_RIGHT);

    ASSERT_TRUE(m_sim.SetNextSilent(1, "getConfig"));
    // A steady clock is used because changes to the system time must not bend the measured wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Ravok_GetDevConfig(m_handle, 9, -1, buffer.data(), 16, &length, 300), RAVOK_ERR_TIMEOUT);
    // The call was given 300 ms; two seconds leaves room for a slow machine and still shows that
    // the caller's timeout was used.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The link survives a missed answer.
    EXPECT_GT(Ravok_GetDevConfig(m_handle, 9, -1, buffer.data(), 16, &length, 1000), 0);
}

TEST_F(RavokConfigTest, DeviceInformationKinds)
{
    Ravok_DeviceInfo info;
    Ravok_DeviceInfo again;
    memset(&again, 0, sizeof(again));
    // A second log-in to device 1 fills info, which is then compared with what the first session,
    // m_handle, reports about the same device.
    ASSERT_EQ(Login(1, &info) > 0, true);
    EXPECT_EQ(Ravok_GetDevInfo(m_handle, &again, sizeof(again), RAVOK_DEVINFO_LOGIN, 10000), 1);
    EXPECT_EQ(std::string(again.SerialNo), "SN-TEST-1");
    EXPECT_EQ(again.ChannelNum, info.ChannelNum);
    // The buffer is large enough, but the stated size of 100 is not, so the call goes by the size
    // argument and refuses.
    EXPECT_EQ(Ravok_GetDevInfo(m_handle, &again, 100, RAVOK_DEVINFO_LOGIN, 10000), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    EXPECT_EQ(Ravok_GetDevInfo(m_handle, &again, sizeof(again), RAVOK_DEVINFO_EXTENDED, 10000), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_SUPPORTED);
}

TEST_F(RavokConfigTest, RequestsWithoutLogInServeOnlyPasswordReset)
{
    // These calls take the device's address and port instead of a handle, so m_handle plays no
    // part in them.
    const CDevsimFixture::Device &device = m_sim.Devices()[1];
    std::vector<char> buffer(4096);
    int length = 0;
    // The result 1 says that an answer came back. Whether the device agreed is in the JSON, as the
    // refused General.General request below shows: result 1, but "Ret" is not 100.
    ASSERT_EQ(Ravok_GetDevConfig_JsonNoLogin(device.address.c_str(), device.port, "GetSafetyQuestion", buffer.data(),
                  static_cast<int>(buffer.size()), &length, 0),
        1);
    const QJsonArray questions
        = ParseAnswer(buffer.data()).value("GetSafetyQuestion").toObject().value("Question").toArray();
    EXPECT_EQ(questions, (QJsonArray { "q1", "q2" }));

    // Configuration stays behind the log-in.
    ASSERT_EQ(Ravok_GetDevConfig_JsonNoLogin(device.address.c_str(), device.port, "General.General", buffer.data(),
                  static_cast<int>(buffer.size()), &length, 0),
        1);
    EXPECT_NE(ParseAnswer(buffer.data()).value("Ret").toInt(), 100);
    EXPECT_FALSE(ParseAnswer(buffer.data()).contains("General.General"));

    // A right answer allows one new password, which then logs in.
    char answer[1024];
    // Both answers must be sent together, in the order in which the questions were listed: q1,
    // then q2.
    const char *check = "{ \"UserName\": \"admin\", \"Answer\": [\"a1\", \"a2\"] }";
    ASSERT_EQ(Ravok_SetDevConfig_JsonNoLogin(
                  device.address.c_str(), device.port, "CheckSafetyAnswer", check, answer, sizeof(answer), &length, 0),
        1);
    EXPECT_EQ(ParseAnswer(answer).value("Ret").toInt(), 100);
    const char *reset = "{ \"UserName\": \"admin\", \"NewPassword\": \"fresh\" }";
    ASSERT_EQ(Ravok_SetDevConfig_JsonNoLogin(
                  device.address.c_str(), device.port, "SetNewPassword", reset, answer, sizeof(answer), &length, 0),
        1);
    EXPECT_EQ(ParseAnswer(answer).value("Ret").toInt(), 100);
    ASSERT_EQ(Ravok_SetDevConfig_JsonNoLogin(
                  device.address.c_str(), device.port, "SetNewPassword", reset, answer, sizeof(answer), &length, 0),
        1);
    // The same request a second time is refused, because the one permission from the answer check
    // was spent on the first.
    EXPECT_NE(ParseAnswer(answer).value("Ret").toInt(), 100);
    Ravok_DeviceInfo info;
    int error = 0;
    EXPECT_GT(Ravok_Login(device.address.c_str(), device.port, "admin", "fresh", &info, &error, RAVOK_CONNECT_TCP), 0);
    // The search covers the journal of device 1 without naming a kind, so the new password may not
    // show up under the reset or the log-in entries.
    EXPECT_FALSE(QJsonDocument(m_sim.Received(1)).toJson().contains("fresh"));
}

TEST_F(RavokConfigTest, EmptyRecordsFromTheDeviceReadAsEmpty)
{
    // An information record without bytes: the log-in works, the record stays zeroed.
    ASSERT_TRUE(m_sim.SetNextEmpty(1, "login"));
    Ravok_DeviceInfo info;
    // Filled with a non-zero pattern first, so the comparison with a zeroed record proves that the
    // log-in cleared it and did not just leave it alone.
    memset(&info, 0x5A, sizeof(info));
    const int handle = Login(1, &info);
    ASSERT_GT(handle, 0);
    const Ravok_DeviceInfo zero {};
    EXPECT_EQ(memcmp(&info, &zero, sizeof(info)), 0);

    ASSERT_TRUE(m_sim.SetNextEmpty(1, "logQuery"));
    Ravok_LogQuery query {};
    Ravok_LogReply reply;
    memset(&reply, 0x5A, sizeof(reply));
    // No bytes from the device still counts as success. The pattern in reply shows that Count was
    // set to 0 by the call.
    EXPECT_EQ(Ravok_FindDevLog(handle, &query, &reply, sizeof(reply), 4000), 1);
    EXPECT_EQ(reply.Count, 0);

    ASSERT_TRUE(m_sim.SetNextEmpty(1, "getConfig"));
    std::vector<uint8_t> buffer(16, 0xEE);
    int length = -1;
    EXPECT_GT(Ravok_GetDevConfig(handle, 9, -1, buffer.data(), 16, &length, 1000), 0);
    // Length 0 together with a positive result means an empty record; the unsupported command in
    // BinaryGetErrors gives length 0 with an error.
    EXPECT_EQ(length, 0);

    ASSERT_TRUE(m_sim.SetNextEmpty(1, "devInfo"));
    EXPECT_EQ(Ravok_GetDevInfo(handle, buffer.data(), 16, RAVOK_DEVINFO_STATUS, 1000), 1);
}

namespace {

// A reset step without log-in; the device's "Ret", or the SDK's error.
int ResetStep(const std::string &address, uint16_t port, const char *name, const std::string &text)
{
    // Zeroed, so the text handed to the JSON parser is terminated whatever the call wrote.
    char answer[1024] = {};
    int length = 0;
    const int rc = Ravok_SetDevConfig_JsonNoLogin(
        address.c_str(), port, name, text.c_str(), answer, sizeof(answer), &length, 3000);
    // Callers can tell the two sources apart: the device's codes such as 100 or 220 are passed on
    // when the call succeeded, otherwise the SDK's own result is. An answer without "Ret", or one
    // that does not parse, gives 0.
    return rc > 0 ? QJsonDocument::fromJson(QByteArray(answer)).object().value("Ret").toInt() : rc;
}

} // namespace

TEST_F(RavokConfigTest, PasswordResetSecretsNeverCrossTheWireInClear)
{
    const CDevsimFixture::Device &device = m_sim.Devices()[1];
    // The tap sits between the SDK and device 1. Requests go to the tap's port, so the bytes sent
    // can be searched afterwards.
    CWireTap tap(device.address, device.port);
    ASSERT_TRUE(tap.Start());
    const std::string relay = "127.0.0.1";

    EXPECT_EQ(ResetStep(relay, tap.Port(), "CheckSafetyAnswer", "{\"Answer\": [\"a1\", \"a2\"]}"), 100);
    EXPECT_EQ(ResetStep(relay, tap.Port(), "CheckVerifyCode", "{\"VerifyCode\": \"731904\"}"), 100);
    EXPECT_EQ(
        ResetStep(relay, tap.Port(), "SetNewPassword", "{\"UserName\":\"admin\",\"NewPassword\": \"Tr0ub4dor&3\"}"),
        100);
    const std::string sent = tap.Sent();
    // The command name is expected in clear. It also proves that traffic was captured; with an
    // empty capture the searches for the secrets would pass without testing anything.
    EXPECT_NE(sent.find("SetNewPassword"), std::string::npos);
    EXPECT_EQ(sent.find("Tr0ub4dor&3"), std::string::npos);
    EXPECT_EQ(sent.find("731904"), std::string::npos);
    // The quotes belong to the search: the two bare characters could turn up by chance in encoded
    // data.
    EXPECT_EQ(sent.find("\"a1\""), std::string::npos);

    Ravok_DeviceInfo info;
    int error = 0;
    // The log-in goes straight to the device and shows that the hidden password arrived there
    // intact.
    EXPECT_GT(
        Ravok_Login(device.address.c_str(), device.port, "admin", "Tr0ub4dor&3", &info, &error, RAVOK_CONNECT_TCP), 0);
    // A text the SDK cannot read goes nowhere rather than out in clear.
    EXPECT_EQ(ResetStep(relay, tap.Port(), "SetNewPassword", "{\"NewPassword\": \"a\"b\"}"), RAVOK_ERR_PARAM);
}

TEST_F(RavokConfigTest, FiveWrongCodesOrAnswersLockTheirCheck)
{
    const CDevsimFixture::Device &device = m_sim.Devices()[1];
    // The fifth wrong code still gets 222 like the first four; the lock shows on the sixth try, as
    // 221, even though that code is right.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ResetStep(device.address, device.port, "CheckVerifyCode", "{\"VerifyCode\": \"000000\"}"), 222);
    }
    // Locked: even the right code is refused now, and no new password is taken.
    EXPECT_EQ(ResetStep(device.address, device.port, "CheckVerifyCode", "{\"VerifyCode\": \"731904\"}"), 221);
    // No check has succeeded on this device, so there is no permission to use and the new password
    // is refused with 220.
    EXPECT_EQ(ResetStep(device.address, device.port, "SetNewPassword",
                  "{\"UserName\":\"admin\",\"NewPassword\": \"guessed\"}"),
        220);

    for (int i = 0; i < 5; ++i) {
        // One of the two answers is right, which is not enough. These tries start a count of their
        // own: the lock on codes does not turn the first of them into 219.
        EXPECT_EQ(ResetStep(device.address, device.port, "CheckSafetyAnswer", "{\"Answer\": [\"a1\", \"no\"]}"), 220);
    }
    // The sixth try has both answers right and is still refused, now with 219, the locked result
    // for answers.
    EXPECT_EQ(ResetStep(device.address, device.port, "CheckSafetyAnswer", "{\"Answer\": [\"a1\", \"a2\"]}"), 219);

    // Another device keeps its own count; a right check there lets a password through.
    const CDevsimFixture::Device &other = m_sim.Devices()[2];
    EXPECT_EQ(ResetStep(other.address, other.port, "CheckVerifyCode", "{\"VerifyCode\": \"731904\"}"), 100);
    // The check passed, but the user name does not exist on the device, so the set is refused.
    EXPECT_EQ(
        ResetStep(other.address, other.port, "SetNewPassword", "{\"UserName\":\"nobody\",\"NewPassword\": \"x\"}"),
        220);
    // The check is repeated before the next attempt, so the test does not depend on whether a
    // failed set uses up the permission.
    EXPECT_EQ(ResetStep(other.address, other.port, "CheckVerifyCode", "{\"VerifyCode\": \"731904\"}"), 100);
    EXPECT_EQ(
        ResetStep(other.address, other.port, "SetNewPassword", "{\"UserName\":\"admin\",\"NewPassword\": \"x\"}"), 100);
}

TEST_F(RavokConfigTest, RecordsTooLongAreRefusedAndJournalledShort)
{
    // One record may hold 4 MiB (the configuration library's largest record is
    // near that); a longer one is refused and the old one stays.
    constexpr int kMaxRecord = 4 * 1024 * 1024;
    // Exactly at the limit: 4 * 1024 * 1024 = 4194304 bytes, which must still be accepted.
    std::vector<uint8_t> record(kMaxRecord, 0x5A);
    EXPECT_GT(Ravok_SetDevConfig(m_handle, 300, -1, record.data(), static_cast<int>(record.size()), 5000), 0);
    // One byte over the limit is enough for the refusal.
    record.push_back(0x5B);
    EXPECT_EQ(Ravok_SetDevConfig(m_handle, 300, -1, record.data(), static_cast<int>(record.size()), 5000),
        RAVOK_ERR_NO_RIGHT);
    // Twice the limit, so that an oversized record, had it been stored, would fit and show itself
    // in the length.
    std::vector<uint8_t> back(2 * kMaxRecord);
    int length = 0;
    EXPECT_GT(Ravok_GetDevConfig(m_handle, 300, -1, back.data(), static_cast<int>(back.size()), &length, 5000), 0);
    EXPECT_EQ(length, kMaxRecord);

    // The same for a named value; the journal keeps the start of the text.
    const std::string text = "\"" + std::string(1024 * 1024, 'v') + "\"";
    // The text is a valid JSON string of 1048576 letters plus two quotes, 1048578 bytes, so it is
    // refused for its size and not for its syntax.
    EXPECT_LT(
        Ravok_SetDevConfig_Json(m_handle, "Long.Value", 1040, -1, text.c_str(), static_cast<int>(text.size()), 5000),
        0);
    const QJsonArray writes = m_sim.Received(1, "jsonSet");
    // Fatal, because last() must not be called on an empty array.
    ASSERT_FALSE(writes.isEmpty());
    const QString journalled = writes.last().toObject().value("text").toString();
    // 256 characters of the text plus the ellipsis character make 257.
    EXPECT_EQ(journalled.size(), 257);
    EXPECT_TRUE(journalled.startsWith("\"vvv"));
    EXPECT_TRUE(journalled.endsWith(QChar(0x2026)));
    // The last write is the refused one of 4194305 bytes; it is journalled as well, as two hex
    // digits per byte, and shortened.
    const QString hex = m_sim.Received(1, "setConfig").last().toObject().value("hex").toString();
    EXPECT_TRUE(hex.startsWith("5a5a5a"));
    EXPECT_LE(hex.size(), 257);
}
