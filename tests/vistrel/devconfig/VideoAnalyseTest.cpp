// The video analysis page in the configuration window, over record 76: the
// alarm linkage controls at base 704 (rows by the counts, PTZ items, masks,
// the week plan), the rule kinds by item data, the delay checks and their
// toasts, the enable cascade and the rule dialogs' results taken back, each
// save compared byte by byte with the record read.
#include "ConfigFrameTestSupport.h"

#include "../ui/TextFits.h"
#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "devconfig/alarm/CAlarmPeriod.h"
#include "devconfig/analysis/AnalysisRuleLayout.h"
#include "devconfig/analysis/CDomeCameraPresetPoint.h"
#include "devconfig/analysis/CRegulationDomeCamera.h"
#include "devconfig/analysis/CRegulationPainting.h"
#include "devconfig/analysis/CRegulationdiagnosis.h"
#include "devconfig/analysis/CVideoAnalyseConfig.h"
#include "ui/CCheckGroupWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

// Drives the video analysis page through its widgets and judges it mainly by the record it sends
// back. A test builds a record with analyseRecord(), open() answers the page's read with it and
// keeps a copy in read, and applied() triggers a save and returns the bytes sent. changed() lists
// the offsets where the two differ, so a test can name the bytes that may move and fail on others.
// Rule and period dialogs go to the replaceable runner, which plays the user's part. Widgets can
// be looked up only after open(), because that sets page.
constexpr int B = CVideoAnalyseConfig::kLinkageBase;
constexpr int kSize = CVideoAnalyseConfig::kLength;

// A record for channel c: N = n1 + n2 channels, A outputs, every kind
// offered, delays 10, the snapshot and PTZ rows offered, and a pattern in the
// bytes no control shows (a write by mistake shows in the diff).
RecordBuilder analyseRecord(int channel = 1, int n1 = 2, int n2 = 2, int outputs = 2, int kind = 0)
{
    RecordBuilder b(kSize);
    // Neighbouring bytes differ by 7 modulo 256, so a block copied to a shifted place shows up as
    // well as a stray write. Byte 3280, for example, starts as 179 (3280 * 7 + 3 = 22963, modulo
    // 256).
    for (int i = 0; i < kSize; ++i)
        b.byte(i, uint8_t(i * 7 + 3));
    // The header, the offered lists and the block get plain values.
    for (int i = 0; i < 700; ++i)
        b.byte(i, 0);
    // The linkage block is 2564 bytes long: from 704 it ends at 3268, where the rule checks set
    // further down begin. The four bytes at 700 lie between the two zeroed spans and keep the
    // pattern until the kind is written there.
    for (int i = B; i < B + 2564; ++i)
        b.byte(i, 0);
    for (int i = B + 516; i < B + 644; ++i)
        b.byte(i, uint8_t(i)); // not touched by the controls
    b.byte(0, 1).byte(1, 1).byte(3, 1).byte(4, 1);
    b.i32(8, n1).i32(12, n2).i32(16, outputs);
    // One byte per channel in each of three lists: whether kind 0, 1 or 2 is offered to that
    // channel. For channel 1 these are bytes 21, 153 and 285. The dome kind is not decided here
    // but by the ability answer in open().
    b.byte(20 + channel, 1).byte(152 + channel, 1).byte(284 + channel, 1);
    b.byte(696, 1).i32(700, kind);
    b.i32(B + 128, 10).i32(B + 644, 30).i32(B + 648, 10);
    // The first byte of the record mask and of the alarm output mask, so channel 1 and output 1
    // are ticked. The matching on bytes at B + 2340 and B + 2343 stay 0 here; a save has to derive
    // them from the masks.
    b.byte(B + 0, 1).byte(B + 388, 1);
    // Every PTZ item: Preset with number 20 + i (beyond N as well).
    for (int i = 0; i < 64; ++i)
        b.i32(B + 652 + 8 * i, 1).i32(B + 656 + 8 * i, 20 + i);
    // The rule checks are stored as exactly 0 or 1. The page writes a check back as 0 or 1, so any
    // other non-zero value would turn up as a difference in a save that changed nothing.
    b.i32(3268, 1).i32(3272, 0).i32(3536, 0).i32(3540, 1);
    return b;
}

class VideoAnalyseTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // The assertions in here end only this function, not the test that calls it. Callers therefore
    // wrap it in ASSERT_NO_FATAL_FAILURE; without that a test would go on with a null or stale
    // page.
    void open(const QByteArray &record, int channel = 1, bool dome = true)
    {
        // A new login for each call, so a second open() in the same test works on another device
        // than the first.
        ++login;
        device(int(login), 0, 0, 4, 0, 0, 2);
        pick(login, channel);
        // The ability answer comes before the page is selected. Its byte 183 is what makes the
        // dome kind appear in the list.
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        ability[183] = dome ? 1 : 0;
        ASSERT_TRUE(answerLast(0, ability));
        window->onFunctionSelected(24);
        page = qobject_cast<CVideoAnalyseConfig *>(window->pageOf(24));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        // The lambda looks up runner when a dialog is due, not now, so a test can assign a new
        // runner after open() and the page uses it at once.
        page->setDialogRunner([this](QWidget *dialog) { runner(dialog); });
        // The baseline for changed(). It stays the record as opened, even after one or more saves.
        read = record;
        ASSERT_TRUE(answerLast(CVideoAnalyseConfig::kConfigId, record));
    }

    template <typename W> W *w(const char *name) const
    {
        W *found = page->findChild<W *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents. A
    // row that sits in a hidden parent but was not hidden itself still counts as shown.
    bool shown(const char *name) const { return !w<QWidget>(name)->isHidden(); }
    QToolButton *button(const QString &text) const
    {
        // The buttons share one object name, so the text tells them apart. The parent check leaves
        // out buttons of the same name and text that sit deeper, inside a child widget of the
        // page.
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text && b->parent() == page)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // The record "Apply" sent, or empty when it sent nothing.
    QByteArray applied()
    {
        const size_t before = saves().size();
        page->onApply();
        // A refused save adds no call, and two calls would be as wrong as none; both come back as
        // an empty array, which callers test with isEmpty().
        if (saves().size() != before + 1)
            return {};
        const ExportCall save = saves().back();
        EXPECT_EQ(save.args.at(2), CVideoAnalyseConfig::kConfigId);
        // Plays the device's success answer with the login and second argument of the call itself,
        // so the page sees this save finished before the next one starts.
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), CVideoAnalyseConfig::kConfigId, 1);
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }
    std::set<int> changed(const QByteArray &sent) const
    {
        const std::vector<int> all = changedOffsets(read, sent);
        return std::set<int>(all.begin(), all.end());
    }
    static int32_t i32(const QByteArray &r, int at) { return analysis_layout::readI32(r.constData(), at); }

    QComboBox *ptzChannel() const { return page->linkage()->ptzChannel(); }

    long login = 700;
    CVideoAnalyseConfig *page = nullptr;
    QByteArray read;
    // By default a dialog returns at once with no result. Replacements often capture a test's
    // locals by reference, so they must not be called once the test body has ended.
    std::function<void(QWidget *)> runner = [](QWidget *) {};
};

// One channel and no outputs hide the tour row and the whole alarm output row; 2 + 2 channels and
// three outputs bring them back with one box per output and one PTZ entry per channel.
TEST_F(VideoAnalyseTest, CountsDecideTheLinkageRows)
{
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord(1, 1, 0, 0).bytes()));
    EXPECT_FALSE(shown("tourFrame"));
    EXPECT_FALSE(shown("labelTour"));
    EXPECT_EQ(w<CCheckGroupWidget>("recordFrame")->buttonCount(), 1);
    EXPECT_EQ(w<CCheckGroupWidget>("snapFrame")->buttonCount(), 1);
    EXPECT_EQ(ptzChannel()->count(), 1);
    for (const char *name :
        { "labelAlarmOut", "alarmOutFrame", "labelDelayAlarmOut", "lineEditAlarmOutDelay", "labelSecondsAlarmOut" })
        EXPECT_FALSE(shown(name)) << name;

    // Without outputs the output delay is neither checked nor rewritten; the
    // mask goes out empty with its on byte 0.
    RecordBuilder noOut = analyseRecord(1, 1, 0, 0);
    // 5 is under the lower limit of 10 and would be refused if there were outputs, so a save that
    // goes through proves the check was skipped.
    noOut.i32(B + 648, 5);
    ASSERT_NO_FATAL_FAILURE(open(noOut.bytes()));
    const QByteArray sent = applied();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(i32(sent, B + 648), 5);
    EXPECT_EQ(sent[B + 388], 0);
    EXPECT_EQ(sent[B + 2343], 0);

    ASSERT_NO_FATAL_FAILURE(open(analyseRecord(1, 2, 2, 3).bytes()));
    EXPECT_TRUE(shown("tourFrame"));
    EXPECT_TRUE(shown("alarmOutFrame"));
    EXPECT_EQ(w<CCheckGroupWidget>("alarmOutFrame")->buttonCount(), 3);
    EXPECT_EQ(ptzChannel()->count(), 4);
}

// A PTZ item is two ints, action then number, 8 bytes apart from the next item. The third channel
// is thus at B + 652 + 16 for its action and B + 656 + 16 for its number.
TEST_F(VideoAnalyseTest, PtzItemsKeepTheirNumbersAndUnknownActions)
{
    RecordBuilder r = analyseRecord();
    r.i32(B + 652 + 16, 1).i32(B + 656 + 16, 5); // channel 3: Preset 5
    r.i32(B + 652 + 24, 7).i32(B + 656 + 24, 9); // channel 4: action 7
    ASSERT_NO_FATAL_FAILURE(open(r.bytes()));
    EXPECT_EQ(ptzChannel()->itemText(2), QStringLiteral("Channel3-Preset-5"));
    // An action the page does not know is shown as None but keeps its number in the text. The save
    // further down must return the 7 itself, not the 0 that None stands for when chosen by hand.
    EXPECT_EQ(ptzChannel()->itemText(3), QStringLiteral("Channel4-None-9"));

    ptzChannel()->setCurrentIndex(2);
    // Choosing None hides the number and drops it from the text, yet the stored number 5 survives
    // the save; only the action becomes 0.
    page->linkage()->ptzAction()->setCurrentIndex(0);
    EXPECT_EQ(ptzChannel()->itemText(2), QStringLiteral("Channel3-None"));
    EXPECT_TRUE(page->linkage()->ptzNumber()->isHidden());

    ptzChannel()->setCurrentIndex(0);
    EXPECT_FALSE(page->linkage()->ptzNumber()->isHidden());
    page->linkage()->ptzNumber()->clear();
    // The entry shows the digits as typed, leading zeros included, while the record receives the
    // number 7.
    QTest::keyClicks(page->linkage()->ptzNumber(), QStringLiteral("007"));
    EXPECT_EQ(ptzChannel()->itemText(0), QStringLiteral("Channel1-Preset-007"));

    const QByteArray sent = applied();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(i32(sent, B + 652 + 16), 0);
    EXPECT_EQ(i32(sent, B + 656 + 16), 5);
    EXPECT_EQ(i32(sent, B + 652), 1);
    EXPECT_EQ(i32(sent, B + 656), 7);
    EXPECT_EQ(i32(sent, B + 652 + 24), 7);
    EXPECT_EQ(i32(sent, B + 656 + 24), 9);
    EXPECT_EQ(sent[B + 2344], 1);
    // Only items 0 and 2 changed, PTZ on, the on bytes the masks give, and
    // the flags; entries beyond N and the untouched span stay as read.
    for (int at : changed(sent)) {
        // One byte is enough for each changed int: the action goes from 1 to 0 and the number from
        // 20 to 7, and in little-endian order only the lowest byte differs.
        const bool expected
            = at == B + 652 + 16 || at == B + 656 || at == B + 2344 || (at >= B + 2340 && at <= B + 2343);
        EXPECT_TRUE(expected) << at;
    }
}

TEST_F(VideoAnalyseTest, WeekPlanOkWritesAtOnceCancelDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord().bytes()));
    Tesra_TimeSection week[7][NET_N_TSECT] {};
    // Day 2 from 8:30 to 17:30. The times lie on half hours because a day bar has 48 cells;
    // WeekPlanTest shows a start at 8:10 coming back as 8:00.
    week[2][0] = { 1, 8, 30, 0, 17, 30, 0 };
    // The week takes 1176 bytes, which is 42 sections of 28 bytes or six for each day. It is
    // compared in the page's own buffer, since the dialog's result is due there before any save.
    const QByteArray before(page->configBuffer() + B + 1164, 1176);
    runner = [&](QWidget *dialog) {
        auto *period = qobject_cast<CAlarmPeriod *>(dialog);
        ASSERT_NE(period, nullptr);
        period->setAlarmPeriod(week, 1);
        period->onbtnCancel();
    };
    page->linkage()->periodButton()->click();
    EXPECT_EQ(QByteArray(page->configBuffer() + B + 1164, 1176), before);

    runner = [&](QWidget *dialog) {
        auto *period = qobject_cast<CAlarmPeriod *>(dialog);
        period->setAlarmPeriod(week, 1);
        period->onbtnOK();
    };
    page->linkage()->periodButton()->click();
    // The dialog's day bars write the week back: the chosen section lands in
    // the block at once.
    const int section = B + 1164 + 28 * (2 * NET_N_TSECT);
    EXPECT_EQ(
        QByteArray(page->configBuffer() + section, 28), QByteArray(reinterpret_cast<const char *>(&week[2][0]), 28));
}

// The list holds only the offered kinds, so a row number says nothing about the kind: Dome Camera
// is row 3 in the first case and row 1 in the second. Selection and saving therefore have to go by
// the item data 0, 1, 2 or 4.
TEST_F(VideoAnalyseTest, KindsAreItemsWithTheirKind)
{
    struct Case
    {
        bool pea, goods, diagnosis, dome;
        int stored;
        QStringList items;
        int selected; // -1: none
    };
    const std::vector<Case> cases = {
        { true, true, true, true, 4, { "Surrounding the alert", "Items care", "Video diagnostic", "Dome Camera" }, 3 },
        { false, true, false, true, 4, { "Items care", "Dome Camera" }, 1 },
        { true, false, true, false, 2, { "Surrounding the alert", "Video diagnostic" }, 1 },
        { true, true, false, true, 2, { "Surrounding the alert", "Items care", "Dome Camera" }, -1 },
        { false, true, true, true, 3, { "Items care", "Video diagnostic", "Dome Camera" }, 2 },
    };
    const int kinds[] = { 0, 1, 2, 4 };
    for (const Case &c : cases) {
        RecordBuilder r = analyseRecord(1, 2, 2, 2, c.stored);
        r.byte(21, c.pea).byte(153, c.goods).byte(285, c.diagnosis);
        ASSERT_NO_FATAL_FAILURE(open(r.bytes(), 1, c.dome));
        auto *list = w<QComboBox>("comboBoxArithmetic");
        QStringList items;
        for (int i = 0; i < list->count(); ++i) {
            items << list->itemText(i);
            const int kind = list->itemData(i).toInt();
            EXPECT_TRUE(std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds));
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(list->currentIndex(), c.selected) << c.stored;
        // Saved by item data; a kind the list cannot show goes back as read.
        const QByteArray sent = applied();
        ASSERT_FALSE(sent.isEmpty());
        // Three outcomes: stored 2 without the diagnosis item selects nothing and stays 2, stored
        // 3 becomes 4, and the other values come back unchanged.
        EXPECT_EQ(i32(sent, 700), c.selected < 0 ? c.stored : (c.stored == 3 ? 4 : c.stored));
        if (c.items.contains("Items care")) {
            list->setCurrentIndex(list->findData(1));
            EXPECT_EQ(i32(applied(), 700), 1);
        }
    }
}

TEST_F(VideoAnalyseTest, DomeKindDisablesTheLinkage)
{
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord(1, 2, 2, 2, 4).bytes()));
    EXPECT_FALSE(shown("checkBoxShowTraces"));
    EXPECT_TRUE(shown("checkBoxDisplayRegulation"));
    EXPECT_FALSE(w<QWidget>("recordFrame")->isEnabled());
    EXPECT_FALSE(w<QWidget>("comboBoxPTZActivitionChannel")->isEnabled());
    EXPECT_FALSE(page->linkage()->periodButton()->isEnabled());
    EXPECT_FALSE(w<QWidget>("lineEditInterval")->isEnabled());
    const QByteArray sent = applied();
    EXPECT_EQ(i32(sent, 700), 4);
    // The int at 5860 still holds pattern bytes, so even turning it into a plain 0 or 1 would be
    // noticed here.
    EXPECT_EQ(i32(sent, 5860), i32(read, 5860));
    EXPECT_EQ(i32(sent, 3268), i32(read, 3268));

    // Choosing another kind brings the linkage back.
    auto *list = w<QComboBox>("comboBoxArithmetic");
    list->setCurrentIndex(list->findData(0));
    EXPECT_TRUE(w<QWidget>("recordFrame")->isEnabled());
    EXPECT_TRUE(shown("checkBoxShowTraces"));
}

// With diagnosis chosen both rule checks are hidden, and a save must leave the four stored check
// values alone instead of writing the state of boxes nobody can see.
TEST_F(VideoAnalyseTest, DiagnosisHidesTheRuleChecksAndAsksNoPicture)
{
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord(1, 2, 2, 2, 2).bytes()));
    EXPECT_FALSE(shown("checkBoxShowTraces"));
    EXPECT_FALSE(shown("checkBoxDisplayRegulation"));
    QSignalSpy pictures(page, &CVideoAnalyseConfig::catchRulePicture);
    QWidget *ran = nullptr;
    runner = [&](QWidget *dialog) { ran = dialog; };
    page->onFunctionChoice();
    EXPECT_EQ(ran, page->diagnosisDialog());
    EXPECT_EQ(pictures.count(), 0);
    const QByteArray sent = applied();
    for (int at : { 3268, 3272, 3536, 3540 })
        EXPECT_EQ(i32(sent, at), i32(read, at)) << at;

    // The tripwire kind asks for a kind-1 picture before its dialog runs.
    auto *list = w<QComboBox>("comboBoxArithmetic");
    list->setCurrentIndex(list->findData(0));
    page->onFunctionChoice();
    // The same spy has counted since before the diagnosis dialog, so a count of 1 also confirms
    // that dialog asked for nothing.
    ASSERT_EQ(pictures.count(), 1);
    EXPECT_EQ(pictures.at(0).at(0).toInt(), 1);
    EXPECT_EQ(ran, page->peaDialog());
}

// The limits themselves pass: a record delay of 10 or 300 is saved, 9 and 301 are refused, and an
// empty field is treated as too small. The output delay has the same lower limit, and 3000 is
// still accepted. Each refused case breaks just one rule, so the toast can come from one check
// only.
TEST_F(VideoAnalyseTest, DelayChecksAndTheirToasts)
{
    struct Case
    {
        const char *out;
        const char *record;
        const char *toast; // null: saved
    };
    const Case cases[] = {
        { "10", "300", nullptr },
        { "3000", "10", nullptr },
        { "9", "100", "The time of intelligentAnalyse delay must be more than the 10!" },
        { "", "100", "The time of intelligentAnalyse delay must be more than the 10!" },
        { "100", "301", "The time of record delay must be less than the 300!" },
        { "100", "9", "The time of record delay must be more than the 10!" },
        { "100", "", "The time of record delay must be more than the 10!" },
    };
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord().bytes()));
    for (const Case &c : cases) {
        page->linkage()->alarmOutDelay()->setText(QString::fromLatin1(c.out));
        page->linkage()->recordDelay()->setText(QString::fromLatin1(c.record));
        // Drops the message of the previous case; otherwise toast() could read an old text and
        // pass without a new one.
        FancyMessageBox::destroyInstance();
        const QByteArray sent = applied();
        if (!c.toast) {
            ASSERT_FALSE(sent.isEmpty()) << c.out << " " << c.record;
            EXPECT_EQ(i32(sent, B + 648), QByteArray(c.out).toInt());
            EXPECT_EQ(i32(sent, B + 128), QByteArray(c.record).toInt());
        } else {
            EXPECT_TRUE(sent.isEmpty()) << c.out << " " << c.record;
            EXPECT_EQ(toast(), QString::fromLatin1(c.toast));
        }
    }
    // "OK" returns to the panel even when a check refuses.
    page->linkage()->recordDelay()->setText(QStringLiteral("5"));
    button(QStringLiteral("OK"))->click();
    EXPECT_NE(window->stack()->currentWidget(), page);
}

// With the enable byte 0 the page can still be saved, left or switched on again, but nothing else
// can be edited. Ticking the box restores the controls without reading the record anew.
TEST_F(VideoAnalyseTest, EnableOffLeavesOnlyTheFourControls)
{
    RecordBuilder r = analyseRecord();
    r.byte(696, 0);
    ASSERT_NO_FATAL_FAILURE(open(r.bytes()));
    for (const QString &text : { QStringLiteral("Apply"), QStringLiteral("OK"), QStringLiteral("Cancel") })
        EXPECT_TRUE(button(text)->isEnabled()) << text.toStdString();
    EXPECT_TRUE(w<QWidget>("checkBoxEnable")->isEnabled());
    for (const char *name :
        { "comboBoxArithmetic", "lineEditInterval", "recordFrame", "comboBoxShowMessage", "checkBoxShowTraces" })
        EXPECT_FALSE(w<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(button(QStringLiteral("Setting"))->isEnabled());
    const QByteArray sent = applied();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent[696], 0);

    w<QCheckBox>("checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(w<QWidget>("comboBoxArithmetic")->isEnabled());
    EXPECT_TRUE(w<QWidget>("recordFrame")->isEnabled());
}

TEST_F(VideoAnalyseTest, UnchangedSaveWritesOnlyWhatThePageOwns)
{
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord().bytes()));
    const QByteArray sent = applied();
    ASSERT_FALSE(sent.isEmpty());
    // Only the on bytes (from the masks), PTZ on and the record's kind-0
    // checks (read as "non-zero", written as 0/1) may change.
    for (int at : changed(sent))
        EXPECT_TRUE((at >= B + 2340 && at <= B + 2344)) << at;
    // The on bytes follow the masks: record and output masks each have a bit set and give 1, while
    // the byte at B + 2341 stays 0.
    EXPECT_EQ(sent[B + 2340], 1);
    EXPECT_EQ(sent[B + 2343], 1);
    EXPECT_EQ(sent[B + 2341], 0);
}

TEST_F(VideoAnalyseTest, RuleDialogResultsLandAtTheirOffsets)
{
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord().bytes()));
    // Tripwire chosen: its block lands at 3356, the area block stays.
    runner = [&](QWidget *dialog) {
        auto *pea = qobject_cast<CRegulationPainting *>(dialog);
        ASSERT_NE(pea, nullptr);
        // The dialog's own rule buffer is filled directly and its signal emitted, as if the user
        // had drawn a rule and confirmed it. The buffer maps to the record from 3268: offset 12
        // lands at 3280, 84 at 3352 and 88 at 3356.
        char *rule = const_cast<char *>(pea->rule());
        analysis_layout::writeI32(rule, 12, 0);
        analysis_layout::writeI32(rule, 84, 1);
        std::memset(rule + 88, 0x5A, 180);
        // These two fills must not arrive. Bytes 16 to 83 are the area block, and the first 12
        // bytes cover the checks at 3268 and 3272, which belong to the page's own boxes.
        std::memset(rule + 16, 0x33, 68);
        std::memset(rule, 0x11, 12);
        Q_EMIT pea->getStrRulePea();
    };
    page->onFunctionChoice();
    // Diagnosis: only its level and scene change are taken.
    auto *list = w<QComboBox>("comboBoxArithmetic");
    list->setCurrentIndex(list->findData(2));
    runner = [&](QWidget *dialog) {
        auto *avd = qobject_cast<CRegulationdiagnosis *>(dialog);
        ASSERT_NE(avd, nullptr);
        char *rule = const_cast<char *>(avd->rule());
        // All 40 bytes are overwritten so that taking more than the two expected ints, at 5780 and
        // 5808, shows up as a difference.
        std::memset(rule, 0x22, 40);
        Q_EMIT avd->getStrRuleAVD();
    };
    page->onFunctionChoice();
    // Back to the kind the record was read with, so the kind at 700 does not count as a change.
    list->setCurrentIndex(list->findData(0));

    const QByteArray sent = applied();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(i32(sent, 3280), 0);
    EXPECT_EQ(i32(sent, 3352), 1);
    for (int at : changed(sent)) {
        const bool expected = (at >= 3280 && at < 3284) || (at >= 3352 && at < 3356 + 180) || (at >= 5780 && at < 5784)
            || (at >= 5808 && at < 5812) || (at >= B + 2340 && at <= B + 2344);
        EXPECT_TRUE(expected) << at;
    }
    EXPECT_EQ(sent.mid(3356, 180), QByteArray(180, 0x5A));
    EXPECT_EQ(i32(sent, 5780), 0x22222222);
    EXPECT_EQ(i32(sent, 5808), 0x22222222);
}

} // namespace

namespace {

// The dome dialog returns two separate pieces: its rule, 320 bytes from 5864 up to 6184, and the
// shelter entry of the opened channel. The bytes between 6184 and the shelter list at 6248 must
// stay as read.
TEST_F(VideoAnalyseTest, DomeResultTakesItsSpanAndTheChannelsShelter)
{
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord(1, 2, 2, 2, 4).bytes()));
    QSignalSpy pictures(page, &CVideoAnalyseConfig::catchRulePicture);
    runner = [&](QWidget *dialog) {
        auto *dome = qobject_cast<CRegulationDomeCamera *>(dialog);
        ASSERT_NE(dome, nullptr);
        std::memset(const_cast<char *>(dome->domeRule()), 0x44, CRegulationDomeCamera::kRuleSize);
        std::memset(const_cast<char *>(dome->shelterEntry()), 0x55, CDomeCameraPresetPoint::kEntrySize);
        Q_EMIT dome->getStrRuleBCT();
    };
    page->onFunctionChoice();
    EXPECT_EQ(pictures.count(), 0); // the dome dialog asks for its own picture
    const QByteArray sent = applied();
    ASSERT_FALSE(sent.isEmpty());
    // Shelter entries are 124 bytes each and indexed by the channel number, so channel 1 has the
    // one at 6372. An entry written for another channel would fall outside the allowed range.
    const int shelter = 6248 + 124 * 1;
    for (int at : changed(sent)) {
        const bool expected
            = (at >= 5864 && at < 6184) || (at >= shelter && at < shelter + 124) || (at >= B + 2340 && at <= B + 2344);
        EXPECT_TRUE(expected) << at;
    }
    EXPECT_EQ(sent.mid(5864, 320), QByteArray(320, 0x44));
    EXPECT_EQ(sent.mid(shelter, 124), QByteArray(124, 0x55));
}

} // namespace

TEST_F(VideoAnalyseTest, TheKindsShowWhole)
{
    CProgramFont font;
    ASSERT_NO_FATAL_FAILURE(open(analyseRecord().bytes(), 1, true));
    // Pending events and the layout are worked off first, so the width measured below is the final
    // one and not that of a half-arranged page.
    QApplication::processEvents();
    page->layout()->activate();
    auto *kinds = w<QComboBox>("comboBoxArithmetic");
    // The record and the ability offer all four kinds; with fewer items the longest text might be
    // absent and the width check would prove less.
    ASSERT_EQ(kinds->count(), 4);
    EXPECT_GE(ComboTextRoom(kinds), WidestItemWidth(kinds));
}
