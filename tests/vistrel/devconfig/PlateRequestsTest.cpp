// The plate pages' requests by function code against the recording stand-in:
// the library fills a read's record after the call returned, so a page that
// goes with a read out must not be written to (the record is a copy its
// request book keeps until the answer), and a page takes only the answers of
// its own device and channel.
#include "LprPageTestSupport.h"
#include "core/CLiveRequestBook.h"
#include "devconfig/plate/CLPRAutoConrolGateWidget.h"
#include "devconfig/plate/CLPRBlackListOpertionWidget.h"
#include "devconfig/plate/CLPRBlackWhiteListImportOrExportWidget.h"
#include "devconfig/plate/CLPREntryExitSetWidget.h"
#include "devconfig/plate/CLPRLedShowConfigWidget.h"
#include "devconfig/plate/CLPRLedShowWidget.h"
#include "devconfig/plate/CLPRPlateAreaSetDialog.h"
#include "devconfig/plate/CLPRRealPlayConfigWidget.h"
#include "devconfig/plate/CLprBlackWhiteListConfigWidget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <cstring>
#include <functional>
#include <memory>

// A named namespace keeps the helpers' names to this file when it shares a
// translation unit with other tests.
namespace plate_requests_test {

using PlateRequestsTest = LprPageTest;

// The tests add 1 to the device or the channel to make an answer that belongs to another page.
constexpr long kDevice = 4;
constexpr int kChannel = 1;
constexpr int kWindow = 3;

// The bytes the library writes for a read of the function code.
size_t recordSize(int code)
{
    switch (code) {
    case TESRA_FUNC_LIGHT_CONTROL:
        return sizeof(Tesra_LPRLightControlRecord);
    case TESRA_FUNC_LED_SET:
        return sizeof(Tesra_LPRLedSetRecord);
    case TESRA_FUNC_RECOGNIZE_MODE:
        return sizeof(Tesra_LPRRecognizeModeRecord);
    case TESRA_FUNC_LIST_MODE:
        return sizeof(Tesra_LPRListModeRecord);
    case TESRA_FUNC_AUTO_GATE:
        return sizeof(Tesra_LPRGateRecord);
    case TESRA_FUNC_LIST_FILE:
        return TESRA_LPR_LIST_QUERY_SIZE;
    case TESRA_FUNC_LED_SHOW:
        return sizeof(Tesra_LPRLedShowRecord);
    case TESRA_FUNC_ENTRY_EXIT:
        return sizeof(Tesra_LPREntryExitRecord);
    case TESRA_FUNC_PLATE_AREA:
        return sizeof(PLATE_CHECK_ALARM_CONFIG_INFO);
    // A function code missing from the list gives 0, which the caller's ASSERT_GT reports before
    // anything is written.
    default:
        return 0;
    }
}

// The channel an answer names: a list request (function code 7) carries its
// sub-code there.
long long answerChannel(const ExportCall &call)
{
    // The recorded arguments are the device, the channel, the function code, the record's address
    // and, for list requests, the sub-code at 4.
    return call.args.at(2) == TESRA_FUNC_LIST_FILE ? call.args.at(4) : call.args.at(1);
}

// Binding alone sends no request: the page is not shown, so whatever is recorded next comes from
// what the caller does with it.
template <typename Page> std::unique_ptr<Page> bound()
{
    auto page = std::make_unique<Page>();
    page->setDeviceChannel(kDevice, kChannel);
    return page;
}

// A page bound to the device and channel and shown: it reads.
template <typename Page> std::unique_ptr<QWidget> shown()
{
    std::unique_ptr<Page> page = bound<Page>();
    page->show();
    return page;
}

// A page bound to the device and channel that writes with `apply`.
template <typename Page, void (Page::*apply)()> std::unique_ptr<QWidget> applied()
{
    // The handler is a template argument, so each page and handler pair becomes a plain function
    // that fits the tables below. The page stays hidden and writes its default values.
    std::unique_ptr<Page> page = bound<Page>();
    (page.get()->*apply)();
    return page;
}

// The plate camera page on the window that plays the channel: it reads the
// light and the recognition mode.
std::unique_ptr<CLPRRealPlayConfigWidget> camera()
{
    // Set before setWndNo, because the page is given just a window number and has to find its
    // device and channel from what plays there.
    CExportRecorder::SetPlaying(kWindow, true, int(kDevice), kChannel);
    auto page = std::make_unique<CLPRRealPlayConfigWidget>();
    page->setWndNo(kWindow);
    return page;
}

TEST_F(PlateRequestsTest, APageClosedWithItsReadsOutIsNeverWrittenAndTheCopiesGoWithTheAnswers)
{
    // Each entry opens a page in a way that leaves at least one read unanswered. The type is
    // erased to QWidget so that one loop can close them all.
    const struct
    {
        const char *page;
        std::function<std::unique_ptr<QWidget>()> open;
    } cases[] = {
        { "gate", shown<CLPRAutoConrolGateWidget> },
        { "entry and exit", shown<CLPREntryExitSetWidget> },
        { "LED texts", shown<CLPRLedShowConfigWidget> },
        { "LED number", shown<CLPRLedShowWidget> },
        { "list mode", shown<CLprBlackWhiteListConfigWidget> },
        { "plate area", shown<CLPRPlateAreaSetDialog> },
        { "list search",
            [] {
                // This page reads on a search rather than on being shown, so it needs a plate text
                // and a press of the button.
                auto page = bound<CLPRBlackListOpertionWidget>();
                page->plateEdit()->setText(QStringLiteral("ABC"));
                page->onBtnSeek();
                return std::unique_ptr<QWidget>(std::move(page));
            } },
        { "plate camera", [] { return std::unique_ptr<QWidget>(camera()); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        // Keeps the reads of the previous page, whose records are gone by now, out of this round.
        CExportRecorder::ClearCalls();
        std::unique_ptr<QWidget> page = c.open();
        const std::vector<ExportCall> reads = CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfigByFunction");
        ASSERT_FALSE(reads.empty());
        // The page goes while its reads are still out; from here on, the addresses it passed must
        // point to memory that it did not own.
        page.reset();

        // The library writes the records after the page went, then answers.
        for (const ExportCall &read : reads) {
            const size_t size = recordSize(int(read.args.at(2)));
            ASSERT_GT(size, 0u);
            // The recorded address is written just as the library would do it. Had the page passed
            // one of its own members, this would write into freed memory.
            std::memset(reinterpret_cast<void *>(intptr_t(read.args.at(3))), 0x5A, size);
        }
        // The one request book left under the facade keeps the copies alive after the page has
        // gone.
        EXPECT_EQ(facade->findChildren<CLiveRequestBook *>().size(), 1);
        // Every read gets its own answer. The camera page has two out, so its book may go after
        // the second and not after the first.
        for (const ExportCall &read : reads) {
            raise(TESRA_EVENT_CONFIG, TESRA_CONFIG_READ_BY_FUNCTION, intptr_t(read.args.at(0)),
                intptr_t(answerChannel(read)), intptr_t(read.args.at(2)), 0, 0, 1);
        }
        QCoreApplication::processEvents();
        // processEvents does not carry out a deleteLater posted at this loop level, so the
        // deferred deletions are sent by hand before looking for the book.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(facade->findChildren<CLiveRequestBook *>().isEmpty());
        // With the page gone, a successful answer must not raise a notice.
        EXPECT_EQ(toast().toStdString(), "");
    }
}

TEST_F(PlateRequestsTest, APageTakesOnlyTheAnswersOfItsOwnDeviceAndChannel)
{
    // Each entry pairs a request with the event that answers it and the notice expected. Reads
    // come from showing the page, writes from its apply handler, and the event's sub-type tells
    // the two apart.
    const struct
    {
        const char *page;
        std::function<std::unique_ptr<QWidget>()> open;
        int subType;
        int code;
        const char *notice;
        // The list file answers carry the list sub-code in the channel's place.
        int channel = kChannel;
    } cases[] = {
        { "gate read", shown<CLPRAutoConrolGateWidget>, TESRA_CONFIG_READ_BY_FUNCTION, TESRA_FUNC_AUTO_GATE,
            "Get Auto Control Gate Config Success" },
        { "gate write", applied<CLPRAutoConrolGateWidget, &CLPRAutoConrolGateWidget::onBtnApply>,
            TESRA_CONFIG_SAVED_BY_FUNCTION, TESRA_FUNC_AUTO_GATE, "Set Auto Control Gate Config Success" },
        { "entry and exit read", shown<CLPREntryExitSetWidget>, TESRA_CONFIG_READ_BY_FUNCTION, TESRA_FUNC_ENTRY_EXIT,
            "Get Entry Exit Set Config Success" },
        { "entry and exit write", applied<CLPREntryExitSetWidget, &CLPREntryExitSetWidget::onBtnApply>,
            TESRA_CONFIG_SAVED_BY_FUNCTION, TESRA_FUNC_ENTRY_EXIT, "Set Entry Exit Set Config Success" },
        { "LED texts read", shown<CLPRLedShowConfigWidget>, TESRA_CONFIG_READ_BY_FUNCTION, TESRA_FUNC_LED_SET,
            "Get Led Set Config Success" },
        { "LED texts write", applied<CLPRLedShowConfigWidget, &CLPRLedShowConfigWidget::onBtnApply>,
            TESRA_CONFIG_SAVED_BY_FUNCTION, TESRA_FUNC_LED_SET, "Set Led Set Config Success" },
        { "LED number read", shown<CLPRLedShowWidget>, TESRA_CONFIG_READ_BY_FUNCTION, TESRA_FUNC_LED_SHOW,
            "Get Led Show Config Success" },
        { "LED number write", applied<CLPRLedShowWidget, &CLPRLedShowWidget::onBtnApply>,
            TESRA_CONFIG_SAVED_BY_FUNCTION, TESRA_FUNC_LED_SHOW, "Set Led Show Config Success" },
        { "list mode read", shown<CLprBlackWhiteListConfigWidget>, TESRA_CONFIG_READ_BY_FUNCTION, TESRA_FUNC_LIST_MODE,
            "Get Black White List Mode Config Success" },
        { "list mode write", applied<CLprBlackWhiteListConfigWidget, &CLprBlackWhiteListConfigWidget::onBtnApply>,
            TESRA_CONFIG_SAVED_BY_FUNCTION, TESRA_FUNC_LIST_MODE, "Set Black White List Mode Config Success" },
        { "plate area read", shown<CLPRPlateAreaSetDialog>, TESRA_CONFIG_READ_BY_FUNCTION, TESRA_FUNC_PLATE_AREA,
            "Get Area Set Config Success" },
        { "plate area write", applied<CLPRPlateAreaSetDialog, &CLPRPlateAreaSetDialog::onOK>,
            TESRA_CONFIG_SAVED_BY_FUNCTION, TESRA_FUNC_PLATE_AREA, "Set Area Set Config Success" },
        { "plate camera gate",
            [] {
                // Opening the gate is a command sent from a page that also has its two reads out,
                // so the function code has to single out the right answer.
                std::unique_ptr<CLPRRealPlayConfigWidget> page = camera();
                page->onBtnOpenGate();
                return std::unique_ptr<QWidget>(std::move(page));
            },
            TESRA_CONFIG_SAVED_BY_FUNCTION, TESRA_FUNC_OPEN_GATE, "Open Gate Config Success" },
        { "list import",
            [] {
                auto page = bound<CLPRBlackWhiteListImportOrExportWidget>();
                // The picker is replaced by a fixed path, so no file dialog opens. The path has to
                // be chosen before the import is pressed.
                page->setFilePicker(
                    [](const QString &, const QString &, const QString &) { return QStringLiteral("/lists/in.csv"); });
                page->onBtnImportBrowseWhite();
                page->onBtnImportWhite();
                return std::unique_ptr<QWidget>(std::move(page));
            },
            TESRA_CONFIG_READ_BY_FUNCTION, TESRA_FUNC_LIST_FILE, "Import White ListSuccess", TESRA_LPR_LIST_IMPORT },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        clearToast();
        std::unique_ptr<QWidget> page = c.open();
        // Differs from the right answer in the device number alone; the closing 1 reports success,
        // so a page that took it would show its notice.
        raise(TESRA_EVENT_CONFIG, c.subType, kDevice + 1, c.channel, c.code, 0, 0, 1);
        // Left out for the list import, where this field holds the sub-code, so adding 1 to the
        // channel would not describe another channel.
        if (c.channel == kChannel)
            raise(TESRA_EVENT_CONFIG, c.subType, kDevice, kChannel + 1, c.code, 0, 0, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(toast().toStdString(), "") << "another's answer was taken";
        // The matching answer comes last, which also shows that the two foreign ones did not use
        // up the pending request.
        raise(TESRA_EVENT_CONFIG, c.subType, kDevice, c.channel, c.code, 0, 0, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(toast().toStdString(), c.notice);
    }
}

TEST_F(PlateRequestsTest, TheCameraPageMovesItsListsOnlyForItsOwnChannelsRead)
{
    std::unique_ptr<CLPRRealPlayConfigWidget> page = camera();
    const std::vector<ExportCall> reads = CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfigByFunction");
    // The light is read first and the recognition mode second, and the test relies on that order
    // to find the light's record.
    ASSERT_EQ(reads.size(), 2u);
    ASSERT_EQ(reads[0].args.at(2), TESRA_FUNC_LIGHT_CONTROL);
    // The library fills the read: the light open at level 6.
    const Tesra_LPRLightControlRecord open { 1, 6, { 0, 0 } };
    // Filled before any answer is raised, so the data is already there while the foreign answers
    // arrive. A page that accepted one of them would switch from Close to Open too early.
    std::memcpy(reinterpret_cast<void *>(intptr_t(reads[0].args.at(3))), &open, sizeof open);
    // One pair has the wrong device, the other the wrong channel, so each part of the match is
    // tested alone.
    for (const auto &other : { std::make_pair(kDevice + 1, kChannel), std::make_pair(kDevice, kChannel + 1) }) {
        raise(TESRA_EVENT_CONFIG, TESRA_CONFIG_READ_BY_FUNCTION, other.first, other.second, TESRA_FUNC_LIGHT_CONTROL, 0,
            0, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->lightModeCombo()->currentText().toStdString(), "Close");
    }
    raise(TESRA_EVENT_CONFIG, TESRA_CONFIG_READ_BY_FUNCTION, kDevice, kChannel, TESRA_FUNC_LIGHT_CONTROL, 0, 0, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->lightModeCombo()->currentText().toStdString(), "Open");
    // The level comes from the record's second field, so both values of the filled copy have
    // reached the page.
    EXPECT_EQ(page->lightLevelCombo()->currentText().toStdString(), "6");
}

} // namespace plate_requests_test
