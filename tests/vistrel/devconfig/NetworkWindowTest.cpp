// The network window: its tabs from the bound device's ability record, the
// TCP/IP tab current after every showing, Apply and OK saving the current
// page only, the relays made once, and the result toasts of its pages.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNetRTSPConfig.h"
#include "devconfig/network/CNetTCPIPConfig.h"
#include "ui/CMyIpAddrEdit.h"

#include <QPointer>
#include <QToolButton>

namespace {

// Only direct children of the window count, so a button with the same text inside one of the tab
// pages is never clicked by mistake. A miss records a failure naming the text and returns null.
QToolButton *button(CNetworkConfig *net, const QString &text)
{
    for (QToolButton *b : net->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
        if (b->text() == text && b->parentWidget() == net)
            return b;
    }
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// A plain network record the TCP/IP and RTSP pages accept.
QByteArray commonRecord()
{
    // One record serves both pages: the tests answer the TCP/IP read (id 2) and the RTSP read (id
    // 12) with these same bytes, so a change made for one page must still suit the other.
    return RecordBuilder(3024)
        .byte(72, 10)
        .byte(73, 1)
        .byte(74, 2)
        .byte(75, 3)
        .byte(76, 255)
        .byte(77, 255)
        .byte(78, 255)
        .byte(80, 10)
        .byte(81, 1)
        .byte(82, 2)
        .byte(83, 1)
        .byte(320, 10)
        .byte(321, 1)
        .byte(322, 2)
        .byte(323, 1)
        .byte(324, 8)
        .byte(325, 8)
        .byte(326, 8)
        .byte(327, 8)
        .i32(84, 80)
        .i32(88, 34567)
        .byte(2608, 1)
        .i32(2680, 554)
        .bytes();
}

TEST_F(NetworkWindowTest, TabsFollowTheAbilityBytesInTableOrder)
{
    // The position in this list is also the table row that page() takes: RTSP is row 8, Wifi row
    // 17 and PMS row 26.
    const QStringList all { "TCP/IP", "IPV6", "DAS", "Cloud", "Email", "FTP", "DDNS", "PPPoE", "RTSP", "IPFiliter",
        "NTP", "3G", "Alarm Center", "Pemra", "TransFunction", "Mobile", "UPNP", "Wifi", "Domain Server", "God Eye",
        "Key Board", "LocalSDKPlatForm", "Phone", "PhoneMultiMsg", "SPVMN", "VPN", "PMS" };
    // The bytes are listed out of table order on purpose. Byte 54 brings UPNP, which still comes
    // after the tab of byte 154, so the tabs follow neither the order given nor the numeric order
    // of the bytes.
    const struct
    {
        QByteArray abilities;
        QStringList titles;
    } cases[] = {
        { abilityRecord({}), { "TCP/IP" } },
        { abilityRecord({ 62, 46 }), { "TCP/IP", "Email", "RTSP" } },
        { abilityRecord({ 154, 54, 53 }), { "TCP/IP", "TransFunction", "Mobile", "UPNP" } },
        { allNetworkAbilities(), all },
    };
    for (const auto &c : cases) {
        bind(c.abilities);
        CNetworkConfig *net = open();
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(tabTitles(net->tabs()), c.titles);
        EXPECT_EQ(net->tabs()->currentIndex(), 0);
        close();
    }
}

TEST_F(NetworkWindowTest, APageIsBuiltOnceKeptHiddenWhileItsByteIsClearAndReused)
{
    bind(abilityRecord({ 62 }));
    CNetworkConfig *net = open();
    // page() takes the table row, not the tab position: RTSP is row 8 but sits at tab 1 here. The
    // QPointer turns null if the page is deleted, which is how the later check tells a kept page
    // from a destroyed one.
    QPointer<QWidget> rtsp = net->page(8);
    ASSERT_TRUE(rtsp);
    close();

    bind(abilityRecord({}));
    open();
    EXPECT_EQ(tabTitles(net->tabs()), QStringList { "TCP/IP" });
    ASSERT_TRUE(rtsp) << "the page lives on";
    EXPECT_FALSE(rtsp->isVisible());
    close();

    bind(abilityRecord({ 62 }));
    open();
    // The same pointer must come back as tab 1; a page built anew would differ.
    EXPECT_EQ(net->tabs()->widget(1), rtsp.data());
}

TEST_F(NetworkWindowTest, TcpIpIsCurrentAfterEveryShowingAndOnlyItReads)
{
    bind(abilityRecord({ 62, 54 }));
    CNetworkConfig *net = open();
    // Id 2 is the TCP/IP read, 12 the RTSP one and 20 the UPNP one. With bytes 62 and 54 set, RTSP
    // is tab 1 and UPNP tab 2.
    EXPECT_EQ(readsOf(2), 1);
    net->tabs()->setCurrentIndex(2);
    EXPECT_EQ(readsOf(20), 1) << "a tab reads when it comes up";
    close();

    open();
    EXPECT_EQ(net->tabs()->currentIndex(), 0);
    EXPECT_EQ(readsOf(2), 2) << "one read per showing";
    EXPECT_EQ(readsOf(20), 1) << "the tab current before does not come up";
    // RTSP was never the current tab, so going from tab 0 to tab 2 and back must not have made it
    // read.
    EXPECT_EQ(readsOf(12), 0);
}

TEST_F(NetworkWindowTest, TabsFollowTheBoundDeviceWhenItsAbilitiesArrive)
{
    // The second device is registered up front but stays unbound until it is picked further down.
    device(int(kLogin) + 1, 0, 0, 2);
    bind(abilityRecord({ 62, 46 }));
    CNetworkConfig *net = open();
    ASSERT_EQ(net->tabs()->count(), 3);

    // Another device picked while the window shows: the window shows again
    // at once, before that device's abilities are in.
    pick(kLogin + 1, 0);
    QApplication::processEvents();
    // This answers the second device's ability read. The three tabs of the first device must then
    // shrink to two without the window being opened again.
    ASSERT_TRUE(answerLast(0, abilityRecord({ 54 })));
    QApplication::processEvents();
    EXPECT_EQ(tabTitles(net->tabs()), (QStringList { "TCP/IP", "UPNP" }));
    EXPECT_EQ(net->tabs()->currentIndex(), 0);
}

TEST_F(NetworkWindowTest, ApplySavesTheCurrentPageOnly)
{
    bind(abilityRecord({ 62 }));
    CNetworkConfig *net = open();
    ASSERT_TRUE(answerLast(2, commonRecord()));
    net->tabs()->setCurrentIndex(1);
    // The page's read is answered before Apply, so the save starts from a loaded record.
    ASSERT_TRUE(answerLast(12, commonRecord()));

    button(net, "Apply")->click();
    EXPECT_EQ(savedIds(), std::vector<int> { 12 });

    // Back on TCP/IP: an edit made there before is gone with the next read.
    net->tabs()->setCurrentIndex(0);
    ASSERT_TRUE(answerLast(2, commonRecord()));
    button(net, "Apply")->click();
    // savedIds() lists the saves since the start of the test, so the second click added exactly
    // one, for id 2.
    EXPECT_EQ(savedIds(), (std::vector<int> { 12, 2 }));
}

TEST_F(NetworkWindowTest, OkReturnsToThePanelEvenAfterARefusedCheck)
{
    bind(abilityRecord({}));
    CNetworkConfig *net = open();
    ASSERT_TRUE(answerLast(2, commonRecord()));
    auto *tcpip = qobject_cast<CNetTCPIPConfig *>(net->page(0));
    // An all-zero mask is what the page refuses. The refusal shows a toast and stops the save, but
    // OK still leads back to the panel.
    tcpip->maskEdit()->setIpText(QStringLiteral("0.0.0.0"));

    button(net, "OK")->click();
    QApplication::processEvents();
    EXPECT_EQ(toast(), "SetSubMarkFailed");
    EXPECT_TRUE(saves().empty());
    EXPECT_EQ(window->stack()->currentWidget(), window->panel());

    open();
    button(net, "Cancel")->click();
    QApplication::processEvents();
    EXPECT_TRUE(saves().empty());
    EXPECT_EQ(window->stack()->currentWidget(), window->panel());
}

TEST_F(NetworkWindowTest, RelaysAreMadeOnceWhateverTheShowings)
{
    bind(allNetworkAbilities());
    CNetworkConfig *net = nullptr;
    // Three showings here and a fourth below: connections made at each showing would answer one
    // signal several times, and the counts of one below would fail.
    for (int i = 0; i < 3; ++i) {
        net = open();
        close();
    }
    net = open();
    char buffer[4484] = {};
    // The signal is invoked by name through the meta-object, so the page's own header is not
    // needed. The call returns false if no such method with these argument types exists.
    ASSERT_TRUE(QMetaObject::invokeMethod(net->page(17), "emitSearchWifiDevices", Q_ARG(char *, buffer)));
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_SearchWifiDevices").size(), 1u);

    char clear[4] = {};
    ASSERT_TRUE(QMetaObject::invokeMethod(
        net->page(26), "emitclearPhoneInfoNum", Q_ARG(int, 25), Q_ARG(char *, clear), Q_ARG(int, 4)));
    // The id passed in the signal, 25, becomes the id of the save; 26 is only the page's table
    // row.
    EXPECT_EQ(savedIds(), std::vector<int> { 25 });
}

TEST_F(NetworkWindowTest, ResultToastsNameThePage)
{
    bind(abilityRecord({ 54 }));
    CNetworkConfig *net = open();
    // The same result reads differently by direction: -4 is a timeout for a read but a success for
    // a save. The texts for id 20 begin with a space because no page name precedes them.
    const struct
    {
        int cmd;
        bool save;
        int result;
        const char *text;
    } cases[] = {
        { 2, false, -4, "TCP/IP Get Config Timeout" },
        { 2, true, -4, "TCP/IP Save Config Success" },
        { 2, true, -3, "TCP/IP Save Config Offline" },
        { 20, false, -4, " Get Config Timeout" },
        { 20, true, 1, " Save Config Success" },
    };
    for (const auto &c : cases) {
        // Bringing a tab up issues the read that answerLast completes below; for the first row,
        // opening the window already issued it.
        net->tabs()->setCurrentIndex(c.cmd == 2 ? 0 : 1);
        // Earlier toasts are dropped so that each row is judged by its own message.
        FancyMessageBox::instance()->clear();
        // Save results are announced straight through the facade's signal, so no Apply is needed
        // first.
        if (c.save)
            Q_EMIT facade->deviceConfigSaved(kLogin, 0, c.cmd, c.result);
        else
            ASSERT_TRUE(answerLast(c.cmd, QByteArray(), c.result));
        QApplication::processEvents();
        EXPECT_EQ(toast(), c.text) << c.cmd << " " << c.result;
    }
}

TEST_F(NetworkWindowTest, AnAnswerOfTheWrongLengthLeavesThePageDisabledWithoutAToast)
{
    bind(abilityRecord({}));
    CNetworkConfig *net = open();
    QWidget *tcpip = net->page(0);
    ASSERT_FALSE(tcpip->isEnabled());
    // The result says success but the reported length is 3000 instead of the record's 3024, so
    // neither the failure path nor the loading path applies.
    ASSERT_TRUE(answerLast(2, commonRecord(), 1, 3000));
    QApplication::processEvents();
    EXPECT_FALSE(tcpip->isEnabled());
    EXPECT_TRUE(toast().isEmpty());

    // Until it is shown again and reads anew.
    close();
    open();
    ASSERT_TRUE(answerLast(2, commonRecord()));
    EXPECT_TRUE(tcpip->isEnabled());
}

} // namespace
