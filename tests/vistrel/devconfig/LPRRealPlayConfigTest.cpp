// The plate camera page against the recording stand-in serving the function
// codes: the window binding and its reads, the light and recognition lists
// (a read moves them without writing back), the records each button sends,
// the number display's checks, the capture road to the area dialog, the
// window's video closing, and the recognised plates table.
#include "devconfig/plate/CLPRPlateAreaSetDialog.h"
#include "devconfig/plate/CLPRRealPlayConfigWidget.h"
#include "devconfig/plate/CLprConfigDialog.h"
#include "operations/OperationsTestSupport.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;
using Args = std::vector<long long>;

// Window, device and channel are three different numbers, so a call that passes one in another's
// place fails the argument comparisons.
constexpr int kWindow = 3;
constexpr int kDevice = 7;
constexpr int kChannel = 2;

class LPRRealPlayConfigTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        // A notice left by an earlier test would otherwise be returned by toast() and could
        // satisfy or spoil a check here.
        FancyMessageBox::destroyInstance();
    }
    void TearDown() override
    {
        // Answers still being served have to finish while the message box and the base fixture
        // exist; only then are these taken down.
        CExportRecorder::WaitServed();
        FancyMessageBox::destroyInstance();
        OperationsTest::TearDown();
    }

    static void settle()
    {
        CExportRecorder::WaitServed();
        QCoreApplication::processEvents();
    }
    // Reads the notice now held by the message box. After destroyInstance() this is a new box, so
    // an empty text means that nothing was announced since.
    static QString toast() { return FancyMessageBox::instance()->text(); }
    // The recorded writes since the last ClearCalls(), so a test clears first and acts afterwards.
    // A write is in the list as soon as the page has called the library; only its answer needs
    // settle().
    static std::vector<ExportCall> writes()
    {
        return CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfigByFunction");
    }
    static std::vector<ExportCall> reads()
    {
        return CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfigByFunction");
    }
    // The one write since the calls were cleared: (device, channel, code) and its record.
    static ExportCall onlyWrite() { return only("Tesra_Client_SetDeviceConfigByFunction"); }

    // A page bound to window 3, where channel 2 of device 7 ("Gate") plays.
    std::unique_ptr<CLPRRealPlayConfigWidget> boundPage(
        const Bytes &light = { 0, 1, 0, 0 }, const Bytes &mode = { 0, 0, 0, 0 }, int result = 1)
    {
        // The device's name has to be known before the binding, because the page puts it in the
        // group box title.
        addDevice(kDevice, 4, "Gate");
        CExportRecorder::SetPlaying(kWindow, true, kDevice, kChannel);
        // Both answers are prepared before setWndNo(), which starts the two reads at once. The
        // first light byte is the mode and the second the level, so the default { 0, 1, 0, 0 }
        // means "Close" at level 1. A result of 0 makes both reads fail while the bytes are still
        // handed over.
        CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LIGHT_CONTROL, light, result);
        CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_RECOGNIZE_MODE, mode, result);
        auto page = std::make_unique<CLPRRealPlayConfigWidget>();
        // The page asks which device and channel play in the window, so SetPlaying() has to come
        // before this. The lists move only once settle() has delivered the answers.
        page->setWndNo(kWindow);
        settle();
        return page;
    }
};

TEST_F(LPRRealPlayConfigTest, BindingAWindowReadsLightAndModeOfItsChannelAndTheReadWritesNothing)
{
    // A page without a window shows its built-in defaults: number 0, the placeholder title,
    // "Close" and therefore a disabled level list.
    CLPRRealPlayConfigWidget fresh;
    EXPECT_EQ(fresh.deviceBox()->title(), QStringLiteral("Device Name"));
    EXPECT_EQ(fresh.wndNo(), 0);
    EXPECT_EQ(fresh.lightModeCombo()->currentText(), QStringLiteral("Close"));
    EXPECT_FALSE(fresh.lightLevelCombo()->isEnabled());
    EXPECT_EQ(fresh.intervalEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(fresh.dataLabel()->text(), QStringLiteral("Free parking"));
    EXPECT_EQ(fresh.lineNoCombo()->currentText(), QStringLiteral("First Line"));
    EXPECT_TRUE(CExportRecorder::Calls().empty()) << "construction reads and writes nothing";

    // The device keeps the light open at level 6 and recognises automatically.
    auto page = boundPage({ 1, 6, 0, 0 }, { 2, 0, 0, 0 });
    // Binding makes exactly two reads, light (code 0) first and recognition mode (code 4) second,
    // both for the channel playing in the window and not for the window number.
    const std::vector<ExportCall> asked = reads();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(Args(asked[0].args.begin(), asked[0].args.begin() + 3), (Args { kDevice, kChannel, 0 }));
    EXPECT_EQ(Args(asked[1].args.begin(), asked[1].args.begin() + 3), (Args { kDevice, kChannel, 4 }));
    // The argument at index 3 is left out of the comparison; the two after it must be 0.
    for (const ExportCall &c : asked)
        EXPECT_EQ(Args(c.args.begin() + 4, c.args.end()), (Args { 0, 0 }));
    EXPECT_EQ(page->deviceBox()->title(), QStringLiteral("Gate"));
    EXPECT_EQ(page->device(), kDevice);
    EXPECT_EQ(page->channel(), kChannel);

    // Mode byte 1 selects the item at index 1, "Open", the one mode that enables the level list.
    // Level byte 6 selects the text "6", which stands at index 5 because levels start at 1.
    EXPECT_EQ(page->lightModeCombo()->currentText(), QStringLiteral("Open"));
    EXPECT_EQ(page->lightLevelCombo()->currentText(), QStringLiteral("6"));
    EXPECT_TRUE(page->lightLevelCombo()->isEnabled());
    EXPECT_EQ(page->recognizeModeCombo()->currentText(), QStringLiteral("Auto"));
    // The device's own values are never echoed back over them.
    EXPECT_TRUE(writes().empty());
    // The level read is kept in the record too, so a later choice of mode sends it along.
    EXPECT_EQ(page->lightRecord().Level, 6);
}

TEST_F(LPRRealPlayConfigTest, AFailedReadLeavesListsAndRecordsAndAnUnknownValueGoesBackAsRead)
{
    // The failed answer's bytes are whatever the library left: nothing of them shows or is sent.
    auto page = boundPage({ 2, 9, 0, 0 }, { 1, 0, 0, 0 }, 0);
    // The failed answer carried mode 2, level 9 and recognition mode 1. The lists still show their
    // defaults, so the result is looked at before the bytes.
    EXPECT_EQ(page->lightModeCombo()->currentText(), QStringLiteral("Close"));
    EXPECT_EQ(page->recognizeModeCombo()->currentText(), QStringLiteral("Video"));
    EXPECT_TRUE(writes().empty());
    CExportRecorder::ClearCalls();
    page->lightModeCombo()->setCurrentIndex(1);
    // The second byte is the default level 1. A 9 here would mean that the failed answer had
    // reached the record although the lists hid it.
    EXPECT_EQ(onlyWrite().bytes, (Bytes { 1, 1, 0, 0 }));

    // A mode the list has no item for: the list shows none and a level choice keeps the device's mode.
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LIGHT_CONTROL, { 5, 3, 0, 0 });
    CExportRecorder::ClearCalls();
    // Setting the same window number again is not skipped: it repeats the reads and so fetches the
    // newly served mode 5.
    page->setWndNo(kWindow);
    settle();
    // Mode 5 has no item, so the index is -1. The level list still follows the level byte but
    // stays disabled, since the mode is not "Open".
    EXPECT_EQ(page->lightModeCombo()->currentIndex(), -1);
    EXPECT_EQ(page->lightLevelCombo()->currentText(), QStringLiteral("3"));
    EXPECT_FALSE(page->lightLevelCombo()->isEnabled());
    EXPECT_TRUE(writes().empty());
    // A disabled list can still be changed from code. Index 7 is level 8, and the mode byte stays
    // 5 because it comes from the record and not from the empty selection.
    page->lightLevelCombo()->setCurrentIndex(7);
    EXPECT_EQ(onlyWrite().bytes, (Bytes { 5, 8, 0, 0 }));
}

TEST_F(LPRRealPlayConfigTest, EachLightAndModeChoiceSendsItsRecordAtOnce)
{
    // Level 4 differs from the default 1, so the 4 in each expected record shows that the level
    // read from the device is sent back with the mode.
    auto page = boundPage({ 0, 4, 0, 0 });
    struct Case
    {
        const char *mode;
        bool levelEnabled;
        Bytes sent;
    };
    // "Close" comes last because the page starts on it: choosing the item already shown changes no
    // index and would send nothing. Each step here is a real change and gives one write.
    const Case cases[] = { { "Open", true, { 1, 4, 0, 0 } }, { "Auto Adjust", false, { 2, 4, 0, 0 } },
        { "Close", false, { 0, 4, 0, 0 } } };
    for (const Case &c : cases) {
        CExportRecorder::ClearCalls();
        page->lightModeCombo()->setCurrentText(QLatin1String(c.mode));
        EXPECT_EQ(page->lightLevelCombo()->isEnabled(), c.levelEnabled) << c.mode;
        // No settle() is needed, as the call is recorded while the list changes.
        const ExportCall write = onlyWrite();
        EXPECT_EQ(Args(write.args.begin(), write.args.begin() + 3), (Args { kDevice, kChannel, 0 })) << c.mode;
        EXPECT_EQ(write.bytes, c.sent) << c.mode;
    }
    page->lightModeCombo()->setCurrentIndex(1);
    CExportRecorder::ClearCalls();
    // Index 9 is the level 10, sent as the number itself in the second byte, with the mode "Open"
    // chosen just before in the first.
    page->lightLevelCombo()->setCurrentIndex(9);
    EXPECT_EQ(onlyWrite().bytes, (Bytes { 1, 10, 0, 0 }));

    CExportRecorder::ClearCalls();
    page->recognizeModeCombo()->setCurrentIndex(1);
    ExportCall write = onlyWrite();
    EXPECT_EQ(write.args.at(2), TESRA_FUNC_RECOGNIZE_MODE);
    EXPECT_EQ(write.bytes, (Bytes { 1, 0, 0, 0 }));

    // "Recognize": one byte 1 with code 1, and no notice ever follows.
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_RECOGNIZE, {}, 1);
    CExportRecorder::ClearCalls();
    page->recognizeButton()->click();
    settle();
    write = onlyWrite();
    EXPECT_EQ(Args(write.args.begin(), write.args.end()), (Args { kDevice, kChannel, 1, 0, 0 }));
    EXPECT_EQ(write.bytes, (Bytes { 1 }));
    EXPECT_EQ(toast(), QString());
}

TEST_F(LPRRealPlayConfigTest, OpenGateSendsItsEightBytesAndTellsTheAnswer)
{
    auto page = boundPage();
    // The two answers have different texts, so the second pass can't succeed on the notice left by
    // the first.
    for (int result : { 1, 0 }) {
        CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_OPEN_GATE, {}, result);
        CExportRecorder::ClearCalls();
        page->openGateButton()->click();
        // The bytes are recorded on the click, but the notice depends on the result and appears
        // only after the answer is delivered.
        settle();
        const ExportCall write = onlyWrite();
        EXPECT_EQ(Args(write.args.begin(), write.args.begin() + 3), (Args { kDevice, kChannel, 11 }));
        EXPECT_EQ(write.bytes, (Bytes { 1, 0, 0, 0, 0, 0, 0, 0 }));
        EXPECT_EQ(
            toast(), result ? QStringLiteral("Open Gate Config Success") : QStringLiteral("Open Gate Config Failed"));
    }
}

TEST_F(LPRRealPlayConfigTest, SaveSendsTheNumberDisplayOnlyForAnIntervalOfAByteAndA32BitNumber)
{
    auto page = boundPage();
    // The type decides what the number means, so both labels beside it change with the list. Index
    // 1 is sent as 1.
    page->showTypeCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->dataLabel()->text(), QStringLiteral("Amount"));
    EXPECT_EQ(page->dataUnitLabel()->text(), QStringLiteral("yuan"));
    // The line number is the index plus one, hence the 2 in the second byte of the records below.
    page->lineNoCombo()->setCurrentIndex(1);
    struct Case
    {
        const char *interval;
        const char *data;
        bool sent;
        Bytes bytes;
    };
    // The record is type, line, interval, a zero byte and then the number as four bytes, lowest
    // first. For -35 that is DD FF FF FF, the two's complement 0xFFFFFFDD. The accepted rows use
    // both ends of each range, 0 and 255 for the interval and the smallest and largest 32-bit
    // number; the refused ones lie just outside, are empty or are no number.
    const Case cases[] = {
        { "20", "-35", true, { 1, 2, 20, 0, 0xDD, 0xFF, 0xFF, 0xFF } },
        { "0", "2147483647", true, { 1, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F } },
        { "255", "-2147483648", true, { 1, 2, 255, 0, 0, 0, 0, 0x80 } },
        { "300", "5", false, {} }, // not cut to 44
        { "-1", "5", false, {} },
        { "", "5", false, {} },
        { "10", "abc", false, {} }, // not sent as 0
        { "10", "2147483648", false, {} },
        { "10", "", false, {} },
    };
    for (const Case &c : cases) {
        CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_LED_SHOW, {}, 1);
        // A success notice of the row before would otherwise still be there, and a refused row
        // could not show that it raised its own.
        FancyMessageBox::destroyInstance();
        CExportRecorder::ClearCalls();
        page->intervalEdit()->setText(QLatin1String(c.interval));
        page->dataEdit()->setText(QLatin1String(c.data));
        page->saveButton()->click();
        settle();
        SCOPED_TRACE(std::string(c.interval) + " / " + c.data);
        if (c.sent) {
            const ExportCall write = onlyWrite();
            EXPECT_EQ(Args(write.args.begin(), write.args.begin() + 3), (Args { kDevice, kChannel, 8 }));
            EXPECT_EQ(write.bytes, c.bytes);
            EXPECT_EQ(toast(), QStringLiteral("Set Led Show Config Success"));
        } else {
            // Refused input reaches no library call at all, yet the operator is told. The wording
            // is left open: it only has to be some text other than the success one.
            EXPECT_TRUE(writes().empty());
            EXPECT_FALSE(toast().isEmpty());
            EXPECT_NE(toast(), QStringLiteral("Set Led Show Config Success"));
        }
    }
    // Valid values again, so this time the failure comes from the device's answer and not from the
    // checks before sending.
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_LED_SHOW, {}, 0);
    page->intervalEdit()->setText(QStringLiteral("5"));
    page->dataEdit()->setText(QStringLiteral("1"));
    page->saveButton()->click();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Set Led Show Config Failed"));
}

TEST_F(LPRRealPlayConfigTest, SetAreaCapturesAndThePlateCaptureOpensTheOneAreaDialogOnThePicture)
{
    auto page = boundPage();
    CExportRecorder::ClearCalls();
    // The click only asks the library for a picture. The dialog waits for the signal that reports
    // the file, which the test emits itself below.
    page->setAreaButton()->click();
    const ExportCall capture = only("Tesra_Client_CaptureByChannel");
    EXPECT_EQ(capture.args, (Args { kDevice, kChannel, 0, 1 }));
    EXPECT_EQ(capture.text, "");

    CLPRPlateAreaSetDialog *first = nullptr;
    for (const char *path : { "/pictures/a_1_20260101120000000_X.jpg", "/pictures/b.jpg" }) {
        CExportRecorder::ClearCalls();
        QString seenPath;
        bool modal = false;
        // The dialog runs modally inside the signal's slot, so the emit below does not return
        // until it is closed. The check is therefore queued beforehand; the dialog's own event
        // loop runs it, and close() lets the test go on. Without it the test would hang.
        QTimer::singleShot(0, page.get(), [&] {
            CLPRPlateAreaSetDialog *dialog = page->plateAreaDialog();
            modal = dialog && QApplication::activeModalWidget() == dialog;
            if (dialog) {
                seenPath = dialog->picturePath();
                dialog->close();
            }
        });
        // The signal's device and channel are another camera's: the dialog takes the page's own.
        Q_EMIT facade->capturePictureByPlateFunction(99, 9, -1, QString::fromLatin1(path));
        // False also when no dialog existed at the time the queued check ran.
        EXPECT_TRUE(modal) << path;
        EXPECT_EQ(seenPath, QString::fromLatin1(path));
        if (!first)
            first = page->plateAreaDialog();
        EXPECT_EQ(page->plateAreaDialog(), first) << "one dialog object";
        // The page is the parent, so it deletes the dialog with itself; the second picture reuses
        // the object and only replaces the path.
        EXPECT_EQ(first->parent(), page.get());
        // The area is read for device 7, channel 2. Had the dialog taken the signal's values,
        // these would be 99 and 9.
        const std::vector<ExportCall> asked = reads();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(Args(asked[0].args.begin(), asked[0].args.begin() + 3),
            (Args { kDevice, kChannel, TESRA_FUNC_PLATE_AREA }));
    }
}

TEST_F(LPRRealPlayConfigTest, LprConfigOpensTheOneDialogForTheChannelPlayingThen)
{
    auto page = boundPage();
    // The second opening follows the window to another camera.
    addDevice(8, 4, "Exit");
    CLprConfigDialog *first = nullptr;
    // The first pass keeps the binding made by boundPage(), the second moves window 3 to device 8,
    // channel 1 before the button is pressed.
    for (const Args &bound : { Args { kDevice, kChannel }, Args { 8, 1 } }) {
        if (bound[0] == 8) {
            CExportRecorder::SetPlaying(kWindow, true, 8, 1);
            page->onOpenVideoResult(kWindow, 0);
        }
        // Calls belonging to the rebinding are finished and cleared, so the reads looked at below
        // are those made by opening the dialog.
        settle();
        CExportRecorder::ClearCalls();
        bool modal = false;
        // Queued before the click for the same reason as with the area dialog: the click blocks
        // until the dialog closes.
        QTimer::singleShot(0, page.get(), [&] {
            CLprConfigDialog *dialog = page->configDialog();
            modal = dialog && QApplication::activeModalWidget() == dialog;
            if (dialog)
                dialog->close();
        });
        page->lprConfigButton()->click();
        EXPECT_TRUE(modal);
        if (!first)
            first = page->configDialog();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(page->configDialog(), first) << "one dialog object";
        EXPECT_EQ(first->parent(), page.get());
        // The shown tab read its record for the bound device and channel.
        const std::vector<ExportCall> asked = reads();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(Args(asked[0].args.begin(), asked[0].args.begin() + 2), bound);
    }
}

TEST_F(LPRRealPlayConfigTest, TheBoundWindowsVideoClosingLeavesNoDeviceAndOthersChangeNothing)
{
    auto page = boundPage();
    CExportRecorder::ClearCalls();
    // Every page hears the signals of all windows. Those of window 4 must leave a page bound to
    // window 3 as it is, without even a call to the library.
    Q_EMIT facade->closeVideoRsp(kWindow + 1);
    Q_EMIT facade->showVideoRsp(kWindow + 1, 0);
    EXPECT_EQ(page->device(), kDevice);
    EXPECT_EQ(page->deviceBox()->title(), QStringLiteral("Gate"));
    EXPECT_TRUE(CExportRecorder::Calls().empty());

    Q_EMIT facade->closeVideoRsp(kWindow);
    EXPECT_EQ(page->deviceBox()->title(), QStringLiteral("Unkown"));
    // Device and channel go back to 0, so the page can't go on addressing a camera that is no
    // longer shown.
    EXPECT_EQ(page->device(), 0);
    EXPECT_EQ(page->channel(), 0);
    // The button still sends without a device; the write then carries 0 and 0 and not the former 7
    // and 2.
    page->openGateButton()->click();
    const ExportCall write = onlyWrite();
    EXPECT_EQ(Args(write.args.begin(), write.args.begin() + 2), (Args { 0, 0 }));

    // Video opening in the window again: the page follows it and reads nothing from the camera.
    addDevice(8, 4, "Exit lane");
    CExportRecorder::SetPlaying(kWindow, true, 8, 1);
    CExportRecorder::ClearCalls();
    // The value holds the channel from bit 24 upwards and the device below it: (1 << 24) | 8 is
    // 16777224. It names the same pair that SetPlaying() reports.
    Q_EMIT facade->showVideoRsp(kWindow, (1L << 24) | 8);
    EXPECT_EQ(page->device(), 8);
    EXPECT_EQ(page->channel(), 1);
    EXPECT_EQ(page->deviceBox()->title(), QStringLiteral("Exit lane"));
    // Unlike setWndNo(), following a newly opened video changes only the target and the title.
    EXPECT_TRUE(reads().empty());

    // A page never bound follows window 0.
    CLPRRealPlayConfigWidget unbound;
    CExportRecorder::SetPlaying(0, true, kDevice, 3);
    Q_EMIT facade->showVideoRsp(0, (3L << 24) | kDevice);
    EXPECT_EQ(unbound.device(), kDevice);
    EXPECT_EQ(unbound.channel(), 3);
    EXPECT_EQ(unbound.deviceBox()->title(), QStringLiteral("Gate"));
}

TEST_F(LPRRealPlayConfigTest, TheThousandAndFirstPlatePushesOutTheOldestAndBadNamesAreRefused)
{
    addDevice(kDevice, 4, "Gate");
    // The plates table needs no window: the device number comes with each record and is looked up
    // for its name.
    CLPRRealPlayConfigWidget page;
    QStandardItemModel *model = page.plateModel();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Device Name"));
    // The folder and the extension are dropped and the name is split at its underscores: the third
    // part is the time, the fourth the plate. 20260315081522123 is shown as 2026-03-15 08:15:22,
    // without its last three digits, the milliseconds.
    ASSERT_TRUE(page.addPlateRecord(kDevice, QStringLiteral("/pics/ch1_x_20260315081522123_A12345.jpg")));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Gate"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("2026-03-15 08:15:22"));
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("A12345"));
    // 0x84 is Qt::AlignCenter, the horizontal 0x04 and the vertical 0x80 together.
    EXPECT_EQ(model->index(0, 2).data(Qt::TextAlignmentRole).toInt(), 0x84);
    // Starts at 1 because one row is there already; 999 more fill the table to its limit of 1000.
    // New rows go in at the top, so the first plate ends at row 999. Device 55 was not added and
    // has no name to show.
    for (int i = 1; i < CLPRRealPlayConfigWidget::kMaxPlateRows; ++i)
        ASSERT_TRUE(page.addPlateRecord(55, QStringLiteral("a_b_20260315081522123_P%1.bmp").arg(i)));
    ASSERT_EQ(model->rowCount(), 1000);
    EXPECT_EQ(model->index(999, 2).data().toString(), QStringLiteral("A12345"));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Unkown"));

    // The second part of this name is empty and still counts as a part, so time and plate keep
    // their places.
    ASSERT_TRUE(page.addPlateRecord(kDevice, QStringLiteral("a__20270101000000999_NEW.png")));
    EXPECT_EQ(model->rowCount(), 1000);
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("NEW"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("2027-01-01 00:00:00"));
    EXPECT_EQ(model->index(999, 2).data().toString(), QStringLiteral("P1")) << "the oldest went";

    // One name lacks the plate, two have no parts to split, and the last has all four but no
    // readable time.
    for (const char *bad : { "a_b_20260315081522123.jpg", "x.jpg", "", "a_b_notatime_P.jpg" })
        EXPECT_FALSE(page.addPlateRecord(kDevice, QLatin1String(bad))) << bad;
    // A refused name adds no row, not even an incomplete one.
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("NEW"));
}

} // namespace
