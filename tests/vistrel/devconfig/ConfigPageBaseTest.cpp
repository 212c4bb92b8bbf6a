// The configuration page base: its record buffer, its connections to the
// window however often it is shown, the spinner, the toasts of failed reads
// and of save results, no save while an answer is due, and the helpers the
// pages share.
#include "ConfigFrameTestSupport.h"

#include "core/CGlobalLogic.h"

#include <QComboBox>
#include <QSignalSpy>

namespace {

// A page of the base with a chosen config id that counts its answers.
class CountingPage : public CConfigPageBase
{
public:
    CountingPage(int id, int length, QWidget *parent = nullptr, RecordKept kept = RecordKept::Always)
        : CConfigPageBase(parent)
    {
        setConfigBuffer(id, &record, length, kept);
    }
    void onUpdateConfig(int cmd, long login, int channel, char *data, int ok) override
    {
        if (cmd == configId())
            ++answers;
        if (isForThisPage(cmd, login, channel))
            ++taken;
        CConfigPageBase::onUpdateConfig(cmd, login, channel, data, ok);
    }
    char *record = nullptr;
    int answers = 0;
    int taken = 0; // the answers the page's own filter let in
};

class ConfigPageBaseTest : public ConfigFrameTest
{
protected:
    // Binds device 1 (4 analog channels) at a channel.
    void bind(int channel)
    {
        device(1, 0, 0, 4);
        pick(1, channel);
    }
};

} // namespace

TEST_F(ConfigPageBaseTest, TheRecordBufferAndTheSharedHelpers)
{
    CConfigPageBase page;
    page.setConfigBuffer<char>(41, nullptr, 100);
    EXPECT_EQ(page.configId(), 0);
    EXPECT_EQ(page.configBuffer(), nullptr);
    EXPECT_EQ(page.configLength(), 0);
    char *record = nullptr;
    page.setConfigBuffer(41, &record, 100);
    EXPECT_EQ(record, page.configBuffer());
    EXPECT_EQ(page.configLength(), 100);
    EXPECT_EQ(QByteArray(record, 100), QByteArray(100, '\0'));

    EXPECT_EQ(swapByteOrder32(1), 1 << 24);
    EXPECT_EQ(swapByteOrder32(swapByteOrder32(0x0A0B0C0D)), 0x0A0B0C0D);

    QComboBox combo;
    EXPECT_EQ(CConfigPageBase::setComboCurrentByData(3, &combo), -1);
    EXPECT_EQ(combo.currentIndex(), -1);
    for (int i = 0; i < 130; ++i)
        combo.addItem(QString::number(i), i % 2 ? 1 : 0);
    uint8_t mask[129];
    std::memset(mask, 0x7F, sizeof mask);
    EXPECT_TRUE(CConfigPageBase::readComboItemMask(mask, &combo));
    EXPECT_EQ(mask[0], 0);
    EXPECT_EQ(mask[127], 1);
    EXPECT_EQ(mask[128], 0x7F); // the 129th item is not read, nor its byte written
    EXPECT_FALSE(CConfigPageBase::readComboItemMask(mask, nullptr));
    EXPECT_EQ(mask[1], 0);
    combo.setCurrentIndex(5);
    EXPECT_EQ(CConfigPageBase::setComboCurrentByData(7, &combo), -1);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(CConfigPageBase::setComboCurrentByData(1, &combo), 1);
    EXPECT_EQ(CConfigPageBase::comboCurrentData(&combo), 1);
    EXPECT_EQ(CConfigPageBase::setComboCurrentByDataText(QStringLiteral("1"), &combo), 1);
}

TEST_F(ConfigPageBaseTest, ThreeShowsMakeOneConnectionAndOneAnswerOneUpdate)
{
    bind(1);
    CountingPage page(18, 472);
    page.resize(300, 200);
    for (int i = 0; i < 3; ++i) {
        page.show();
        page.hide();
    }
    page.show();
    EXPECT_FALSE(page.isEnabled());
    EXPECT_TRUE(page.isWaiting());
    ASSERT_TRUE(answerLast(18, RecordBuilder(472).i32(0, 5).bytes()));
    EXPECT_EQ(page.answers, 1);
    EXPECT_TRUE(page.isEnabled());
    EXPECT_EQ(*reinterpret_cast<int32_t *>(page.record), 5);
}

TEST_F(ConfigPageBaseTest, AHiddenPageLetsGoOfItsRecordAndReadsItAgainWhenShown)
{
    bind(1);
    QWidget holder;
    holder.resize(300, 200);
    auto *page = new CountingPage(18, 472, &holder, CConfigPageBase::RecordKept::WhileShown);
    // Never shown yet: no record is held.
    EXPECT_EQ(page->record, nullptr);
    EXPECT_FALSE(page->holdsRecord());
    EXPECT_EQ(page->configLength(), 472);
    holder.show();
    ASSERT_NE(page->record, nullptr);
    ASSERT_TRUE(answerLast(18, RecordBuilder(472).i32(0, 5).bytes()));
    EXPECT_EQ(*reinterpret_cast<int32_t *>(page->record), 5);

    // Hidden and shown in one go (the window's re-read): nothing is freed.
    char *before = page->record;
    holder.hide();
    holder.show();
    QApplication::processEvents();
    EXPECT_EQ(page->record, before);
    ASSERT_TRUE(answerLast(18, RecordBuilder(472).i32(0, 6).bytes()));

    // Hidden: the record goes, and an answer for another page of the same
    // config id is not taken. A page that keeps its record still takes it.
    holder.hide();
    QApplication::processEvents();
    EXPECT_EQ(page->record, nullptr);
    EXPECT_FALSE(page->holdsRecord());
    {
        CountingPage kept(18, 472);
        kept.resize(300, 200);
        kept.show();
        const int taken = page->taken;
        ASSERT_TRUE(answerLast(18, RecordBuilder(472).i32(0, 7).bytes()));
        EXPECT_EQ(page->taken, taken);
        EXPECT_EQ(kept.taken, 1);
        kept.hide();
        QApplication::processEvents();
        EXPECT_EQ(*reinterpret_cast<int32_t *>(kept.record), 7);
    }

    // Shown again: a zeroed record of the same length, read afresh.
    const size_t readsBefore = reads().size();
    holder.show();
    ASSERT_NE(page->record, nullptr);
    EXPECT_EQ(page->configLength(), 472);
    EXPECT_EQ(QByteArray(page->record, 472), QByteArray(472, '\0'));
    EXPECT_EQ(reads().size(), readsBefore + 1);
    EXPECT_TRUE(page->isWaiting());

    // Hidden with that read out: the read is dropped and the record freed;
    // its late answer writes nowhere and reaches no page.
    holder.hide();
    QApplication::processEvents();
    EXPECT_EQ(page->record, nullptr);
    const int answers = page->answers;
    ASSERT_TRUE(answerLast(18, RecordBuilder(472).i32(0, 8).bytes()));
    EXPECT_EQ(page->answers, answers);
    holder.show();
    ASSERT_TRUE(answerLast(18, RecordBuilder(472).i32(0, 9).bytes()));
    EXPECT_EQ(*reinterpret_cast<int32_t *>(page->record), 9);
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(ConfigPageBaseTest, TheAbilityAndSecurityQuestionPagesWaitWithoutASpinner)
{
    bind(-1);
    for (int id : { 0, 75, 18 }) {
        CountingPage page(id, 16);
        page.resize(300, 200);
        page.show();
        QApplication::processEvents();
        EXPECT_FALSE(page.isEnabled()) << id;
        EXPECT_EQ(page.overlay()->isVisible(), id == 18) << id;
    }
}

TEST_F(ConfigPageBaseTest, ToastsOfFailedReadsAndSaveResults)
{
    struct Case
    {
        int id;
        int channel;
        bool save;
        int result;
        QString text;
    } cases[] = {
        { 41, 2, false, -11, "Channel 3 Encode Get Config " + CGlobalLogic::errorText(-11) },
        { 41, -1, false, -11, "Channel 1 Encode Get Config " + CGlobalLogic::errorText(-11) },
        { 41, 2, true, 1, "Encode Save Config " + CGlobalLogic::errorText(1) },
        { 2, -1, true, -4, "TCP/IP Save Config " + CGlobalLogic::errorText(1) },
        { 37, 0, true, -40, "this time  must be greater than 0 seconds" },
        { 37, 0, true, -11, "Record Config Save Config " + CGlobalLogic::errorText(-11) },
        { 18, -1, true, 1, " Save Config " + CGlobalLogic::errorText(1) },
        { 68, -1, false, 0, "Config Get Config " + CGlobalLogic::errorText(0) },
        { 68, -1, true, -3, "Auto Maintain Save Config " + CGlobalLogic::errorText(-3) },
        { 54, -1, true, 1, " Save Config " + CGlobalLogic::errorText(1) },
        { 54, -1, false, -3, "User Manager Get Config " + CGlobalLogic::errorText(-3) },
    };
    for (const Case &c : cases) {
        g_configChannel = c.channel;
        CountingPage page(c.id, 16);
        page.setDisabled(true);
        if (c.save)
            page.onNotifySavedResult(c.id, c.result);
        else
            page.onNotifyUpdateResult(c.id, c.result);
        EXPECT_EQ(toast(), c.text) << c.id << (c.save ? " save " : " read ") << c.result;
        EXPECT_TRUE(page.isEnabled()) << c.id;
        // Another page's result is not this page's.
        page.setDisabled(true);
        page.onNotifySavedResult(c.id + 1, 1);
        EXPECT_FALSE(page.isEnabled()) << c.id;
    }
}

TEST_F(ConfigPageBaseTest, NoSaveWhileTheRecordOrAResultIsDue)
{
    bind(0);
    CountingPage page(37, 1372);
    page.show();
    QSignalSpy saves(&page, &CConfigPageBase::saveConfig);
    page.onSaveConfig();
    EXPECT_EQ(saves.size(), 0);
    EXPECT_TRUE(saves.isEmpty());
    ASSERT_TRUE(answerLast(37, RecordBuilder(1372).bytes()));
    page.onSaveConfig();
    ASSERT_EQ(saves.size(), 1);
    EXPECT_FALSE(page.isEnabled());
    page.onSaveConfig(); // the result is still due
    EXPECT_EQ(saves.size(), 1);
    page.onNotifySavedResult(37, 1);
    page.onSaveConfig();
    EXPECT_EQ(saves.size(), 2);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SetDeviceConfig"), 2u);
}
