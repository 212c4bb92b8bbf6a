// The encode container in the configuration window: its buttons, its tab,
// the hidden snapshot page, the relay of bit-rate answers, and the copies the
// facade hands the library with a bit-rate request.
#include "ConfigFrameTestSupport.h"

#include "SetvaneEncodeProfile.h"
#include "devconfig/encode/CEncodeConfig.h"
#include "devconfig/encode/CEncodeMediaConfig.h"
#include "devconfig/encode/CEncodeSnapShotConfig.h"
#include "devconfig/encode/EncodeRecord.h"

#include <QComboBox>
#include <QStackedLayout>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Drives the encode container inside the real configuration window while a recorder stands in for
// the library's calls. The fixture selects a device, opens function 18 and answers its read, so
// each test starts on a filled page. From there a click or slot call goes in, and the tests look
// at the recorded calls, or emit an answer from the facade and look at what the window shows. An
// answer needs a read before it, so a test that leaves the page selects it and answers again
// before saving.
QByteArray profile()
{
    const std::vector<char> r = setvane::EncodeProfile::Build();
    return QByteArray(r.data(), qsizetype(r.size()));
}

// Compares the full text and returns null when no tool button below the page carries it.
QToolButton *button(QWidget *page, const QString &text)
{
    for (QToolButton *b : page->findChildren<QToolButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The third argument of a recorded read is the config id, so reads of other settings do not count.
int countReads(int cmd)
{
    int n = 0;
    for (const ExportCall &c : CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfig"))
        n += c.args.at(2) == cmd ? 1 : 0;
    return n;
}

class EncodeContainerTest : public ConfigFrameTest
{
protected:
    // The order matters: the device has to be picked and its ability read answered before the
    // function is selected, and selecting it issues the read of config 41 that is answered last.
    // The ASSERTs stop the set-up at the first step that fails.
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        device(7, 0, 0, 4);
        pick(7, 0);
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(18);
        container = qobject_cast<CEncodeConfig *>(window->pageOf(18));
        ASSERT_NE(container, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), container);
        ASSERT_TRUE(answerLast(41, profile()));
        QApplication::processEvents();
    }

    CEncodeConfig *container = nullptr;
};

TEST_F(EncodeContainerTest, CancelSendsNothingAndOkSavesAndReturnsAtOnce)
{
    button(container, QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(saves().empty());
    EXPECT_NE(window->stack()->currentWidget(), container);

    // Cancel left the page, so it is opened and filled again before OK can save.
    window->onFunctionSelected(18);
    ASSERT_TRUE(answerLast(41, profile()));
    button(container, QStringLiteral("OK"))->click();
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(saves().back().args.at(2), 41);
    EXPECT_NE(window->stack()->currentWidget(), container) << "OK does not wait for the result";
    // The result arrives after the page has been left, and the window must still report it.
    Q_EMIT facade->deviceConfigSaved(7, 0, 41, 1);
    QApplication::processEvents();
    EXPECT_TRUE(toast().contains(QStringLiteral("Save Config"))) << toast().toStdString();
}

TEST_F(EncodeContainerTest, ShowingAgainLandsOnMediaAndTheSnapshotPageNeverReads)
{
    // Takes the tab off Media first, so that index 0 below can only come from showing the page
    // again.
    container->tabs()->setCurrentIndex(-1);
    window->onReturnMainPanel();
    window->onFunctionSelected(18);
    EXPECT_EQ(container->tabs()->currentIndex(), 0);
    EXPECT_EQ(container->tabs()->count(), 1);
    EXPECT_EQ(container->tabs()->tabText(0), QStringLiteral("Media"));
    EXPECT_FALSE(container->snapShotPage()->isVisible());
    EXPECT_EQ(countReads(43), 0);
    button(container, QStringLiteral("Apply"))->click();
    for (const ExportCall &s : saves())
        EXPECT_NE(s.args.at(2), 43);
}

TEST_F(EncodeContainerTest, BitRateAnswersReachTheHiddenMediaPage)
{
    // Leaves the page before the answer arrives, since the relay must not depend on the page being
    // visible.
    window->onReturnMainPanel();
    ASSERT_FALSE(container->isVisible());
    auto *box = container->mediaPage()->findChild<QComboBox *>(QStringLiteral("comboBoxBitRateMain"));
    ASSERT_NE(box, nullptr);
    // The values after 1024 are zero and end the list, so three of the 32 places become items.
    const int32_t rates[32] = { 512, 768, 1024, 0 };
    // The last argument is the current rate. 700 is not offered, and the box settles on 768, the
    // nearest value and also the next one up.
    Q_EMIT facade->deviceConfigGetEncodeBitRateValue(
        7, 0, 0, QByteArray(reinterpret_cast<const char *>(rates), sizeof rates), 700);
    QApplication::processEvents();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), QStringLiteral("768"));
}

TEST_F(EncodeContainerTest, BitRateRequestsHandTheLibraryCopiesKeptUntilTheAnswer)
{
    // The record and the format get different fill bytes, so a copy taken from the wrong buffer
    // would show.
    std::vector<char> record(size_t(EncodeRecord::kLength), '\x11');
    int request[32] = {};
    request[7] = 1;
    char format[28];
    std::memset(format, 0x22, sizeof format);
    // The two requests differ in stream, 1 here and 0 in the next, which gives their copies
    // separate keys.
    window->ongetCodeStearmValue(record.data(), 2, 1, request);
    window->ongetCodeStearmValueByFrameChanged(record.data(), 2, format, 0, request);
    const auto byValue = CExportRecorder::CallsOf("Tesra_Client_GetDeviceEncodeConfigBitRateValue");
    const auto byFrame = CExportRecorder::CallsOf("Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged");
    ASSERT_EQ(byValue.size(), 1u);
    ASSERT_EQ(byFrame.size(), 1u);
    // The recorder keeps pointer arguments as integers. Cast back, they give the addresses the
    // library was handed.
    const auto *copy = reinterpret_cast<const char *>(intptr_t(byValue[0].args.at(2)));
    const auto *copiedRequest = reinterpret_cast<const int *>(intptr_t(byValue[0].args.at(5)));
    const auto *copiedFormat = reinterpret_cast<const char *>(intptr_t(byFrame[0].args.at(4)));
    ASSERT_NE(copy, record.data());
    ASSERT_NE(copiedRequest, request);
    ASSERT_NE(copiedFormat, format);
    // The caller's buffers change or go; the library's copies do not.
    std::memset(record.data(), 0, record.size());
    request[7] = 0;
    std::memset(format, 0, sizeof format);
    // The last byte is checked here, and the last of 28 in the format below, to show that the
    // copies run the full length. These reads must come before the answers, which free the copies.
    EXPECT_EQ(copy[EncodeRecord::kLength - 1], '\x11');
    EXPECT_EQ(copiedRequest[7], 1);
    EXPECT_EQ(copiedFormat[27], '\x22');
    // Counted per request, not per buffer: each one handed over several buffers but counts once.
    EXPECT_EQ(facade->pendingBitRateCopies(), 2);

    // Each answer of (device, channel, stream) frees that key's oldest copy.
    Q_EMIT facade->deviceConfigGetEncodeBitRateValue(7, 2, 1, QByteArray(128, '\0'), 0);
    QApplication::processEvents();
    EXPECT_EQ(facade->pendingBitRateCopies(), 1);
    Q_EMIT facade->deviceConfigGetEncodeBitRateValue(7, 2, 1, QByteArray(128, '\0'), 0);
    QApplication::processEvents();
    EXPECT_EQ(facade->pendingBitRateCopies(), 1) << "no copy of that key was left";
    Q_EMIT facade->deviceConfigGetEncodeBitRateValue(7, 2, 0, QByteArray(128, '\0'), 0);
    QApplication::processEvents();
    EXPECT_EQ(facade->pendingBitRateCopies(), 0);
}

} // namespace
