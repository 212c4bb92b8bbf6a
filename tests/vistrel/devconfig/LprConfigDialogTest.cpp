// The plate configuration dialog: its tabs and frame, and that every page
// has the device and channel before it reads. The LED number display page's
// interval and number are refused, not wrapped, when out of range.
#include "LprPageTestSupport.h"
#include "devconfig/plate/CLPRAutoConrolGateWidget.h"
#include "devconfig/plate/CLPRBlackWhiteListImportOrExportWidget.h"
#include "devconfig/plate/CLPREntryExitSetWidget.h"
#include "devconfig/plate/CLPRLedShowConfigWidget.h"
#include "devconfig/plate/CLPRLedShowWidget.h"
#include "devconfig/plate/CLprBlackWhiteListConfigWidget.h"
#include "devconfig/plate/CLprConfigDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

using LprConfigDialogTest = LprPageTest;
using LprLedShowRangeTest = LprPageTest;

TEST_F(LprConfigDialogTest, TabsCloseButtonAndSize)
{
    CLprConfigDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("BoxDialog_CLprConfigDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Plate Config"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QTabWidget *tabs = dialog.tabWidget();
    const QStringList captions { "Entry Exit Set", "Auto Control Gate", "Led Config", "Black and White List Mode",
        "Import and Export" };
    const QWidget *pages[] = { dialog.entryExitPage(), dialog.gatePage(), dialog.ledPage(), dialog.listModePage(),
        dialog.importExportPage() };
    ASSERT_EQ(tabs->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        EXPECT_EQ(tabs->widget(i), pages[i]);
    }
    EXPECT_EQ(tabs->currentIndex(), 0);

    dialog.resize(750, 540);
    EXPECT_EQ(dialog.size(), QSize(750, 520));
    QToolButton *close = dialog.closeButton();
    EXPECT_EQ(close->objectName(), QStringLiteral("SysClose"));
    EXPECT_EQ(close->geometry(), QRect(725, 0, 25, 25));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    // The close button and the pages keep their presses; the title band drags.
    EXPECT_FALSE(dialog.isDragSpot(QPoint(730, 10)));
    EXPECT_TRUE(dialog.isDragSpot(QPoint(300, 10)));

    dialog.show();
    // The pages' own minimums do not push it past its maximum.
    EXPECT_EQ(dialog.size(), QSize(750, 520));
    tabs->setCurrentIndex(3);
    close->click();
    EXPECT_FALSE(dialog.isVisible()); // hidden, kept
    dialog.show();
    EXPECT_EQ(tabs->currentIndex(), 3);
}

TEST_F(LprConfigDialogTest, EveryPageHasTheDeviceBeforeItReads)
{
    for (int code : { TESRA_FUNC_ENTRY_EXIT, TESRA_FUNC_AUTO_GATE, TESRA_FUNC_LED_SET, TESRA_FUNC_LIST_MODE })
        CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", code, {}, 0);
    CLprConfigDialog dialog;
    dialog.setDeviceChannel(11, 3);
    dialog.show();
    settle();
    // Opening reads the first tab's record at once, then each tab when chosen.
    std::vector<long long> codes;
    for (int tab = 1; tab < 5; ++tab) {
        dialog.tabWidget()->setCurrentIndex(tab);
        settle();
    }
    for (const ExportCall &c : CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfigByFunction")) {
        EXPECT_EQ(c.args.at(0), 11);
        EXPECT_EQ(c.args.at(1), 3);
        codes.push_back(c.args.at(2));
    }
    // The import and export page reads nothing when shown.
    EXPECT_EQ(codes,
        std::vector<long long>(
            { TESRA_FUNC_ENTRY_EXIT, TESRA_FUNC_AUTO_GATE, TESRA_FUNC_LED_SET, TESRA_FUNC_LIST_MODE }));

    // A second opening for another device: all pages have it before any read.
    dialog.close();
    CExportRecorder::ClearCalls();
    dialog.setDeviceChannel(12, 0);
    dialog.tabWidget()->setCurrentIndex(1);
    dialog.show();
    dialog.tabWidget()->setCurrentIndex(2);
    dialog.tabWidget()->setCurrentIndex(0);
    settle();
    const std::vector<ExportCall> reads = CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfigByFunction");
    ASSERT_EQ(reads.size(), 3u);
    for (const ExportCall &c : reads) {
        EXPECT_EQ(c.args.at(0), 12);
        EXPECT_EQ(c.args.at(1), 0);
    }
    // The import and export page takes the device for its requests too.
    dialog.importExportPage()->setFilePicker(
        [](const QString &, const QString &, const QString &) { return QStringLiteral("/tmp/list.csv"); });
    dialog.importExportPage()->onBtnImportBrowseWhite();
    dialog.importExportPage()->onBtnImportWhite();
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfigByFunction").back().args.at(0), 12);
}

TEST_F(LprLedShowRangeTest, AnIntervalOrNumberTheRecordCannotHoldIsRefused)
{
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_LED_SHOW, {}, 1);
    CLPRLedShowWidget page;
    page.showTypeCombo()->setCurrentIndex(1);
    page.lineNoCombo()->setCurrentIndex(0);
    const struct
    {
        const char *interval;
        const char *data;
        bool sent;
    } cases[] = {
        { "300", "5", false }, // would go out as 44
        { "-1", "5", false },
        { "x", "5", false },
        { "255", "2147483647", true },
        { "0", "-2147483648", true },
        { "10", "2147483648", false },
        { "10", "12abc", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.interval) + " " + c.data);
        CExportRecorder::ClearCalls();
        clearToast();
        page.intervalEdit()->setText(QLatin1String(c.interval));
        page.dataEdit()->setText(QLatin1String(c.data));
        const Tesra_LPRLedShowRecord before = page.record();
        page.onBtnApply();
        settle();
        EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SetDeviceConfigByFunction"), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(page.record().Interval, QByteArray(c.interval).toInt());
            EXPECT_EQ(page.record().Data, QByteArray(c.data).toInt());
        } else {
            EXPECT_FALSE(toast().isEmpty());
            EXPECT_EQ(bytesOf(page.record()), bytesOf(before));
        }
    }
}

} // namespace
