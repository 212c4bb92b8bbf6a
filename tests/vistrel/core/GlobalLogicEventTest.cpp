// Every (type, sub-type) the facade's event callback decodes, raised from a
// thread of its own as the library raises most events: the signals must
// reach a receiver on the GUI thread with the right arguments, and every
// record and text must have been copied before the callback returned (the
// buffers are scribbled over and freed before the GUI thread runs).
#include "CSignalRecorder.h"
#include "FacadeTestSupport.h"
#include "core/RecordText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The two numbers differ, so a swap of device and channel in a decoded signal shows up in the
// compared text. Several rows also rely on device 5 being unknown to the library: no record or
// name can be found for it, and toasts that name the device show the bare "5".
const int kDev = 5;
const int kCh = 2;

// Library memory of one event: freed (after being scribbled over) as soon
// as the callback has returned.
class EventMemory
{
public:
    // Frees the blocks that were not released by address, for instance those of rows that were
    // built but not run because a test ended early.
    ~EventMemory() { release(); }

    // Copies the content into a heap block of its own and returns the address in the integer form
    // in which events carry pointers. The block stays owned by m_blocks. Empty content still gets
    // a one-byte block, so text("") passes a valid pointer to an empty string, which is a
    // different case from the value 0 that stands for no pointer at all.
    intptr_t bytes(const QByteArray &content)
    {
        // The extra byte is for the terminator written below. The stored size counts it too, so
        // the later overwrite covers the whole block.
        auto *block = new char[size_t(content.size()) + 1];
        std::memcpy(block, content.constData(), size_t(content.size()));
        block[content.size()] = '\0';
        m_blocks.push_back({ block, size_t(content.size()) + 1 });
        return reinterpret_cast<intptr_t>(block);
    }
    intptr_t text(const char *content) { return bytes(QByteArray(content)); }
    // Copies the raw bytes of the value, so T has to be a plain record without owning members. The
    // caller's own variable can be changed or reused afterwards without affecting the event.
    template <typename T> intptr_t record(const T &value)
    {
        return bytes(QByteArray(reinterpret_cast<const char *>(&value), int(sizeof value)));
    }
    // Frees the blocks an event carries (by address among its values).
    void release(const std::array<intptr_t, 6> &values)
    {
        // The tables build all their rows, and so allocate all their blocks, before the first row
        // runs. Releasing by address frees what the finished event carried and leaves the memory
        // of the rows still to come untouched.
        for (auto it = m_blocks.begin(); it != m_blocks.end();) {
            // Integer arguments such as window numbers sit in the same array as the addresses, so
            // a block is recognised by comparing its address with all six values. A pointer to a
            // test's own buffer matches no block and is left alone.
            if (std::find(values.begin(), values.end(), reinterpret_cast<intptr_t>(it->data)) == values.end()) {
                ++it;
                continue;
            }
            free(*it);
            // erase returns the iterator after the removed block, so the loop advances by hand
            // only in the branch that keeps a block.
            it = m_blocks.erase(it);
        }
    }
    void release()
    {
        for (const Block &block : m_blocks)
            free(block);
        m_blocks.clear();
    }

private:
    struct Block
    {
        char *data;
        size_t size;
    };
    static void free(const Block &block)
    {
        // A receiver that kept the pointer instead of a copy must not come across the old text.
        // The overwrite has to precede the delete, since the memory may not be touched afterwards.
        std::memset(block.data, 0x55, block.size);
        delete[] block.data;
    }
    // Holds raw owning pointers that the destructor deletes. A copied EventMemory would delete the
    // same blocks twice, which is why the helpers take it by reference.
    std::vector<Block> m_blocks;
};

// One event to raise together with all it may cause. An expectation left empty is a demand for
// silence: check compares whole lists, so an unexpected signal, log row or toast fails the row as
// surely as a missing one.
struct Row
{
    QString name;
    int type = 0;
    int subType = 0;
    // The six values the callback receives after type and sub-type. Short initialisers are filled
    // up with zeros, so { kDev } reaches the callback as 5, 0, 0, 0, 0, 0.
    std::array<intptr_t, 6> v {};
    QStringList signalTexts; // "name(arg,arg)"
    QStringList logRows; // rowText
    // Compared in the order of appearance, unlike the signals and log rows, which are sorted
    // before they are compared.
    QStringList toastTexts;
};

// Builds an expectation in the form the recorder gives an emission. For example
// sig("openTalkFail", { "5", "2", "-4" }) gives openTalkFail(5,2,-4), and without arguments the
// empty brackets remain.
QString sig(const char *name, const QStringList &args = QStringList())
{
    return QString::fromLatin1(name) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString n(qint64 value)
{
    return QString::number(value);
}

// Puts a log row into one comparable line: log type, sub-type, device, channel, name, text. The
// row "0/14/5/2/admin/" is therefore type 0, sub-type 14, device 5, channel 2, the name admin and
// an empty text. The fixed-size fields are read together with their size, and both texts go into
// one arg call, so a percent sign in the first cannot be taken for the place of the second.
QString rowText(const Tesra_LogInfo &row)
{
    return QStringLiteral("%1/%2/%3/%4/%5/%6")
        .arg(row.LogType)
        .arg(row.SubType)
        .arg(row.DeviceID)
        .arg(row.Channel)
        .arg(RecordText::text(row.DeviceName, sizeof row.DeviceName), RecordText::text(row.Text, sizeof row.Text));
}

// Gives the text of a log record as a signal argument. Date and time parts are not padded: 1 March
// 2024, 8 o'clock, alarm type 0, device 5, channel 2, state -1 and extra 1 become log{1,0,2024-3-1
// 8:0:0,5,2,,-1,,1}. The arg calls fill the lowest remaining number first, so their order must
// follow the numbering.
QString logArg(int logType, int subType, const QDateTime &time, int device, int channel, const QString &name, int state,
    const QString &text, int extra)
{
    return QStringLiteral("log{%1,%2,%3-%4-%5 %6:%7:%8,%9,%10,%11,%12,%13,%14}")
        .arg(logType)
        .arg(subType)
        .arg(time.date().year())
        .arg(time.date().month())
        .arg(time.date().day())
        .arg(time.time().hour())
        .arg(time.time().minute())
        .arg(time.time().second())
        .arg(device)
        .arg(channel)
        .arg(name)
        .arg(state)
        .arg(text)
        .arg(extra);
}

// Byte arrays are compared as lower-case hex digits, which keeps zero and unprintable bytes
// visible. The three bytes 1, 2, 3 become 010203.
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Renders an address rather than what it points to. An expectation made with it holds only if the
// signal carries the very pointer the event brought, so a copied buffer would fail.
QString ptr(const void *address)
{
    return QStringLiteral("ptr:") + QString::number(reinterpret_cast<quintptr>(address), 16);
}

// Runs the tables of the tests. inject raises an event and lets it be delivered, check compares
// what arrived with the row, and run does both. The recorder, the log store and the toasts are
// emptied by each check, so rows do not see each other's results, though state kept inside the
// facade carries over from row to row.
class GlobalLogicEventTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // Every alarm type passes, no sound plays.
        CMainIni::setVideoLoss(true);
        // These switches decide whether an alarm event gets through at all, so they are set again
        // before each test. AlarmEvents turns one of them off, which must not reach into a test
        // that runs later.
        CMainIni::setIOAlarm(true);
        CMainIni::setMotionDetect(true);
        CMainIni::setVAalarm(true);
        CMainIni::setBlindDetect(true);
        CMainIni::setDiskFull(true);
        CMainIni::setDiskError(true);
        CMainIni::setHumanDetect(true);
        CMainIni::setFaceDetect(true);
        // Needs the facade of the base fixture, so it comes after the base SetUp. Signals emitted
        // during that setup are not part of a row's result.
        recorder = std::make_unique<CSignalRecorder>(facade);
    }
    void TearDown() override
    {
        // The recorder was built on the facade, so it goes before the base fixture is torn down.
        recorder.reset();
        FacadeTest::TearDown();
    }

    // Raises the row's event on a thread of its own, frees its memory, then
    // lets the GUI thread deliver what was queued.
    void inject(const Row &row, EventMemory &memory)
    {
        // The lambda refers to the row and the fixture by reference. That holds because the thread
        // is joined before inject returns.
        std::thread raiser([&]() {
            CGlobalLogic::eventCallback(row.type, row.subType, row.v[0], row.v[1], row.v[2], row.v[3], row.v[4],
                row.v[5], reinterpret_cast<intptr_t>(facade));
        });
        // The order of the next steps is the point of the test. The join guarantees that the
        // callback has returned, then the event's memory is destroyed, and only after that does
        // the GUI thread deliver the queued signals. Processing events before the release would
        // let a signal that still refers to the event's buffer pass unnoticed.
        raiser.join();
        memory.release(row.v);
        // Repeated passes give follow-up events, posted while earlier ones are handled, a chance
        // to run before the results are read.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void check(const Row &row)
    {
        // Puts the row's name into the message of a failed expectation, as the same lines below
        // serve all rows.
        SCOPED_TRACE(row.name.toStdString());
        QStringList got;
        for (const RecordedSignal &emission : recorder->take()) {
            // The event was raised on another thread, so arrival on the application's thread shows
            // that the signal was handed over and not delivered directly inside the callback.
            EXPECT_EQ(emission.thread, QCoreApplication::instance()->thread()) << emission.text().toStdString();
            got.append(emission.text());
        }
        QStringList want = row.signalTexts;
        // Both sides are sorted, so the order of signals within one event is left open while their
        // number still counts: a signal emitted twice makes the lists differ.
        got.sort();
        want.sort();
        // Joined into one string with a signal per line, a mismatch prints both complete lists and
        // not just the first differing entry.
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());

        QStringList logs;
        for (const Tesra_LogInfo &logRow : store->take())
            logs.append(rowText(logRow));
        QStringList wantLogs = row.logRows;
        logs.sort();
        wantLogs.sort();
        EXPECT_EQ(logs.join(QLatin1Char('\n')).toStdString(), wantLogs.join(QLatin1Char('\n')).toStdString());

        EXPECT_EQ(
            takeToasts().join(QLatin1Char('\n')).toStdString(), row.toastTexts.join(QLatin1Char('\n')).toStdString());
    }

    void run(const Row &row, EventMemory &memory)
    {
        inject(row, memory);
        check(row);
    }

    std::unique_ptr<CSignalRecorder> recorder;
};

// Lets the tables leave out trailing expectations. A row without log rows or toasts thereby
// demands that there are none.
Row row(const QString &name, int type, int subType, std::array<intptr_t, 6> v, QStringList signalTexts,
    QStringList logRows = QStringList(), QStringList toastTexts = QStringList())
{
    Row r;
    r.name = name;
    r.type = type;
    r.subType = subType;
    r.v = v;
    r.signalTexts = std::move(signalTexts);
    r.logRows = std::move(logRows);
    r.toastTexts = std::move(toastTexts);
    return r;
}

} // namespace

// The type 1 events. The first value is the device, the third mostly a result or a count, and
// records or texts travel as pointers in the fourth.
TEST_F(GlobalLogicEventTest, DeviceEvents)
{
    const QString d = n(kDev);
    const QString c = n(kCh);
    Tesra_LogInfo logEntry;
    // The record is copied byte for byte into the event, so fields not assigned below must hold a
    // known value. The zeros are what the expected text shows for the time, the channel and the
    // name.
    std::memset(&logEntry, 0, sizeof logEntry);
    logEntry.LogType = 2;
    logEntry.SubType = 7;
    logEntry.Year = 2024;
    logEntry.Month = 3;
    logEntry.Day = 1;
    logEntry.DeviceID = kDev;
    RecordText::copy(logEntry.Text, sizeof logEntry.Text, QByteArray("disk check"));
    Tesra_RecordInfo file;
    std::memset(&file, 0, sizeof file);
    file.DeviceID = kDev;
    file.Channel = kCh;
    file.RecordType = 3;
    RecordText::copy(file.FileName, sizeof file.FileName, QByteArray("rec_a.h264"));
    file.BeginTime = 100;
    file.EndTime = 200;

    EventMemory memory;
    // The text of logEntry as set above: type 2, sub-type 7, the date, the time left at 0:0:0,
    // device 5, channel 0, no name, state 0, the text and extra 0.
    const QString logWant = QStringLiteral("log{2,7,2024-3-1 0:0:0,5,0,,0,disk check,0}");
    // The search-end row passes 0 where a record's address would be. The signal still goes out,
    // with a record whose fields are all zero or empty.
    const QString zeroRecord = QStringLiteral("rec{0,0,0,,0,0}");
    // Results are mapped, not just passed on. For (1,3) the positive value 7 is reported as status
    // 1 and as connected, while -3 keeps its value and counts as disconnected. A refused talk
    // (1,5) emits a signal where an opened one writes a log row, and a failed talk close (1,6)
    // leaves no trace. The last two rows show that sub-types without a decoding are ignored.
    const QList<Row> rows = {
        // No device 5 in the library: its record cannot be read.
        row("(1,1) unreadable record", 1, 1, { kDev, 0, 1 }, {}),
        row("(1,3) online", 1, 3, { kDev, 0, 7 },
            { sig("updateDeviceStatus", { d, "1" }), sig("deviceConnected", { d }),
                sig("updateDeviceDisconnectStatus", { d, "1" }) }),
        row("(1,3) error", 1, 3, { kDev, 0, -3 },
            { sig("updateDeviceStatus", { d, "-3" }), sig("deviceDisconected", { d }),
                sig("updateDeviceDisconnectStatus", { d, "-3" }) }),
        row("(1,4) offline", 1, 4, { kDev },
            { sig("updateDeviceStatus", { d, "0" }), sig("deviceDisconected", { d }),
                sig("updateDeviceDisconnectStatus", { d, "0" }) }),
        row("(1,5) talk opened", 1, 5, { kDev, kCh, 0 }, {}, { "0/14/5/2/admin/" }),
        row("(1,5) talk refused", 1, 5, { kDev, kCh, -4 }, { sig("openTalkFail", { d, c, "-4" }) }),
        row("(1,6) talk closed", 1, 6, { kDev, kCh, 0 }, {}, { "0/15/5/2/admin/" }),
        row("(1,6) talk close failed", 1, 6, { kDev, kCh, -1 }, {}),
        row("(1,7) reboot", 1, 7, { kDev, 0, 1 }, { sig("notifyRebootResult", { d, "1" }) }, {},
            { "Reboot device success" }),
        row("(1,10) device log entry", 1, 10, { kDev, 0, 12, memory.record(logEntry) },
            { sig("deviceLogInfoSearch", { logWant, "12" }) }),
        row("(1,11) device log pages", 1, 11, { kDev, 1, 0 }, { sig("emitLoginfoDeviceBtnState", { d, "1", "0" }) }),
        row("(1,12) record found", 1, 12, { kDev, kCh, 1, memory.record(file) },
            { sig("recordSearched", { d, c, "rec{5,2,3,rec_a.h264,100,200}", "1" }) }),
        row("(1,12) search end", 1, 12, { kDev, kCh, -1, 0 }, { sig("recordSearched", { d, c, zeroRecord, "-1" }) }),
        row("(1,13) recording starts", 1, 13, { kDev, kCh, 3 }, {}, { "0/7/5/2/admin/" }),
        row("(1,14) recording stops", 1, 14, { kDev, kCh, -1 }, {}, { "0/8/5/2/admin/" }),
        row("(1,15) automatic address", 1, 15, { kDev, 0, 1 }, { sig("updateGetAutoGetAddressInfo", { d, "1" }) }),
        row("(1,16) address changed", 1, 16, { kDev, 0, -1 },
            { sig("updateModifyDeviceIPResult", { d, "-1" }),
                sig("updateModifyDeviceIPResultOnTableView", { d, "-1" }) }),
        row("(1,17) log cleared", 1, 17, { kDev, 0, -3 }, { sig("notifyClearLogResult", { d, "-3" }) }, {},
            { "Clear device log error,Offline" }),
        row("(1,18) alarms lost", 1, 18,
            { kDev, 0, 404,
                memory.text("the subscription failed with HTTP 404: the event service is not at its address") },
            { sig("updateDeviceAlarmState",
                { d, "true", "the subscription failed with HTTP 404: the event service is not at its address" }) },
            {},
            { "No alarms come from 5: the subscription failed with HTTP 404: the event service is not at its "
              "address" }),
        row("(1,19) alarms back", 1, 19, { kDev }, { sig("updateDeviceAlarmState", { d, "false", "" }) }, {},
            { "Alarms come from 5 again" }),
        row("(1,2) no row", 1, 2, { kDev, 0, 1 }, {}),
        row("(1,9) no row", 1, 9, { kDev, 0, 1 }, {}),
    };
    // Frees the blocks of this row alone; the list still holds the addresses of the blocks the
    // next rows need.
    for (const Row &r : rows)
        run(r, memory);
}

TEST_F(GlobalLogicEventTest, StreamEvents)
{
    const QString d = n(kDev);
    const QString c = n(kCh);
    EventMemory memory;
    // For (2,0) the third value is the stream and the sixth the result. Results 0 and 1 both count
    // as opened and the status is then the stream number, 1 for the sub stream and 0 for the main
    // stream. The negative result -3 gives status -1 and neither a start signal nor a log row. A
    // close (2,1) reports status 2.
    const QList<Row> rows = {
        row("(2,0) failed open", 2, 0, { kDev, kCh, 1, 0, 0, -3 }, { sig("updateRealPlayStatus", { d, c, "-1" }) }),
        row("(2,0) sub stream open", 2, 0, { kDev, kCh, 1, 0, 0, 0 },
            { sig("updateRealPlayStatus", { d, c, "1" }), sig("realPlayStarted", { d, c, "1" }) },
            { "0/5/5/2/admin/Stream Type:Sub Stream" }),
        row("(2,0) main stream open", 2, 0, { kDev, kCh, 0, 0, 0, 1 },
            { sig("updateRealPlayStatus", { d, c, "0" }), sig("realPlayStarted", { d, c, "0" }) },
            { "0/5/5/2/admin/Stream Type:Main Stream" }),
        row("(2,1) closed", 2, 1, { kDev, kCh, 3 },
            { sig("updateRealPlayStatus", { d, c, "2" }), sig("realPlayStoped", { d, c }) }, { "0/6/5/2/admin/" }),
        row("(2,3) closed by disconnection", 2, 3, { kDev, kCh, 7, 0, 0, 1 },
            { sig("closeVideoByDeviceDisConnect", { d, c, "7", "1" }) }),
        // A window's stream lost: the library opens it again, the window says so.
        row("(2,4) sub-stream dropped", 2, 4, { kDev, kCh, 4, 0, 0, 1 },
            { sig("deviceSubDisconnect", { d, c }), sig("liveVideoLost", { d, c, "4" }) }),
        row("(2,2) no row", 2, 2, { kDev, kCh }, {}),
    };
    for (const Row &r : rows)
        run(r, memory);

    // The window closed by the disconnection waits in the reconnect list.
    int window = -1;
    // Both start at -1, so a lookup that fills in nothing cannot pass for window 7 and stream 1.
    int stream = -1;
    // Checks a state left behind by the (2,3) row, which named window 7 and stream 1. The later
    // (2,4) row concerns the same device and channel in window 4 and must not have taken its
    // place.
    EXPECT_TRUE(CGlobalData::Instance()->findReconnectWindow(kDev, kCh, &window, &stream));
    EXPECT_EQ(window, 7);
    EXPECT_EQ(stream, 1);
}

TEST_F(GlobalLogicEventTest, WindowEvents)
{
    const QString d = n(kDev);
    const QString c = n(kCh);
    // Device and channel packed into one number, with the channel in the top byte: (2 << 24) | 5
    // is 33554432 + 5 = 33554437. The show and playback-open answers carry this number in place of
    // two separate arguments.
    const QString key = n(long((uint32_t(kCh) << 24) | uint32_t(kDev)));
    // Longer than the download signal carries: of the 300 characters the (3,10) row expects the
    // first 255.
    const QByteArray longText(300, 'x');
    // The library's file entry of a download: its name lies at byte 28.
    QByteArray fileEntry(416, '\0');
    // Replaces exactly ten bytes by the ten characters of the name, so the entry keeps its 416
    // bytes. The zeros behind the name end it.
    fileEntry.replace(28, 10, "rec_b.h264");
    fileEntry[0] = 1;
    Tesra_ViewProjectInfo view;
    std::memset(&view, 0, sizeof view);
    view.ProjectID = 4;
    // The name comes back in the log text of the (3,22) row as "View Name : Lobby".
    RecordText::copy(view.Name, sizeof view.Name, QByteArray("Lobby"));
    // Travels as UTF-8 bytes and must come back as the same string. In the (3,26) rows a result of
    // 0 asks for the removal of the source when a path is given, the empty text asks for none, and
    // the result -1 announces the failure and leaves the source alone.
    const QString convertPath = home.FilePath(QStringLiteral("converted.h264"));

    EventMemory memory;
    // Pictures (3,2) are sorted by three values. Without a path in the fourth the capture failed
    // and a toast says so. With a path, window 3 gets the plain window signal, while window -1
    // leaves the choice to the sixth value: 0 for the configuration page, 1 for the plate
    // function, 2 for the multi-lens page. Time downloads (3,11) hand over their two texts in
    // reverse order. For (3,18) a log row is written even when the command is refused, and command
    // 17 brings a toast while command 2 brings none.
    const QList<Row> rows = {
        row("(3,0) video shown", 3, 0, { kDev, kCh, 9 },
            { sig("showVideoRsp", { "9", key }), sig("showFishEyeEnable", { "9", d, c }) }),
        row("(3,1) video closed", 3, 1, { kDev, kCh, 9 },
            { sig("closeVideoRsp", { "9" }), sig("showFishEyeEnable", { "9", d, c }) }),
        row("(3,2) no picture, multi-lens", 3, 2, { kDev, kCh, -1, 0, 0, 2 },
            { sig("capturePictureByMultiLensJoin", { d, c, "-1", "" }) }, {}, { "Capture Failed!" }),
        row("(3,2) no picture", 3, 2, { kDev, kCh, 3, 0, 0, 0 }, {}, {}, { "Capture Failed!" }),
        row("(3,2) window picture", 3, 2, { kDev, kCh, 3, memory.text("/pic/a.bmp"), 0, 0 },
            { sig("capturePicture", { d, c, "3", "/pic/a.bmp" }) }),
        row("(3,2) configuration picture", 3, 2, { kDev, kCh, -1, memory.text("/pic/b.bmp"), 0, 0 },
            { sig("capturePictureByDeviceConfig", { d, c, "-1", "/pic/b.bmp" }) }),
        row("(3,2) plate picture", 3, 2, { kDev, kCh, -1, memory.text("/pic/c.bmp"), 0, 1 },
            { sig("capturePictureByPlateFunction", { d, c, "-1", "/pic/c.bmp" }) }),
        row("(3,2) multi-lens picture", 3, 2, { kDev, kCh, -1, memory.text("/pic/d.bmp"), 0, 2 },
            { sig("capturePictureByMultiLensJoin", { d, c, "2", "/pic/d.bmp" }) }),
        row("(3,3) recording", 3, 3, { kDev, kCh, 9, 1 }, { sig("updateRecordStatus", { d, c, "9", "true" }) }),
        row("(3,4) recording stopped", 3, 4, { kDev, kCh, 9, 0 }, { sig("updateRecordStatus", { d, c, "9", "true" }) }),
        row("(3,7) resolution", 3, 7, { 9, 1920, 1080 }, { sig("resolutionChanged", { "9", "1920", "1080" }) }),
        row("(3,8) playback opened", 3, 8, { kDev, kCh, 260 }, { sig("openPlaybackRsp", { "260", key }) }),
        row("(3,9) playback closed", 3, 9, { kDev, kCh, 260 }, { sig("closePlayBackRsp", { "260" }) }),
        row("(3,10) file download", 3, 10, { kDev, kCh, 11, memory.bytes(longText), memory.text("/dl/a.h264"), 500 },
            { sig("updateDownloadFilesPos", { d, c, "11", QString(255, QLatin1Char('x')), "/dl/a.h264", "500" }) }),
        row("(3,11) time download", 3, 11, { kDev, kCh, 12, memory.text("first"), memory.text("second"), 1000 },
            { sig("downloadByTimePosChanged", { d, c, "12", "second", "first", "1000" }) }),
        row("(3,12) download refused", 3, 12, { kDev, kCh, -1, memory.bytes(fileEntry) },
            { sig("updateDownloadFileState", { d, c, "rec_b.h264", "-1" }) }),
        row("(3,13) time download stopped", 3, 13, { kDev, kCh, -2, memory.text("span") },
            { sig("downloadByTimeState", { d, c, "span", "-2" }) }),
        row("(3,14) paused", 3, 14, { kDev, kCh, 1, 0, 0, 1 }, {}),
        row("(3,15) device playback starts", 3, 15, { kDev, kCh, 0, 0, 260, 1 },
            { sig("playbackStoped", { "false", d, c, "260" }), sig("emitChangedPausedStyle", { "true" }) },
            { "0/9/5/2/admin/Device Playback" }),
        row("(3,15) local playback stops", 3, 15, { kDev, kCh, 1, 0, 261, 0 },
            { sig("playbackStoped", { "true", d, c, "261" }), sig("emitChangedPausedStyle", { "false" }) },
            { "0/10/5/2/admin/Local Playback" }),
        row("(3,15) no device", 3, 15, { 0, 0, 1, 0, 261, 0 },
            { sig("playbackStoped", { "true", "0", "0", "261" }), sig("emitChangedPausedStyle", { "false" }) }),
        row("(3,16) speed", 3, 16, { kDev, kCh, 2048 },
            { sig("playbackFastedSpeed", { "2048" }), sig("playbackSlowedSpeed", { "2048" }) }),
        row("(3,17) no tour", 3, 17, { 0, 0, 4 }, {}),
        row("(3,18) preset added", 3, 18, { kDev, kCh, 17, 1 }, { sig("updatePtzCtrResult", { "17", "1" }) },
            { "0/16/5/2/admin/" }, { "Add Point Success" }),
        row("(3,18) preset refused", 3, 18, { kDev, kCh, 17, -1 }, { sig("updatePtzCtrResult", { "17", "-1" }) },
            { "0/16/5/2/admin/" }, { "Add Point Failed,Invalid Param" }),
        row("(3,18) pan", 3, 18, { kDev, kCh, 2, 1 }, { sig("updatePtzCtrResult", { "2", "1" }) },
            { "0/16/5/2/admin/" }),
        row("(3,19) sound opened", 3, 19, { kDev, kCh, 1, 0 }, {}, { "0/12/5/2/admin/" }),
        row("(3,19) sound closed", 3, 19, { kDev, kCh, 0, 0 }, {}, { "0/13/5/2/admin/" }),
        row("(3,20) colour", 3, 20, { kDev, kCh, 3 }, {}, { "0/17/5/2/admin/" }),
        row("(3,21) user data loaded", 3, 21, { -1, -1, -1 }, {}, { "0/1/-1/-1/admin/" }),
        row("(3,22) view removed", 3, 22, { -1, -1, -1, memory.record(view) }, {},
            { "0/19/-1/-1/admin/View Name : Lobby" }),
        row("(3,23) picture", 3, 23, { kDev, kCh, 1, memory.bytes(QByteArray("\x01\x02\x03", 3)), 8, 3 },
            { sig("showVideoPicture", { d, "010203", "3", c, "8", "1" }) }),
        row("(3,24) plate picture, no window shows the channel", 3, 24,
            { kDev, kCh, 0, memory.text("plate.jpg"), memory.text("AB123"), memory.text("entry") },
            { sig("showPlatePicture", { d, c, "0", "plate.jpg", hex("AB123"), "entry" }) }),
        row("(3,26) conversion with a source to remove", 3, 26, { 0, 0, 0, memory.bytes(convertPath.toUtf8()) },
            { sig("emitRemoveConverFile", { convertPath }), sig("emitConverSuccess") }),
        row("(3,26) conversion", 3, 26, { 0, 0, 0, memory.text("") }, { sig("emitConverSuccess") }),
        row("(3,26) failed conversion keeps its source", 3, 26, { 0, 0, 0, memory.bytes(convertPath.toUtf8()), 0, -1 },
            { sig("emitConverFailed") }),
        row("(3,27) proportion", 3, 27, { kDev, 1, 9 }, { sig("changeVideoProportion", { "9", "true" }) }),
        row("(3,28) too many channels", 3, 28, { kDev, kCh, 9 }, { sig("exceedMaxChanelNum", { "9" }) }, {},
            { "The number of serial number previews reaches the maximum limit" }),
        // The device's record cannot be read: no toast.
        row("(3,29) open failed", 3, 29, { kDev, kCh, -3 }, { sig("realplayFailed", { d, c, "-3" }) }),
        row("(3,30) playback recording", 3, 30, { kDev, kCh, 260, 1 },
            { sig("updatePlaybackRecordStatus", { d, c, "260", "true" }) }),
        row("(3,31) playback recording stopped", 3, 31, { kDev, kCh, 260, 0 },
            { sig("updatePlaybackRecordStatus", { d, c, "260", "true" }) }),
        row("(3,25) no row", 3, 25, { kDev, kCh }, {}),
        // No chosen disk takes a new recording, then one does again.
        row("(3,32) no disk takes recordings", 3, 32, { 0, 0, 1 }, { sig("recordDiskRoomChanged", { "false" }) }, {},
            { "No recording disk chosen in Record Settings has room for a new recording beyond its reserve: nothing "
              "is recorded until room is made there, another disk is chosen or the reserve lowered" }),
        row("(3,32) room again", 3, 32, { 0, 0, 0 }, { sig("recordDiskRoomChanged", { "true" }) }, {},
            { "A recording disk has room again: recording goes on" }),
    };
    // The rows run in table order, and the checks after the loop depend on it, as the playback
    // state they read is the one the last (3,15) row left.
    for (const Row &r : rows)
        run(r, memory);
    // Device playback seen, then a local one.
    EXPECT_EQ(facade->playbackSource(), 2);
    // The last playback row came with device 0, and the device remembered is still 5: an event
    // without a device does not overwrite it.
    EXPECT_EQ(facade->playbackDevice(), kDev);
    // No row passes a number of days. 30 is also what applyLogSavingDays arrives at when the
    // user's settings name none, and the (3,21) row writes the same kind of log row, sub-type 1
    // without a device.
    EXPECT_EQ(store->savingDays(), 30);

    // The window modes reach a tour page and an alarm-link page only while set.
    QObject tourPage;
    // Plain objects are enough, since the test looks at which signals are emitted and not at what
    // a page does with them.
    QObject linkPage;
    // The table above raised (3,17) with no page set and expected silence. Now the tour page alone
    // is set and one signal is expected, then with both pages set the same event has to produce
    // two.
    facade->setTourPage(&tourPage);
    run(row("(3,17) tour", 3, 17, { 0, 0, 4 }, { sig("tourChangeWindowMode", { "4" }) }), memory);
    facade->setAlarmLinkPage(&linkPage);
    run(row("(3,17) tour and alarm link", 3, 17, { 0, 0, 9 },
            { sig("tourChangeWindowMode", { "9" }), sig("alarmLinkChangeWindowMode", { "9" }) }),
        memory);
    // Both pages are locals that die when the test returns, before TearDown, so the facade has to
    // let go of them first.
    facade->setTourPage(nullptr);
    facade->setAlarmLinkPage(nullptr);
}

TEST_F(GlobalLogicEventTest, ConfigurationAndTextEvents)
{
    const QString d = n(kDev);
    const QString c = n(kCh);
    // This buffer, the JSON request, the names and the status belong to the test and not to
    // EventMemory. They are neither overwritten nor freed after the event, and they must stay in
    // scope until the last row has run.
    char configRecord[8] = { 0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0 };
    char jsonRequest[84] = {};
    // Two bytes differ from zero so that the expected hex text shows their positions. All 128
    // bytes have to arrive, which makes 256 digits.
    QByteArray rates(128, '\0');
    rates[0] = 0x40;
    rates[4] = 0x20;
    char names[64] = "channel names of the caller";
    char status[64] = "decoder status of the caller";

    EventMemory memory;
    // Not const, as the plate rows are appended below. In (4,1) the third value selects the
    // answer: 42 adds an output-mode signal when it succeeded, 343 is reported as an alarm-output
    // result with a toast, 362 hands back the caller's request, and 63 with -1 gives the plain
    // signal. In (4,10) the sixth value moves to second place in the signal, and device -1 selects
    // the batch signal. Filing (7,5) raises a toast when it ends with a count above zero.
    QList<Row> rows = {
        // The read's buffer and the JSON request record are the page's own:
        // they come back as they are, so the page knows its answer.
        row("(4,0) configuration read", 4, 0, { kDev, kCh, 1042, reinterpret_cast<intptr_t>(configRecord), 8, 1 },
            { sig("deviceConfigUpdated", { d, c, "1042", ptr(configRecord), "8", "1" }) }),
        row("(4,1) output mode saved", 4, 1, { kDev, kCh, 42, 1 },
            { sig("outputModeConfigChanged", { d, c }), sig("deviceConfigSaved", { d, c, "42", "1" }) }),
        row("(4,1) output mode refused", 4, 1, { kDev, kCh, 63, -1 },
            { sig("deviceConfigSaved", { d, c, "63", "-1" }) }),
        row("(4,1) alarm output", 4, 1, { kDev, kCh, 343, -100 }, { sig("devAlarmOutResult", { "-100" }) }, {},
            { "Manual alarm failed,Success,Take effect affter reboot device" }),
        row("(4,1) named configuration", 4, 1, { kDev, kCh, 362, 1, reinterpret_cast<intptr_t>(jsonRequest), 84 },
            { sig("deviceJsonConfigSaved", { d, c, "362", ptr(jsonRequest), "84", "1" }) }),
        row("(4,2) qualified rates", 4, 2, { kDev, kCh, 41, memory.bytes(rates), 0, 1 },
            { sig("getQualifiedRate", { d, c, "1", hex(rates) }) }),
        row("(4,3) bit-rate value", 4, 3, { kDev, kCh, 1, memory.bytes(rates), 0, 3 },
            { sig("deviceConfigGetEncodeBitRateValue", { d, c, "1", hex(rates), "3" }) }),
        row("(4,4) channel names", 4, 4, { kDev, 0, 4, reinterpret_cast<intptr_t>(names) },
            { sig("updateChannelNames", { d, ptr(names), "4" }) }),
        row("(4,5) decoder status", 4, 5, { kDev, 0, 1, reinterpret_cast<intptr_t>(status) },
            { sig("updateDecoderStatus", { d, ptr(status), "1" }) }),
        row("(4,6) fisheye", 4, 6, { kDev, kCh, 3, 0, 0, 1 }, { sig("updateFishEyeEnable", { d, "true", c, "3" }) }),
        row("(4,7) OEM status", 4, 7, { kDev, -1, 2 }, { sig("updateOemDeviceStatusInfo", { d }) }),
        row("(4,10) upgrade", 4, 10, { kDev, 0, 40, 5, 0, 9 },
            { sig("updateDeviceUpgradeProgress", { d, "9", "0", "40", "5", "0" }) }),
        row("(4,10) batch upgrade", 4, 10, { -1, 2, 0, 0, 0, -1 },
            { sig("updateDeviceBatchUpgradeProgress", { "-1", "-1", "2", "0", "0", "0" }) }),
        row("(4,11) no row", 4, 11, { kDev }, {}),
        row("(5,0) ignored", 5, 0, { kDev, kCh, 1 }, {}),
        row("(6,1) ignored", 6, 1, { kDev, kCh, 1 }, {}),
        row("(7,1) text", 7, 1, { 0, 0, 0, memory.text("Check the disk") }, {}, {}, { "Check the disk" }),
        row("(7,0) store failed", 7, 0, { 0, 0, 0, memory.text("unable to open database file") }, {}, {},
            { "unable to open database file" }),
        row("(7,1) no text", 7, 1, { 0, 0, 0, memory.text("") }, {}),
        // The database's words become the program's.
        row("(7,2) rows kept, full disk", 7, 2,
            { 0, 0, 0, memory.text("database or disk is full Unable to fetch row") }, {}, {},
            { "Recordings can not be indexed: the disk of the application folder is full. They are kept and indexed "
              "once the index takes writes again" }),
        row("(7,2) rows kept, index held", 7, 2, { 0, 0, 0, memory.text("database is locked Unable to fetch row") }, {},
            {},
            { "Recordings can not be indexed: another program holds the recording index. They are kept and indexed "
              "once the index takes writes again" }),
        row("(7,2) rows kept, other", 7, 2, { 0, 0, 0, memory.text("the index takes no writes") }, {}, {},
            { "Recordings can not be indexed: the recording index takes no writes. They are kept and indexed once "
              "the index takes writes again" }),
        row("(7,3) kept rows filed", 7, 3, { 0, 0, 9 }, {}, {}, { "9 kept recordings are indexed" }),
        // The library says what fills it; recordings other owners tagged
        // are offered to the operator to take or delete.
        row("(7,4) disk the overwrite cannot free", 7, 4,
            { 0, 0, 5, memory.text("/mnt/records"), memory.text("5 recordings of the account op of another computer"),
                5 },
            { sig("othersRecordingsFillDisk",
                { "/mnt/records", "5 recordings of the account op of another computer", "5" }) },
            {},
            { "Recording disk /mnt/records has no room the overwrite can free: 5 recordings of the account op of "
              "another computer. Nothing is recorded there until room is made" }),
        row("(7,4) only the running recordings fill it", 7, 4,
            { 0, 0, 0, memory.text("/mnt/records"),
                memory.text("the recordings being made need more than the disk holds beyond its reserve"), 0 },
            {}, {},
            { "Recording disk /mnt/records has no room the overwrite can free: the recordings being made need more "
              "than the disk holds beyond its reserve. Nothing is recorded there until room is made" }),
        // Recordings found on disk being filed: the search's note follows the
        // state; the operator hears of an end that filed some.
        row("(7,5) filing begins", 7, 5, { 0, 0, 1 }, { sig("recordFilingChanged", { "true" }) }),
        row("(7,5) filing ends", 7, 5, { 0, 0, 0, 3 }, { sig("recordFilingChanged", { "false" }) }, {},
            { "3 recordings found on disk are indexed" }),
        row("(7,5) filing ends with none", 7, 5, { 0, 0, 0, 0 }, { sig("recordFilingChanged", { "false" }) }),
    };
    // The signals expected for each plate code from 0 to 13. A null name means that the code must
    // stay silent in that direction: code 7 answers a get alone, code 11 a set alone, and 1, 2, 9
    // and 13 neither.
    const struct
    {
        int code;
        // Emitted for sub-type 8 of the type 4 events.
        const char *get;
        // Emitted for sub-type 9 of the type 4 events.
        const char *set;
    } plates[] = {
        { 0, "updateGetDeviceConfigByFunction_LPRLightControl", "updateSetDeviceConfigByFunction_LPRLightControl" },
        { 1, nullptr, nullptr },
        { 2, nullptr, nullptr },
        { 3, "updateGetDeviceConfigByFunction_LPRLedSetConfig", "updateSetDeviceConfigByFunction_LPRLedSetConfig" },
        { 4, "updateGetDeviceConfigByFunction_LPRRecognizeMode", "updateSetDeviceConfigByFunction_LPRRecognizeMode" },
        { 5, "updateGetDeviceConfigByFunction_LPRBlackWhiteListMode",
            "updateSetDeviceConfigByFunction_LPRBlackWhiteListMode" },
        { 6, "updateGetDeviceConfigByFunction_LPRAutoControlGateConfig",
            "updateSetDeviceConfigByFunction_LPRAutoControlGateConfig" },
        { 7, "updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig", nullptr },
        { 8, "updateGetDeviceConfigByFunction_LPRLedShowConfig", "updateSetDeviceConfigByFunction_LPRLedShowConfig" },
        { 9, nullptr, nullptr },
        { 10, "updateGetDeviceConfigByFunction_LPREntryExitSetConfig",
            "updateSetDeviceConfigByFunction_LPREntryExitSetConfig" },
        { 11, nullptr, "updateSetDeviceConfigByFunction_LPROpenGateConfig" },
        { 12, "updateGetDeviceConfigByFunction_LPRAreaSetConfig", "updateSetDeviceConfigByFunction_LPRAreaSetConfig" },
        { 13, nullptr, nullptr },
    };
    // Adds two rows per code, 28 in all. The code travels as the third value and the result 1 as
    // the sixth, and the expected signal names device, channel, code and result: code 3 gives the
    // arguments 5,2,3,1.
    for (const auto &plate : plates) {
        const QStringList args = { d, c, n(plate.code), "1" };
        // The empty list is an expectation too: with a null name the row fails if the event emits
        // anything.
        rows.append(row(QStringLiteral("(4,8) plate code %1").arg(plate.code), 4, 8, { kDev, kCh, plate.code, 0, 0, 1 },
            plate.get ? QStringList { sig(plate.get, args) } : QStringList()));
        rows.append(row(QStringLiteral("(4,9) plate code %1").arg(plate.code), 4, 9, { kDev, kCh, plate.code, 0, 0, 1 },
            plate.set ? QStringList { sig(plate.set, args) } : QStringList()));
    }
    // Table rows and plate rows run in one pass. The plate rows carry no memory, so there is
    // nothing to release after them.
    for (const Row &r : rows)
        run(r, memory);
}

// Once the close is confirmed, its own box tells what the disk did not take:
// recordings that cannot be indexed raise no toast over it.
TEST_F(GlobalLogicEventTest, AConfirmedCloseRaisesNoIndexToast)
{
    EventMemory memory;
    facade->setClosing();
    // The same full-disk wording raises a toast in the test above. Here the row names none, so
    // after setClosing it has to stay quiet, while the plain text event that follows still shows
    // its toast.
    run(row("(7,2) rows kept while closing", 7, 2, { 0, 0, 0, memory.text("database or disk is full") }, {}), memory);
    run(row("(7,1) text while closing", 7, 1, { 0, 0, 0, memory.text("Check the disk") }, {}, {}, { "Check the disk" }),
        memory);
}

TEST_F(GlobalLogicEventTest, AlarmEvents)
{
    const qint64 time = 1709280000; // 2024-03-01 08:00:00 UTC
    // The event carries seconds since the epoch and the signal local time. Converting here as well
    // keeps the expectation right in whatever time zone the test runs.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time).toLocalTime();
    EventMemory memory;
    for (int type = 0; type <= 10; ++type) {
        // The types 7 and 10 are the two in the range 0 to 10 that lead to no signal and no log
        // row, even with all alarm switches on.
        const bool passes = type != 7 && type != 10;
        // The last argument is the event's fourth value, 1 in this loop and 0 in the epoch row
        // further down. The name and the text stay empty and the state is -1.
        const QString alarm = logArg(1, type, local, kDev, kCh, QString(), -1, QString(), 1);
        QStringList logs;
        // Motion alarms never reach the alarm log.
        if (passes && type != 2)
            logs.append(QStringLiteral("1/%1/5/2/admin/").arg(type));
        // Type 3, for example, expects one alarmInfo signal and the log row "1/3/5/2/admin/"; type
        // 2 expects the signal alone.
        run(row(QStringLiteral("(8,%1)").arg(type), 8, type, { kDev, kCh, intptr_t(time), 1 },
                passes ? QStringList { sig("alarmInfo", { alarm }) } : QStringList(), logs),
            memory);
    }

    // The alarm time 0 is the epoch in local time.
    const QString epoch
        = logArg(1, 0, QDateTime::fromSecsSinceEpoch(0).toLocalTime(), kDev, kCh, QString(), -1, QString(), 0);
    run(row("(8,0) at the epoch", 8, 0, { kDev, kCh, 0, 0 }, { sig("alarmInfo", { epoch }) }, { "1/0/5/2/admin/" }),
        memory);

    // A switched-off alarm type is dropped.
    CMainIni::setVideoLoss(false);
    // Alarm type 0 belongs to the switch just turned off. The event that passed a moment ago must
    // now give neither a signal nor a log row.
    run(row("(8,0) switched off", 8, 0, { kDev, kCh, intptr_t(time), 0 }, {}), memory);
}
