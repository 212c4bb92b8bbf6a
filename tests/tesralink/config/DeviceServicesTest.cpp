// The device services of the configuration session against the simulator:
// volume and alarm voice, "OPFile" transfers, the password reset without
// log-in, ping, upload, the IPC lost-connection log, named JSON, the IPC
// kind, and the channel talk check of the control session.
#include "CConfigSessionFixture.h"
#include "LoginTestSupport.h"

#include "media/CDevControlSession.h"
#include "media/CDeviceConfigSession.h"
#include "media/DeviceServiceRecords.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Both forms of the alarm voice head end in this text; the test puts the "FileType" part in front,
// with or without "Channel". It is compared as plain text, so the spacing counts, and FileSize has
// to match the 1000 bytes the test writes to the file.
const char kVoiceTail[] = "\"FilePurpose\": 0,\"FileSize\": 1000,\"FileName\": \"customAlarmVoice.pcm\",\"Parameter\": "
                          "{\"AudioFormat\": {\"BitRate\": 128,\"SampleRate\": 8000,\"SampleBit\": 8,\"EncodeType\": "
                          "\"G711_ALAW\"}}}";

// The callbacks are plain function pointers without captures, so their results land at file scope.
// They are atomic because the test polls them while a transfer is running. Zero means that nothing
// has come yet, so a test sets the value back to 0 before it waits again.
std::atomic<int> g_sendType { 0 };
std::atomic<int> g_recvStatus { 0 };
std::atomic<int> g_recvBytes { 0 };

void OnSent(int, int type, int, int, intptr_t user)
{
    // The value 77 is what the tests hand over with this callback. A library that lost or changed
    // it would leave g_sendType at 0, and the wait for the transfer would fail.
    if (user == 77)
        g_sendType = type;
}

void OnReceived(int, int bytes, int, int status, intptr_t user)
{
    if (user == 78) {
        g_recvBytes = bytes;
        g_recvStatus = status;
    }
}

// Builds a binary record for the simulator's "configs": size zero bytes, patched by fill, then
// written as hex with two characters a byte, so 144 bytes give 288 characters. Bytes that fill
// leaves alone read as 0 on the device.
QByteArray RecordHex(int size, const std::function<void(QByteArray &)> &fill)
{
    QByteArray bytes(size, '\0');
    fill(bytes);
    return bytes.toHex();
}

// Session ids and simulator indexes differ by one: Session(1) and m_host->devices[1] are the
// camera, which m_sim knows as device 0, while Session(2) is the recorder, device 1 there. Mixing
// the two numberings makes a check look at the wrong device.
class DeviceServicesTest : public CConfigSessionFixture
{
protected:
    QJsonObject SimulatorConfig() const override
    {
        // The log has two entries. Channel 3 with its two times is the one the log test expects
        // back; channel 70 lies beyond the channels of the record.
        QJsonArray log;
        log.append(QJsonObject { { "chnal", 3 }, { "LostTime", 2 }, { "MacAddr", "00:11:22:33:44:03" },
            { "ipAddr", "192.168.1.3" },
            { "time",
                QJsonArray { QJsonObject { { "time", "2024-05-01 10:00:00" } },
                    QJsonObject { { "time", "2024-05-01 11:00:00" } } } } });
        // With 3000 times this entry would show up as a wrong total, or as a write past the
        // record, if the library copied it in spite of its channel.
        QJsonArray many;
        for (int i = 0; i < 3000; ++i)
            many.append(QJsonObject { { "time", QStringLiteral("2024-05-02 00:%1").arg(i % 60) } });
        log.append(QJsonObject {
            { "chnal", 70 }, { "LostTime", 3000 }, { "MacAddr", "00:11:22:33:44:46" }, { "time", many } });
        const QJsonObject camera {
            { "abilities", QJsonObject { { "OtherFunction", QJsonObject { { "SupportSetVolume", true } } } } },
            { "json",
                QJsonObject {
                    { "fVideo.Volume",
                        QJsonArray {
                            QJsonObject { { "AudioMode", "Single" }, { "LeftVolume", 30 }, { "RightVolume", 45 } } } },
                    { "GetIpcLog", log },
                    { "ChannelSystemFunction", QJsonObject { { "SupportIPCTalk", QJsonArray { 1, 0, 1 } } } },
                    { "Uart.PTZControlCmd",
                        QJsonArray { QJsonObject {
                            { "ModifyCfg", true }, { "FlipOperation", true }, { "MirrorOperation", false } } } },
                } },
            { "configs",
                QJsonArray {
                    QJsonObject { { "command", 20 },
                        { "hex",
                            QString::fromLatin1(RecordHex(
                                144, [](QByteArray &b) { b[72] = char(127), b[73] = 0, b[74] = 0, b[75] = 9; })) } },
                    QJsonObject { { "command", 9 },
                        { "hex", QString::fromLatin1(RecordHex(229, [](QByteArray &b) { b[204] = 1; })) } } } },
            { "uploads",
                QJsonObject { { "gps",
                    QJsonObject { { "everyMs", 5 }, { "repeat", true },
                        { "results", QJsonArray { QJsonObject { { "Ret", 1 }, { "fix", 7 } } } } } } } },
            { "safety",
                QJsonObject { { "questions", QJsonArray { "q1", "q2", "q3" } },
                    { "answers", QJsonArray { "river", "lantern" } }, { "qrCode", QString(3000, 'Q') } } },
        };
        // Only the recorder reports SupportScaleTwoLens, so the two-lens check passes here and
        // fails on the camera. Its command 313 record exists for channel 5, the channel that the
        // two-lens and IPC kind tests ask about.
        const QJsonObject recorder {
            { "json",
                QJsonObject { { "bypass@SystemFunction",
                    QJsonObject { { "OtherFunction", QJsonObject { { "SupportScaleTwoLens", true } } },
                        { "NetServerFunction", QJsonObject { { "NetWifi", true } } } } } } },
            { "configs",
                QJsonArray { QJsonObject { { "command", 313 }, { "channel", 5 },
                    { "hex",
                        QString::fromLatin1(RecordHex(832,
                            [](QByteArray &b) {
                                // The 17 characters replace 17 zero bytes, so the record keeps its
                                // 832 bytes and the zero after the text ends it.
                                const QByteArray version("1.2.3.4.50000.6.7");
                                b.replace(0, version.size(), version);
                            })) } } } },
        };
        return QJsonObject { { "devices", QJsonArray { camera, recorder } } };
    }

    void SetUp() override
    {
        CConfigSessionFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a host and sessions that may not exist.
        if (HasFatalFailure())
            return;
        // Device 1 is a single-lens camera.
        m_host->devices[1].AnalogChan = 1;
        Open(1);
        Open(2);
    }

    // The at() call throws for an id that has no entry, so a mistyped id stops the test there.
    CDeviceConfigSession &Session(int id) { return *m_sessions.at(id); }

    // The text of the last JSON exchange of a kind and name on a device.
    QString SentText(int device, const char *kind, const char *name)
    {
        // Searches from the newest exchange backwards, since a test may send the same name several
        // times, as the alarm voice test does with "OPFile". If nothing matches, the result is a
        // null string, which fails a comparison with the expected text.
        const QJsonArray sent = m_sim.Received(device, kind);
        for (int i = sent.size() - 1; i >= 0; --i) {
            if (sent[i].toObject().value("name").toString() == QLatin1String(name))
                return sent[i].toObject().value("text").toString();
        }
        return QString();
    }

    // Fills a request that names its device by address and port, as it has to work without log-in.
    // The target is the camera whichever session sends it. Data is kept as a bare pointer, so the
    // caller's record or text must outlive the request.
    SafetyRequestRecord Request(const char *name, void *data, int parse = 1)
    {
        // The record starts zeroed and each strncpy stops one byte short of its array, so the
        // texts end in a zero even when they are cut.
        SafetyRequestRecord request {};
        request.Parse = static_cast<uint8_t>(parse);
        const CDevsimFixture::Device &sim = m_sim.Devices().at(0);
        strncpy(request.Address, sim.address.c_str(), sizeof(request.Address) - 1);
        request.Port = sim.port;
        strncpy(request.Name, name, sizeof(request.Name) - 1);
        request.Data = data;
        return request;
    }
};

} // namespace

TEST_F(DeviceServicesTest, VolumeOfASingleLensCamera)
{
    std::vector<char> buffer(2564, 0);
    auto *record = reinterpret_cast<AudioVolumeRecord *>(buffer.data());
    EXPECT_EQ(Session(1).GetAudioVolume(0, record), 130);
    EXPECT_EQ(record->Valid, 1);
    EXPECT_STREQ(record->AudioMode, "Single");
    EXPECT_EQ(record->LeftVolume, 30);
    EXPECT_EQ(record->RightVolume, 45);

    // The record from the read goes back with one field changed. The stored mode must still be
    // "Single" afterwards, which shows that the write carries the other fields along.
    record->LeftVolume = 70;
    EXPECT_EQ(Session(1).SetAudioVolume(record), 1);
    const QJsonValue stored = StoredJson(0, "fVideo.Volume");
    EXPECT_EQ(stored[0]["LeftVolume"].toInt(), 70);
    EXPECT_EQ(stored[0]["AudioMode"].toString(), "Single");

    // The simulator answers the next "fVideo.Volume" exchange with 103, and the read hands that
    // code on negated, as -103, with Valid left at 0.
    ASSERT_TRUE(m_sim.SetNextRet(0, 103, "fVideo.Volume"));
    AudioVolumeRecord refused {};
    EXPECT_EQ(Session(1).GetAudioVolume(0, &refused), -103);
    EXPECT_EQ(refused.Valid, 0);

    // A four-channel recorder: no exchange at all.
    AudioVolumeRecord other {};
    EXPECT_EQ(Session(2).GetAudioVolume(0, &other), -1);
    EXPECT_EQ(Session(2).SetAudioVolume(&other), -1);
    EXPECT_TRUE(m_sim.Received(1).isEmpty());
}

TEST_F(DeviceServicesTest, AlarmVoiceHeadAndFile)
{
    const QString path = m_home.FilePath(QStringLiteral("customAlarmVoice.pcm"));
    // No file: made empty, and nothing is sent.
    EXPECT_EQ(Session(1).UploadCustomAlarmVoice(0, 0, 0, &OnSent, 77), -2);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(m_sim.Received(0, "opFile").isEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray voice(1000, '\x55');
    file.write(voice);
    file.close();

    g_sendType = 0;
    // The second argument decides whether the head names the channel: 1 gives "Channel": 2 here,
    // while the later call with 0 leaves it out although it passes channel 2 as well.
    EXPECT_EQ(Session(1).UploadCustomAlarmVoice(0, 1, 2, &OnSent, 77), 1);
    EXPECT_EQ(SentText(0, "jsonSet", "OPFile"), QStringLiteral("{\"FileType\": 1,\"Channel\": 2,") + kVoiceTail);
    // The return value covers the head; the end of the file transfer is reported through the
    // callback, so it has to be waited for.
    ASSERT_TRUE(Eventually([] { return g_sendType.load() != 0; }));
    EXPECT_EQ(g_sendType.load(), 1);

    g_sendType = 0;
    EXPECT_EQ(Session(1).UploadCustomAlarmVoice(0, 0, 2, &OnSent, 77), 1);
    EXPECT_EQ(SentText(0, "jsonSet", "OPFile"), QStringLiteral("{\"FileType\": 1,") + kVoiceTail);
    ASSERT_TRUE(Eventually([] { return g_sendType.load() != 0; }));

    // A refused head sends no file.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    // The device refuses the head with 101, which the call reports as -3. The list was cleared
    // first because the two uploads above may have left their own "fileOpen" entries.
    ASSERT_TRUE(m_sim.SetNextRet(0, 101, "OPFile"));
    EXPECT_EQ(Session(1).UploadCustomAlarmVoice(0, 0, 0, &OnSent, 77), -3);
    // Time for a transfer started in spite of the refusal to reach the device.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(m_sim.Received(0, "fileOpen").isEmpty());
}

TEST_F(DeviceServicesTest, AlarmVoiceFileIsMadePrivateAndNeverThroughALink)
{
    const QString path = m_home.FilePath(QStringLiteral("customAlarmVoice.pcm"));
    // The file must be made by the call below: one that was already there would keep its old mode,
    // and the check would say nothing about how the library creates it.
    QFile::remove(path);
    EXPECT_EQ(Session(1).UploadCustomAlarmVoice(0, 0, 0, &OnSent, 77), -2);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits from st_mode. What is left must be read and write for the
    // owner and nothing for the group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link at the path: refused, and its (missing) target is not made.
    QFile::remove(path);
    const QString target = m_home.FilePath(QStringLiteral("elsewhere.bin"));
    // The link points to a file that does not exist. Creating a file through it would make the
    // target, so the target's absence shows that the link was not followed. The result also
    // differs: -1 for the link, -2 for a file just made empty.
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_EQ(Session(1).UploadCustomAlarmVoice(0, 0, 0, &OnSent, 77), -1);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(m_sim.Received(0, "opFile").isEmpty());
    QFile::remove(path);
}

TEST_F(DeviceServicesTest, FilesGoBothWaysAfterTheirAnnouncement)
{
    const QString sendPath = m_home.FilePath(QStringLiteral("config.bin"));
    // Since 7 and 256 share no factor, each run of 256 bytes holds every byte value once, zero
    // included. A transfer that stops at a zero byte or slips by a few bytes therefore changes the
    // content.
    QByteArray data(2048, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    QFile file(sendPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    // Purposes without a template send nothing.
    EXPECT_EQ(Session(1).RecvDeviceFile(1, 0, "x", &OnReceived, 78), 0);
    EXPECT_EQ(Session(1).SendDeviceFile(2, 0, "x", 10, &OnSent, 77), 0);
    EXPECT_TRUE(m_sim.Received(0).isEmpty());

    g_sendType = 0;
    EXPECT_NE(Session(1).SendDeviceFile(1, 0, sendPath.toUtf8().constData(), 2048, &OnSent, 77), 0);
    // FileSize is the 2048 passed in by the caller. FileName and Path stay empty, so the local
    // path is not told to the device.
    EXPECT_EQ(SentText(0, "jsonSet", "OPFile"),
        "{\"Action\" : \"Send\", \"FileType\": 1,\"FilePurpose\": 1,\"FileSize\": 2048,\"FileName\": \"\",  \"Path\": "
        "\"\",\"Parameter\":{}}");
    ASSERT_TRUE(Eventually([] { return g_sendType.load() != 0; }));
    EXPECT_EQ(g_sendType.load(), 1);
    // Asks the simulator which files it holds. Size and hash together prove the whole content
    // without reading it back.
    const QJsonArray files
        = m_sim.Control(QJsonObject { { "cmd", "files" }, { "device", 0 } }).value("files").toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0]["size"].toInt(), 2048);
    EXPECT_EQ(files[0]["sha256"].toString(),
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));

    // The configuration comes back for purpose 2, whatever the channel.
    const QString recvPath = m_home.FilePath(QStringLiteral("back.bin"));
    g_recvStatus = 0;
    EXPECT_GT(Session(1).RecvDeviceFile(2, 3, recvPath.toUtf8().constData(), &OnReceived, 78), 0);
    // A receive is announced as a "jsonRequest", where a send goes out as a "jsonSet", so looking
    // under the wrong kind finds nothing.
    EXPECT_EQ(SentText(0, "jsonRequest", "OPFile"),
        "{\"Action\" : \"Recv\", \"FileType\": 1,\"FilePurpose\": 2,\"FileSize\": 0,\"FileName\": \"\",  \"Path\": "
        "\"\",\"Parameter\":{}}");
    ASSERT_TRUE(Eventually([] { return g_recvStatus.load() != 0; }));
    EXPECT_EQ(g_recvStatus.load(), 100);
    QFile back(recvPath);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), data);

    // A channel's files: the channel in both places.
    Session(1).RecvDeviceFile(6, 3, recvPath.toUtf8().constData(), &OnReceived, 78);
    EXPECT_EQ(SentText(0, "jsonRequest", "OPFile"),
        "{\"Action\" : \"Recv\", \"Channel\": [3],\"FileType\": 1,\"FilePurpose\": 6,\"FileSize\": 0,\"FileName\": "
        "\"\",  \"Path\": \"\",\"Parameter\":{ \"Channel\":[3]}}");
}

TEST_F(DeviceServicesTest, PasswordResetWithoutLogIn)
{
    // The fields start at 7, which is neither of the expected values. A 0 in SetResetUser is
    // therefore something the call wrote and not a leftover.
    SafetyAbilityResult ability { 7, 7, 7 };
    SafetyRequestRecord request = Request("GetSafetyAbility", &ability);
    EXPECT_GT(Session(1).SafetyQuestionRequest(&request), 0);
    EXPECT_EQ(ability.Question, 1);
    EXPECT_EQ(ability.VerifyQRCode, 1);
    EXPECT_EQ(ability.SetResetUser, 0);

    SafetyQuestionResult questions {};
    request = Request("GetSafetyQuestion", &questions);
    EXPECT_GT(Session(1).SafetyQuestionRequest(&request), 0);
    EXPECT_STREQ(questions.Question[0], "q1");
    EXPECT_STREQ(questions.Question[1], "q2");

    // Sixteen 'Z' bytes follow the record as a guard. Size reports the full 3000 characters, while
    // the test reads 2048 with an explicit length, because no terminator lies among them. The
    // first guard byte must survive.
    std::vector<char> codeMemory(sizeof(SafetyQrCodeResult) + 16, 'Z');
    auto *code = reinterpret_cast<SafetyQrCodeResult *>(codeMemory.data());
    request = Request("GetVerifyQRCode", code);
    EXPECT_GT(Session(1).SafetyQuestionRequest(&request), 0);
    EXPECT_EQ(code->Size, 3000);
    EXPECT_EQ(std::string(code->Code, 2048), std::string(2048, 'Q'));
    EXPECT_EQ(codeMemory[sizeof(SafetyQrCodeResult)], 'Z');

    // Without parsing the record stays as it was.
    SafetyAbilityResult untouched { 5, 5, 5 };
    request = Request("GetSafetyAbility", &untouched, 0);
    EXPECT_GT(Session(1).SafetyQuestionRequest(&request), 0);
    EXPECT_EQ(untouched.SetResetUser, 5);

    // Log lines must not carry the answers or the new password.
    static std::mutex linesMutex;
    // The message handler is a lambda without captures, so it can reach only static data. The list
    // outlives the test and is cleared in case the test runs again in the same process. The mutex
    // is there because other threads may log too.
    static QStringList lines;
    lines.clear();
    // Debug lines are switched on so that messages which are normally filtered out are checked as
    // well.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    // The checks from here to the point where the old handler goes back are all EXPECTs. An ASSERT
    // would return early and leave this handler installed for the tests that follow.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
              std::lock_guard<std::mutex> lock(linesMutex);
              lines.append(text);
          });
    const char *right = "{\"UserName\": \"admin\", \"Answer\": [\"river\", \"lantern\"]}";
    request = Request("CheckSafetyAnswer", const_cast<char *>(right));
    EXPECT_EQ(Session(1).ResetPasswordRequest(&request), 100);
    const char *password = "{\"UserName\": \"admin\", \"NewPassword\": \"Sekrit#42\"}";
    request = Request("SetNewPassword", const_cast<char *>(password));
    EXPECT_EQ(Session(1).ResetPasswordRequest(&request), 100);
    // Another name keeps the SDK's result.
    request = Request("GetSafetyQuestion", const_cast<char *>(right));
    EXPECT_EQ(Session(1).ResetPasswordRequest(&request), 1);

    // Wrong answers lock the check, the right one included.
    const char *wrong = "{\"UserName\": \"admin\", \"Answer\": [\"river\", \"no\"]}";
    request = Request("CheckSafetyAnswer", const_cast<char *>(wrong));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Session(1).ResetPasswordRequest(&request), 220) << i;
    request = Request("CheckSafetyAnswer", const_cast<char *>(right));
    EXPECT_EQ(Session(1).ResetPasswordRequest(&request), 219);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // The lock is still needed after the old handler is back, as another thread may be inside the
    // replaced one and appending a line.
    std::lock_guard<std::mutex> lock(linesMutex);
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains("Sekrit")) << line.toStdString();
        EXPECT_FALSE(line.contains("lantern")) << line.toStdString();
    }
}

TEST_F(DeviceServicesTest, PingAndUpload)
{
    char address[128] = {};
    // With an empty address the call reads the command 20 record, takes the address from it,
    // writes it into the caller's buffer and sends it to the device. A given address skips that
    // read, as the second half checks.
    EXPECT_EQ(Session(1).AppointPingIp(0, address), 1);
    EXPECT_STREQ(address, "127.0.0.9");
    EXPECT_EQ(QJsonDocument::fromJson(SentText(0, "jsonSet", "AppointPingIp").toUtf8())["pingIpAddr"].toString(),
        "127.0.0.9");
    const QJsonArray reads = m_sim.Received(0, "getConfig");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0]["command"].toInt(), 20);

    ASSERT_TRUE(m_sim.ClearReceived(0));
    char given[128] = "127.0.0.33";
    EXPECT_EQ(Session(1).AppointPingIp(0, given), 1);
    EXPECT_EQ(QJsonDocument::fromJson(SentText(0, "jsonSet", "AppointPingIp").toUtf8())["pingIpAddr"].toString(),
        "127.0.0.33");
    EXPECT_TRUE(m_sim.Received(0, "getConfig").isEmpty());

    // Results reach the host's callback with its user value until the stop.
    struct Results
    {
        std::mutex lock;
        std::vector<std::string> texts;
        intptr_t user = 0;
    };
    // Static because the callback cannot capture anything. The lock guards both fields, which the
    // library's thread writes while the test reads.
    static Results results;
    UploadDataRecord upload {};
    strcpy(upload.Name, "gps");
    upload.Kind = 8;
    // The text is taken by its length, so the callback does not count on a terminator.
    upload.Callback = [](int, int kind, const char *json, int length, intptr_t user) {
        std::lock_guard<std::mutex> locker(results.lock);
        results.texts.emplace_back(json, size_t(length));
        // One number checks two arguments: it equals 0x5eed only if the user value arrives
        // unchanged and kind is 8. A kind of 9 would give 0x5eee.
        results.user = user + kind - 8;
    };
    upload.User = 0x5eed;
    EXPECT_EQ(Session(1).StartUploadData(0, &upload), 1);
    const auto count = [] {
        std::lock_guard<std::mutex> locker(results.lock);
        return results.texts.size();
    };
    // Three results show that the subscription stays alive after the first one.
    ASSERT_TRUE(Eventually([&] { return count() >= 3; })) << count() << " results";
    // Read under the lock: results go on arriving on the library's thread,
    // and the list grows (and moves) as they do.
    std::string first;
    intptr_t user = 0;
    {
        std::lock_guard<std::mutex> locker(results.lock);
        first = results.texts.front();
        user = results.user;
    }
    EXPECT_EQ(user, 0x5eed);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(first))["fix"].toInt(), 7);
    EXPECT_EQ(Session(1).StopUploadData(0, &upload), 1);
    // Counted after the stop has returned, so results that came in before that moment are allowed
    // and later ones are not.
    const size_t stopped = count();
    // Twenty of the device's 5 ms intervals: a result let through would be here.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(count(), stopped);
    const QJsonArray uploads = m_sim.Received(0, "upload");
    // One entry is the start and the other the stop, in that order; the stop names the upload by
    // its text.
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_TRUE(uploads[0]["on"].toBool());
    EXPECT_EQ(uploads[0]["uploadKind"].toInt(), 8);
    // The host's callback stays in the library: the device is sent no values.
    EXPECT_EQ(uploads[0]["values"].toArray(), (QJsonArray { 0, 0 }));
    EXPECT_EQ(uploads[1]["text"].toString(), "gps");
    EXPECT_EQ(Session(1).StartUploadData(0, nullptr), -1);
}

TEST_F(DeviceServicesTest, IpcLostConnectionLog)
{
    // Together with the one analog channel from SetUp this makes the 9 that ChannelCount must
    // show.
    m_host->devices[1].DigitalChan = 8;
    // The 256 bytes behind the record keep the pattern 0xA5 and reveal a write past its end. Only
    // the record itself is zeroed.
    std::vector<uint8_t> memory(sizeof(IpcLostLogRecord) + 256, 0xA5);
    auto *log = reinterpret_cast<IpcLostLogRecord *>(memory.data());
    std::memset(log, 0, sizeof(*log));
    EXPECT_EQ(Session(1).GetIpcLostLog(log), 1);
    for (size_t i = sizeof(IpcLostLogRecord); i < memory.size(); ++i)
        ASSERT_EQ(memory[i], 0xA5) << i;
    EXPECT_EQ(log->LogEnable, 1);
    EXPECT_EQ(log->ChannelCount, 9);
    EXPECT_EQ(log->Total, 2); // channel 70 is not the record's
    EXPECT_EQ(log->Channels[3].LostCount, 2);
    EXPECT_STREQ(log->Channels[3].MacAddr, "00:11:22:33:44:03");
    // Times is one list for the whole record, each entry carrying its channel, whereas Channels is
    // indexed by channel number. With two times in total, entry 2 stays zero.
    EXPECT_STREQ(log->Times[1].Time, "2024-05-01 11:00:00");
    EXPECT_EQ(log->Times[2].Channel, 0);

    // The camera's log is reset by its MAC address.
    EXPECT_EQ(Session(1).ResetIpcLostLog(&log->Channels[3]), 1);
    EXPECT_EQ(QJsonDocument::fromJson(SentText(0, "jsonSet", "ResetIpcLostLog").toUtf8())["MacAddr"].toString(),
        "00:11:22:33:44:03");
    // Two entries were configured; the one that is left belongs to channel 70, whose MAC address
    // was not named.
    EXPECT_EQ(StoredJson(0, "GetIpcLog").toArray().size(), 1);

    // Switched off: only the switch is read.
    log->LogEnable = 0;
    EXPECT_EQ(Session(1).SetIpcLogEnable(log), 1);
    EXPECT_EQ(StoredJson(0, "LostConetLogEnable")["IpcLogEnable"].toInt(), 0);
    IpcLostLogRecord off {};
    // Set to 1 beforehand so that the 0 below must have come from the device.
    off.LogEnable = 1;
    ASSERT_TRUE(m_sim.ClearReceived(0));
    EXPECT_EQ(Session(1).GetIpcLostLog(&off), 1);
    EXPECT_EQ(off.LogEnable, 0);
    EXPECT_EQ(off.ChannelCount, 0);
    EXPECT_EQ(m_sim.Received(0, "jsonGet").size(), 1);

    ASSERT_TRUE(m_sim.SetNextRet(0, 101, "LostConetLogEnable"));
    EXPECT_EQ(Session(1).GetIpcLostLog(&off), -1);
    EXPECT_EQ(Session(1).GetIpcLostLog(nullptr), -1);
}

TEST_F(DeviceServicesTest, NamedJsonAndTwoLensCheck)
{
    char answer[4096] = {};
    JsonRequestRecord request {};
    request.Answer = answer;
    request.AnswerSize = sizeof(answer);
    request.CommandId = 1042;
    strcpy(request.Name, "OPSensorGet");
    const char *text = "{\"Name\":\"OPSensorGet\",\"OPSensorGet\":{\"Mode\":1}}";
    request.Request = text;
    // The length leaves out the terminating zero.
    request.RequestLength = static_cast<int>(strlen(text));

    // Channel 64 is refused before any request.
    m_host->devices[2].DeviceType = 3;
    EXPECT_EQ(Session(2).GetJsonConfig(64, &request), -3);
    EXPECT_TRUE(m_sim.Received(1).isEmpty());
    // The recorder reports a two-lens camera on channel 5.
    EXPECT_GT(Session(2).GetJsonConfig(5, &request), 0);
    // The answer of the check is also kept in the host's table for that channel.
    EXPECT_EQ(m_host->devices[2].TwoLens[5], 1);
    EXPECT_EQ(QJsonDocument::fromJson(answer)["Name"].toString(), "OPSensorGet");
    // The camera does not: refused.
    m_host->devices[1].DeviceType = 3;
    EXPECT_EQ(Session(1).GetJsonConfig(0, &request), -3);
    // A device of type 2 skips the check.
    m_host->devices[1].DeviceType = 2;
    EXPECT_GT(Session(1).GetJsonConfig(0, &request), 0);

    strcpy(request.Name, "General.General");
    // RequestLength still holds the old length, so the null pointer alone tells the call that
    // there is no request text. Reading by name works without one, while writing has nothing to
    // send.
    request.Request = nullptr;
    EXPECT_GT(Session(1).GetJsonConfig(0, &request), 0);
    EXPECT_EQ(QJsonDocument::fromJson(answer)["General.General"]["MachineName"].toString(), "LocalHost");
    EXPECT_EQ(Session(1).SetJsonConfig(0, &request), -1); // nothing to send
    request.Answer = nullptr;
    EXPECT_EQ(Session(1).GetJsonConfig(0, &request), -1);
}

TEST_F(DeviceServicesTest, IpcKindGoesIntoTheDeviceTables)
{
    // The camera's own PTZ configuration decides.
    EXPECT_EQ(Session(1).GetSystemFunctionAbility(0), 0);
    EXPECT_EQ(m_host->devices[1].Flip[0], 1);
    EXPECT_EQ(m_host->devices[1].Mirror[0], 0);

    // A digital channel of the recorder: version 1.2.3.4.50000.6.7 and Wi-Fi make it a consumer camera.
    m_host->devices[2].Flip[5] = 9;
    EXPECT_EQ(Session(2).GetSystemFunctionAbility(5), 0);
    EXPECT_EQ(m_host->devices[2].Flip[5], 0);
    EXPECT_EQ(m_host->devices[2].Mirror[5], 1);
    // Channels past the tables change nothing.
    EXPECT_EQ(Session(2).GetSystemFunctionAbility(70), 0);
    // The session is still open, but its device is gone from the host's table, and the call has to
    // report that instead of using a missing entry.
    m_host->devices.erase(2);
    EXPECT_EQ(Session(2).GetSystemFunctionAbility(5), -1);
}

TEST_F(DeviceServicesTest, ChannelTalkFollowsTheDevice)
{
    // The device's flags are 1, 0, 1, so channels 0 and 2 may talk and channel 1 may not. Channels
    // outside the flags, negative ones included, count as unable to talk.
    CDevControlSession camera(QStringLiteral("1"), 1);
    EXPECT_TRUE(camera.IsChannelSupportTalk(0));
    EXPECT_FALSE(camera.IsChannelSupportTalk(1));
    EXPECT_TRUE(camera.IsChannelSupportTalk(2));
    EXPECT_FALSE(camera.IsChannelSupportTalk(3)); // past the device's flags
    EXPECT_FALSE(camera.IsChannelSupportTalk(-1));
    EXPECT_FALSE(camera.IsChannelSupportTalk(64));
    // Byte 204 of the recorder's ability record is 0.
    CDevControlSession recorder(QStringLiteral("2"), 2);
    EXPECT_FALSE(recorder.IsChannelSupportTalk(0));
}
