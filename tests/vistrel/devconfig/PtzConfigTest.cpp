// The PTZ configuration page in the configuration window: the channel list
// by the device's analog channels, the control mode gated by its byte, the
// protocol tables and line settings of the channel and of the first RS485
// entry, the address range, the power-on action on load and on save, lists
// without a selection, the bounds the page keeps against the device's
// counts and texts, and answers of others.
#include "ConfigFrameTestSupport.h"

#include "devconfig/analysis/CPTZConfig.h"
#include "devconfig/analysis/CameraPtzLayout.h"
#include "setvane_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <vector>

using namespace ptz_layout;

// Pins the page's record offsets to the C structs at compile time, then drives the configuration
// page through its widgets. A test builds a record with ptzRecord(), passes it to open(), which
// answers the window's reads with it, edits widgets by object name, and gets the bytes of the
// resulting save from applied(). The checks go both ways: what the widgets show for given bytes,
// and which bytes a save changes. The helpers work on the page that open() stores in the fixture,
// so open() has to run before them.
static_assert(kSize == sizeof(PTZ_CONFIG_INFO), "record size");
// The tests write and read the record through these constants and never through the struct, so a
// constant that drifted from the struct would make both sides agree on a wrong byte. A mismatch
// stops the build instead.
static_assert(kPowerOnSupported == offsetof(PTZ_CONFIG_INFO, PowerOnSupported), "power-on flag");
static_assert(kControlModeSupported == offsetof(PTZ_CONFIG_INFO, ControlModeSupported), "control mode flag");
static_assert(kPowerOnEnable == offsetof(PTZ_CONFIG_INFO, PowerOnEnable), "power-on switch");
static_assert(kTourOn == offsetof(PTZ_CONFIG_INFO, TourOn), "tour");
static_assert(kTourNumber == offsetof(PTZ_CONFIG_INFO, TourNumber), "tour number");
static_assert(kPresetOn == offsetof(PTZ_CONFIG_INFO, PresetOn), "preset");
static_assert(kPresetNumber == offsetof(PTZ_CONFIG_INFO, PresetNumber), "preset number");
static_assert(kPowerOffStateOn == offsetof(PTZ_CONFIG_INFO, PowerOffStateOn), "power-off state");
static_assert(kPowerOffStateNumber == offsetof(PTZ_CONFIG_INFO, PowerOffStateNumber), "power-off number");
static_assert(kLines == offsetof(PTZ_CONFIG_INFO, Lines), "lines");
static_assert(kLineSize == sizeof(PTZ_LINE_INFO), "line size");
// This and the next four offsets count from the start of a line entry, not of the record, so they
// are added to line() or rs485().
static_assert(kAddress == offsetof(PTZ_LINE_INFO, Address), "address");
static_assert(kDataBits == offsetof(PTZ_LINE_INFO, DataBits), "data bits");
static_assert(kStopBits == offsetof(PTZ_LINE_INFO, StopBits), "stop bits");
static_assert(kParity == offsetof(PTZ_LINE_INFO, Parity), "parity");
static_assert(kBaudRate == offsetof(PTZ_LINE_INFO, BaudRate), "baud rate");
static_assert(kProtocolCount == offsetof(PTZ_CONFIG_INFO, ProtocolCount), "protocol count");
static_assert(kProtocols == offsetof(PTZ_CONFIG_INFO, Protocols), "protocols");
static_assert(kRs485Lines == offsetof(PTZ_CONFIG_INFO, Rs485Lines), "RS485 lines");
static_assert(kRs485ProtocolCount == offsetof(PTZ_CONFIG_INFO, Rs485ProtocolCount), "RS485 count");
static_assert(kRs485Protocols == offsetof(PTZ_CONFIG_INFO, Rs485Protocols), "RS485 protocols");
// A capacity, not an offset: the number of names a protocol table can hold, whatever count the
// device reports.
static_assert(kMaxProtocols == SETVANE_PTZ_PROTOCOLS, "protocol capacity");
static_assert(kControlModes == offsetof(PTZ_CONFIG_INFO, ControlMode), "control modes");

namespace {

// Record offset of a channel's line entry. There is no range check; line(channel + 1) also serves
// as the exclusive end of the entry.
int line(int channel)
{
    return kLines + kLineSize * channel;
}
// Same arithmetic for the RS485 table, which has the same entry size but its own start. The page
// edits entry 0 only, and entry 1 is there to show that it stays untouched.
int rs485(int entry)
{
    return kRs485Lines + kLineSize * entry;
}

// Fills one line entry at an absolute record offset, so it serves both tables. The name is written
// as a field of kNameSize bytes, the five settings as 32-bit integers. It returns the builder so
// that calls can be chained.
RecordBuilder &putLine(RecordBuilder &b, int offset, const char *protocol, int address, int baud = 9600,
    int dataBits = 8, int stopBits = 1, int parity = 0)
{
    return b.text(offset + kProtocol, protocol, kNameSize)
        .i32(offset + kAddress, address)
        .i32(offset + kBaudRate, baud)
        .i32(offset + kDataBits, dataBits)
        .i32(offset + kStopBits, stopBits)
        .i32(offset + kParity, parity);
}

// A patterned record (a byte written by mistake shows in a diff) with both
// flags set, three PTZ and two RS485 protocols, channel c's line, the RS485
// entries 0 and 1 and control modes, no power-on action.
RecordBuilder ptzRecord()
{
    RecordBuilder b(kSize);
    // The pattern goes in first because everything after it overwrites parts of it. The value
    // wraps at 256, and since 5 is odd, 256 neighbouring bytes all differ. Line entries past
    // channel 3 keep the pattern.
    for (int i = 0; i < kSize; ++i)
        b.byte(i, uint8_t(i * 5 + 1));
    b.byte(kPowerOnSupported, 1).byte(kControlModeSupported, 1);
    b.byte(kPowerOffStateOn, 0).byte(kPresetOn, 0).byte(kTourOn, 0).byte(kPowerOnEnable, 0);
    // 21, 1 and 1 are the numbers the page writes for an action that is not chosen. With all
    // switches off, a save that touches nothing else thus leaves the power-on bytes as they were,
    // which the changed-bytes check in the line settings test relies on.
    b.i32(kPowerOffStateNumber, 21).i32(kPresetNumber, 1).i32(kTourNumber, 1);
    b.i32(kProtocolCount, 3);
    const char *names[] = { "TLINKD", "TLINKP", "TLINK" };
    for (int i = 0; i < 3; ++i)
        b.text(kProtocols + kNameSize * i, names[i], kNameSize);
    b.i32(kRs485ProtocolCount, 2);
    b.text(kRs485Protocols, "RS-A", kNameSize).text(kRs485Protocols + kNameSize, "RS-B", kNameSize);
    // Each channel gets its own values, so reading the wrong entry shows. Channel 3, for example,
    // has protocol TLINKD (3 % 3 = 0), address 4, 19200 baud (2400 * 8), 8 data bits, 2 stop bits,
    // parity 3 and control mode 0.
    for (int c = 0; c < 4; ++c) {
        putLine(b, line(c), names[c % 3], c + 1, 2400 * (1 << c), 5 + c, 1 + c % 2, c);
        b.i32(kControlModes + 4 * c, c % 3);
    }
    // The first entry names the second protocol of the table, so a list left at its first item
    // would be noticed.
    putLine(b, rs485(0), "RS-B", 9, 19200, 7, 2, 2);
    putLine(b, rs485(1), "RS-A", 10, 1200, 5, 1, 1);
    return b;
}

// Copies the recorded bytes, so the result stays valid when later saves are recorded.
QByteArray ptzSentBytes(const ExportCall &save)
{
    return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
}

// Fixture around one configuration window. It keeps the login in use and the page last opened; the
// tests reach widgets by object name, so renaming a widget on the page breaks them.
class PtzConfigTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // Brings the page up for a device with the given number of analog channels and the given
    // record. The order matters: the device is added and its channel picked, the ability read is
    // answered with zeros, and only then is function 19 selected, whose read gets the record. The
    // assertions leave only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void open(const QByteArray &record, int channel = 0, int analog = 4)
    {
        // A new login for each call lets one test open several records, each as a device of its
        // own; the first one is 501.
        ++login;
        device(int(login), 0, 0, analog);
        pick(login, channel);
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(19);
        page = qobject_cast<CPTZConfig *>(window->pageOf(19));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        ASSERT_TRUE(answerLast(CPTZConfig::kConfigId, record));
    }

    // Looks the widget up on the current page at each call. A missing name is reported with that
    // name, but does not end the test by itself.
    template <typename W> W *w(const char *name) const
    {
        W *found = page->findChild<W *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox *box(const char *name) const { return w<QComboBox>(name); }
    // Asks isHidden() and not isVisible(), so the answer depends on the widget's own hidden state
    // and not on whether its parents are on screen.
    bool shown(const char *name) const { return !w<QWidget>(name)->isHidden(); }
    // The buttons share one object name, so the text tells them apart. No match adds a failure and
    // returns null.
    QToolButton *button(const QString &text) const
    {
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    static QStringList texts(const QComboBox *combo)
    {
        QStringList all;
        for (int i = 0; i < combo->count(); ++i)
            all << combo->itemText(i);
        return all;
    }

    // Clicks Apply and returns the record that was sent. It expects exactly one new save and
    // returns an empty array otherwise, so callers check the size against kSize before they read
    // offsets. The save is then reported as done for the same login and channel, so that the page
    // can go on to a further edit.
    QByteArray applied()
    {
        const size_t before = saves().size();
        QTest::mouseClick(button(QStringLiteral("Apply")), Qt::LeftButton);
        if (saves().size() != before + 1)
            return {};
        // Taken as a copy, because the signal below runs page and window code before the bytes are
        // read. Arguments 0, 1 and 2 are the login, the channel and the configuration id.
        const ExportCall save = saves().back();
        EXPECT_EQ(save.args.at(2), CPTZConfig::kConfigId);
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), CPTZConfig::kConfigId, 1);
        return ptzSentBytes(save);
    }

    long login = 500;
    CPTZConfig *page = nullptr;
};

TEST_F(PtzConfigTest, ChannelListByAnalogChannels)
{
    // A single analog channel gets no "ALL" entry.
    ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes(), 0, 1));
    EXPECT_EQ(texts(box("comboBoxChannel")), QStringList { QStringLiteral("1") });

    ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes(), 2, 4));
    auto *channels = box("comboBoxChannel");
    EXPECT_EQ(texts(channels),
        (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("ALL") }));
    // "ALL" carries -1, the value the window binds for the whole device, where the other entries
    // stand for one channel.
    EXPECT_EQ(channels->itemData(4).toInt(), -1);
    EXPECT_EQ(channels->currentIndex(), 2);
    // Channel index 2 has address 3 in ptzRecord(), so this shows that the picked channel's entry
    // was loaded and not the first.
    EXPECT_EQ(w<QLineEdit>("lineEditAddress")->text(), QStringLiteral("3"));
}

TEST_F(PtzConfigTest, ChoosingAChannelAsksTheWindowToRebind)
{
    ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes(), 0));
    // Attached after open(), so only signals from here on count.
    QSignalSpy asked(page, &CPTZConfig::updateConfigByChannelChanged);
    box("comboBoxChannel")->setCurrentIndex(1);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toLongLong(), login);
    EXPECT_EQ(asked.at(0).at(1).toInt(), 1);
    // The window bound channel 1 and reads the record again.
    EXPECT_EQ(g_configChannel, 1);
    // The page stays disabled between the rebind and the answer, so nothing can be edited while
    // the old channel's values are still shown.
    EXPECT_FALSE(page->isEnabled());
    ASSERT_TRUE(answerLast(CPTZConfig::kConfigId, ptzRecord().bytes()));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(w<QLineEdit>("lineEditAddress")->text(), QStringLiteral("2"));
    EXPECT_EQ(box("comboBoxChannel")->currentIndex(), 1);
    EXPECT_EQ(asked.count(), 1) << "filling the list asks nothing";

    // "ALL" binds the whole device and edits the first channel's entry.
    box("comboBoxChannel")->setCurrentIndex(4);
    EXPECT_EQ(g_configChannel, -1);
    ASSERT_TRUE(answerLast(CPTZConfig::kConfigId, ptzRecord().bytes()));
    EXPECT_EQ(w<QLineEdit>("lineEditAddress")->text(), QStringLiteral("1"));
    w<QLineEdit>("lineEditAddress")->setText(QStringLiteral("77"));
    // The save goes out with channel -1 while the edit lands in entry 0: the channel of the call
    // and the entry in the record differ for "ALL".
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(recordI32(sent.constData(), line(0) + kAddress), 77);
    EXPECT_EQ(saves().back().args.at(1), -1);
}

TEST_F(PtzConfigTest, LineSettingsOfTheChannelAndTheFirstRs485Entry)
{
    // The first channel and the last one that ptzRecord() fills. Both use TLINKD (0 % 3 and 3 %
    // 3), but their speed, data bits, stop bits and parity differ.
    for (int channel : { 0, 3 }) {
        SCOPED_TRACE(channel);
        ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes(), channel));
        EXPECT_EQ(texts(box("comboBoxProtocol")),
            (QStringList { QStringLiteral("TLINKD"), QStringLiteral("TLINKP"), QStringLiteral("TLINK") }));
        EXPECT_EQ(box("comboBoxProtocol")->currentIndex(), channel % 3);
        EXPECT_EQ(box("comboBoxBaudRate")->currentText(), QString::number(2400 * (1 << channel)));
        EXPECT_EQ(box("comboBoxDataBits")->currentText(), QString::number(5 + channel));
        EXPECT_EQ(box("comboBoxStopBits")->currentText(), QString::number(1 + channel % 2));
        EXPECT_EQ(box("comboBoxParity")->currentIndex(), channel);
        // The RS485 column is entry 0, whichever channel.
        EXPECT_EQ(box("comboBoxProtocol485")->currentText(), QStringLiteral("RS-B"));
        EXPECT_EQ(w<QLineEdit>("lineEditAddress485")->text(), QStringLiteral("9"));
        EXPECT_EQ(box("comboBoxBaudRate485")->currentText(), QStringLiteral("19200"));
        EXPECT_EQ(box("comboBoxParity485")->currentText(), QStringLiteral("Even"));

        box("comboBoxProtocol")->setCurrentIndex(1);
        // Index 7 is 115200 baud. Further down, index 3 of the data bits is 8, as that list starts
        // at 5.
        box("comboBoxBaudRate")->setCurrentIndex(7);
        box("comboBoxParity")->setCurrentIndex(4);
        box("comboBoxProtocol485")->setCurrentIndex(0);
        w<QLineEdit>("lineEditAddress485")->setText(QStringLiteral("42"));
        box("comboBoxDataBits485")->setCurrentIndex(3);
        // Taken after the edits but before Apply, as the state the sent bytes are compared with.
        const QByteArray before = QByteArray(page->configBuffer(), kSize);
        const QByteArray sent = applied();
        ASSERT_EQ(sent.size(), kSize);
        const char *s = sent.constData();
        // Seven bytes cover the six letters and the terminator, so a leftover from a longer name
        // would show.
        EXPECT_EQ(QByteArray(s + line(channel), 7), QByteArray("TLINKP\0", 7));
        EXPECT_EQ(recordI32(s, line(channel) + kBaudRate), 115200);
        EXPECT_EQ(recordI32(s, line(channel) + kParity), 4);
        EXPECT_EQ(QByteArray(s + rs485(0), 5), QByteArray("RS-A\0", 5));
        EXPECT_EQ(recordI32(s, rs485(0) + kAddress), 42);
        EXPECT_EQ(recordI32(s, rs485(0) + kDataBits), 8);
        // Any differing byte must lie in the channel's own line or in RS485 entry 0. The upper
        // bounds are the starts of the next entries, so a write that runs over into a neighbour
        // fails here.
        for (int offset : changedOffsets(before, sent)) {
            const bool inLine = offset >= line(channel) && offset < line(channel + 1);
            const bool inRs485 = offset >= rs485(0) && offset < rs485(1);
            EXPECT_TRUE(inLine || inRs485) << offset;
        }
    }
}

TEST_F(PtzConfigTest, ControlModeGatedByItsByte)
{
    ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes(), 2));
    EXPECT_TRUE(shown("comboBoxControlMode"));
    EXPECT_TRUE(shown("labelControlMode"));
    // Channel 2 holds mode 2 in ptzRecord(). Its entry is at kControlModes + 8, four bytes for
    // each channel.
    EXPECT_EQ(box("comboBoxControlMode")->currentText(), QStringLiteral("PTZ_CTRL_BOTH"));
    box("comboBoxControlMode")->setCurrentIndex(0);
    QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(recordI32(sent.constData(), kControlModes + 8), 0);

    RecordBuilder b = ptzRecord();
    // With the flag off the mode is set to 7, which ptzRecord() never uses. The page must send it
    // back as it came, and the comparison spans 256 bytes, 64 entries of four, to catch a write to
    // another channel's mode as well.
    b.byte(kControlModeSupported, 0).i32(kControlModes + 8, 7);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes(), 2));
    EXPECT_FALSE(shown("comboBoxControlMode"));
    EXPECT_FALSE(shown("labelControlMode"));
    sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(sent.mid(kControlModes, 256), b.bytes().mid(kControlModes, 256));
}

// Types addresses into both address fields and checks the shown text and the saved number. Values
// above 255 become 255 and negative ones become 1, but 0 is accepted as it is. Empty text and text
// that is no number stay as typed and are saved as 0.
TEST_F(PtzConfigTest, AddressKeptInRange)
{
    ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes()));
    struct Case
    {
        const char *typed;
        const char *shown;
        int saved;
    };
    const Case cases[] = { { "300", "255", 255 }, { "-5", "1", 1 }, { "", "", 0 }, { "255", "255", 255 },
        { "0", "0", 0 }, { "x", "x", 0 } };
    for (const char *name : { "lineEditAddress", "lineEditAddress485" }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << name << " " << c.typed);
            auto *edit = w<QLineEdit>(name);
            edit->clear();
            // Typed key by key, as a user would, so "300" passes through "3" and "30" before it is
            // limited.
            QTest::keyClicks(edit, QLatin1String(c.typed));
            EXPECT_EQ(edit->text(), QLatin1String(c.shown));
            const QByteArray sent = applied();
            ASSERT_EQ(sent.size(), kSize);
            // Both fields are checked at their own place: the channel's line for the first, RS485
            // entry 0 for the second.
            const int offset = (QLatin1String(name) == QLatin1String("lineEditAddress") ? line(0) : rs485(0));
            EXPECT_EQ(recordI32(sent.constData(), offset + kAddress), c.saved);
        }
    }
}

// Sets the three switches and their numbers in the record and checks what the page shows. Tour
// wins over preset and preset over the power-off state. The enable byte is 0 in all cases, so the
// check box follows the three switches and not that byte.
TEST_F(PtzConfigTest, PowerOnActionLoaded)
{
    struct Case
    {
        int off, preset, tour; // the three switches
        int offNumber, presetNumber, tourNumber;
        bool checked;
        int state;
        const char *number;
    };
    const Case cases[] = {
        { 0, 0, 0, 40, 9, 3, false, 0, "21" }, { 1, 0, 0, 40, 9, 3, true, 0, "40" },
        { 0, 1, 0, 40, 9, 3, true, 1, "9" }, { 0, 0, 1, 40, 9, 3, true, 2, "3" }, { 0, 1, 1, 40, 9, 3, true, 2, "3" },
        { 1, 1, 0, 40, 9, 3, true, 1, "9" }, { 0, 1, 0, 40, 0, 3, true, 1, "1" }, // below the list: its first number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << c.preset << c.tour);
        RecordBuilder b = ptzRecord();
        b.byte(kPowerOffStateOn, uint8_t(c.off)).byte(kPresetOn, uint8_t(c.preset)).byte(kTourOn, uint8_t(c.tour));
        b.i32(kPowerOffStateNumber, c.offNumber).i32(kPresetNumber, c.presetNumber).i32(kTourNumber, c.tourNumber);
        ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
        EXPECT_EQ(w<QCheckBox>("checkBoxPowerboot")->isChecked(), c.checked);
        EXPECT_EQ(box("comboBoxState")->currentIndex(), c.state);
        EXPECT_EQ(box("comboBoxStateId")->currentText(), QLatin1String(c.number));
        EXPECT_EQ(box("comboBoxState")->isEnabled(), c.checked);
        EXPECT_EQ(box("comboBoxStateId")->isEnabled(), c.checked);
        // List lengths by state: 100 numbers from 21 to 120 for the power-off state, 64 for
        // presets, 4 for tours.
        const int counts[] = { 100, 64, 4 };
        EXPECT_EQ(box("comboBoxStateId")->count(), counts[c.state]);
    }
}

// Chooses an action on the page and checks the bytes that are sent. The chosen action gets its
// switch and number, the other two are switched off and their numbers go back to 21, 1 or 1, and
// the enable byte follows the check box. Unchecked, all three are reset, whatever the lists show.
TEST_F(PtzConfigTest, PowerOnActionSaved)
{
    struct Case
    {
        bool checked;
        int state;
        int numberIndex;
        // bytes 52, 44, 12, 8 and the numbers at 56, 48, 16 after the save
        int off, preset, tour, enable, offNumber, presetNumber, tourNumber;
    };
    const Case cases[] = {
        { true, 0, 19, 1, 0, 0, 1, 40, 1, 1 },
        { true, 1, 8, 0, 1, 0, 1, 21, 9, 1 },
        { true, 2, 2, 0, 0, 1, 1, 21, 1, 3 },
        { false, 2, 2, 0, 0, 0, 0, 21, 1, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "checked " << c.checked << ", state " << c.state);
        // All three switched on to start with: the save leaves one at most.
        RecordBuilder b = ptzRecord();
        b.byte(kPowerOffStateOn, 1).byte(kPresetOn, 1).byte(kTourOn, 1).byte(kPowerOnEnable, 0);
        // None of these numbers is a reset value or an expected result, so a number that the save
        // left alone would be noticed.
        b.i32(kPowerOffStateNumber, 50).i32(kPresetNumber, 30).i32(kTourNumber, 2);
        ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
        w<QCheckBox>("checkBoxPowerboot")->setChecked(c.checked);
        // The state has to be set before the number, because changing it refills the number list
        // and would drop an earlier choice.
        box("comboBoxState")->setCurrentIndex(c.state);
        box("comboBoxStateId")->setCurrentIndex(c.numberIndex);
        const QByteArray sent = applied();
        ASSERT_EQ(sent.size(), kSize);
        const char *s = sent.constData();
        EXPECT_EQ(uint8_t(s[kPowerOffStateOn]), c.off);
        EXPECT_EQ(uint8_t(s[kPresetOn]), c.preset);
        EXPECT_EQ(uint8_t(s[kTourOn]), c.tour);
        EXPECT_EQ(uint8_t(s[kPowerOnEnable]), c.enable);
        EXPECT_EQ(recordI32(s, kPowerOffStateNumber), c.offNumber);
        EXPECT_EQ(recordI32(s, kPresetNumber), c.presetNumber);
        EXPECT_EQ(recordI32(s, kTourNumber), c.tourNumber);
    }
    // Preset and tour set: the tour shows; saving as it is keeps the tour and
    // resets the preset.
    RecordBuilder b = ptzRecord();
    b.byte(kPresetOn, 1).byte(kTourOn, 1).i32(kPresetNumber, 30).i32(kTourNumber, 4);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    EXPECT_EQ(box("comboBoxState")->currentText(), QStringLiteral("TourState"));
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(uint8_t(sent[kPresetOn]), 0);
    EXPECT_EQ(recordI32(sent.constData(), kPresetNumber), 1);
    EXPECT_EQ(uint8_t(sent[kTourOn]), 1);
    EXPECT_EQ(recordI32(sent.constData(), kTourNumber), 4);
}

// Switches between the states and checks that the number list is rebuilt each time, with the
// record's own number for that state selected where the list has it.
TEST_F(PtzConfigTest, StateListRefillsItsNumbers)
{
    RecordBuilder b = ptzRecord();
    b.byte(kPresetOn, 1).i32(kPresetNumber, 12);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    auto *state = box("comboBoxState");
    auto *number = box("comboBoxStateId");
    state->setCurrentIndex(2);
    EXPECT_EQ(number->count(), 4);
    EXPECT_EQ(number->currentText(), QStringLiteral("1"));
    state->setCurrentIndex(1);
    EXPECT_EQ(number->count(), 64);
    // Returning to presets selects 12 again, the number in the record, and not the first entry.
    EXPECT_EQ(number->currentText(), QStringLiteral("12"));
    state->setCurrentIndex(0);
    EXPECT_EQ(number->itemText(0), QStringLiteral("21"));
    EXPECT_EQ(number->itemText(99), QStringLiteral("120"));
    // Unchecking disables both lists.
    w<QCheckBox>("checkBoxPowerboot")->setChecked(false);
    EXPECT_FALSE(state->isEnabled());
    EXPECT_FALSE(number->isEnabled());
}

TEST_F(PtzConfigTest, NoPowerOnByteHidesItAndKeepsItsBytes)
{
    RecordBuilder b = ptzRecord();
    // Preset 77 is past the 64 numbers of the preset list, so if the page wrote this section from
    // its lists, the number could not survive.
    b.byte(kPowerOnSupported, 0).byte(kPresetOn, 1).i32(kPresetNumber, 77);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    for (const char *name : { "checkBoxPowerboot", "comboBoxState", "comboBoxStateId" })
        EXPECT_FALSE(shown(name)) << name;
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    // Bytes 8 to 59 run from the enable byte to the end of the power-off number, so they hold all
    // the switches and numbers of the action.
    EXPECT_EQ(sent.mid(8, 52), b.bytes().mid(8, 52));
}

// Covers values the lists have no entry for. A list without a selection must leave the record's
// value alone when saving, so a device with unusual settings gets them back. The protocol is the
// exception: an unknown name selects the first entry, and the save writes that one.
TEST_F(PtzConfigTest, ListsWithoutSelectionWriteTheRecordBack)
{
    RecordBuilder b = ptzRecord();
    // None of 1234 baud, 9 data bits, 3 stop bits and parity 7 is in its list.
    putLine(b, line(0), "UNKNOWN", 5, 1234, 9, 3, 7);
    b.i32(kRs485ProtocolCount, 0);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    EXPECT_EQ(box("comboBoxBaudRate")->currentIndex(), -1);
    EXPECT_EQ(box("comboBoxDataBits")->currentIndex(), -1);
    EXPECT_EQ(box("comboBoxStopBits")->currentIndex(), -1);
    EXPECT_EQ(box("comboBoxParity")->currentIndex(), -1);
    // A name the table lacks selects the first protocol.
    EXPECT_EQ(box("comboBoxProtocol")->currentText(), QStringLiteral("TLINKD"));
    EXPECT_EQ(box("comboBoxProtocol485")->count(), 0);
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    const char *s = sent.constData();
    EXPECT_EQ(recordI32(s, line(0) + kBaudRate), 1234);
    EXPECT_EQ(recordI32(s, line(0) + kDataBits), 9);
    EXPECT_EQ(recordI32(s, line(0) + kStopBits), 3);
    EXPECT_EQ(recordI32(s, line(0) + kParity), 7);
    EXPECT_EQ(QByteArray(s + line(0), 7), QByteArray("TLINKD\0", 7));
    EXPECT_EQ(sent.mid(rs485(0), kNameSize), b.bytes().mid(rs485(0), kNameSize)) << "empty table keeps the name";
}

// Feeds the page a count above and one below what a table can hold, and names that fill their
// field to the last byte. The list length must be limited to the table, and names must be read and
// written within kNameSize.
TEST_F(PtzConfigTest, NamesAndCountsStayInsideTheirTables)
{
    // A count past the table, and full 32-byte names without a terminator.
    const QByteArray full32("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    RecordBuilder b = ptzRecord();
    b.i32(kProtocolCount, 5000);
    for (int i = 0; i < kMaxProtocols; ++i)
        b.text(kProtocols + kNameSize * i, QByteArray("P" + QByteArray::number(i)).constData(), kNameSize);
    // Written after the loop, as it replaces the name "P99". The same 32 bytes go into the
    // channel's line, so the two can only match if both are read to their full width.
    b.raw(kProtocols + kNameSize * 99, full32).raw(line(0), full32);
    // A negative count has to give an empty list.
    b.i32(kRs485ProtocolCount, -3);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    auto *protocols = box("comboBoxProtocol");
    ASSERT_EQ(protocols->count(), kMaxProtocols);
    EXPECT_EQ(protocols->itemText(99), QString::fromLatin1(full32));
    EXPECT_EQ(protocols->currentIndex(), 99) << "the channel's full name matched within its 32 bytes";
    EXPECT_EQ(box("comboBoxProtocol485")->count(), 0);

    protocols->setCurrentIndex(3);
    QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    // The short name replaces a full one, so the rest of the field must be zeroed; otherwise
    // letters of the old name would follow "P3".
    EXPECT_EQ(sent.mid(line(0), kNameSize), QByteArray("P3").leftJustified(kNameSize, '\0'));
    // Loads the saved record again, so that the full name is now chosen by the user's path and
    // written over the short one.
    ASSERT_NO_FATAL_FAILURE(open(sent));
    protocols = box("comboBoxProtocol");
    protocols->setCurrentIndex(99);
    sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(sent.mid(line(0), kNameSize), full32) << "no terminator";
    EXPECT_EQ(recordI32(sent.constData(), line(0) + kAddress), 1) << "the address after the name is untouched";
}

// The device has more channels than the record has entries. For such a channel the page must
// neither show another channel's values nor send anything, while the channel list stays usable.
TEST_F(PtzConfigTest, ChannelOutsideTheRecordFillsAndSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes(), 0, 80));
    ASSERT_EQ(w<QLineEdit>("lineEditAddress")->text(), QStringLiteral("1"));
    box("comboBoxChannel")->setCurrentIndex(70);
    ASSERT_EQ(g_configChannel, 70);
    // Entry 0 now says 99. The field still showing 1 proves that the page did not fall back to the
    // first entry.
    ASSERT_TRUE(answerLast(CPTZConfig::kConfigId, ptzRecord().i32(line(0) + kAddress, 99).bytes()));
    EXPECT_EQ(w<QLineEdit>("lineEditAddress")->text(), QStringLiteral("1"));
    EXPECT_FALSE(button(QStringLiteral("Apply"))->isEnabled());
    EXPECT_TRUE(box("comboBoxChannel")->isEnabled()) << "another channel can still be chosen";
    const size_t before = saves().size();
    // Called directly, because a disabled button would not pass a click on and the slots' own
    // checks would go untested.
    page->onSaveConfig();
    page->onApply();
    EXPECT_EQ(saves().size(), before);
}

TEST_F(PtzConfigTest, AnswersOfOthersAndAFailedRead)
{
    ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes(), 1));
    const QByteArray other = ptzRecord().i32(line(1) + kAddress, 88).bytes();
    // The foreign record is put into the page's own buffer, the one the calls below hand over. Any
    // call that were accepted would show address 88.
    std::memcpy(page->configBuffer(), other.constData(), size_t(other.size()));
    // Each of the three calls is wrong in one point only: the configuration id, the login or the
    // channel. The address stays at 2, channel 1's value.
    page->onUpdateConfig(45, login, 1, page->configBuffer(), 1);
    page->onUpdateConfig(CPTZConfig::kConfigId, login + 1, 1, page->configBuffer(), 1);
    page->onUpdateConfig(CPTZConfig::kConfigId, login, 0, page->configBuffer(), 1);
    EXPECT_EQ(w<QLineEdit>("lineEditAddress")->text(), QStringLiteral("2"));

    // Leaving and selecting the function again starts a new read, which then fails with -5. After
    // that Cancel must still work, while OK and the settings are disabled, since there is no
    // record to save.
    window->onReturnMainPanel();
    window->onFunctionSelected(19);
    ASSERT_TRUE(answerLast(CPTZConfig::kConfigId, QByteArray(), -5));
    EXPECT_TRUE(toast().startsWith(QStringLiteral("PTZ Get Config"))) << toast().toStdString();
    EXPECT_TRUE(button(QStringLiteral("Cancel"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("OK"))->isEnabled());
    EXPECT_FALSE(box("comboBoxProtocol")->isEnabled());
    QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}

// Unlike applied(), this test reports no result for the save: OK sends it once and goes back to
// the panel without waiting for the device's answer.
TEST_F(PtzConfigTest, OkSavesThenReturns)
{
    ASSERT_NO_FATAL_FAILURE(open(ptzRecord().bytes()));
    const size_t before = saves().size();
    QTest::mouseClick(button(QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}

} // namespace
