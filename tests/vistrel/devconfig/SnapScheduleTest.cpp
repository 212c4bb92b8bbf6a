// The snapshot schedule page in the configuration window: the block of the
// bound channel, the interval boxes' minimum of 4 per channel, the time
// point table (256 rows at most, 5 s apart, sorted and renumbered), the
// device-wide Breviary switch, the clock of the time edit, and a save that
// writes only the shown block.
#include "ConfigFrameTestSupport.h"

#include "devconfig/record/CSnapScheduleConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTimeEdit>

namespace {

// 64 blocks of 9236 bytes end at 591104, which is where the Breviary byte sits. It opens the last
// 8 bytes of the record and belongs to no channel.
constexpr int kScheduleLength = 591112;
// A header of five int32 values (mode, point count, then the FTP, e-mail and storage intervals)
// takes 20 bytes, and 256 entries of 36 bytes take 9216, together 9236.
constexpr int kBlock = 9236;
constexpr int kBreviary = 591104;

int blockAt(int channel)
{
    return channel * kBlock;
}
int pointAt(int channel, int entry)
{
    // Entry 1 of channel 2 starts at 18472 + 20 + 36 = 18528. Entry 256 would already be the start
    // of the next block.
    return blockAt(channel) + 20 + entry * 36;
}

int32_t int32At(const QByteArray &record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, 4);
    return value;
}

// The three flags are in the order of the entry's bytes 32 to 34. The table shows them in another
// order: e-mail, FTP, storage.
struct Point
{
    int hour, minute, second;
    bool ftp, email, storage;
};

// A record whose blocks all carry a pattern in their unused bytes, with the
// given block at `channel`.
class ScheduleBuilder : public RecordBuilder
{
public:
    ScheduleBuilder()
        : RecordBuilder(kScheduleLength)
    {
        // Mode 2 is the closed schedule. The 0x5A lands on the block's last byte (20 + 255 * 36 +
        // 35 = 9235), and 0x77 goes behind the Breviary byte, so a save that clears or shifts
        // bytes elsewhere shows up in the comparison.
        for (int c = 0; c < 64; ++c)
            i32(blockAt(c), 2).byte(pointAt(c, 255) + 35, 0x5A);
        byte(kBreviary + 3, 0x77);
    }
    // Mode 0 is interval, 1 is upload at time points, 2 is closed. The point count at offset 4 is
    // left to points(), so the two can be called in either order.
    ScheduleBuilder &block(int channel, int mode, int ftp, int email, int storage)
    {
        i32(blockAt(channel), mode).i32(blockAt(channel) + 8, ftp).i32(blockAt(channel) + 12, email);
        i32(blockAt(channel) + 16, storage);
        return *this;
    }
    // A count of -1 means the size of the list. An explicit count may claim more entries than were
    // written, for records whose count can't be trusted. The list itself must not exceed 256, or
    // it would run into the next block.
    ScheduleBuilder &points(int channel, const std::vector<Point> &list, int count = -1)
    {
        i32(blockAt(channel) + 4, count < 0 ? int(list.size()) : count);
        for (size_t i = 0; i < list.size(); ++i) {
            const int at = pointAt(channel, int(i));
            i32(at + 16, list[i].hour).i32(at + 20, list[i].minute).i32(at + 24, list[i].second);
            byte(at + 32, list[i].ftp).byte(at + 33, list[i].email).byte(at + 34, list[i].storage);
            byte(at + 3, 0x11); // unused bytes the page writes as 0
        }
        return *this;
    }
};

class SnapScheduleTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // Binds a new device at a channel, opens the page on a fixed clock and
    // answers its read.
    void open(int analog, int digital, int channel, const QByteArray &record, bool breviary = false)
    {
        // A new login for each open() makes the page start from a newly bound device, even when
        // one test opens it several times.
        ++login;
        device(int(login), 0, 0, analog, digital);
        pick(login, channel);
        QByteArray abilities(Tesra_DeviceAbility::kSize, '\0');
        abilities[CSnapScheduleConfig::kBreviaryAbility] = breviary ? 1 : 0;
        // The abilities are answered before the page is opened, as they decide whether the
        // Breviary switch is offered. Apart from that one byte they are all zero.
        ASSERT_TRUE(answerLast(0, abilities));
        window->onFunctionSelected(53);
        page = qobject_cast<CSnapScheduleConfig *>(window->pageOf(53));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        // The clock is replaced before the record arrives, because the page sets its time edit
        // from the clock when it takes in the record. The real time of day would make the tests
        // depend on when they run.
        page->setClock([] { return QTime(12, 0, 0); });
        ASSERT_TRUE(answerLast(252, record));
        received = record;
    }
    // Apply, the saved record, then its result (the page waits for it).
    QByteArray apply()
    {
        const size_t before = saves().size();
        button(page->tr("Apply"))->click();
        // Requires exactly one new save. Without one there is no call to answer, and the empty
        // array makes the caller's size or offset checks fail too.
        if (saves().size() != before + 1) {
            ADD_FAILURE() << "nothing saved";
            return QByteArray();
        }
        // The result is sent back with the login and channel of the save itself, so it also fits a
        // save for channel -1.
        const ExportCall save = saves().back();
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), 252, 1);
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    template <typename T> T *child(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    QStringList times() const
    {
        QStringList list;
        for (int r = 0; r < page->timePointModel()->rowCount(); ++r)
            list << page->timePointModel()->item(r, 1)->text();
        return list;
    }
    QStringList numbers() const
    {
        QStringList list;
        for (int r = 0; r < page->timePointModel()->rowCount(); ++r)
            list << page->timePointModel()->item(r, 0)->text();
        return list;
    }
    // "Add" at a time of day; the toast it showed, empty for none.
    QString add(const QTime &time)
    {
        // Cleared first, so that the returned text can only come from this click.
        FancyMessageBox::instance()->clear();
        child<QTimeEdit>("timeEdit")->setTime(time);
        button(page->tr("Add"))->click();
        return toast();
    }

    CSnapScheduleConfig *page = nullptr;
    QByteArray received;
    long login = 0;
};

} // namespace

TEST_F(SnapScheduleTest, TheBoundChannelsBlockShowsWithItsIntervals)
{
    ScheduleBuilder b;
    // The points are written with the later one first, so the order expected below can come only
    // from the page's sorting.
    b.block(2, 0, 0, 10, 150).points(2, { { 9, 5, 7, true, false, true }, { 8, 0, 0, false, true, false } });
    open(16, 0, 2, b.bytes());
    EXPECT_EQ(page->pageChannel(), 2);
    EXPECT_TRUE(child<QRadioButton>("radioButtonInterval")->isChecked());
    EXPECT_TRUE(child<QFrame>("IntervalFrame")->isEnabled());
    EXPECT_FALSE(child<QFrame>("UploadFrame")->isEnabled());

    // 16 channels: every interval at least 64 s. E-mail's 10 s shows as 64;
    // FTP's 0 leaves it off; the 150 s of storage stay 150.
    struct Row
    {
        const char *check;
        const char *spin;
        bool on;
        int shown;
    };
    for (const Row r :
        { Row { "checkBoxInEmail", "lineEditEmail", true, 64 }, Row { "checkBoxInFtp", "lineEditFtp", false, 64 },
            Row { "checkBoxInStorage", "lineEditStorage", true, 150 } }) {
        SCOPED_TRACE(r.spin);
        EXPECT_EQ(child<QCheckBox>(r.check)->isChecked(), r.on);
        EXPECT_EQ(child<QSpinBox>(r.spin)->isEnabled(), r.on);
        EXPECT_EQ(child<QSpinBox>(r.spin)->minimum(), 64);
        EXPECT_EQ(child<QSpinBox>(r.spin)->value(), r.shown);
    }
    // Sorted by time, each row with its destinations.
    EXPECT_EQ(times(), QStringList({ "08:00:00", "09:05:07" }));
    EXPECT_EQ(numbers(), QStringList({ "1", "2" }));
    QStandardItemModel *model = page->timePointModel();
    // Columns 2, 3 and 4 are e-mail, FTP and storage. Row 0 is the 08:00:00 point, which goes to
    // e-mail alone; row 1 goes to FTP and storage.
    EXPECT_EQ(model->item(0, 2)->text(), "*");
    EXPECT_EQ(model->item(0, 3)->text(), "");
    EXPECT_EQ(model->item(1, 3)->text(), "*");
    EXPECT_EQ(model->item(1, 4)->text(), "*");

    const QByteArray saved = apply();
    ASSERT_EQ(saved.size(), kScheduleLength);
    // An unchecked interval is saved as 0, although its box shows 64. The e-mail value is saved as
    // the raised 64, not the 10 that was read, even though nobody edited it.
    EXPECT_EQ(int32At(saved, blockAt(2) + 8), 0);
    EXPECT_EQ(int32At(saved, blockAt(2) + 12), 64);
    EXPECT_EQ(int32At(saved, blockAt(2) + 16), 150);

    // 32 channels: 128 s at least in all three boxes.
    open(32, 0, 0, ScheduleBuilder().block(0, 0, 20, 20, 20).bytes());
    for (const char *spin : { "lineEditEmail", "lineEditFtp", "lineEditStorage" }) {
        EXPECT_EQ(child<QSpinBox>(spin)->minimum(), 128) << spin;
        EXPECT_EQ(child<QSpinBox>(spin)->value(), 128) << spin;
    }
}

TEST_F(SnapScheduleTest, AddKeepsTimePointsFiveSecondsApartAndAtMost256)
{
    open(4, 0, 0, ScheduleBuilder().block(0, 1, 0, 0, 0).points(0, { { 8, 0, 0, false, false, false } }).bytes());
    struct Case
    {
        QTime time;
        // Both flags false is the exact duplicate: it is dropped without a message and adds no
        // row.
        bool refused; // with the interval toast
        bool added;
    };
    // The distance counts in both directions: 3 s after and 4 s before 08:00:00 are refused, while
    // exactly 5 s is accepted. The cases share one table, so the 08:00:05 row is still there for
    // the checks after the loop.
    for (const Case c : { Case { QTime(8, 0, 3), true, false }, Case { QTime(7, 59, 56), true, false },
             Case { QTime(8, 0, 0), false, false }, Case { QTime(8, 0, 5), false, true } }) {
        SCOPED_TRACE(c.time.toString().toStdString());
        const int before = page->timePointModel()->rowCount();
        const QString shown = add(c.time);
        EXPECT_EQ(shown, c.refused ? page->tr("The time interval cannot be less than 5s") : QString());
        EXPECT_EQ(page->timePointModel()->rowCount(), before + (c.added ? 1 : 0));
    }
    // An earlier time goes first and the rows are numbered anew; the ends of
    // the day are a day less 3 s apart.
    EXPECT_EQ(add(QTime(7, 0, 0)), QString());
    EXPECT_EQ(add(QTime(23, 59, 58)), QString());
    EXPECT_EQ(add(QTime(0, 0, 1)), QString());
    EXPECT_EQ(times(), QStringList({ "00:00:01", "07:00:00", "08:00:00", "08:00:05", "23:59:58" }));
    EXPECT_EQ(numbers(), QStringList({ "1", "2", "3", "4", "5" }));

    // 255 rows take a 256th and refuse a 257th.
    std::vector<Point> full;
    // One point a minute from 00:00 to 04:14 stays clear of the 5 s rule, as do 20:00 and 21:00,
    // so only the row limit can refuse an addition.
    for (int i = 0; i < 255; ++i)
        full.push_back({ i / 60, i % 60, 0, false, false, false });
    open(4, 0, 0, ScheduleBuilder().block(0, 1, 0, 0, 0).points(0, full).bytes());
    ASSERT_EQ(page->timePointModel()->rowCount(), 255);
    EXPECT_EQ(add(QTime(20, 0, 0)), QString());
    EXPECT_EQ(page->timePointModel()->rowCount(), 256);
    EXPECT_EQ(add(QTime(21, 0, 0)), page->tr("The number of time configurations cannot be more than 256"));
    EXPECT_EQ(page->timePointModel()->rowCount(), 256);
}

TEST_F(SnapScheduleTest, DeleteRemovesTheCheckedRows)
{
    const std::vector<Point> four { { 1, 0, 0, 0, 0, 0 }, { 2, 0, 0, 0, 0, 0 }, { 3, 0, 0, 0, 0, 0 },
        { 4, 0, 0, 0, 0, 0 } };
    struct Case
    {
        std::vector<int> checked;
        QStringList left;
    };
    // Rows 1 and 2 are neighbours: once row 1 is removed, the other checked row moves up into its
    // place and must not be skipped. With nothing checked, Delete leaves the table as it was.
    for (const Case &c : { Case { { 0, 2 }, { "02:00:00", "04:00:00" } }, Case { { 1, 2 }, { "01:00:00", "04:00:00" } },
             Case { {}, { "01:00:00", "02:00:00", "03:00:00", "04:00:00" } } }) {
        open(4, 0, 0, ScheduleBuilder().block(0, 1, 0, 0, 0).points(0, four).bytes());
        // The check mark sits on the number cell in column 0, while the time is in column 1.
        for (int row : c.checked)
            page->timePointModel()->item(row, 0)->setCheckState(Qt::Checked);
        button(page->tr("Delete"))->click();
        EXPECT_EQ(times(), c.left);
        QStringList expected;
        for (int i = 1; i <= c.left.size(); ++i)
            expected << QString::number(i);
        EXPECT_EQ(numbers(), expected);
    }
}

TEST_F(SnapScheduleTest, ASaveWritesOnlyTheShownBlockAndClearsItsTimePoints)
{
    ScheduleBuilder b;
    // With 4 channels the minimum is 16 s, so 30 and 40 are not raised and must come back
    // unchanged. They are expected even after the switch to mode 1, so the save writes the
    // intervals whatever the mode.
    b.block(2, 0, 30, 0, 40).points(2, { { 10, 0, 0, true, true, true }, { 11, 0, 0, false, false, true } });
    b.byte(pointAt(2, 2) + 16, 9); // beyond the count
    b.block(1, 1, 0, 0, 0).points(1, { { 6, 0, 0, true, false, false } });
    open(4, 0, 2, b.bytes());
    child<QRadioButton>("radioButtonUploading")->click();
    EXPECT_EQ(page->mode(), 1);
    // 12:30 sorts behind 10:00 and 11:00 and becomes entry 2. That slot held a stale hour 9 beyond
    // the count, which must neither show nor survive.
    EXPECT_EQ(add(QTime(12, 30, 0)), QString());

    const QByteArray saved = apply();
    ASSERT_EQ(saved.size(), kScheduleLength);
    for (int offset : changedOffsets(received, saved))
        ASSERT_TRUE(offset >= blockAt(2) && offset < blockAt(3)) << offset;
    EXPECT_EQ(int32At(saved, blockAt(2)), 1);
    EXPECT_EQ(int32At(saved, blockAt(2) + 4), 3);
    EXPECT_EQ(int32At(saved, blockAt(2) + 8), 30);
    EXPECT_EQ(int32At(saved, blockAt(2) + 16), 40);
    // Entry 2 is the added one; its unused bytes and every entry beyond the
    // count are zero.
    const int added = pointAt(2, 2);
    EXPECT_EQ(int32At(saved, added + 16), 12);
    EXPECT_EQ(int32At(saved, added + 20), 30);
    EXPECT_EQ(saved.mid(added + 32, 3), QByteArray(3, '\0'));
    // Byte 3 of the entry was 0x11. The save builds entries afresh instead of patching the old
    // ones, and so also clears the 0x5A at the end of the block.
    EXPECT_EQ(saved.mid(pointAt(2, 0), 16), QByteArray(16, '\0'));
    // Three entries are in use, so 256 - 3 = 253 remain.
    EXPECT_EQ(saved.mid(pointAt(2, 3), 253 * 36), QByteArray(253 * 36, '\0'));
    EXPECT_EQ(saved.mid(pointAt(2, 1) + 32, 3), QByteArray("\0\0\1", 3));

    // Cancel sends nothing.
    const size_t before = saves().size();
    button(page->tr("Cancel"))->click();
    EXPECT_EQ(saves().size(), before);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}

TEST_F(SnapScheduleTest, BreviaryOnlyWhereTheDeviceOffersIt)
{
    ScheduleBuilder b;
    b.byte(kBreviary, 1);
    open(4, 0, 0, b.bytes(), true);
    auto *breviary = child<QCheckBox>("checkBoxBreviary");
    EXPECT_TRUE(breviary->isVisible());
    EXPECT_TRUE(breviary->isChecked());
    breviary->click();
    EXPECT_EQ(apply().at(kBreviary), 0);

    // The stored switch is on, but this device does not offer it. The hidden box must not decide
    // what is saved, so the byte goes back as 1.
    open(4, 0, 0, b.bytes(), false);
    EXPECT_FALSE(breviary->isVisible());
    const QByteArray saved = apply();
    EXPECT_EQ(saved.at(kBreviary), 1);
    // Only the shown block is rewritten.
    for (int offset : changedOffsets(received, saved))
        EXPECT_LT(offset, blockAt(1));
}

TEST_F(SnapScheduleTest, AnUnknownModeGoesBackUnlessAModeIsClicked)
{
    // Opened first with mode 0 so that the interval frame is enabled. The unknown mode 5 then
    // checks the Close button but leaves the frames as they were, which the second open can show
    // only from a known state.
    open(4, 0, 0, ScheduleBuilder().block(0, 0, 0, 0, 0).bytes());
    ASSERT_TRUE(child<QFrame>("IntervalFrame")->isEnabled());
    open(4, 0, 0, ScheduleBuilder().block(0, 5, 0, 0, 0).bytes());
    EXPECT_TRUE(child<QRadioButton>("radioButtonClose")->isChecked());
    EXPECT_TRUE(child<QFrame>("IntervalFrame")->isEnabled());
    EXPECT_EQ(int32At(apply(), blockAt(0)), 5);
    // The button is already checked, so the click changes nothing visible on it, yet it must count
    // as a choice: the saved mode goes from 5 to 2 and the frame is disabled.
    child<QRadioButton>("radioButtonClose")->click();
    EXPECT_FALSE(child<QFrame>("IntervalFrame")->isEnabled());
    EXPECT_EQ(int32At(apply(), blockAt(0)), 2);
}

TEST_F(SnapScheduleTest, TheTimeEditRunsWithTheClockUnlessBeingEdited)
{
    open(4, 0, 0, ScheduleBuilder().block(0, 1, 0, 0, 0).bytes());
    auto *edit = child<QTimeEdit>("timeEdit");
    page->setClock([] { return QTime(23, 59, 58); });
    // Leaving the page and coming back makes it read the record again, and that is when it takes
    // the time from the new clock.
    window->onReturnMainPanel();
    window->onFunctionSelected(53);
    ASSERT_TRUE(answerLast(252, received));
    EXPECT_EQ(edit->time(), QTime(23, 59, 58));
    // Each tick adds one second to the time shown and does not ask the clock again, which still
    // says 23:59:58. Two ticks therefore pass midnight to 00:00:00.
    page->onUpdateDateTime();
    page->onUpdateDateTime();
    EXPECT_EQ(edit->time(), QTime(0, 0, 0));

    // Typing: the clock stands still and Add takes the typed time.
    QApplication::setActiveWindow(window);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->setTime(QTime(6, 30, 0));
    page->onUpdateDateTime();
    EXPECT_EQ(edit->time(), QTime(6, 30, 0));
    button(page->tr("Add"))->click();
    EXPECT_EQ(times(), QStringList({ "06:30:00" }));
    edit->clearFocus();
    // The ticking resumes from the typed 06:30:00, not from the clock.
    page->onUpdateDateTime();
    EXPECT_EQ(edit->time(), QTime(6, 30, 1));
}

TEST_F(SnapScheduleTest, CountsAndChannelsStopAtTheRecordsRoom)
{
    // A count above 256 shows the 256 entries the block has.
    std::vector<Point> full;
    for (int i = 0; i < 256; ++i)
        full.push_back({ i / 60, i % 60, 0, false, false, false });
    // The count claims 1000 entries. The page stops at the block's 256, and the save writes back
    // the number of rows it holds, not the count it read.
    open(4, 0, 0, ScheduleBuilder().block(0, 1, 0, 0, 0).points(0, full, 1000).bytes());
    EXPECT_EQ(page->timePointModel()->rowCount(), 256);
    EXPECT_EQ(int32At(apply(), blockAt(0) + 4), 256);

    // 70 channels: 64 offered, and "ALL".
    open(70, 0, 0, ScheduleBuilder().bytes());
    auto *combo = child<QComboBox>("comboBoxCho");
    // 64 channels plus "ALL" make 65 items. The text is the index plus one, and "ALL" carries -1
    // as its data.
    ASSERT_EQ(combo->count(), 65);
    EXPECT_EQ(combo->itemText(63), "64");
    EXPECT_EQ(combo->itemData(64).toInt(), -1);

    // A channel bound beyond the record shows an empty block and saves no block.
    ScheduleBuilder b;
    // Block 0 gets values of its own, so a page that fell back to channel 0 for channel 66 would
    // show the interval mode instead of an empty block.
    b.block(0, 0, 50, 50, 50);
    open(70, 0, 66, b.bytes());
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(child<QRadioButton>("radioButtonClose")->isChecked());
    EXPECT_EQ(page->timePointModel()->rowCount(), 0);
    // The save still goes out, with the bytes exactly as received.
    EXPECT_EQ(changedOffsets(received, apply()), std::vector<int>());
}

TEST_F(SnapScheduleTest, AllShowsChannelOneAndSavesForAll)
{
    ScheduleBuilder b;
    // The first two blocks differ in mode, so the checked radio button tells which one is shown.
    // The page opens on channel 1, and choosing "ALL" must move it to block 0.
    b.block(0, 0, 11, 0, 0).block(1, 1, 0, 0, 0);
    open(4, 0, 1, b.bytes());
    QSignalSpy chosen(page, &CSnapScheduleConfig::updateConfigByChannelChanged);
    auto *combo = child<QComboBox>("comboBoxCho");
    // With 4 channels, index 4 is the "ALL" item. Choosing it asks for the record again with
    // channel -1, so the test has to answer a second read before it checks the page.
    combo->setCurrentIndex(4);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), -1);
    ASSERT_TRUE(answerLast(252, b.bytes()));
    EXPECT_EQ(page->pageChannel(), 0);
    EXPECT_TRUE(child<QRadioButton>("radioButtonInterval")->isChecked());
    const size_t before = saves().size();
    apply();
    ASSERT_EQ(saves().size(), before + 1);
    // The page shows channel 0 but the save must carry -1, the channel that was chosen, or the
    // settings would go to the first channel alone.
    EXPECT_EQ(saves().back().args.at(1), -1);
}
