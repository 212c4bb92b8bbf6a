// The dialogs that reach a device without a log-in against the real library
// and the simulator: a searched device's random account replaced and then
// used to log in; a password reset by safety questions and by verification
// code, then a log-in with the new password; wrong answers locking the
// check; and an IP change that moves the device and writes its log row.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "core/RecordText.h"
#include "devices/dialogs/CInitUserInfoDlg.h"
#include "devices/dialogs/CModifyDeviceIP.h"
#include "devices/dialogs/CRetrievePswDlg.h"
#include "devices/models/CSearchDeviceThread.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/CModelManager.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/FancyMessageBox.h"

#include "platform/CIniFile.h"
#include <QComboBox>
#include <QCoreApplication>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>

#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// Lets the dialogs talk to one simulated device and then checks the effect from outside the
// dialog: by logging in with the new account, searching the LAN again, or asking the simulator for
// its device list. Requests are answered asynchronously, so a test presses a button, pumps events
// until the dialog is idle again, and only then reads the toast or the page. The serial and MAC
// here go into the simulator's setup and, joined as "SN7_00:11:22:33:44:77", form the identifier
// by which the facade finds the device.
const QString kSerial = QStringLiteral("SN7");
const QString kMac = QStringLiteral("00:11:22:33:44:77");

// Ties the simulator, the facade and the models together in a fixed order. The simulator starts
// first because its discovery list must be known before the library starts; the models and the
// administrator's log-in follow the facade. TearDown goes the other way and stops the simulator
// after the models and the facade.
class NoLoginDialogsDevsim : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", "old-pw" } } };
        // The tests type these answers and this code back, so a changed value here must be changed
        // in them too.
        const QJsonObject safety { { "questions", QJsonArray { "First pet?", "Home town?" } },
            { "answers", QJsonArray { "river", "lantern" } }, { "verifyCode", "482913" }, { "setResetUser", 1 },
            { "codes",
                QJsonObject { { "VerifyQRCode", "verify:SN7:4417" }, { "AppQRCode", "https://example.invalid/app" },
                    { "IOSAppQRCode", "https://example.invalid/ios" } } } };
        const QJsonObject device { { "name", "Porch" }, { "serial", kSerial }, { "mac", kMac }, { "users", users },
            { "safety", safety },
            { "randomAccount", QJsonObject { { "user", "r4nd0m" }, { "password", "Xy7kP2q" } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        // The environment belongs to the whole process, so TearDown removes the variable again for
        // the tests that follow.
        setenv("TESRA_DISCOVERY", sim.DiscoveryList().c_str(), 1);
        // The library reads its discovery addresses when it starts.
        ASSERT_TRUE(CIniFile(home.FilePath(QStringLiteral("config.ini")))
                        .SetString(QStringLiteral("LanSearch/DiscoveryAddresses"),
                            QString::fromStdString(sim.DiscoveryList())));
        FacadeTest::SetUp();
        QFile config(home.FilePath(QStringLiteral("config.ini")));
        // Opening for writing truncates the file, so the discovery addresses stored above have to
        // be written once more along with the other settings. With autoConnectDevice off, a device
        // logs in only when LogIn asks for it.
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[Local]\nautoConnectDevice=false\nlanguage=English\n[Login]\nusername=admin\n"
                                    "[LanSearch]\nDiscoveryAddresses=%1\n")
                         .arg(QString::fromStdString(sim.DiscoveryList()))
                         .toUtf8());
        config.close();
        FancyMessageBox::destroyInstance();
        manager = CModelManager::Instance();
        logInAdmin();
        // Address and port come from the running simulator and are not fixed in the setup.
        address = QString::fromStdString(sim.Devices().at(0).address);
        port = sim.Devices().at(0).port;
    }
    void TearDown() override
    {
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
        sim.Stop();
        unsetenv("TESRA_DISCOVERY");
    }

    // Leaves the text in place, unlike TakeToast of the other dialog tests, so it can be read
    // repeatedly.
    static QString Toast() { return FancyMessageBox::instance()->text(); }

    // One LAN search into the searched-devices model; the device's row.
    int Search()
    {
        CSearchDeviceThread thread;
        thread.setWaitTime(1500);
        bool ended = false;
        // With the manager as context, the lambda runs in the manager's thread while PumpEvents
        // handles events, so the flag is not written from the search thread.
        QObject::connect(&thread, &CSearchDeviceThread::searchEnded, manager, [&] { ended = true; });
        // Rows of an earlier search are removed, so a row found below was reported by this one.
        manager->model(5)->removeRows(0, manager->model(5)->rowCount());
        thread.start();
        EXPECT_TRUE(PumpEvents([&] { return ended; }, 20s));
        // A QThread must not be destroyed while it runs, and searchEnded may come before the
        // thread has finished. The processEvents after it delivers what is still queued for the
        // model.
        thread.wait();
        QCoreApplication::processEvents();
        QStandardItemModel *searched = manager->model(5);
        for (int r = 0; r < searched->rowCount(); ++r) {
            if (searched->item(r, 0)->data(CModelManager::RoleCloudId).toString() == kSerial)
                return r;
        }
        // Not found; the tests assert that the row is at least 0 before using it.
        return -1;
    }

    // Adds the device with that account and logs it in; its status after.
    int AddAndLogIn(const QString &user, const QString &password, int *device, bool expectOnline = true)
    {
        *device = facade->addDevice(0, 0, address, port, QString(), user, password, "Porch", 0, 4, 1, 0);
        EXPECT_GT(*device, 0);
        return LogIn(*device, expectOnline);
    }
    // Logs the device in; its status once online, or once the log-in failed
    // when that is expected (a failed device keeps its status until then).
    int LogIn(int device, bool expectOnline = true)
    {
        // The outcome is not returned here but appears later in the device's status, which is
        // therefore polled.
        facade->deviceLogin(device);
        Tesra_DeviceInfo info {};
        PumpEvents(
            [&] {
                facade->getDeviceInfo(device, &info);
                // When success is expected, a negative status does not end the wait, so the log-in
                // has the full 15 seconds to come online. When failure is expected, the first
                // nonzero status ends it, such as the change from 0 to -7 for a wrong password.
                return expectOnline ? info.Status > 0 : info.Status != 0;
            },
            15s);
        // Also reached when the time runs out; the caller judges the status it gets.
        return info.Status;
    }
    // Reads the whole record, replaces the password and writes it back, so the other fields keep
    // their values. Success is 1 for reading but 0 for editing.
    void SetPassword(int device, const QString &password)
    {
        Tesra_DeviceInfo info {};
        ASSERT_EQ(facade->getDeviceInfo(device, &info), 1);
        RecordText::copy(info.Password, sizeof info.Password, password);
        ASSERT_EQ(facade->editDevice(device, &info), 0);
    }

    // Adds the device with a wrong password (its log-in fails with -7) and
    // opens the retrieval dialog for it until the safety questions arrived.
    void OpenRetrieval(CRetrievePswDlg &dlg, int *device)
    {
        // A fatal failure only leaves this helper, not the test that called it. The callers
        // therefore wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(AddAndLogIn(QStringLiteral("admin"), QStringLiteral("guess"), device, false), -7);
        dlg.setDeviceId(*device);
        dlg.show();
        // Being idle is not enough, as it says nothing about what has arrived; the filled question
        // list shows that the answer was processed.
        ASSERT_TRUE(PumpEvents([&] { return !dlg.isWaiting() && dlg.comboBoxQuestion()->count() == 1; }, 20s));
    }

    // Presses the button and waits for the dialog's request chain to settle.
    template <typename Dialog> void PressAndWait(Dialog &dlg, QAbstractButton *button)
    {
        // The click is handled before click() returns, so the wait starts with the request already
        // under way.
        button->click();
        ASSERT_TRUE(PumpEvents([&] { return !dlg.isWaiting(); }, 20s)) << "no answer";
    }

    CDevsimFixture sim;
    CModelManager *manager = nullptr;
    QString address;
    int port = 0;
};

TEST_F(NoLoginDialogsDevsim, RandomAccountIsReplacedAndThenLogsIn)
{
    // The random account travels with the search result into the model's roles, where the test
    // reads it before giving it to the dialog.
    const int row = Search();
    ASSERT_GE(row, 0);
    QStandardItem *item = manager->model(5)->item(row, 0);
    EXPECT_EQ(item->data(CModelManager::RoleRandomUser).toString(), "r4nd0m");
    EXPECT_EQ(item->data(CModelManager::RoleRandomPassword).toString(), "Xy7kP2q");

    CInitUserInfoDlg dlg;
    dlg.show();
    // A wrong random password comes first. The refusal must leave the dialog open, since the same
    // dialog goes on to the next attempt.
    dlg.setRandomUser(address.toUtf8(), port, "r4nd0m", "wrong-7");
    dlg.lineEditUserName()->setText(QStringLiteral("ops"));
    dlg.lineEditPassword()->setText(QStringLiteral("n3w-pw"));
    dlg.lineEditConfirm()->setText(QStringLiteral("n3w-pw"));
    PressAndWait(dlg, dlg.okButton());
    EXPECT_EQ(Toast(), "Random username or password is wrong");
    EXPECT_TRUE(dlg.isVisible());

    dlg.setRandomUser(address.toUtf8(), port, "r4nd0m", "Xy7kP2q");
    // Now the random account is right and only the wanted name is at fault, so the toast must
    // speak of the reserved name.
    dlg.lineEditUserName()->setText(QStringLiteral("default"));
    dlg.lineEditPassword()->setText(QStringLiteral("n3w-pw"));
    dlg.lineEditConfirm()->setText(QStringLiteral("n3w-pw"));
    PressAndWait(dlg, dlg.okButton());
    EXPECT_EQ(Toast(), "The new username is a reserved user and is not allowed");

    // Only the user name is replaced; the two password fields still hold the text from the refused
    // attempt.
    dlg.lineEditUserName()->setText(QStringLiteral("ops"));
    PressAndWait(dlg, dlg.okButton());
    EXPECT_EQ(Toast(), "The modification is successful");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.newUserName(), "ops");

    // Once replaced, the device has no random account left.
    dlg.show();
    // The dialog still holds the random account that worked a moment ago, so the refusal comes
    // from the change on the device.
    PressAndWait(dlg, dlg.okButton());
    EXPECT_EQ(Toast(), "This feature is not supported or the user name and password are no longer the default");

    int device = 0;
    // Logging in with what the dialog reports as the new account proves that both sides agree on
    // it.
    EXPECT_GT(AddAndLogIn(dlg.newUserName(), dlg.newPassword(), &device), 0);
    // Searched again (added devices included), it reports no random account.
    facade->searchDevice(1500, true, 0);
    Tesra_LanDeviceInfo lan {};
    // The facade looks the record up by serial and MAC joined with an underscore.
    ASSERT_GT(facade->getLanDeviceInfo(kSerial + "_" + kMac, &lan), 0);
    EXPECT_STREQ(lan.Text328, "");
    EXPECT_STREQ(lan.Text336, "");
}

TEST_F(NoLoginDialogsDevsim, ResetByQuestionsThenLogInWithTheNewPassword)
{
    int device = 0;
    CRetrievePswDlg dlg;
    ASSERT_NO_FATAL_FAILURE(OpenRetrieval(dlg, &device));
    EXPECT_EQ(dlg.stackedWidget()->currentIndex(), 0);
    EXPECT_FALSE(dlg.btnSafeQsForget()->isHidden()) << "both methods offered";
    EXPECT_EQ(dlg.comboBoxQuestion()->itemText(0), "First pet?");
    EXPECT_EQ(dlg.comboBoxQuestion2()->itemText(0), "Home town?");
    EXPECT_EQ(dlg.lineEditUserName()->text(), "admin");
    EXPECT_TRUE(dlg.lineEditUserName()->isEnabled());

    dlg.lineEditAnswer()->setText(QStringLiteral("river"));
    dlg.lineEditAnswer2()->setText(QStringLiteral("lantern"));
    PressAndWait(dlg, dlg.btnSafeQsConfirm());
    // Page 0 asks the questions, page 1 the verification code, and page 2 takes the new password.
    // Fatal, because the steps below make sense on page 2 only.
    ASSERT_EQ(dlg.stackedWidget()->currentIndex(), 2);
    dlg.lineEditPsw()->setText(QStringLiteral("fresh-pw"));
    dlg.lineEditConfirmPsw()->setText(QStringLiteral("fresh-pw"));
    PressAndWait(dlg, dlg.btnModifyPsw());
    EXPECT_EQ(Toast(), "The modification is successful. Please login again.");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // The facade's entry still holds the wrong password "guess" from OpenRetrieval; the reset
    // changed the device, not this entry.
    SetPassword(device, QStringLiteral("fresh-pw"));
    EXPECT_GT(LogIn(device), 0);
}

TEST_F(NoLoginDialogsDevsim, ResetByCodeShowsTheThreeCodesThenLogsIn)
{
    int device = 0;
    CRetrievePswDlg dlg;
    ASSERT_NO_FATAL_FAILURE(OpenRetrieval(dlg, &device));
    PressAndWait(dlg, dlg.btnSafeQsForget());
    ASSERT_TRUE(PumpEvents([&] { return !dlg.isWaiting(); }, 20s));
    EXPECT_EQ(dlg.stackedWidget()->currentIndex(), 1);
    // Each label must be visible and carry a picture, which covers all three texts set under
    // "codes" in the simulator.
    for (QLabel *code : { dlg.labVertifyRSCode(), dlg.labAppQRCode(), dlg.labelIosQRCode() }) {
        EXPECT_FALSE(code->isHidden()) << code->objectName().toStdString();
        EXPECT_FALSE(code->pixmap().isNull()) << code->objectName().toStdString();
    }
    EXPECT_EQ(dlg.labelAPP()->text(), "Android APP");

    // One wrong code is reported but does not end the check, so the right one can follow on the
    // same page.
    dlg.editQSCode()->setText(QStringLiteral("000000"));
    PressAndWait(dlg, dlg.btnQSCodeConfirm());
    EXPECT_EQ(Toast(), "wrong answer");
    dlg.editQSCode()->setText(QStringLiteral("482913"));
    PressAndWait(dlg, dlg.btnQSCodeConfirm());
    ASSERT_EQ(dlg.stackedWidget()->currentIndex(), 2);
    // The quotation mark must reach the device unchanged; the log-in at the end would fail if it
    // were lost or altered on the way.
    dlg.lineEditPsw()->setText(QStringLiteral("code\"pw"));
    dlg.lineEditConfirmPsw()->setText(QStringLiteral("code\"pw"));
    PressAndWait(dlg, dlg.btnModifyPsw());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    SetPassword(device, QStringLiteral("code\"pw"));
    EXPECT_GT(LogIn(device), 0);
}

TEST_F(NoLoginDialogsDevsim, WrongAnswersLockTheCheck)
{
    int device = 0;
    CRetrievePswDlg dlg;
    ASSERT_NO_FATAL_FAILURE(OpenRetrieval(dlg, &device));
    dlg.lineEditAnswer()->setText(QStringLiteral("river"));
    // One of the two answers is right, which must still count as a wrong attempt.
    dlg.lineEditAnswer2()->setText(QStringLiteral("no"));
    for (int i = 0; i < 5; ++i) {
        PressAndWait(dlg, dlg.btnSafeQsConfirm());
        EXPECT_EQ(Toast(), "wrong answer") << i;
    }
    // Five attempts have failed by now. The sixth has both answers right and is refused all the
    // same, so the limit is applied before the answers can help.
    dlg.lineEditAnswer2()->setText(QStringLiteral("lantern"));
    PressAndWait(dlg, dlg.btnSafeQsConfirm());
    EXPECT_EQ(Toast(), "The number of verifications exceeds the limit.");
    EXPECT_EQ(dlg.stackedWidget()->currentIndex(), 0);
}

TEST_F(NoLoginDialogsDevsim, IpChangeMovesTheDeviceAndWritesItsLogRow)
{
    // setDevice takes its data from the LAN list, so the search has to come first; a device
    // missing from that list gives 0 instead of 1.
    ASSERT_GE(Search(), 0);
    int device = 0;
    ASSERT_GT(AddAndLogIn(QStringLiteral("admin"), QStringLiteral("old-pw"), &device), 0);
    const QString idText = kSerial + "_" + kMac;
    Tesra_DeviceInfo found {};
    ASSERT_GT(facade->getDeviceInfoByID(idText, &found), 0) << "the logged-in device carries serial and MAC";
    // The identifier leads to the entry just added, so the change is requested for this device and
    // not for device 0.
    ASSERT_EQ(found.DeviceID, device);

    CModifyDeviceIP dlg;
    ASSERT_EQ(dlg.setDevice(kSerial, kMac), 1);
    EXPECT_EQ(dlg.lineEditIPAddress()->ipText(), address);
    EXPECT_EQ(dlg.lineEditTcpPort()->text(), QString::number(port));
    // This field is the account for the change, "admin", and not the device's reported name, which
    // is "Porch".
    EXPECT_EQ(dlg.lineEditName()->text(), "admin");
    const QString reportedName = RecordText::text(dlg.loadedLanRecord().HostName, 64);
    EXPECT_EQ(reportedName, "Porch");
    dlg.show();
    // Takes out the log rows collected so far, so that the row looked for at the end stems from
    // the IP change.
    store->take();

    dlg.lineEditPassword()->setText(QStringLiteral("old-pw"));
    dlg.lineEditIPAddress()->setIpText(QStringLiteral("127.0.0.83"));
    dlg.lineEditNetMask()->setIpText(QStringLiteral("255.0.0.0"));
    dlg.lineEditDefaultGateWay()->setIpText(QStringLiteral("127.0.0.1"));
    dlg.modifyButton()->click();
    // Checked before the wait below, which ends when the button is enabled again; if nothing had
    // been sent, that wait would end at once.
    ASSERT_FALSE(dlg.modifyButton()->isEnabled());
    // The reported name stays in the LAN record; the user goes only into userName.
    EXPECT_STREQ(dlg.changeRequest().lanDevInfo.HostName, "Porch");
    EXPECT_STREQ(dlg.changeRequest().userName, "admin");
    ASSERT_TRUE(PumpEvents([&] { return dlg.modifyButton()->isEnabled(); }, 20s));
    EXPECT_EQ(Toast(), "Modify device's IP success!");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // The simulator is asked itself, so the new address is confirmed by the device's side and not
    // only by the dialog's toast.
    const QJsonArray listed = sim.Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject().value("address").toString(), "127.0.0.83");
    bool logged = false;
    // Other rows may stand beside it, so all are scanned for the sub-type and neither position nor
    // number is fixed.
    for (const Tesra_LogInfo &row : store->rows())
        logged = logged || row.SubType == 26;
    EXPECT_TRUE(logged) << "the device's sub-type 26 row";
}

} // namespace
