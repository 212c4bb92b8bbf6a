// File send and receive after "OPFile", and upgrades over a log-in of their own.
#include "CRecordsTestBase.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <fstream>
#include <random>
#include <thread>
#include <tuple>

using namespace std::chrono_literals;

namespace {

// The calls of one kind of transfer callback: four integers each.
struct Calls
{
    std::mutex mutex;
    std::condition_variable changed;
    // What the four numbers mean depends on the callback that stored them: log-in, type, value,
    // reserved for a send, but log-in, value, reserved, status for a receive.
    std::vector<std::tuple<int, int, int, int>> calls;

    void Add(int a, int b, int c, int d)
    {
        // Told under the lock: a waiter that saw the call may end this object's life.
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(a, b, c, d);
        changed.notify_all();
    }
    bool WaitFor(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Calls that came before the wait count too, as the condition is tested before sleeping.
        return changed.wait_for(lock, timeout, [&] { return calls.size() >= count; });
    }
    // Gives out a copy, so a test can look at the calls without holding the lock while callbacks
    // still add to them.
    std::vector<std::tuple<int, int, int, int>> All()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    intptr_t User() { return reinterpret_cast<intptr_t>(this); }

    static void OnSend(int login, int type, int value, int reserved, intptr_t user)
    {
        reinterpret_cast<Calls *>(user)->Add(login, type, value, reserved);
    }
    static void OnReceive(int login, int value, int reserved, int status, intptr_t user)
    {
        reinterpret_cast<Calls *>(user)->Add(login, value, reserved, status);
    }
};

// Upgrade progress with the state the SDK reports during each call.
struct Upgrade
{
    struct Call
    {
        // The callback is not given the state, which is asked for separately. The field sent has
        // three uses: bytes sent so far, -1 while the device writes the image, and the error code
        // after a failure.
        int login, handle, total, sent, state;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    // Stays -1 until a callback has closed the handle, so 1 proves that the close was made and
    // succeeded.
    int closeResult = -1;

    static void Callback(int login, int handle, int total, int sent, intptr_t user)
    {
        auto *self = reinterpret_cast<Upgrade *>(user);
        // Must come before the close below: a closed handle reports state 0, and the final state
        // would be lost.
        const int state = Ravok_GetUpgradeState(handle);
        int closed = -1;
        if (state == RAVOK_UPGRADE_DONE || state == RAVOK_UPGRADE_FAILED) {
            // As the configuration module does: the handle closes in its last callback.
            closed = Ravok_CloseUpgradeHandle(handle);
        }
        // Told under the lock: a waiter that saw the call may end this object's life.
        std::lock_guard<std::mutex> lock(self->mutex);
        self->calls.push_back({ login, handle, total, sent, state });
        if (closed >= 0) {
            self->closeResult = closed;
        }
        self->changed.notify_all();
    }
    bool WaitForEnd(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] {
            // The check for empty comes first, since the last element of an empty vector must not
            // be read. Only the newest call is looked at, which suffices because the handle is
            // closed in the final one.
            return !calls.empty()
                && (calls.back().state == RAVOK_UPGRADE_DONE || calls.back().state == RAVOK_UPGRADE_FAILED);
        });
    }
};

std::vector<uint8_t> RandomBytes(size_t size, unsigned seed)
{
    // The same seed gives the same bytes on every run, so a failure can be repeated. Each file
    // uses another seed, so one file cannot pass for another.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t &byte : bytes) {
        byte = uint8_t(random());
    }
    return bytes;
}

// Takes the size. The file name and path in it lead elsewhere, and the round-trip test expects the
// device to ignore both.
const char *kSendConfig
    = R"({"Action" : "Send", "FileType": 1,"FilePurpose": 1,"FileSize": %d,"FileName": "../../etc/passwd",  "Path": "/tmp/evil","Parameter":{}})";
// Takes four numbers in this order: channel, purpose, size and the channel again. The two channels
// must agree.
const char *kSendChannel
    = R"({"Action" : "Send", "Channel": [%d], "FileType": 1,"FilePurpose": %d,"FileSize": %d,"FileName": "",  "Path": "","Parameter":{ "Channel":[%d]}})";
// Has no placeholder and is passed on as it stands.
const char *kRecvConfig
    = R"({"Action" : "Recv", "FileType": 1,"FilePurpose": 2,"FileSize": 0,"FileName": "",  "Path": "","Parameter":{}})";
// Takes channel, purpose and the channel again. The size is 0 because the device answers with it.
const char *kRecvChannel
    = R"({"Action" : "Recv", "Channel": [%d],"FileType": 1,"FilePurpose": %d,"FileSize": 0,"FileName": "",  "Path": "","Parameter":{ "Channel":[%d]}})";
// Takes the size and, unlike the others, names no action.
const char *kAlarmVoice
    = R"({"FileType": 1,"FilePurpose": 0,"FileSize": %d,"FileName": "customAlarmVoice.pcm","Parameter": {"AudioFormat": {"BitRate": 128,"SampleRate": 8000,"SampleBit": 8,"EncodeType": "G711_ALAW"}}})";

class RavokTransferTest : public CRecordsTestBase
{
protected:
    std::string Write(const char *name, const std::vector<uint8_t> &bytes)
    {
        const std::string path = m_dir.filePath(QString::fromLatin1(name)).toStdString();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its path is handed to the SDK.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
        return path;
    }
    // Only forms a path and creates nothing, which suits files to be received and files that must
    // be missing.
    std::string Path(const char *name) { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }

    int Announce(const std::string &text)
    {
        return Ravok_SetDevConfig_Json(m_login, "OPFile", 3500, -1, text.c_str(), int(text.size()), 2000);
    }
    // Asks for a file; its size as the device announced it, or -1.
    int AskFor(const std::string &text)
    {
        // Filled with zeros, as the answer is read below as text up to its first zero byte.
        char answer[256] = { 0 };
        const int rc = Ravok_DevConfig_JsonRequest(
            m_login, "OPFile", 3500, -1, text.c_str(), int(text.size()), answer, int(sizeof(answer)), 5000);
        if (rc < 0) {
            return -1;
        }
        const QJsonObject object = QJsonDocument::fromJson(QByteArray(answer)).object();
        // An answer without a size gives -1 as well, so callers need to check just one value for
        // every kind of refusal.
        return object.value("OPFile").toObject().value("FileSize").toInt(-1);
    }
    // The file must have been announced with its exact size first. An ASSERT in here leaves only
    // this helper, and the calling test goes on.
    void SendAndExpect(const std::string &path, int type)
    {
        Calls sent;
        ASSERT_NE(Ravok_SendFile(m_login, path.c_str(), &Calls::OnSend, sent.User()), 0) << Ravok_GetLastError();
        // The collector lives on this stack frame, so the callback has to come before the function
        // returns.
        ASSERT_TRUE(sent.WaitFor(1, 5s));
        EXPECT_EQ(sent.All().front(), std::make_tuple(m_login, type, 0, 0));
    }
    std::vector<uint8_t> Receive(int size, int channel)
    {
        Calls received;
        const std::string path = Path("received.bin");
        // The size must be the one the device gave in answer to the request just before.
        EXPECT_GT(Ravok_RecvFile(m_login, path.c_str(), size, channel, 0, &Calls::OnReceive, received.User(), 5000), 0);
        EXPECT_TRUE(received.WaitFor(1, 5s));
        // The checks above do not end the function, so a timeout is caught here before the first
        // call is read.
        if (received.All().empty()) {
            return {};
        }
        EXPECT_EQ(received.All().front(), std::make_tuple(m_login, channel, 0, RAVOK_RECV_DONE));
        // Every receive writes to the same path, so the bytes are read back before the next one
        // replaces them.
        return ReadFile(path);
    }
    static std::string Format(const char *format, int a, int b = 0, int c = 0, int d = 0)
    {
        char text[512];
        // Texts with fewer than four placeholders leave the surplus numbers unused, which printf
        // formatting allows. Too long a text would be cut at 511 characters.
        snprintf(text, sizeof(text), format, a, b, c, d);
        return text;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RavokTransferTest, FilesRoundTripBothWaysUnderTheDevicesOwnNames)
{
    const std::vector<uint8_t> config = RandomBytes(2048, 1);
    ASSERT_EQ(Announce(Format(kSendConfig, 2048)), 1);
    SendAndExpect(Write("config.cfg", config), RAVOK_SEND_DONE);
    const QJsonArray files
        = m_sim.Control(QJsonObject { { "cmd", "files" }, { "device", 0 } }).value("files").toArray();
    ASSERT_EQ(files.size(), 1);
    const QJsonObject kept = files.at(0).toObject();
    // Named by the device: neither the announced name nor the path, nor the local one.
    EXPECT_EQ(kept.value("name").toString(), QStringLiteral("config-0001.cfg"));
    EXPECT_EQ(kept.value("purpose").toInt(), 1);
    EXPECT_EQ(kept.value("size").toInt(), 2048);
    // The device reports only a hash, which stands for the whole content here. The receive below
    // compares the bytes themselves.
    EXPECT_EQ(kept.value("sha256").toString().toStdString(), Sha256(config));
    // What went in under purpose 1 is asked for under purpose 2. The request also comes before the
    // receive because it yields the size.
    EXPECT_EQ(AskFor(kRecvConfig), 2048);
    EXPECT_EQ(Receive(2048, 0), config);

    // A channel's file: purpose 4 in, purpose 5 of the same channel out.
    const std::vector<uint8_t> camera = RandomBytes(70000, 2);
    ASSERT_EQ(Announce(Format(kSendChannel, 2, 4, 70000, 2)), 1);
    SendAndExpect(Write("camera.cfg", camera), RAVOK_SEND_DONE);
    EXPECT_EQ(AskFor(Format(kRecvChannel, 2, 5, 2)), 70000);
    EXPECT_EQ(Receive(70000, 2), camera);
    // Another channel has only the device's own file.
    const int own = AskFor(Format(kRecvChannel, 1, 6, 1));
    ASSERT_GT(own, 0);
    EXPECT_NE(Receive(own, 1), camera);

    // The custom alarm voice: no action named, sent as it is.
    const std::vector<uint8_t> voice = RandomBytes(4000, 3);
    ASSERT_EQ(Announce(Format(kAlarmVoice, 4000)), 1);
    SendAndExpect(Write("customAlarmVoice.pcm", voice), RAVOK_SEND_DONE);
    const QJsonArray after
        = m_sim.Control(QJsonObject { { "cmd", "files" }, { "device", 0 } }).value("files").toArray();
    ASSERT_EQ(after.size(), 3);
    // The device numbers its files across all kinds: this third one gets 0003 although it is the
    // first voice file.
    EXPECT_EQ(after.at(2).toObject().value("name").toString(), QStringLiteral("alarmvoice-0003.pcm"));
    // Three files went in, config, camera and voice, and three came out: config, camera and the
    // own file of channel 1.
    EXPECT_EQ(WaitForJournal("fileReceived", 3, 3s).size(), 3);
    EXPECT_EQ(WaitForJournal("fileSent", 3, 3s).size(), 3);
}

TEST_F(RavokTransferTest, TransfersNeedTheirAnnouncementAndItsSize)
{
    const std::string path = Write("file.bin", RandomBytes(2048, 4));
    Calls calls;
    // Nothing has been announced yet, which is told apart from a wrong size or a missing file by
    // its error code.
    EXPECT_EQ(Ravok_SendFile(m_login, path.c_str(), &Calls::OnSend, calls.User()), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NO_RIGHT);
    // A refused receive gives a negative value, where a refused send gives 0.
    EXPECT_LT(Ravok_RecvFile(m_login, Path("in.bin").c_str(), 10, 0, 0, &Calls::OnReceive, calls.User(), 3000), 0);
    // Announces 100 bytes for a file of 2048, so the send below fails on the size, not for want of
    // an announcement.
    ASSERT_EQ(Announce(Format(kSendConfig, 100)), 1);
    EXPECT_EQ(Ravok_SendFile(m_login, path.c_str(), &Calls::OnSend, calls.User()), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    EXPECT_EQ(Ravok_SendFile(m_login, Path("missing.bin").c_str(), &Calls::OnSend, calls.User()), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    // A refused announcement, and a purpose without a file.
    ASSERT_TRUE(m_sim.SetNextRet(0, 103, "OPFile"));
    EXPECT_NE(Announce(Format(kSendConfig, 2048)), 1);
    EXPECT_EQ(AskFor(Format(kRecvChannel, 0, 9, 0)), -1);
    // Every refusal was told by a return value: no callback ran, and the device kept no file.
    EXPECT_TRUE(calls.All().empty());
    EXPECT_TRUE(m_sim.Control(QJsonObject { { "cmd", "files" }, { "device", 0 } }).value("files").toArray().isEmpty());
}

TEST_F(RavokTransferTest, AnUpgradeReachesStateOneAndTheDeviceReturnsWithItsNewVersion)
{
    Ravok_DeviceInfo info {};
    const int upgradeLogin = Login(&info, 1);
    ASSERT_GT(upgradeLogin, 0);
    // If the device already had the new version, the comparison after the reboot would prove
    // nothing.
    EXPECT_STRNE(info.SoftWareVersion, kUpgradeVersion);
    const std::vector<uint8_t> image = RandomBytes(300 * 1024, 5);
    Upgrade upgrade;
    const int handle = Ravok_StartUpgrade(
        upgradeLogin, Write("image.bin", image).c_str(), 0, &Upgrade::Callback, reinterpret_cast<intptr_t>(&upgrade));
    ASSERT_GT(handle, 0) << Ravok_GetLastError();
    ASSERT_TRUE(upgrade.WaitForEnd(10s));
    {
        std::lock_guard<std::mutex> lock(upgrade.mutex);
        const std::vector<Upgrade::Call> &calls = upgrade.calls;
        // The shortest valid run has one progress call, one while the device writes, and the final
        // one.
        ASSERT_GE(calls.size(), 3u);
        int sent = 0;
        // Leaves out the last two calls. Of 8, numbers 0 to 5 are progress, 6 is the writing phase
        // and 7 the end. Adding 2 on the left avoids an unsigned subtraction that could wrap.
        for (size_t i = 0; i + 2 < calls.size(); ++i) {
            EXPECT_EQ(calls[i].state, RAVOK_UPGRADE_RUNNING);
            EXPECT_EQ(calls[i].total, int(image.size()));
            EXPECT_GT(calls[i].sent, sent);
            sent = calls[i].sent;
        }
        // The whole image must have been sent before the writing phase begins.
        EXPECT_EQ(sent, int(image.size()));
        const Upgrade::Call &writing = calls[calls.size() - 2];
        EXPECT_EQ(writing.sent, -1);
        EXPECT_EQ(writing.state, RAVOK_UPGRADE_RUNNING);
        const Upgrade::Call &done = calls.back();
        EXPECT_EQ(done.state, RAVOK_UPGRADE_DONE);
        EXPECT_EQ(done.sent, int(image.size()));
        EXPECT_EQ(done.login, upgradeLogin);
        EXPECT_EQ(done.handle, handle);
        EXPECT_EQ(upgrade.closeResult, 1);
    }
    // The callback has closed the handle, so the SDK no longer knows a state for it.
    EXPECT_EQ(Ravok_GetUpgradeState(handle), 0);
    const QJsonArray journal = WaitForJournal("upgrade", 1, 3s);
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal.at(0).toObject().value("result").toInt(), 1);
    EXPECT_EQ(journal.at(0).toObject().value("sha256").toString().toStdString(), Sha256(image));
    // The device reboots and comes back with the new version.
    Ravok_DeviceInfo after {};
    int login = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Logging in is itself the test for the device's return: attempts may fail while it
            // reboots, and the version counts only after one that succeeded.
            login = Login(&after);
            return login > 0 && std::string(after.SoftWareVersion) == kUpgradeVersion;
        },
        8s))
        << after.SoftWareVersion;
}

TEST_F(RavokTransferTest, AnUpgradeFailureOnCommandGivesStateThree)
{
    // Set before the upgrade starts, so that it meets this one. The same error must turn up in the
    // last callback and in the journal.
    ASSERT_TRUE(m_sim.Control(QJsonObject { { "cmd", "failupgrade" }, { "device", 0 }, { "error", -11300 } })
                    .value("ok")
                    .toBool());
    const int upgradeLogin = Login(nullptr, 1);
    ASSERT_GT(upgradeLogin, 0);
    Upgrade upgrade;
    const std::string path = Write("image.bin", RandomBytes(64 * 1024, 6));
    const int handle
        = Ravok_StartUpgradeV2(upgradeLogin, path.c_str(), 0, &Upgrade::Callback, reinterpret_cast<intptr_t>(&upgrade));
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(upgrade.WaitForEnd(10s));
    {
        std::lock_guard<std::mutex> lock(upgrade.mutex);
        EXPECT_EQ(upgrade.calls.back().state, RAVOK_UPGRADE_FAILED);
        // On failure the place of the byte count holds the device's error code.
        EXPECT_EQ(upgrade.calls.back().sent, -11300);
    }
    const QJsonArray journal = WaitForJournal("upgrade", 1, 3s);
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal.at(0).toObject().value("result").toInt(), -11300);
    EXPECT_EQ(journal.at(0).toObject().value("upgradeKind").toInt(), 1);
    // No reboot and no new version: a grace in which a reboot would have
    // taken the device off.
    std::this_thread::sleep_for(600ms);
    Ravok_DeviceInfo info {};
    // A fresh log-in reads the version anew, as the older one was made before the upgrade.
    const int login = Login(&info);
    ASSERT_GT(login, 0);
    EXPECT_STRNE(info.SoftWareVersion, kUpgradeVersion);
    // The image is missing, so the start is refused and the user value of 0 is never used by a
    // callback.
    EXPECT_EQ(Ravok_StartUpgrade(upgradeLogin, Path("missing.bin").c_str(), 0, &Upgrade::Callback, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    // The last callback already closed this handle, and a second close reports 0.
    EXPECT_EQ(Ravok_CloseUpgradeHandle(handle), 0);
}
