// The configuration window: which page a function brings to the front, how
// it binds a pick, and how it carries the pages' reads and saves to the
// library and the answers, results and relayed requests back. And the two
// tables a page is registered in: every page the window builds has the row
// of its code, with the shared record length and the function whose page
// holds it; every function's button brings its page to the front, and every
// page in the stack is some function's.
#include "ConfigFrameTestSupport.h"

#include "devconfig/channels/CAIBox.h"
#include "devconfig/encode/CEncodeConfig.h"
#include "devconfig/encode/CEncodeMediaConfig.h"
#include "devconfig/kit/ConfigPageRows.h"
#include "devconfig/maintenance/CUserManagerSafeQuestion.h"
#include "devconfig/smart/CBlurCheckAlarmConfig.h"
#include "devconfig/smart/CFaceDetectConfig.h"
#include "devconfig/smart/CLPRDetectConfig.h"
#include "devconfig/window/ConfigFunctions.h"
#include "ui/CButtonPanel.h"
#include "ui/CMessageBox.h"
#include "ui/WhenShown.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QStackedLayout>

#include <memory>
#include <set>

namespace {

class ConfigRoutingTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        device(1, 0, 0, 2, 0, 1, 1);
        device(2, 0, 0, 8, 8, 4, 1);
        showWindow();
    }

    QWidget *current() const { return window->stack()->currentWidget(); }
    // An answer of the bound device and channel with a record of `length`.
    void raise(int cmd, int length, int result = 1, long login = 1, int channel = -2)
    {
        QByteArray record(std::max(length, 0), 'r');
        Q_EMIT facade->deviceConfigUpdated(
            login, channel == -2 ? window->boundChannel() : channel, cmd, record.data(), length, result);
    }
};

} // namespace

TEST_F(ConfigRoutingTest, FunctionsBringTheirPagesToTheFront)
{
    window->onFunctionSelected(23);
    QWidget *videoDetect = current();
    EXPECT_EQ(videoDetect->objectName(), "DeviceConfigWidget_CVideoDetectConfig");
    window->onReturnMainPanel();
    window->onFunctionSelected(52);
    EXPECT_EQ(current(), videoDetect);
    window->onFunctionSelected(29);
    EXPECT_EQ(current()->objectName(), "DeviceConfigWidget_CIntelligentAlarmConfig");
    for (int id : { 35, 39, 45, 46, 47, 48, 49, 50, 51, 54, 0, 99 }) {
        window->onFunctionSelected(id);
        EXPECT_EQ(current()->objectName(), "DeviceConfigWidget_CIntelligentAlarmConfig") << id;
    }
    pick(1, 0);
    window->onFunctionSelected(31);
    ASSERT_EQ(current(), window->pageOf(31));
    ASSERT_TRUE(answerLast(37, QByteArray(1372, '\0')));
    // Every page goes back to the panel.
    QAbstractButton *cancel = current()->findChild<QAbstractButton *>(QStringLiteral("CommonToolButton"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(current(), panel);
    // The stack holds the panel and the 29 pages in order.
    ASSERT_EQ(window->stack()->count(), 30);
    EXPECT_EQ(window->stack()->widget(1)->objectName(), "DeviceConfigWidget_CNetworkConfig");
    // The AI box page sets no object name of its own.
    EXPECT_NE(qobject_cast<CAIBox *>(window->stack()->widget(29)), nullptr);
}

TEST_F(ConfigRoutingTest, TheFirstOpeningHoldsNoLargeRecordOfAPageNotShown)
{
    // The panel is in front: no page has been shown, so none holds a large
    // record before it needs it.
    const QList<CConfigPageBase *> pages = window->findChildren<CConfigPageBase *>();
    ASSERT_GT(pages.size(), 20);
    for (const CConfigPageBase *page : pages) {
        if (page == panel)
            continue;
        EXPECT_FALSE(page->isVisible()) << page->metaObject()->className();
        EXPECT_TRUE(!page->holdsRecord() || page->configLength() < 256 * 1024)
            << page->metaObject()->className() << " holds " << page->configLength() << " bytes";
    }

    // A page brought to the front has its record for its read.
    pick(1, 0);
    window->onFunctionSelected(18);
    auto *encode = qobject_cast<CEncodeConfig *>(window->pageOf(18));
    ASSERT_NE(encode, nullptr);
    ASSERT_TRUE(encode->mediaPage()->isVisible());
    EXPECT_TRUE(encode->mediaPage()->holdsRecord());
    ASSERT_TRUE(answerLast(41, QByteArray(3917164, '\0')));
}

TEST_F(ConfigRoutingTest, PicksBindThePanelAndThePageInFront)
{
    QSignalSpy changed(window, &CDeviceConfigWidget::deviceChanged);
    pick(1, -1);
    EXPECT_EQ(window->boundLogin(), 1);
    ASSERT_EQ(changed.size(), 1);
    const size_t readsBefore = reads().size();
    window->onBindDeviceChannel(1, -1); // the same again: only deviceChanged
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(reads().size(), readsBefore);

    // Device 1 has two channels: a channel pick keeps the record page in
    // front and it reads again for the new channel.
    window->onFunctionSelected(31);
    pick(1, 1);
    EXPECT_EQ(current(), window->pageOf(31));
    EXPECT_EQ(reads().back().args.at(2), 0); // the panel's pick, after the page's
    bool pageRead = false;
    for (const ExportCall &r : reads())
        pageRead = pageRead || (r.args.at(2) == 37 && r.args.at(1) == 1);
    EXPECT_TRUE(pageRead);
    // Device 2 has sixteen: a channel pick goes back to the panel.
    pick(2, 3);
    EXPECT_EQ(current(), panel);
    // The snapshot page in front: any pick goes back to the panel.
    window->onFunctionSelected(32);
    pick(2, 4);
    EXPECT_EQ(current(), panel);
    // Another vendor's device: back to the panel, groups off.
    device(3, 0, 1, 1);
    window->onFunctionSelected(33);
    pick(3, -1);
    EXPECT_EQ(current(), panel);
    EXPECT_FALSE(panel->groupPanel(3)->isEnabledTo(panel));
}

TEST_F(ConfigRoutingTest, ReadsGoThroughTheWindowsOwnBuffer)
{
    pick(1, 0);
    window->onFunctionSelected(34);
    auto *version = qobject_cast<CConfigPageBase *>(current());
    ASSERT_NE(version, nullptr);
    const ExportCall read = reads().back();
    ASSERT_EQ(read.args.at(2), 1);
    EXPECT_EQ(read.args.at(0), 1);
    EXPECT_EQ(read.args.at(4), 1076);
    EXPECT_EQ(read.args.at(5), -1);
    // The library writes into a buffer of the window's, never the page's
    // record, which changes only on the GUI thread when the answer arrives.
    EXPECT_NE(reinterpret_cast<char *>(intptr_t(read.args.at(3))), version->configBuffer());
    const int out = window->requestsOut();
    const QByteArray record = RecordBuilder(1076).text(0, "V4.02.R11", 64).i32(1072, 9).bytes();
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    answer(read, record);
    EXPECT_EQ(QByteArray(version->configBuffer(), 1076), record);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.at(0).at(4).toInt(), 1);
    EXPECT_TRUE(version->isEnabled());
    EXPECT_EQ(window->requestsOut(), out - 1);

    // Saves hand the library a copy of the record.
    version->onSaveConfig();
    const ExportCall save = saves().back();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size())), record);
    EXPECT_EQ(window->requestsOut(), out);
    Q_EMIT facade->deviceConfigSaved(1, 0, 1, 1);
    EXPECT_EQ(window->requestsOut(), out - 1);
    EXPECT_TRUE(version->isEnabled());
}

TEST_F(ConfigRoutingTest, AnswersAreCheckedByDeviceChannelAndLength)
{
    pick(2, 5);
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    QSignalSpy failures(window, &CDeviceConfigWidget::notifyUpdateConfigResult);
    struct Case
    {
        int cmd, length, result;
        long login;
        int channel;
        int ok; // -1: dropped
    } cases[] = {
        { 47, 122139, 1, 2, 5, -1 },
        { 47, 122140, 1, 2, 5, 1 },
        { 47, 122140, 1, 1, 5, -1 }, // another device
        { 47, 122140, 1, 2, 4, -1 }, // another channel
        { 71, 3, 1, 2, 5, 1 }, // any length
        { 71, 99999, 1, 2, 5, 1 },
        { 50, 198420, -1, 2, 5, 1 }, // alarm inputs: -1 is success
        { 50, 198420, -2, 2, 5, 0 },
        { 41, 3917164, 1, 2, 5, 1 },
        { 41, 3917163, 1, 2, 5, -1 },
        { 44, 0, 0, 2, 5, 0 }, // failed read: no length check
        { 69, 65604, 1, 2, 5, 1 },
    };
    for (const Case &c : cases) {
        updates.clear();
        failures.clear();
        raise(c.cmd, c.length, c.result, c.login, c.channel);
        if (c.ok < 0) {
            EXPECT_TRUE(updates.isEmpty()) << c.cmd << " " << c.length;
            continue;
        }
        ASSERT_EQ(updates.size(), 1) << c.cmd << " " << c.length;
        EXPECT_EQ(updates.at(0).at(4).toInt(), c.ok) << c.cmd;
        EXPECT_EQ(failures.size(), c.ok ? 0 : 1) << c.cmd;
    }
}

TEST_F(ConfigRoutingTest, DedicatedAnswersGoToTheirOwnSignals)
{
    pick(2, 5);
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    QSignalSpy ddns(window, &CDeviceConfigWidget::updateDDNSStatus);
    QSignalSpy ipcLog(window, &CDeviceConfigWidget::updateDeviceExportIpcLog);
    QSignalSpy exportConfig(window, &CDeviceConfigWidget::updateDeviceExportConfig);
    QSignalSpy wifi(window, &CDeviceConfigWidget::getSeviceWifiDevices);
    QSignalSpy users(window, &CDeviceConfigWidget::updateUserManagerInfo);
    QSignalSpy remote(window, &CDeviceConfigWidget::updateDigRemoteChannelConfig);
    QSignalSpy search(window, &CDeviceConfigWidget::updateDigRemoteChannelSearchDevice);
    raise(9, 10, 0, 2, 5);
    raise(355, 7, 1, 2, 1); // any channel
    raise(359, 7, -3, 2, 1);
    raise(22, 4484, 1, 2, 5);
    raise(22, 4483, 1, 2, 5);
    raise(62, 727732, 1, 2, 5);
    raise(64, 216, 1, 2, 2); // any channel
    raise(65, 12, 1, 2, 2); // not this channel
    raise(65, 12, 1, 2, -1); // the device's
    raise(69, 65604, 1, 2, 5);
    EXPECT_EQ(ddns.size(), 1);
    EXPECT_EQ(ipcLog.size(), 1);
    EXPECT_EQ(exportConfig.size(), 2); // 359, then 69
    EXPECT_EQ(exportConfig.at(1).at(2).toInt(), 69);
    EXPECT_EQ(wifi.size(), 1);
    EXPECT_EQ(users.size(), 1);
    EXPECT_EQ(remote.size(), 1);
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search.at(0).at(5).toInt(), 12);
    ASSERT_EQ(updates.size(), 1); // only 69 goes on to the pages
    EXPECT_EQ(updates.at(0).at(0).toInt(), 69);
}

TEST_F(ConfigRoutingTest, SaveResultsReachThePagesAndTheirOwnReceivers)
{
    pick(1, -1);
    QSignalSpy results(window, &CDeviceConfigWidget::notifySaveConfigResult);
    QSignalSpy pms(window, &CDeviceConfigWidget::updateNetPMSClearPhoneInfoNum);
    QSignalSpy email(window, &CDeviceConfigWidget::updateNetEmailTestResult);
    QSignalSpy ftp(window, &CDeviceConfigWidget::updateNetFtpTestResult);
    QSignalSpy users(window, &CDeviceConfigWidget::updateUserManagerResult);
    QSignalSpy ddns(window, &CDeviceConfigWidget::updateDDNSStatus);
    QSignalSpy ip(window, &CDeviceConfigWidget::updateDigitalChannelModifyDeviceIP);
    QSignalSpy storage(window, &CDeviceConfigWidget::updateSaveOpertionStorageInfoResult);
    QSignalSpy imports(window, &CDeviceConfigWidget::updateDeviceImportConfigResult);
    for (int cmd : { 25, 6, 347, 55, 61, 10, 66, 36, 69, 360 })
        Q_EMIT facade->deviceConfigSaved(7, 3, cmd, 1); // device and channel are not checked
    EXPECT_EQ(results.size(), 10);
    EXPECT_EQ(pms.size(), 1);
    EXPECT_EQ(email.size(), 1);
    EXPECT_EQ(ftp.size(), 1);
    EXPECT_EQ(users.size(), 2);
    EXPECT_EQ(ddns.size(), 1);
    EXPECT_EQ(ip.size(), 1);
    EXPECT_EQ(storage.size(), 1);
    EXPECT_EQ(imports.size(), 2);

    Q_EMIT facade->deviceConfigSaved(1, -1, 349, 1);
    EXPECT_EQ(toast(), "Save Success");
    Q_EMIT facade->deviceConfigSaved(1, -1, 348, 1);
    EXPECT_EQ(toast(), "Send Success");
    Q_EMIT facade->deviceConfigSaved(1, -1, 349, 0);
    EXPECT_EQ(toast(), "Send Success");
    Q_EMIT facade->deviceConfigSaved(1, -1, 42, -40);
    EXPECT_EQ(toast(), "channel name is too long");

    // A digital channel save asks for the channel names again.
    CExportRecorder::ClearCalls();
    Q_EMIT facade->deviceConfigSaved(1, -1, 63, 1);
    QApplication::processEvents();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetChannelName"), 1u);
}

TEST_F(ConfigRoutingTest, ASaveThatNeedsARestartAsksAndOnlyYesReboots)
{
    pick(1, -1);
    QString asked;
    for (int answerIndex : { 1, 0 }) {
        WhenShown<CMessageBox>([&](CMessageBox *box) {
            asked = box->text();
            box->buttons().at(answerIndex)->click();
        });
        Q_EMIT facade->deviceConfigSaved(1, -1, 37, -100);
        EXPECT_EQ(asked, "Save ConfigSuccess,Take effect affter reboot device,Whether to restart immediately?");
        EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RebootDevice"), answerIndex == 0 ? 1u : 0u);
    }
    // The window hands the maintenance page's imports on and asks nothing
    // itself: the page asks once per import (answered "No" here).
    QSignalSpy imports(window, &CDeviceConfigWidget::updateDeviceImportConfigResult);
    int questions = 0;
    for (int cmd : { 69, 360 }) {
        WhenShown<CMessageBox>([&](CMessageBox *box) {
            ++questions;
            box->buttons().at(1)->click();
        });
        Q_EMIT facade->deviceConfigSaved(1, -1, cmd, -100);
    }
    EXPECT_EQ(imports.size(), 2);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RebootDevice"), 1u);
}

TEST_F(ConfigRoutingTest, PicturesPtzAndRelayedRequests)
{
    pick(1, 1);
    QSignalSpy plain(window, &CDeviceConfigWidget::updateCapturePic);
    QSignalSpy rule(window, &CDeviceConfigWidget::updateRuleCapturePic);
    window->onPtzControllOrder(11, 22, 33, 44, 5);
    // The dome's order goes to the bound device's channel, never to a
    // live-view window of that number.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SendPTZCommand"), 0u);
    const ExportCall ptz = CExportRecorder::CallsOf("Tesra_Client_SendPTZCtrl").back();
    EXPECT_EQ(ptz.args, (std::vector<long long> { 1, 33, 11, 22, 44 }));
    window->onCatchRulePicture(7);
    Q_EMIT facade->capturePictureByDeviceConfig(1, 1, 0, QStringLiteral("/tmp/a.jpg"));
    Q_EMIT facade->capturePictureByDeviceConfig(1, 1, 0, QStringLiteral("/tmp/b.jpg"));
    ASSERT_EQ(rule.size(), 1);
    EXPECT_EQ(rule.at(0).at(1).toInt(), 7);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain.at(0).at(0).toString(), "/tmp/b.jpg");
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_CaptureByChannel"), 2u);

    QSignalSpy rates(window, &CDeviceConfigWidget::updateEncodeBitRateValue);
    int32_t list[6] = { 512, 1024, 0 };
    Q_EMIT facade->deviceConfigGetEncodeBitRateValue(
        9, 9, 1, QByteArray(reinterpret_cast<const char *>(list), sizeof list), 1024);
    ASSERT_EQ(rates.size(), 1); // no device or channel check
    EXPECT_EQ(rates.at(0).at(2).toInt(), 1024);
}

TEST_F(ConfigRoutingTest, ADisconnectOfTheBoundDeviceUnbinds)
{
    pick(1, -1);
    ASSERT_TRUE(panel->groupPanel(3)->isEnabledTo(panel));
    window->onFunctionSelected(33);
    window->onUpdateDeviceDisconnectStatus(2, 0); // another device
    EXPECT_EQ(window->boundLogin(), 1);
    window->onUpdateDeviceDisconnectStatus(1, 1);
    EXPECT_EQ(window->boundLogin(), 1);
    window->onUpdateDeviceDisconnectStatus(1, 0);
    EXPECT_EQ(window->boundLogin(), 0);
    EXPECT_EQ(current(), panel);
    EXPECT_FALSE(panel->groupPanel(3)->isEnabledTo(panel));
}

namespace {

class ConfigTablesTest : public ConfigFrameTest
{
protected:
    // The code's row: its record length is the shared one, and the page
    // stands in the page of its function (the panel for function 0).
    void expectRegistered(const CConfigPageBase *page, const QWidget *functionPage)
    {
        const char *kind = page->metaObject()->className();
        const configpages::Row *row = configpages::rowOf(page->configId());
        ASSERT_NE(row, nullptr) << kind << " " << page->configId();
        EXPECT_EQ(page->configLength(), tesraconfig::length(page->configId())) << kind;
        if (!functionPage)
            return;
        const QWidget *holder = row->function == 0 ? static_cast<QWidget *>(panel) : window->pageOf(row->function);
        ASSERT_NE(holder, nullptr) << kind << " function " << row->function;
        EXPECT_TRUE(holder == functionPage) << kind << " stands in " << functionPage->metaObject()->className()
                                            << ", its row names function " << row->function;
    }
};

} // namespace

TEST_F(ConfigTablesTest, EveryPageHasTheRowOfItsCodeWithTheSharedLength)
{
    // The pages the window builds, each under the stack page that holds it.
    for (int i = 0; i < window->stack()->count(); ++i) {
        QWidget *top = window->stack()->widget(i);
        QList<CConfigPageBase *> found = top->findChildren<CConfigPageBase *>();
        if (auto *self = qobject_cast<CConfigPageBase *>(top))
            found.prepend(self);
        for (const CConfigPageBase *page : found) {
            expectRegistered(page, top);
        }
    }
    // Pages made when first needed.
    std::unique_ptr<CConfigPageBase> later[] = {
        std::make_unique<CBlurCheckAlarmConfig>(),
        std::make_unique<CLPRDetectConfig>(),
        std::make_unique<CFaceDetectConfig>(),
        std::make_unique<CUserManagerSafeQuestion>(),
    };
    for (const auto &page : later)
        expectRegistered(page.get(), nullptr);

    // A length checked on answer is a record's length.
    for (const configpages::Row &row : configpages::rows()) {
        if (row.answer == configpages::Answer::RecordLength)
            EXPECT_GT(tesraconfig::length(row.code), 0) << row.code;
    }
}

TEST_F(ConfigTablesTest, EveryFunctionButtonBringsItsPageAndEveryPageIsAFunctions)
{
    std::set<int> buttons;
    for (int group : { 3, 4, 5, 6 }) {
        for (QAbstractButton *b : panel->groupPanel(group)->buttonGroup()->buttons())
            buttons.insert(panel->groupPanel(group)->buttonGroup()->id(b));
    }
    std::set<const QWidget *> reached;
    for (const configfunctions::Row &row : configfunctions::rows()) {
        QWidget *page = window->pageOf(row.function);
        ASSERT_NE(page, nullptr) << row.function;
        EXPECT_GE(window->stack()->indexOf(page), 1) << row.function;
        EXPECT_EQ(buttons.count(row.function), row.group != 0 ? 1u : 0u) << row.function;
        buttons.erase(row.function);
        window->onFunctionSelected(row.function);
        EXPECT_EQ(window->stack()->currentWidget(), page) << row.function;
        window->onReturnMainPanel();
        reached.insert(page);
    }
    EXPECT_TRUE(buttons.empty()) << "a button without a function row: " << *buttons.begin();
    for (int i = 1; i < window->stack()->count(); ++i)
        EXPECT_EQ(reached.count(window->stack()->widget(i)), 1u)
            << window->stack()->widget(i)->metaObject()->className();
}
