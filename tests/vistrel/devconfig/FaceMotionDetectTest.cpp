// The face-motion detection page in the configuration window, over record
// 344: which rows the record and the device type show, the alarm sound items
// by the beep ability and the device type's voice list, what a save writes
// for beep, voice and voice id, the custom voice button, and the bytes a
// save may change (compared byte by byte with the record read).
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "devconfig/alarm/CSetSoundPlayType.h"
#include "devconfig/smart/CFaceMotionDetectConfig.h"
#include "ui/CCheckGroupWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStackedLayout>
#include <QToolButton>

#include <set>

namespace {

constexpr int kSize = CFaceMotionDetectConfig::kLength;
constexpr int B = CFaceMotionDetectConfig::kLinkageBase;
constexpr int kTourMask = 204;
constexpr int kPtz = 724;
constexpr int kTourOn = 2413;
constexpr int kPtzOn = 2416;
constexpr int kBeep = 2420;
constexpr int kVoice = 2421;
constexpr int kVoiceId = 2624;
constexpr int kListA = 2636;
constexpr int kListB = 18240;
constexpr int kEntry = 156;
constexpr int kAsRead = 1000; // an expected byte or id: the record's own

struct Voice
{
    int32_t id;
    const char *name;
};

// A record with N = n1 + n2 channels, every linkage offered, PTZ on, and a
// pattern in the bytes the page has no control for (a stray write shows in
// the diff).
RecordBuilder faceRecord(int n1 = 2, int n2 = 2)
{
    RecordBuilder b(kSize);
    for (int i = 0; i < kSize; ++i)
        b.byte(i, uint8_t(i * 7 + 3));
    for (int i = 0; i < 24; ++i)
        b.byte(i, 0);
    for (int i = B; i < B + 2564; ++i)
        b.byte(i, 0);
    for (int i = B + 516; i < B + 644; ++i)
        b.byte(i, uint8_t(i)); // the block's bytes no page touches
    b.byte(0, 1).byte(4, 1).byte(5, 1).i32(8, n1).i32(12, n2).byte(20, 1);
    b.byte(kPtzOn, 1);
    b.i32(kListA, 0).i32(kListB, 0);
    return b;
}

void putList(RecordBuilder &b, int at, std::initializer_list<Voice> voices)
{
    b.i32(at, int32_t(voices.size()));
    int i = 0;
    for (const Voice &v : voices) {
        b.i32(at + 4 + kEntry * i, v.id).text(at + 8 + kEntry * i, v.name, 152);
        ++i;
    }
}

class FaceMotionDetectTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // A fresh device of `type` bound at `channel`, its ability record with
    // byte 105 (no beep) as given, function 25 shown and answered.
    void open(const QByteArray &record, int type = 0, bool noBeep = false, int channel = 1)
    {
        ++login;
        device(int(login), type, 0, 4);
        pick(login, channel);
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        ability[105] = noBeep ? 1 : 0;
        ASSERT_TRUE(answerLast(0, ability));
        window->onFunctionSelected(25);
        page = qobject_cast<CFaceMotionDetectConfig *>(window->pageOf(25));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        page->setDialogRunner([this](QWidget *dialog) { dialogsRun.push_back(dialog); });
        read = record;
        ASSERT_TRUE(answerLast(CFaceMotionDetectConfig::kConfigId, record));
    }

    // The page shown again for the same device: a new read and its answer.
    void reopen(const QByteArray &record)
    {
        window->onReturnMainPanel();
        window->onFunctionSelected(25);
        read = record;
        ASSERT_TRUE(answerLast(CFaceMotionDetectConfig::kConfigId, record));
    }

    template <typename W = QWidget> W *w(const char *name) const
    {
        W *found = page->findChild<W *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const char *name) const { return w(name)->isVisibleTo(page); }
    QComboBox *sound() const { return w<QComboBox>("comboBoxAlarmSound"); }
    QComboBox *files() const { return w<QComboBox>("comboBoxSoundPlayType"); }
    QToolButton *setSound() const
    {
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == QLatin1String("Setting") && b != page->linkage()->periodButton())
                return b;
        }
        ADD_FAILURE() << "no sound Setting button";
        return nullptr;
    }
    static QStringList items(const QComboBox *box)
    {
        QStringList all;
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i);
        return all;
    }

    // The record "Apply" sent, or empty when it sent nothing.
    QByteArray applied()
    {
        const size_t before = saves().size();
        page->onApply();
        if (saves().size() != before + 1)
            return {};
        const ExportCall save = saves().back();
        EXPECT_EQ(save.args.at(2), CFaceMotionDetectConfig::kConfigId);
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), CFaceMotionDetectConfig::kConfigId, 1);
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }
    std::set<int> changed(const QByteArray &sent) const
    {
        const std::vector<int> all = changedOffsets(read, sent);
        return std::set<int>(all.begin(), all.end());
    }
    static int32_t i32(const QByteArray &r, int at)
    {
        int32_t v = 0;
        std::memcpy(&v, r.constData() + at, 4);
        return v;
    }

    long login = 900;
    CFaceMotionDetectConfig *page = nullptr;
    QByteArray read;
    std::vector<QWidget *> dialogsRun;
};

TEST_F(FaceMotionDetectTest, RecordAndDeviceTypeDecideTheRows)
{
    struct Case
    {
        bool phone, ptz, log;
        int type;
        int n1, n2;
    };
    const Case cases[] = {
        { true, true, true, 0, 2, 2 },
        { false, false, false, 2, 1, 0 },
        { true, false, true, 2, 0, 2 },
        { false, true, false, 1, 1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.phone << c.ptz << c.log << " type " << c.type << " N " << c.n1 + c.n2);
        RecordBuilder r = faceRecord(c.n1, c.n2);
        r.byte(0, c.phone).byte(4, c.ptz).byte(5, c.log).byte(3, 1); // byte 3 (FTP elsewhere) shows nothing
        ASSERT_NO_FATAL_FAILURE(open(r.bytes(), c.type));
        EXPECT_EQ(shown("comboBoxPhoneReport"), c.phone);
        EXPECT_EQ(shown("labelPhoneReport"), c.phone);
        for (const char *name : { "labelPTZActivation", "comboBoxPTZActivitionChannel", "comboBoxPTZActionOpr" })
            EXPECT_EQ(shown(name), c.ptz) << name;
        EXPECT_EQ(shown("comboBoxWriteLog"), c.log);
        EXPECT_EQ(shown("comboBoxShowMessage"), c.type != 2);
        EXPECT_TRUE(shown("comboBoxSendEmail"));
        EXPECT_FALSE(shown("comboBoxFTP"));
        EXPECT_FALSE(shown("labelFTP"));
        const int n = c.n1 + c.n2;
        EXPECT_EQ(shown("tourFrame"), n > 1);
        EXPECT_EQ(shown("labelTour"), n > 1);
        EXPECT_EQ(w<CCheckGroupWidget>("tourFrame")->buttonCount(), n);
        EXPECT_EQ(page->linkage()->ptzChannel()->count(), n);
        // The record has no record, output or snapshot rows, nor a buzzer
        // switch of the linkage (its beep is the alarm sound's).
        for (const char *name : { "recordFrame", "lineEditRecordDelay", "alarmOutFrame", "lineEditAlarmOutDelay",
                 "snapFrame", "comboBoxBuzzer" })
            EXPECT_FALSE(shown(name)) << name;
        EXPECT_TRUE(page->isEnabled());
    }
}

TEST_F(FaceMotionDetectTest, SoundItemsFollowBeepAbilityVoiceFlagAndList)
{
    // The voice flag and list are byte 6 and list A for device type 2, byte
    // 7 and list B for the others; the other pair is set to the opposite to
    // show it is not read.
    struct Case
    {
        bool noBeep;
        int type;
        bool flag;
        int listCount; // 0 or 2 entries in the list of the type
        bool beepOn, voiceOn;
        QStringList items;
        int current;
        bool rowShown;
        bool filesShown;
    };
    const QStringList offBeepVoice { "OFF", "Beep", "Voice" };
    const Case cases[] = {
        { false, 0, true, 2, false, true, offBeepVoice, 2, true, true },
        { false, 2, true, 2, true, true, offBeepVoice, 1, true, false },
        { false, 0, true, 0, false, true, { "OFF", "Beep" }, 0, true, false },
        { false, 2, false, 2, true, false, { "OFF", "Beep" }, 1, true, false },
        { true, 0, true, 2, false, true, { "OFF", "Voice" }, 1, true, true },
        { true, 2, true, 0, true, true, { "OFF" }, 0, true, false },
        { true, 0, false, 2, true, true, { "OFF" }, 0, false, false },
        { true, 2, true, 2, false, false, { "OFF", "Voice" }, 0, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "noBeep " << c.noBeep << " type " << c.type << " flag " << c.flag
                                        << " count " << c.listCount);
        RecordBuilder r = faceRecord();
        const bool type2 = c.type == 2;
        r.byte(type2 ? 6 : 7, c.flag).byte(type2 ? 7 : 6, !c.flag);
        const int own = type2 ? kListA : kListB;
        const int other = type2 ? kListB : kListA;
        if (c.listCount > 0)
            putList(r, own, { { 1, "Alarm" }, { 550, "Custom" } });
        else
            r.i32(own, 0);
        putList(r, other, { { 7, "Other" }, { 8, "Other2" }, { 9, "Other3" } });
        r.byte(kBeep, c.beepOn).byte(kVoice, c.voiceOn).i32(kVoiceId, 550);
        ASSERT_NO_FATAL_FAILURE(open(r.bytes(), c.type, c.noBeep));
        EXPECT_EQ(items(sound()), c.items);
        EXPECT_EQ(sound()->currentIndex(), c.current);
        EXPECT_EQ(shown("comboBoxAlarmSound"), c.rowShown);
        EXPECT_EQ(shown("labelAlarmSound"), c.rowShown);
        EXPECT_EQ(shown("comboBoxSoundPlayType"), c.filesShown);
        EXPECT_EQ(shown("labelSoundPlayType"), c.filesShown);
        if (c.items.contains("Voice")) {
            EXPECT_EQ(items(files()), (QStringList { "Alarm", "Custom" }));
            EXPECT_EQ(files()->currentData().toInt(), 550);
        }
    }
}

TEST_F(FaceMotionDetectTest, StoredVoiceIdSelectsTheLastMatchOrTheFirstEntry)
{
    RecordBuilder r = faceRecord();
    r.byte(7, 1).byte(kVoice, 1).i32(kVoiceId, 5);
    putList(r, kListB, { { 1, "A" }, { 5, "B" }, { 2, "C" }, { 5, "D" } });
    ASSERT_NO_FATAL_FAILURE(open(r.bytes()));
    EXPECT_EQ(files()->currentIndex(), 3);

    r.i32(kVoiceId, 42);
    ASSERT_NO_FATAL_FAILURE(open(r.bytes()));
    EXPECT_EQ(files()->currentIndex(), 0);
}

TEST_F(FaceMotionDetectTest, SaveWritesBeepVoiceAndVoiceId)
{
    struct Case
    {
        bool noBeep;
        bool flag;
        int stored; // the record's voice id
        int choose; // Alarm Sound index chosen
        int pick; // sound file picked by the operator, -1 none
        int beep, voice, id; // expected bytes; kAsRead: as read
    };
    // List: 1 "Alarm", 550 "Custom", -2 "Record"; the record has beep 1,
    // voice 1.
    const Case cases[] = {
        { false, true, 550, 0, -1, 0, 0, 550 },
        { false, true, 550, 1, -1, 1, 0, 550 },
        { false, true, 550, 2, -1, 0, 1, 550 },
        { false, true, 550, 2, 2, 0, 1, -2 },
        { false, true, 1, 1, 0, 1, 0, 1 },
        { true, true, 550, 1, 0, 0, 1, 1 },
        { true, true, 550, 0, -1, 0, 0, 550 },
        // An id the list cannot show goes back unless the operator picks.
        { false, true, 77, 2, -1, 0, 1, 77 },
        { false, true, 77, 2, 0, 0, 1, 1 },
        // No voice flag: voice and id as read.
        { false, false, 550, 0, -1, 0, kAsRead, kAsRead },
        { false, false, 550, 1, -1, 1, kAsRead, kAsRead },
        // Neither beep nor voice offered: the hidden row writes nothing.
        { true, false, 550, 0, -1, kAsRead, kAsRead, kAsRead },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "noBeep " << c.noBeep << " flag " << c.flag << " stored " << c.stored
                                        << " choose " << c.choose << " pick " << c.pick);
        RecordBuilder r = faceRecord();
        r.byte(7, c.flag).byte(kBeep, 1).byte(kVoice, 1).i32(kVoiceId, c.stored);
        putList(r, kListB, { { 1, "Alarm" }, { 550, "Custom" }, { -2, "Record" } });
        ASSERT_NO_FATAL_FAILURE(open(r.bytes(), 0, c.noBeep));
        sound()->setCurrentIndex(c.choose);
        if (c.pick >= 0) {
            files()->setCurrentIndex(c.pick);
            Q_EMIT files()->activated(c.pick);
        }
        const QByteArray sent = applied();
        ASSERT_EQ(sent.size(), kSize);
        EXPECT_EQ(int(sent[kBeep]), c.beep == kAsRead ? int(read[kBeep]) : c.beep);
        EXPECT_EQ(int(sent[kVoice]), c.voice == kAsRead ? int(read[kVoice]) : c.voice);
        EXPECT_EQ(i32(sent, kVoiceId), c.id == kAsRead ? i32(read, kVoiceId) : c.id);
    }
}

// With the voice flag set and an empty list the stored voice id goes back,
// not the id an earlier device left in the sound file combo.
TEST_F(FaceMotionDetectTest, EmptyVoiceListKeepsTheStoredIdNotAnEarlierDevices)
{
    RecordBuilder first = faceRecord();
    first.byte(7, 1).byte(kVoice, 1).i32(kVoiceId, 550);
    putList(first, kListB, { { 1, "Alarm" }, { 550, "Custom" } });
    ASSERT_NO_FATAL_FAILURE(open(first.bytes()));
    ASSERT_EQ(files()->currentData().toInt(), 550);

    RecordBuilder second = faceRecord();
    second.byte(7, 1).byte(kBeep, 1).byte(kVoice, 0).i32(kVoiceId, 33);
    ASSERT_NO_FATAL_FAILURE(open(second.bytes()));
    EXPECT_EQ(items(sound()), (QStringList { "OFF", "Beep" }));
    EXPECT_FALSE(shown("comboBoxSoundPlayType"));
    for (int choose : { 1, 0 }) {
        sound()->setCurrentIndex(choose);
        const QByteArray sent = applied();
        ASSERT_EQ(sent.size(), kSize);
        EXPECT_EQ(i32(sent, kVoiceId), 33) << choose;
        EXPECT_EQ(int(sent[kVoice]), 0);
        EXPECT_EQ(int(sent[kBeep]), choose);
    }
}

TEST_F(FaceMotionDetectTest, SettingShowsForCustomVoicesAndOpensTheVoiceDialog)
{
    RecordBuilder r = faceRecord();
    r.byte(7, 1).byte(kVoice, 1).i32(kVoiceId, 1);
    putList(r, kListB, { { 1, "Alarm" }, { 550, "Custom" }, { -2, "Record" }, { 3, "Bell" } });
    ASSERT_NO_FATAL_FAILURE(open(r.bytes(), 0, false, 2));
    ASSERT_EQ(sound()->currentIndex(), 2);
    const int expectShown[] = { 0, 1, 1, 0 };
    for (int i = 0; i < 4; ++i) {
        files()->setCurrentIndex(i);
        EXPECT_EQ(setSound()->isVisibleTo(page), expectShown[i] != 0) << i;
    }
    // Beep hides the whole sound file row; Voice brings "Setting" back for
    // the entry shown.
    files()->setCurrentIndex(2);
    sound()->setCurrentIndex(1);
    EXPECT_FALSE(setSound()->isVisibleTo(page));
    EXPECT_FALSE(shown("comboBoxSoundPlayType"));
    sound()->setCurrentIndex(2);
    EXPECT_TRUE(setSound()->isVisibleTo(page));

    // A new answer hides it until a sound slot shows it again.
    r.i32(kVoiceId, 3);
    ASSERT_NO_FATAL_FAILURE(reopen(r.bytes()));
    EXPECT_FALSE(setSound()->isVisibleTo(page));

    // The dialog is made once and told the device, the page's channel and
    // whether the device is of type 2 (its send names the channel only then
    // not).
    files()->setCurrentIndex(1);
    setSound()->click();
    setSound()->click();
    ASSERT_EQ(dialogsRun.size(), 2u);
    EXPECT_EQ(dialogsRun[0], dialogsRun[1]);
    CSetSoundPlayType *dialog = page->linkage()->soundDialog();
    ASSERT_EQ(dialogsRun[0], dialog);
    CExportRecorder::ClearCalls();
    dialog->on_btnSend_clicked();
    std::vector<ExportCall> sends = CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfig");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].args.at(0), login);
    EXPECT_EQ(sends[0].args.at(1), 2);
    EXPECT_EQ(sends[0].args.at(2), CSetSoundPlayType::kVoiceCommand);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(sends[0].bytes.data()), int(sends[0].bytes.size())),
        QByteArray("[2]"));

    ASSERT_NO_FATAL_FAILURE(open(r.bytes(), 2, false, 3));
    putList(r, kListA, { { -2, "Record" } });
    r.byte(6, 1).i32(kVoiceId, -2);
    ASSERT_NO_FATAL_FAILURE(reopen(r.bytes()));
    ASSERT_TRUE(setSound()->isVisibleTo(page));
    setSound()->click();
    CExportRecorder::ClearCalls();
    page->linkage()->soundDialog()->on_btnSend_clicked();
    sends = CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfig");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].args.at(0), login);
    EXPECT_EQ(sends[0].args.at(1), 3);
    EXPECT_TRUE(sends[0].bytes.empty());
}

TEST_F(FaceMotionDetectTest, ApplyChangesOnlyTheEditedFields)
{
    RecordBuilder r = faceRecord(3, 1);
    r.byte(7, 1).i32(kVoiceId, 1);
    putList(r, kListB, { { 1, "Alarm" }, { 550, "Custom" } });
    // Snapshot mask and on byte of the block: not this page's.
    r.byte(B + 260, 1).byte(B + 262, 5).byte(B + 2342, 1);
    r.i32(kPtz + 8, 1).i32(kPtz + 12, 4);
    ASSERT_NO_FATAL_FAILURE(open(r.bytes()));

    // Unchanged, the record goes back as read.
    QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_TRUE(changed(sent).empty());

    // A voice, a tour button, a switch and Enable off: only their bytes.
    sound()->setCurrentIndex(2);
    files()->setCurrentIndex(1);
    Q_EMIT files()->activated(1);
    w<QComboBox>("comboBoxSendEmail")->setCurrentIndex(1);
    for (QToolButton *b : w<CCheckGroupWidget>("tourFrame")->findChildren<QToolButton *>(QStringLiteral("CheckButton")))
        if (b->text() == QLatin1String("2"))
            b->click();
    w<QCheckBox>("checkBoxEnable")->setChecked(false);
    sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    const std::set<int> expected = { 20, kTourMask + 1, kTourOn, 2418, kVoice, kVoiceId, kVoiceId + 1 };
    EXPECT_EQ(changed(sent), expected);
    EXPECT_EQ(int(sent[kVoice]), 1);
    EXPECT_EQ(i32(sent, kVoiceId), 550);
}

TEST_F(FaceMotionDetectTest, EnableDecidesWhatCanBeEdited)
{
    RecordBuilder r = faceRecord();
    r.byte(7, 1).byte(kVoice, 1).i32(kVoiceId, 1);
    putList(r, kListB, { { 1, "Alarm" } });
    ASSERT_NO_FATAL_FAILURE(open(r.bytes()));
    auto *enable = w<QCheckBox>("checkBoxEnable");
    EXPECT_TRUE(files()->isEnabled());
    enable->setChecked(false);
    for (QWidget *c : { static_cast<QWidget *>(sound()), static_cast<QWidget *>(files()),
             static_cast<QWidget *>(page->linkage()->periodButton()), w("tourFrame"), w("comboBoxSendEmail"),
             w("comboBoxPTZActivitionChannel") })
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
        if (b->parent() == page && (b->text() == "Apply" || b->text() == "OK" || b->text() == "Cancel"))
            EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    }
    EXPECT_TRUE(enable->isEnabled());
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(int(sent[20]), 0);

    enable->setChecked(true);
    EXPECT_TRUE(files()->isEnabled());
    EXPECT_TRUE(sound()->isEnabled());
}

TEST_F(FaceMotionDetectTest, AnswersOfAnotherRecordDeviceOrChannelAreIgnored)
{
    RecordBuilder r = faceRecord();
    r.byte(0, 0);
    ASSERT_NO_FATAL_FAILURE(open(r.bytes()));
    ASSERT_FALSE(shown("comboBoxPhoneReport"));
    char *buffer = page->configBuffer();
    buffer[0] = 1;
    page->onUpdateConfig(343, login, 1, buffer, 1);
    page->onUpdateConfig(CFaceMotionDetectConfig::kConfigId, login + 1, 1, buffer, 1);
    page->onUpdateConfig(CFaceMotionDetectConfig::kConfigId, login, 0, buffer, 1);
    EXPECT_FALSE(shown("comboBoxPhoneReport"));
    page->onUpdateConfig(CFaceMotionDetectConfig::kConfigId, login, 1, buffer, 1);
    EXPECT_TRUE(shown("comboBoxPhoneReport"));

    // OK saves and returns to the panel; Cancel returns without a save.
    const size_t before = saves().size();
    page->onOK();
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_NE(window->stack()->currentWidget(), page);
    window->onFunctionSelected(25);
    ASSERT_TRUE(answerLast(CFaceMotionDetectConfig::kConfigId, r.bytes()));
    for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
        if (b->text() == "Cancel")
            b->click();
    }
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_NE(window->stack()->currentWidget(), page);
}

TEST_F(FaceMotionDetectTest, AFailedReadCannotBeSaved)
{
    ASSERT_NO_FATAL_FAILURE(open(faceRecord().bytes()));
    window->onReturnMainPanel();
    window->onFunctionSelected(25);
    ASSERT_TRUE(answerLast(CFaceMotionDetectConfig::kConfigId, QByteArray(), -1));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Face Detect Get Config"))) << toast().toStdString();
    // The buffer still holds the enabled record: the linkage stays editable,
    // but nothing can be sent.
    EXPECT_FALSE(w("checkBoxEnable")->isEnabled());
    EXPECT_TRUE(w("comboBoxSendEmail")->isEnabled());
    for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
        if (b->parent() != page)
            continue;
        if (b->text() == "Apply" || b->text() == "OK")
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        if (b->text() == "Cancel")
            EXPECT_TRUE(b->isEnabled());
    }
}

} // namespace
