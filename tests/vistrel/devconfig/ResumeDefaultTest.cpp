// The "Default" page: the mode the device's ability picks, the groups its
// record offers, "All Default" kept in step with the group boxes (hidden ones
// included), and the bytes each way of saving sends.
#include "ConfigFrameTestSupport.h"

#include "devconfig/maintenance/CResumeDefaultConfig.h"
#include "tesralink/TesraMaintenanceRecords.h"

#include <QCheckBox>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

class ResumeDefaultTest : public ConfigFrameTest
{
protected:
    // Binds a recorder with these ability bytes and opens the page on a
    // record offering the optional groups given, served as the library does.
    void open(std::initializer_list<int> abilities, uint8_t common, uint8_t camera, uint8_t encode)
    {
        showWindow();
        device(int(kLogin), 0, 0, 4);
        pick(kLogin, -1);
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        for (int a : abilities)
            ability[a] = 1;
        ASSERT_TRUE(answerLast(0, ability));
        RESUME_DEFAULT_INFO r {};
        r.CommonOffered = common;
        r.CameraOffered = camera;
        r.EncodeOffered = encode;
        r.General = 1; // what the device last had must not survive a showing
        const auto *raw = reinterpret_cast<const unsigned char *>(&r);
        CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", CResumeDefaultConfig::kConfigId,
            std::vector<unsigned char>(raw, raw + sizeof r));
        window->onFunctionSelected(37);
        page = qobject_cast<CResumeDefaultConfig *>(window->pageOf(37));
        ASSERT_NE(page, nullptr);
        CExportRecorder::WaitServed();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isWaiting(), 10000);
    }
    QByteArray lastSave() const
    {
        const std::vector<unsigned char> b = saves().back().bytes;
        return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size()));
    }
    static QByteArray bytes(std::initializer_list<int> values)
    {
        QByteArray b;
        for (int v : values)
            b.append(char(v));
        return b;
    }
    // Marks the previous save answered, so the page takes the next.
    void answered() { Q_EMIT facade->deviceConfigSaved(kLogin, -1, CResumeDefaultConfig::kConfigId, 1); }

    static constexpr long kLogin = 5;
    CResumeDefaultConfig *page = nullptr;
};

TEST_F(ResumeDefaultTest, AllDefaultChecksTheHiddenGroupsTooAndTheyAreSent)
{
    open({}, 0, 0, 0);
    EXPECT_FALSE(page->categoryFrame()->isHidden());
    EXPECT_TRUE(page->twoButtonFrame()->isHidden());
    int visible = 0;
    for (int i = 0; i < CResumeDefaultConfig::kCategoryCount; ++i) {
        EXPECT_FALSE(page->categoryBox(i)->isChecked()) << i;
        visible += page->categoryBox(i)->isHidden() ? 0 : 1;
    }
    EXPECT_EQ(visible, 7);

    // Ticking the seven visible boxes does not tick "All Default".
    for (int i = 0; i < CResumeDefaultConfig::kCategoryCount; ++i) {
        if (!page->categoryBox(i)->isHidden())
            page->categoryBox(i)->click();
    }
    EXPECT_FALSE(page->allDefaultBox()->isChecked());

    page->allDefaultBox()->click();
    for (int i = 0; i < CResumeDefaultConfig::kCategoryCount; ++i)
        EXPECT_TRUE(page->categoryBox(i)->isChecked()) << i;
    page->applyButton()->click();
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(saves().back().args.at(2), CResumeDefaultConfig::kConfigId);
    EXPECT_EQ(lastSave(), bytes({ 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0 }));
    answered();

    // Unchecking "Network Config" (byte 7) unchecks "All Default" only.
    page->categoryBox(4)->click();
    EXPECT_FALSE(page->allDefaultBox()->isChecked());
    int still = 0;
    for (int i = 0; i < CResumeDefaultConfig::kCategoryCount; ++i)
        still += page->categoryBox(i)->isChecked() ? 1 : 0;
    EXPECT_EQ(still, 9);
    page->categoryBox(4)->click();
    EXPECT_TRUE(page->allDefaultBox()->isChecked());
}

TEST_F(ResumeDefaultTest, OkWithNothingTickedSendsZerosAndReturns)
{
    open({}, 1, 1, 1);
    for (int i = 0; i < CResumeDefaultConfig::kCategoryCount; ++i)
        EXPECT_FALSE(page->categoryBox(i)->isHidden()) << i;
    QSignalSpy back(page, &CResumeDefaultConfig::returnToMainPanel);
    page->okButton()->click();
    EXPECT_EQ(back.count(), 1);
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(lastSave(), bytes({ 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST_F(ResumeDefaultTest, TheTwoButtonsSendTheirBytesAtOnce)
{
    open({ 228 }, 1, 0, 1);
    EXPECT_TRUE(page->categoryFrame()->isHidden());
    EXPECT_FALSE(page->twoButtonFrame()->isHidden());
    EXPECT_TRUE(page->okButton()->isHidden());
    EXPECT_TRUE(page->applyButton()->isHidden());
    QSignalSpy back(page, &CResumeDefaultConfig::returnToMainPanel);

    page->resetDefaultButton()->click();
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(lastSave(), bytes({ 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 0 }));
    answered();
    page->resetFactoryButton()->click();
    ASSERT_EQ(saves().size(), 2u);
    EXPECT_EQ(lastSave(), bytes({ 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }));
    EXPECT_EQ(back.count(), 0);
}

} // namespace
