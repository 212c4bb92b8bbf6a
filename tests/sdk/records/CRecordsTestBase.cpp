/*
 * Runs the SDK against a simulator with one device and gives the recorded-media tests their means
 * to search, wait and compare. SetUp leads from SimConfig through the simulator's start and
 * Ravok_Init to the log-in whose handle stays in m_login, and TearDown takes this down again, the
 * SDK first. FindAll asks through the SDK and Catalogue asks the simulator directly, so a test can
 * hold one answer against the other. CPositionRecorder collects progress reports under a mutex and
 * wakes the test that waits for the last one.
 */
#include "CRecordsTestBase.h"

#include <QCryptographicHash>
#include <QDateTime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

using namespace std::chrono_literals;

// The user value must come from User() of a recorder that is still alive, since it is turned back
// into a pointer and used without a check.
void CPositionRecorder::Callback(int handle, unsigned int total, unsigned int done, intptr_t user)
{
    auto *self = reinterpret_cast<CPositionRecorder *>(user);
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_calls.push_back({ handle, total, done, std::chrono::steady_clock::now() });
        // Under the lock: the waiter may let go of the recorder once it returns.
        self->m_changed.notify_all();
    }
}

// Returns a copy made under the lock, so a test can walk through the reports while new ones are
// still being added.
std::vector<CPositionRecorder::Call> CPositionRecorder::Calls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

bool CPositionRecorder::WaitForEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before the first wait, so an end that was reported earlier is not
    // missed. Only the newest report is looked at.
    return m_changed.wait_for(
        lock, timeout, [this] { return !m_calls.empty() && m_calls.back().done == RAVOK_POS_END; });
}

bool CPositionRecorder::Ended()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_calls.empty() && m_calls.back().done == RAVOK_POS_END;
}

// Channel 0 has no entry under "channels", so "channelDefaults" alone describes it. The fixed end,
// 2024-03-05 12:00:00, stands only in those defaults, and the dates in the tests depend on it.
QJsonObject CRecordsTestBase::SimConfig()
{
    const QJsonObject shortFiles { { "fileSeconds", 4 }, { "daysBack", 1 }, { "sub", true } };
    // The tests count on these numbers: at 10 frames a second with a key frame every 10 frames, a
    // 4 s file has 40 video frames and 4 key frames.
    const QJsonObject small { { "width", 320 }, { "height", 240 }, { "frameRate", 10 }, { "keyFrameInterval", 10 },
        { "bitRate", 256 } };
    const QJsonObject device {
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
        { "analogChannels", 3 },
        { "rebootMs", 300 },
        { "upgrade", QJsonObject { { "version", kUpgradeVersion }, { "applyMs", 200 } } },
        { "channelDefaults",
            QJsonObject { { "recordings",
                QJsonObject { { "until", "2024-03-05 12:00:00" }, { "daysBack", 2 }, { "fileSeconds", 600 } } } } },
        { "channels",
            QJsonArray {
                QJsonObject { { "channel", 1 }, { "main", small }, { "recordings", shortFiles } },
                QJsonObject { { "channel", 2 }, { "codec", "h265" }, { "audio", false }, { "main", small },
                    { "recordings", shortFiles } },
            } },
    };
    return QJsonObject { { "devices", QJsonArray { device } } };
}

void CRecordsTestBase::SetUp()
{
    std::string error;
    // A fatal failure here ends SetUp and googletest skips the test body, but TearDown still runs.
    // Cleaning up therefore has to work after a set-up that got only part of the way.
    ASSERT_TRUE(m_sim.Start(SimConfig(), &error)) << error;
    ASSERT_EQ(Ravok_Init(nullptr, 0), 1);
    Ravok_SetConnectTime(3000, 1);
    m_login = Login();
    ASSERT_GT(m_login, 0) << Ravok_GetLastError();
}

void CRecordsTestBase::TearDown()
{
    // The SDK goes first, while its device still runs. The other way round, its open sessions
    // would lose their connection during the clean-up.
    Ravok_Cleanup();
    m_sim.Stop();
}

// Returns what Ravok_Login returns, a handle above 0 or an error code. Without a record from the
// caller a local one is filled and dropped, so the SDK gets a valid pointer in both cases.
int CRecordsTestBase::Login(Ravok_DeviceInfo *info, int connectType)
{
    Ravok_DeviceInfo local;
    int error = 0;
    const CDevsimFixture::Device &device = m_sim.Devices().at(0);
    return Ravok_Login(
        device.address.c_str(), device.port, "admin", kPassword, info ? info : &local, &error, connectType);
}

// A text in another format is not reported: Qt then gives an invalid time, whose date parts are 0
// and whose clock parts are -1.
Ravok_SearchTime CRecordsTestBase::SearchTime(const char *text)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return Ravok_SearchTime { time.date().year(), time.date().month(), time.date().day(), time.time().hour(),
        time.time().minute(), time.time().second() };
}

Ravok_Time CRecordsTestBase::DeviceTime(const char *text)
{
    const Ravok_SearchTime time = SearchTime(text);
    // The values follow the order of the struct's fields. The two zeros fill the field between day
    // and hour and the one after the seconds, for which the text has no value.
    return Ravok_Time { time.Year, time.Month, time.Day, 0, time.Hour, time.Minute, time.Second, 0 };
}

// Gives the format that SearchTime reads, padded with zeros, so times can be compared as plain
// texts with those of the simulator.
std::string CRecordsTestBase::Text(const Ravok_Time &time)
{
    char text[32];
    snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.Year, time.Month, time.Day, time.Hour,
        time.Minute, time.Second);
    return text;
}

Ravok_FindCondition CRecordsTestBase::Condition(int channel, const char *begin, const char *end, int fileType)
{
    // Starts with every field at zero, so the stream and the text fields are defined even when a
    // test does not set them.
    Ravok_FindCondition condition {};
    condition.Channel = channel;
    condition.FileType = fileType;
    condition.Begin = SearchTime(begin);
    condition.End = SearchTime(end);
    return condition;
}

std::vector<Ravok_FileEntry> CRecordsTestBase::FindAll(
    int login, Ravok_FindCondition condition, std::vector<int> *pageSizes)
{
    // The adapter's buffer: 512 entries.
    std::vector<Ravok_FileEntry> page(512);
    std::vector<Ravok_FileEntry> all;
    for (;;) {
        int count = -1;
        const int rc
            = Ravok_FindFile(login, &condition, page.data(), int(page.size() * sizeof(Ravok_FileEntry)), &count, 5000);
        EXPECT_EQ(rc, 1) << Ravok_GetLastError();
        // A failed search marks the test as failed but does not stop it; the caller gets the
        // entries collected so far.
        if (rc != 1) {
            return all;
        }
        if (pageSizes) {
            pageSizes->push_back(count);
        }
        all.insert(all.end(), page.begin(), page.begin() + count);
        // A page that is not full is the last one: 288 files come as 64, 64, 64, 64 and 32. If the
        // number of files is a multiple of the page size, one more search returns an empty page
        // and ends the loop.
        if (count != RAVOK_FIND_PAGE) {
            return all;
        }
        const Ravok_Time &last = page[RAVOK_FIND_PAGE - 1].End;
        // Only this function's own copy of the condition moves on. The search must not return the
        // entry that ends at this second again, or it would be in the result twice.
        condition.Begin = Ravok_SearchTime { last.Year, last.Month, last.Day, last.Hour, last.Minute, last.Second };
    }
}

QJsonArray CRecordsTestBase::Catalogue(int channel, const char *begin, const char *end, int fileType,
    const QString &text, const QString &extension, int stream)
{
    const QJsonObject answer = m_sim.Control(
        QJsonObject { { "cmd", "recordings" }, { "device", 0 }, { "channel", channel }, { "stream", stream },
            { "begin", begin }, { "end", end }, { "type", fileType }, { "text", text }, { "ext", extension } });
    EXPECT_TRUE(answer.value("ok").toBool()) << answer.value("error").toString().toStdString();
    // If the simulator refuses, the test is already marked as failed and the missing list comes
    // back as an empty array.
    return answer.value("files").toArray();
}

// Returns the last entries read even when the time ran out, and there can be more than asked for,
// so callers check the size themselves.
QJsonArray CRecordsTestBase::WaitForJournal(const std::string &kind, int count, std::chrono::milliseconds timeout)
{
    QJsonArray entries;
    WaitUntil(
        [&] {
            entries = m_sim.Received(0, kind);
            return entries.size() >= count;
        },
        timeout);
    return entries;
}

bool CRecordsTestBase::WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once even with a time-out of
    // zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The digest is in lower-case hex, the form in which the tests compare it with the journal.
std::string CRecordsTestBase::Sha256(const std::vector<uint8_t> &bytes)
{
    return QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())),
        QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> CRecordsTestBase::ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool CRecordsTestBase::DecodeJpeg(const uint8_t *data, size_t size, int &width, int &height)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    // Without a decoder the context stays null. The check below then fails, and the shared
    // clean-up at the end still works because the free functions accept null pointers.
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool decoded = false;
    if (context && packet && frame && avcodec_open2(context, codec, nullptr) == 0
        && av_new_packet(packet, int(size)) == 0) {
        // The bytes are copied because the decoder may read a little past the end of its input,
        // and av_new_packet allocates the padding for that.
        memcpy(packet->data, data, size);
        // A picture that libavcodec could only decode with errors counts as not decoded. Width and
        // height are written only on success.
        if (avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0
            && frame->decode_error_flags == 0) {
            width = frame->width;
            height = frame->height;
            decoded = true;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded;
}
