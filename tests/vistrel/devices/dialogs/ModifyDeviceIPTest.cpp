// The IP change dialog offscreen: a device the LAN search does not report,
// the mask and gateway checks, the change request, address proposals and
// change results, each taken only for the dialog's own request.
#include "NoLoginTestSupport.h"
#include "devices/dialogs/CModifyDeviceIP.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/CMyIpAddrEdit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Plays the device's side of the dialog by hand. SetUp replaces the sender of changes with one
// that only notes the device id and the record's address, and the tests then deliver the answer
// through raise, whose third argument is the device and whose last is the result. The dialog keeps
// one change outstanding and disables its button meanwhile, so a sent change must be answered
// before the next press can send anything. The recorded pointers lead into the dialog's own record
// and are valid only as long as the dialog lives.
class ModifyDeviceIP : public NoLoginDialogTest
{
protected:
    void Fill(const QString &ip, const QString &mask, const QString &gateway)
    {
        dlg->lineEditIPAddress()->setIpText(ip);
        dlg->lineEditNetMask()->setIpText(mask);
        dlg->lineEditDefaultGateWay()->setIpText(gateway);
    }

    void SetUp() override
    {
        NoLoginDialogTest::SetUp();
        dlg = std::make_unique<CModifyDeviceIP>();
        // Returning 1 makes the dialog treat the change as sent and wait for its result.
        dlg->setChangeRequest([this](long device, Tesra_ModifyIPInfo *record) {
            changes.push_back({ device, record });
            return 1;
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while everything the base fixture set up is still there.
        dlg.reset();
        NoLoginDialogTest::TearDown();
    }

    // Presses Modify; true when the change was sent. It names device 0 (no
    // device of the list has the identifier); the library would answer -1,
    // which the dialog shows through errorText.
    bool Modify()
    {
        // Whether a change was sent is read from the growth of the list, not from the toast, which
        // the callers check themselves.
        const size_t before = changes.size();
        dlg->modifyButton()->click();
        if (changes.size() == before)
            return false;
        EXPECT_EQ(changes.back().first, 0);
        EXPECT_FALSE(dlg->modifyButton()->isEnabled());
        // Answering at once enables the button again for the next case and leaves the text of
        // error -1 as the toast, which the mask test expects for each row that is sent.
        raise(1, 16, 0, 0, -1);
        return true;
    }

    std::unique_ptr<CModifyDeviceIP> dlg;
    std::vector<std::pair<long, Tesra_ModifyIPInfo *>> changes;
};

TEST_F(ModifyDeviceIP, DeviceOffTheLanListIsNotShown)
{
    EXPECT_EQ(dlg->windowTitle(), "Modify device IP");
    EXPECT_TRUE(dlg->lineEditHttpPort()->isHidden());
    EXPECT_TRUE(dlg->lineEditTcpPort()->isHidden());
    EXPECT_TRUE(dlg->lineEditMac()->isHidden());
    EXPECT_FALSE(dlg->lineEditMac()->isEnabled());
    EXPECT_EQ(dlg->lineEditPassword()->echoMode(), QLineEdit::Password);
    dlg->lineEditName()->setText(QStringLiteral("typed"));
    Fill(QStringLiteral("10.1.2.10"), QStringLiteral("255.255.255.0"), QStringLiteral("10.1.2.1"));
    // The result 0 means that the device was not found. The identifier, serial and MAC joined by
    // an underscore, is set all the same, while the editors keep what was typed.
    EXPECT_EQ(dlg->setDevice(QStringLiteral("SN0001"), QStringLiteral("00:12:34:56:78:9a")), 0);
    EXPECT_EQ(TakeToast(), "No information is available on the LAN");
    EXPECT_EQ(dlg->deviceIdText(), "SN0001_00:12:34:56:78:9a");
    EXPECT_EQ(dlg->lineEditName()->text(), "typed");
    EXPECT_EQ(dlg->lineEditIPAddress()->ipText(), "10.1.2.10");
}

TEST_F(ModifyDeviceIP, MaskAndGatewayAreCheckedBeforeSending)
{
    dlg->lineEditName()->setText(QStringLiteral("admin"));
    const struct
    {
        const char *ip, *mask, *gateway;
        const char *toast; // null: sent
    } cases[] = {
        { "10.1.2.10", "255.255.255.0", "10.1.2.1", nullptr },
        { "192.168.7.10", "128.0.0.0", "192.0.0.1", nullptr },
        { "10.1.2.10", "255.0.255.0", "10.1.2.1", "SetSubMarkFailed" },
        { "10.1.2.10", "0.0.0.0", "10.1.2.1", "SetSubMarkFailed" },
        { "10.1.2.10", "", "10.1.2.1", "SetSubMarkFailed" },
        { "10.1.2.10", "255.255.255.255", "10.1.2.10", nullptr },
        { "10.1.2.10", "255.255.255.255", "10.1.2.1", "SetGatewayFailed" },
        { "10.1.2.10", "255.255.255.0", "10.1.3.1", "SetGatewayFailed" },
        // Both wrong: only the mask is reported.
        { "10.1.2.10", "255.0.255.0", "10.9.3.1", "SetSubMarkFailed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ip << " " << c.mask << " " << c.gateway);
        Fill(QLatin1String(c.ip), QLatin1String(c.mask), QLatin1String(c.gateway));
        const bool sent = Modify();
        EXPECT_EQ(sent, c.toast == nullptr);
        EXPECT_EQ(TakeToast(), c.toast ? QString::fromLatin1(c.toast) : CGlobalLogic::errorText(-1));
        // Holds on both paths: a refusal leaves the button enabled, and a sent change has already
        // been answered inside Modify.
        EXPECT_TRUE(dlg->modifyButton()->isEnabled());
        EXPECT_EQ(dlg->lineEditIPAddress()->ipText(), QLatin1String(c.ip));
    }
    // 0xffffff00 is 24 ones followed by 8 zeros. In 0xffff00ff ones return after the zeros, so it
    // is no mask.
    EXPECT_TRUE(CModifyDeviceIP::isMaskValid(0xffffff00u));
    EXPECT_FALSE(CModifyDeviceIP::isMaskValid(0xffff00ffu));
    // Each part is read as decimal, even with a leading zero, and an unreadable part counts as 0:
    // "010" gives 0x0a, "1" gives 0x01, "x" gives 0x00 and "255" gives 0xff.
    EXPECT_EQ(CModifyDeviceIP::ipv4Value(QStringLiteral("010.1.x.255")), 0x0a0100ffu);
}

TEST_F(ModifyDeviceIP, ChangeRequestCarriesTheFormAndRefusesLongAccounts)
{
    Fill(QStringLiteral("10.1.2.10"), QStringLiteral("255.255.255.0"), QStringLiteral("10.1.2.1"));
    // 64 characters are already too many for the user name; below, the same length is tried for
    // the password alone, with a short name.
    dlg->lineEditName()->setText(QString(64, QLatin1Char('u')));
    EXPECT_FALSE(Modify());
    EXPECT_EQ(TakeToast(), "The user name or password is too long");
    dlg->lineEditName()->setText(QStringLiteral("ops"));
    dlg->lineEditPassword()->setText(QString(64, QLatin1Char('p')));
    EXPECT_FALSE(Modify());
    EXPECT_EQ(TakeToast(), "The user name or password is too long");

    dlg->lineEditPassword()->setText(QStringLiteral("s3cret"));
    // The request takes its localMac from the proposal record. No proposal was fetched here, so
    // the test writes the address there itself.
    std::strcpy(dlg->proposalRecord().MAC, "02:00:00:00:00:07");
    // Clicked directly because Modify would answer at once, and the state with a change
    // outstanding is what the following checks need.
    dlg->modifyButton()->click();
    ASSERT_EQ(changes.size(), 1u);
    // The sender is handed the dialog's own record, not a copy, so the dialog must outlive the
    // request.
    EXPECT_EQ(changes[0].second, &dlg->changeRequest());
    const Tesra_ModifyIPInfo &request = dlg->changeRequest();
    EXPECT_STREQ(request.lanDevInfo.IP, "10.1.2.10");
    EXPECT_STREQ(request.lanDevInfo.Submask, "255.255.255.0");
    EXPECT_STREQ(request.lanDevInfo.Gateway, "10.1.2.1");
    // No LAN record was loaded, so there is no host name to send. The typed user must appear in
    // userName only.
    EXPECT_STREQ(request.lanDevInfo.HostName, "");
    EXPECT_STREQ(request.userName, "ops");
    EXPECT_STREQ(request.password, "s3cret");
    EXPECT_STREQ(request.localMac, "02:00:00:00:00:07");
    // One change at a time.
    EXPECT_FALSE(dlg->modifyButton()->isEnabled());
    dlg->modifyButton()->click();
    EXPECT_EQ(changes.size(), 1u);
    raise(1, 16, 0, 0, -1);
    EXPECT_TRUE(dlg->modifyButton()->isEnabled());
}

TEST_F(ModifyDeviceIP, ChangeResultsAreShownAndOnlySuccessAccepts)
{
    Fill(QStringLiteral("10.1.2.10"), QStringLiteral("255.255.255.0"), QStringLiteral("10.1.2.1"));
    dlg->show();
    // The successful row comes last because it accepts the dialog, and result() would keep that
    // value for any row after it.
    const struct
    {
        int result;
        QString toast;
        bool accepted;
    } cases[] = {
        { 0, QStringLiteral("Modify device's IP failed!The device isn't existing!"), false },
        { -7, CGlobalLogic::errorText(-7), false },
        { 1, QStringLiteral("Modify device's IP success!"), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        dlg->modifyButton()->click();
        // Another device's result is not this change's.
        raise(1, 16, 77, 0, 1);
        EXPECT_EQ(TakeToast(), QString());
        raise(1, 16, 0, 0, c.result);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(dlg->result() == QDialog::Accepted, c.accepted);
        // A second answer finds nothing outstanding.
        raise(1, 16, 0, 0, c.result);
        EXPECT_EQ(TakeToast(), QString());
    }
}

TEST_F(ModifyDeviceIP, ProposalsFillTheEditorsOnlyWhenFound)
{
    Tesra_LanDeviceInfo *asked = nullptr;
    // Keeps the address of the record that the dialog wants filled, so that the test can write the
    // proposal as the library would.
    dlg->setAddressRequest([&](long device, Tesra_LanDeviceInfo *record) {
        EXPECT_EQ(device, 0);
        asked = record;
        return 1;
    });
    Fill(QStringLiteral("10.1.2.10"), QStringLiteral("255.255.255.0"), QStringLiteral("10.1.2.1"));
    // Only result 1 may copy the proposal into the editors, so it comes last and the rows before
    // it still find the typed address. An unlisted result such as 5 shows no text but ends the
    // waiting too.
    const struct
    {
        int result;
        const char *toast;
        const char *ip;
    } cases[] = {
        { 0, "Please modify ip by hand!", "10.1.2.10" },
        { -1, "Get ip failed!", "10.1.2.10" },
        { 5, "", "10.1.2.10" },
        { 1, "Get ip success!", "127.0.0.44" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        dlg->autoGetAddressButton()->click();
        // Fatal on mismatch, since the pointer is written through just below.
        ASSERT_EQ(asked, &dlg->proposalRecord());
        EXPECT_FALSE(dlg->autoGetAddressButton()->isEnabled());
        // The record is filled on every pass, also for the failing results. An unchanged editor
        // therefore proves that the result decides, not the record's content.
        std::strcpy(asked->IP, "127.0.0.44");
        std::strcpy(asked->Submask, "255.0.0.0");
        std::strcpy(asked->Gateway, "127.0.0.1");
        raise(1, 15, 12, 0, 1); // another device's proposal
        EXPECT_FALSE(dlg->autoGetAddressButton()->isEnabled());
        raise(1, 15, 0, 0, c.result);
        EXPECT_TRUE(dlg->autoGetAddressButton()->isEnabled());
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(dlg->lineEditIPAddress()->ipText(), QLatin1String(c.ip));
    }
    // Checked after the successful row: mask and gateway are taken over together with the address.
    EXPECT_EQ(dlg->lineEditNetMask()->ipText(), "255.0.0.0");
    EXPECT_EQ(dlg->lineEditDefaultGateWay()->ipText(), "127.0.0.1");
}

} // namespace
