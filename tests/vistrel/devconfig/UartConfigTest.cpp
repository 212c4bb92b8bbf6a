// The serial port page in the configuration window: the function list the
// device offers, the line settings, values the boxes cannot show going back
// as read, and a save that changes only the fields the operator edited.
#include "ConfigFrameTestSupport.h"

#include "devconfig/network/cuartconfig.h"

#include <QComboBox>
#include <QStackedLayout>
#include <QToolButton>

namespace {

// The list starts at byte 108 and has room for 100 names of 32 bytes: 108 + 100 * 32 = 3308.
constexpr int kUartLength = 3308;

// A record with a pattern in the bytes the page does not know, the current
// function `name`, the line settings and the function list.
QByteArray uartRecord(const char *name, int baud, int dataBits, int stopBits, int parity,
    const std::vector<const char *> &functions, int count = -1)
{
    // Fields are written by offset: name at 0, data bits at 36, stop bits at 40, parity at 44,
    // baud rate at 48. The word at 32 and those from 52 to 103 hold patterns, so a save that
    // clears or moves them shows up in a comparison.
    RecordBuilder b(kUartLength);
    b.text(0, name, 32).i32(32, 0x13572468).i32(36, dataBits).i32(40, stopBits).i32(44, parity).i32(48, baud);
    for (int at = 52; at < 104; at += 4)
        b.i32(at, 0x0BADF00D);
    // A negative count means the real number of names, so a negative count for the record itself
    // has to be written over the finished bytes afterwards.
    b.i32(104, count < 0 ? int(functions.size()) : count);
    for (size_t i = 0; i < functions.size(); ++i)
        b.text(108 + 32 * int(i), functions[i], 32);
    return b.bytes();
}

int32_t uartInt32At(const QByteArray &record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, 4);
    return value;
}

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

class UartConfigTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        // GoogleTest builds a new fixture for each test, so the handle is 1 every time.
        ++login;
        device(int(login), 0, 0, 4);
        pick(login, 0);
        // The abilities, command 0, are answered before the page is looked up.
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        page = qobject_cast<cuartconfig *>(window->pageOf(21));
        ASSERT_NE(page, nullptr);
    }

    void open(const QByteArray &record, int result = 1)
    {
        // Going back to the panel first makes the selection show the page anew, which sends a new
        // read of command 67 for this record to answer. A negative result stands for a failed
        // read.
        window->onReturnMainPanel();
        window->onFunctionSelected(21);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        ASSERT_TRUE(answerLast(67, record, result));
        received = record;
    }
    QByteArray apply()
    {
        const size_t before = saves().size();
        button(page->tr("Apply"))->click();
        // One click must give exactly one save. Otherwise the last entry could be an older save,
        // and the caller would compare the wrong bytes.
        if (saves().size() != before + 1) {
            ADD_FAILURE() << "nothing saved";
            return QByteArray();
        }
        const ExportCall save = saves().back();
        // Reports the save as done, with the login and channel it was sent for, so that the page
        // is not left waiting when the test goes on.
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), 67, 1);
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }
    QToolButton *button(const QString &text) const
    {
        // The buttons share one object name, so the text tells them apart. It must be the page's
        // own translation, hence page->tr in the callers.
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    QComboBox *box(const char *name) const { return page->findChild<QComboBox *>(QLatin1String(name)); }

    cuartconfig *page = nullptr;
    QByteArray received;
    long login = 0;
};

} // namespace

TEST_F(UartConfigTest, TheDevicesFunctionsAndLineSettingsShow)
{
    // Before a record is read, the box offers the page's own five functions. The device's list
    // then replaces them.
    EXPECT_EQ(items(box("comboBoxFunction")),
        QStringList({ page->tr("None"), "GPS", page->tr("General"), page->tr("Ranging"), page->tr("Transparent") }));

    // A name listed twice selects its second entry.
    open(uartRecord("Console", 9600, 8, 1, 0, { "Console", "PTZ", "Console", "GPS" }));
    EXPECT_EQ(items(box("comboBoxFunction")), QStringList({ "Console", "PTZ", "Console", "GPS" }));
    EXPECT_EQ(box("comboBoxFunction")->currentIndex(), 2);
    EXPECT_EQ(box("comboBoxBaudRate")->currentText(), "9600");
    EXPECT_EQ(box("comboBoxDataBits")->currentText(), "8");
    EXPECT_EQ(box("comboBoxStopBits")->currentText(), "1");
    EXPECT_EQ(box("comboBoxPartity")->currentIndex(), 0);

    // Picking changes just those fields; the name is the list entry's 32 bytes.
    box("comboBoxFunction")->setCurrentIndex(3);
    box("comboBoxBaudRate")->setCurrentText("115200");
    box("comboBoxDataBits")->setCurrentText("7");
    box("comboBoxStopBits")->setCurrentText("2");
    box("comboBoxPartity")->setCurrentIndex(2);
    const QByteArray saved = apply();
    ASSERT_EQ(saved.size(), kUartLength);
    // Only the name, bytes 0 to 31, and the four line settings, bytes 36 to 51, may differ. A
    // change at 32 to 35 or from 52 on fails.
    for (int offset : changedOffsets(received, saved))
        EXPECT_TRUE(offset < 32 || (offset >= 36 && offset < 52)) << offset;
    // Entry 3 starts at 108 + 3 * 32 = 204. All 32 bytes are compared, so the padding after "GPS"
    // has to come along too.
    EXPECT_EQ(saved.left(32), received.mid(108 + 3 * 32, 32));
    EXPECT_EQ(uartInt32At(saved, 48), 115200);
    EXPECT_EQ(uartInt32At(saved, 36), 7);
    EXPECT_EQ(uartInt32At(saved, 40), 2);
    EXPECT_EQ(uartInt32At(saved, 44), 2);
}

TEST_F(UartConfigTest, ValuesTheBoxesCannotShowGoBackAsRead)
{
    struct Case
    {
        const char *name;
        int baud, dataBits, stopBits, parity;
        int count;
    };
    // The cases mix a name missing from the list, a baud rate and line settings the boxes lack,
    // and a count of 0 with names still in the bytes. Each record must come back from Apply
    // without one changed byte.
    for (const Case c : { Case { "Console", 14400, 8, 1, 0, 2 }, Case { "GPS", 9600, 3, 5, 9, 2 },
             Case { "Zigbee", 0, 0, 0, -1, 2 }, Case { "PTZ", 9600, 8, 1, 0, 0 } }) {
        SCOPED_TRACE(c.baud);
        open(uartRecord(c.name, c.baud, c.dataBits, c.stopBits, c.parity, { "GPS", "PTZ" }, c.count));
        EXPECT_EQ(box("comboBoxFunction")->count(), c.count);
        const QByteArray saved = apply();
        ASSERT_EQ(saved.size(), kUartLength);
        EXPECT_EQ(changedOffsets(received, saved), std::vector<int>());
    }
    open(uartRecord("Console", 14400, 8, 1, 0, { "GPS" }));
    // Index -1 is Qt's "nothing selected". The box shows no entry rather than a near one, and the
    // save keeps the value that was read.
    EXPECT_EQ(box("comboBoxBaudRate")->currentIndex(), -1);
    EXPECT_EQ(box("comboBoxFunction")->currentIndex(), -1);
}

TEST_F(UartConfigTest, TheListStopsAtItsRoomAndNamesStayWholeCharacters)
{
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("F" + std::to_string(i));
    std::vector<const char *> list;
    for (const std::string &n : names)
        list.push_back(n.c_str());
    // A count of 250 would run past the end of the record. The list stops at the 100 names that
    // fit, and the last of them, F99, can still be selected.
    open(uartRecord("F99", 9600, 8, 1, 0, list, 250));
    EXPECT_EQ(box("comboBoxFunction")->count(), 100);
    EXPECT_EQ(box("comboBoxFunction")->currentIndex(), 99);
    // Written over the finished record, because uartRecord would turn -3 into the real count of
    // 100.
    open(RecordBuilder(uartRecord("F1", 9600, 8, 1, 0, list)).i32(104, -3).bytes());
    EXPECT_EQ(box("comboBoxFunction")->count(), 0);

    // A 32-byte UTF-8 name without room for its last character whole.
    QByteArray cut = QByteArray(31, 'A') + QByteArray("\xC3", 1);
    QByteArray record = uartRecord("", 9600, 8, 1, 0, { "Kamera-Überwachung" }, 2);
    record.replace(108 + 32, 32, cut);
    open(record);
    EXPECT_EQ(box("comboBoxFunction")->itemText(0), QString::fromUtf8("Kamera-Überwachung"));
    EXPECT_EQ(box("comboBoxFunction")->itemText(1), QString(31, QLatin1Char('A')));
}

TEST_F(UartConfigTest, AFailedReadLeavesOnlyCancel)
{
    open(uartRecord("GPS", 9600, 8, 1, 0, { "GPS" }));
    // The good record read just before gives the boxes contents that the failed read must not
    // wipe.
    open(QByteArray(), -11);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(button(page->tr("Cancel"))->isEnabled());
    EXPECT_FALSE(button(page->tr("Apply"))->isEnabled());
    EXPECT_FALSE(box("comboBoxBaudRate")->isEnabled());
    // The widgets still show the last record read.
    EXPECT_EQ(box("comboBoxBaudRate")->currentText(), "9600");

    // An answer for another device leaves the page as it is.
    window->onReturnMainPanel();
    window->onFunctionSelected(21);
    // Reuses the read that is still waiting and changes only its login handle. The page's own read
    // stays unanswered, so the page must stay disabled.
    std::vector<ExportCall> all = reads();
    ExportCall other = all.back();
    other.args[0] = login + 100;
    answer(other, uartRecord("GPS", 1200, 8, 1, 0, { "GPS" }));
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(box("comboBoxBaudRate")->currentText(), "9600");
}

TEST_F(UartConfigTest, OkSavesAndReturnsAtOnce)
{
    open(uartRecord("GPS", 9600, 8, 1, 0, { "GPS" }));
    const size_t before = saves().size();
    button(page->tr("OK"))->click();
    EXPECT_EQ(saves().size(), before + 1);
    // No answer to the save was sent, so the return to the panel does not depend on one.
    EXPECT_EQ(window->stack()->currentWidget(), panel);
    window->onFunctionSelected(21);
    // The page can be read again although the earlier save was never answered. Cancel then returns
    // without adding a save.
    ASSERT_TRUE(answerLast(67, received));
    button(page->tr("Cancel"))->click();
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}
