// The record settings page in the configuration window: the SD and USB boxes
// by what the record says the device has, the pre-record time for analog
// channels (or every channel where the device allows it), the channel list,
// the plan editable only in Auto, OK's record length check, and a save that
// changes only the fields the page shows.
#include "ConfigFrameTestSupport.h"

#include "devconfig/record/CRecordConfig.h"
#include "devconfig/record/CTimePeriodWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

constexpr int kLength = 1372;

// Offsets of one section of the week plan (day d, section j) and its mask.
int sectionAt(int day, int j)
{
    return 24 + (day * NET_N_TSECT + j) * 28;
}
int maskAt(int day, int j)
{
    return 1200 + (day * NET_N_TSECT + j) * 4;
}

RecordBuilder &section(RecordBuilder &b, int day, int j, int enable, int sh, int sm, int eh, int em, uint32_t mask)
{
    const int at = sectionAt(day, j);
    b.i32(at, enable).i32(at + 4, sh).i32(at + 8, sm).i32(at + 12, 0).i32(at + 16, eh).i32(at + 20, em).i32(at + 24, 0);
    return b.i32(maskAt(day, j), int32_t(mask));
}

// Every byte the page does not show carries a pattern, so a byte written by
// mistake shows in a record diff. Auto mode, a plan of three sections.
QByteArray sampleRecord()
{
    RecordBuilder b(kLength);
    for (int i = 0; i < kLength; ++i)
        b.byte(i, uint8_t(i * 7 + 3));
    for (int i = 24; i < 1368; ++i)
        b.byte(i, 0);
    b.byte(1, 1).byte(2, 1).i32(8, 5).byte(12, 1).i32(16, 60).i32(20, 2).byte(1369, 0).byte(1370, 1);
    section(b, 0, 0, 1, 8, 10, 9, 50, 1);
    section(b, 1, 0, 1, 0, 0, 24, 0, 1 | 2);
    section(b, 2, 0, 0, 12, 0, 13, 0, 4);
    return b.bytes();
}

class RecordConfigTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // Binds a new device at a channel with the given abilities, opens the
    // page and answers its read.
    void open(int analog, int digital, int channel, const QByteArray &record, std::initializer_list<int> abilities = {})
    {
        ++login;
        device(int(login), 0, 0, analog, digital);
        pick(login, channel);
        QByteArray flags(Tesra_DeviceAbility::kSize, '\0');
        for (int k : abilities)
            flags[k] = 1;
        ASSERT_TRUE(answerLast(0, flags));
        window->onFunctionSelected(31);
        page = qobject_cast<CRecordConfig *>(window->pageOf(31));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        ASSERT_TRUE(answerLast(37, record));
    }
    // The page read again (shown anew) and answered with another record.
    void reopen(const QByteArray &record)
    {
        window->onReturnMainPanel();
        window->onFunctionSelected(31);
        ASSERT_TRUE(answerLast(37, record));
    }
    // The last save's record, then its result (the page waits for it).
    QByteArray lastSaved()
    {
        const ExportCall save = saves().back();
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), 37, 1);
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }

    // The channel of the page's last read.
    static int lastReadChannel()
    {
        const std::vector<ExportCall> all = reads();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->args.at(2) == 37)
                return int(it->args.at(1));
        }
        return -2;
    }

    static int recordReads()
    {
        int n = 0;
        for (const ExportCall &r : reads())
            n += r.args.at(2) == 37 ? 1 : 0;
        return n;
    }

    template <typename T> T *child(const char *name) const
    {
        T *widget = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QToolButton *button(const QString &text) const
    {
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    bool preRecordShown() const
    {
        const bool shown = !child<QLineEdit>("lineEditPreRecord")->isHidden();
        EXPECT_EQ(!child<QLabel>("labelPreRecord")->isHidden(), shown);
        EXPECT_EQ(!child<QLabel>("labelSecond")->isHidden(), shown);
        return shown;
    }
    QStringList channelItems() const
    {
        QStringList items;
        auto *combo = child<QComboBox>("comboBoxCho");
        for (int i = 0; i < combo->count(); ++i)
            items << QStringLiteral("%1=%2").arg(combo->itemText(i)).arg(combo->itemData(i).toInt());
        return items;
    }

    CRecordConfig *page = nullptr;
    long login = 0;
};

} // namespace

TEST_F(RecordConfigTest, FillsTheFormFromTheRecord)
{
    open(2, 0, 0, sampleRecord());
    EXPECT_EQ(child<QLineEdit>("lineEditRecordLen")->text(), "60");
    EXPECT_EQ(child<QLineEdit>("lineEditPreRecord")->text(), "5");
    EXPECT_TRUE(child<QCheckBox>("checkBoxEnableReduce")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("checkBoxEnableSD")->isChecked()); // byte 1370
    EXPECT_FALSE(child<QCheckBox>("checkBoxEnableUSB")->isChecked()); // byte 1369
    EXPECT_TRUE(child<QRadioButton>("radioButtonAuto")->isChecked());
    EXPECT_TRUE(page->timeWidget()->isEnabled());
    EXPECT_TRUE(page->isEnabled());
    // Sunday 08:10 to 09:50 of Normal: the half hours from 08:00 to 09:30.
    CTimePeriodWeekDayWidget *sunday = page->timeWidget()->dayWidget(0);
    ASSERT_NE(sunday, nullptr);
    EXPECT_FALSE(sunday->cell(0, 15));
    EXPECT_TRUE(sunday->cell(0, 16) && sunday->cell(0, 18));
    EXPECT_FALSE(sunday->cell(0, 19));
}

TEST_F(RecordConfigTest, SdAndUsbBoxesFollowWhatTheDeviceHas)
{
    struct Case
    {
        uint8_t sd, usb;
    };
    open(2, 0, 0, sampleRecord());
    for (const Case c : { Case { 0, 1 }, Case { 1, 0 }, Case { 0, 0 }, Case { 1, 1 } }) {
        SCOPED_TRACE(testing::Message() << "sd " << int(c.sd) << " usb " << int(c.usb));
        reopen(RecordBuilder(sampleRecord()).byte(1, c.sd).byte(2, c.usb).bytes());
        EXPECT_EQ(!child<QCheckBox>("checkBoxEnableSD")->isHidden(), c.sd != 0);
        EXPECT_EQ(!child<QCheckBox>("checkBoxEnableUSB")->isHidden(), c.usb != 0);
    }
}

TEST_F(RecordConfigTest, PreRecordShowsForAnalogChannelsAllOrWhereTheDeviceAllowsIt)
{
    struct Case
    {
        int channel;
        bool digitalAbility;
        bool shown;
    };
    // 4 analog channels (0 to 3) and 4 digital ones (4 to 7).
    for (const Case c : { Case { 1, false, true }, Case { 4, false, false }, Case { 7, false, false },
             Case { 4, true, true }, Case { -1, false, true } }) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " ability " << c.digitalAbility);
        open(4, 4, c.channel, sampleRecord(),
            c.digitalAbility ? std::initializer_list<int> { CRecordConfig::kDigitalPreRecordAbility }
                             : std::initializer_list<int> {});
        EXPECT_EQ(preRecordShown(), c.shown);
        window->onReturnMainPanel();
    }

    // Picking channel 2 on the page after digital channel 5 shows it again.
    open(4, 4, 4, sampleRecord());
    ASSERT_FALSE(preRecordShown());
    child<QComboBox>("comboBoxCho")->setCurrentIndex(1);
    EXPECT_EQ(lastReadChannel(), 1);
    ASSERT_TRUE(answerLast(37, sampleRecord()));
    EXPECT_TRUE(preRecordShown());
}

TEST_F(RecordConfigTest, ChannelListOffersAllOnlyAboveOneChannel)
{
    open(1, 0, 0, sampleRecord());
    EXPECT_EQ(channelItems(), QStringList { "1=0" });

    open(4, 4, 2, sampleRecord());
    EXPECT_EQ(channelItems(),
        QStringList({ "1=0", "2=1", "3=2", "4=3", "5=4", "6=5", "7=6", "8=7", page->tr("ALL") + "=-1" }));
    auto *combo = child<QComboBox>("comboBoxCho");
    EXPECT_EQ(combo->currentIndex(), 2);

    QSignalSpy chosen(page, &CRecordConfig::updateConfigByChannelChanged);
    combo->setCurrentIndex(8);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toLongLong(), login);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), -1);
    // The window binds channel -1 and the page reads for it.
    EXPECT_EQ(lastReadChannel(), -1);
    ASSERT_TRUE(answerLast(37, sampleRecord()));
    EXPECT_EQ(combo->currentData().toInt(), -1);

    // A choice while the page is hidden goes nowhere.
    window->onReturnMainPanel();
    ASSERT_FALSE(page->isVisible());
    combo->setCurrentIndex(3);
    EXPECT_EQ(chosen.size(), 1);
}

TEST_F(RecordConfigTest, ThePlanIsEditableOnlyInAuto)
{
    struct Case
    {
        int mode;
        const char *checked;
        bool planEnabled;
    };
    open(2, 0, 0, sampleRecord());
    for (const Case c : { Case { 0, "radioButtonClosed", false }, Case { 1, "radioButtonManual", false },
             Case { 2, "radioButtonAuto", true } }) {
        SCOPED_TRACE(c.mode);
        reopen(RecordBuilder(sampleRecord()).i32(20, c.mode).bytes());
        EXPECT_TRUE(child<QRadioButton>(c.checked)->isChecked());
        EXPECT_EQ(page->timeWidget()->isEnabled(), c.planEnabled);
    }

    // The buttons set the mode and the plan's state at once.
    child<QRadioButton>("radioButtonClosed")->click();
    EXPECT_FALSE(page->timeWidget()->isEnabled());
    child<QRadioButton>("radioButtonAuto")->click();
    EXPECT_TRUE(page->timeWidget()->isEnabled());
    child<QRadioButton>("radioButtonManual")->click();
    EXPECT_FALSE(page->timeWidget()->isEnabled());
    button(page->tr("Apply"))->click();
    EXPECT_EQ(RecordBuilder(lastSaved()).bytes().mid(20, 4), RecordBuilder(4).i32(0, 1).bytes());
}

TEST_F(RecordConfigTest, AnUnknownModeChangesNoButtonAndGoesBackAsReceived)
{
    open(2, 0, 0, RecordBuilder(sampleRecord()).i32(20, 1).bytes());
    reopen(RecordBuilder(sampleRecord()).i32(20, 3).bytes());
    EXPECT_TRUE(child<QRadioButton>("radioButtonManual")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("radioButtonAuto")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("radioButtonClosed")->isChecked());
    button(page->tr("Apply"))->click();
    EXPECT_EQ(lastSaved().mid(20, 4), RecordBuilder(4).i32(0, 3).bytes());
}

TEST_F(RecordConfigTest, OkRefusesAnEmptyOrZeroRecordLengthAndApplyDoesNot)
{
    struct Case
    {
        const char *typed;
        const char *toastText;
    };
    open(2, 0, 0, sampleRecord());
    auto *length = child<QLineEdit>("lineEditRecordLen");
    for (const Case c : { Case { "", "record length can't empty" }, Case { "0", "record length can't equal zero" } }) {
        SCOPED_TRACE(c.typed);
        length->setText(QString::fromLatin1(c.typed));
        const size_t before = saves().size();
        button(page->tr("OK"))->click();
        EXPECT_EQ(toast(), page->tr(c.toastText));
        EXPECT_EQ(saves().size(), before);
        EXPECT_EQ(window->stack()->currentWidget(), page);

        button(page->tr("Apply"))->click();
        ASSERT_EQ(saves().size(), before + 1);
        EXPECT_EQ(lastSaved().mid(16, 4), RecordBuilder(4).i32(0, 0).bytes());
        EXPECT_EQ(window->stack()->currentWidget(), page);
    }

    // Letters and values beyond the ranges cannot be typed.
    length->clear();
    QTest::keyClicks(length, "1x30");
    EXPECT_EQ(length->text(), "13");
    auto *pre = child<QLineEdit>("lineEditPreRecord");
    pre->clear();
    QTest::keyClicks(pre, "45");
    EXPECT_EQ(pre->text(), "4");

    // A valid length: OK saves and goes back at once.
    length->setText("30");
    const size_t before = saves().size();
    button(page->tr("OK"))->click();
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}

TEST_F(RecordConfigTest, CancelSendsNothingAndTheNextShowReadsAgain)
{
    open(2, 0, 0, sampleRecord());
    child<QRadioButton>("radioButtonManual")->click();
    const int readsBefore = recordReads();
    button(page->tr("Cancel"))->click();
    EXPECT_EQ(window->stack()->currentWidget(), panel);
    EXPECT_TRUE(saves().empty());
    window->onFunctionSelected(31);
    EXPECT_EQ(recordReads(), readsBefore + 1);
    ASSERT_TRUE(answerLast(37, sampleRecord()));
    EXPECT_TRUE(child<QRadioButton>("radioButtonAuto")->isChecked());
}

TEST_F(RecordConfigTest, ASaveChangesOnlyTheFieldsThePageShows)
{
    const QByteArray received = sampleRecord();
    open(2, 0, 0, received);

    // Unchanged: every byte outside the plan goes back as received, and the
    // plan in its normalised form.
    button(page->tr("Apply"))->click();
    QByteArray saved = lastSaved();
    ASSERT_EQ(saved.size(), kLength);
    for (int offset : changedOffsets(received, saved))
        EXPECT_TRUE(offset >= 24 && offset < 1368) << offset;
    RecordBuilder expected(received);
    section(expected, 0, 0, 1, 8, 0, 9, 30, 1); // 08:10-09:50 to 08:00-09:30
    EXPECT_EQ(saved.mid(sectionAt(0, 0), 28), expected.bytes().mid(sectionAt(0, 0), 28));
    EXPECT_EQ(saved.mid(sectionAt(1, 0), 28), received.mid(sectionAt(1, 0), 28));
    EXPECT_EQ(saved.mid(maskAt(1, 0), 4), RecordBuilder(4).i32(0, 3).bytes());

    // Every field the page shows, changed.
    child<QCheckBox>("checkBoxEnableReduce")->setChecked(false);
    child<QCheckBox>("checkBoxEnableSD")->setChecked(false);
    child<QCheckBox>("checkBoxEnableUSB")->setChecked(true);
    child<QLineEdit>("lineEditRecordLen")->setText("45");
    child<QLineEdit>("lineEditPreRecord")->setText("10");
    child<QRadioButton>("radioButtonClosed")->click();
    button(page->tr("Apply"))->click();
    const QByteArray before = saved;
    saved = lastSaved();
    std::set<int> fields;
    for (int i : { 8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 21, 22, 23, 1369, 1370 })
        fields.insert(i);
    for (int offset : changedOffsets(before, saved))
        EXPECT_TRUE(fields.count(offset)) << offset;
    const QByteArray wanted
        = RecordBuilder(before).i32(8, 10).byte(12, 0).i32(16, 45).i32(20, 0).byte(1369, 1).byte(1370, 0).bytes();
    EXPECT_EQ(saved, wanted);
}
