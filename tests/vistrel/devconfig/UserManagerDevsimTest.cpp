// The device user manager page against the real library and the simulator:
// a user added, listed and able to log in, refused the second time; a wrong
// old password and a group that still has users named by the device's codes;
// a user without the "Account" right refused; the security questions saved
// and then proving a password reset; and no password in the simulator's
// journal, device log or output.
#include "ConfigDevsimSupport.h"

#include "core/RecordText.h"
#include "devconfig/maintenance/CUserManagerAddGroup.h"
#include "devconfig/maintenance/CUserManagerAddUser.h"
#include "devconfig/maintenance/CUserManagerConfig.h"
#include "devconfig/maintenance/CUserManagerDeleteGroup.h"
#include "devconfig/maintenance/CUserManagerModifyPassword.h"
#include "devconfig/maintenance/CUserManagerSafeQuestion.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "devices/dialogs/CRetrievePswDlg.h"
#include "setvane_records.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/WhenShown.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace std::chrono_literals;

namespace {

class UserManagerDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        QJsonObject device = recorder(
            { { "safety", QJsonObject { { "questions", QJsonArray { "First pet?", "Home town?", "First car?" } } } } });
        device.insert("users",
            QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } },
                QJsonObject { { "name", "viewer" }, { "password", "viewer-pw" } } });
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { device }));
        ASSERT_NO_FATAL_FAILURE(openPage(id));
    }

    // Whether the window relayed a good answer of that command.
    static bool answeredWell(const QSignalSpy &updates, int cmd)
    {
        for (const QList<QVariant> &u : updates) {
            if (u.at(0).toInt() == cmd && u.at(4).toInt() > 0)
                return true;
        }
        return false;
    }

    void openPage(long device)
    {
        // The whole device: the window and then its panel, as a pick in the tree.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(device, -1);
        window->panel()->onBindDeviceChannel(device, -1);
        ASSERT_TRUE(PumpEvents([&] { return answeredWell(updates, 0); }, 15s)) << "no abilities";
        window->onReturnMainPanel();
        window->onFunctionSelected(36);
        page = qobject_cast<CUserManagerConfig *>(window->pageOf(36));
        ASSERT_NE(page, nullptr);
        // A page shown again still lists the earlier read until its own read
        // is answered, with its controls off meanwhile.
        ASSERT_TRUE(PumpEvents(
            [&] { return answeredWell(updates, CUserManagerConfig::kConfigId) && page->model()->rowCount() > 0; }, 15s))
            << "no user list";
    }

    // Runs a page action that opens a modal dialog, acts in it, and ends the
    // dialog after `settle` holds (or after a while, rejected).
    template <typename Dialog>
    void inDialog(const std::function<void()> &open, const std::function<void(Dialog *)> &act,
        const std::function<bool(Dialog *)> &settle)
    {
        FancyMessageBox::instance()->clear();
        const QPointer<QTimer> waiting = WhenShown<Dialog>([&](Dialog *dialog) {
            act(dialog);
            auto *poll = new QTimer(dialog);
            auto *elapsed = new QElapsedTimer;
            elapsed->start();
            QObject::connect(poll, &QTimer::timeout, dialog, [=] {
                if (!dialog->isVisible() || settle(dialog) || elapsed->elapsed() > 20000) {
                    poll->stop();
                    poll->deleteLater();
                    delete elapsed;
                    if (dialog->isVisible())
                        dialog->reject();
                }
            });
            poll->start(20);
        });
        open();
        // The dialog never showed: nothing is left waiting for it.
        const bool opened = waiting.isNull();
        if (!opened)
            delete waiting.data();
        ASSERT_TRUE(opened) << "the dialog did not open";
    }

    bool listed(const QString &name) const
    {
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            if (page->model()->item(r, 1)->text() == name)
                return true;
        }
        return false;
    }

    QString toast() const { return FancyMessageBox::instance()->text(); }

    // Everything the simulator wrote about device 0.
    QString simulatorText()
    {
        const QJsonObject log = sim.Control(QJsonObject { { "cmd", "log" }, { "device", 0 } });
        return QString::fromUtf8(QJsonDocument(sim.Received(0)).toJson())
            + QString::fromUtf8(QJsonDocument(log).toJson()) + QString::fromStdString(sim.Output());
    }

    // The device's entry with another account. The library logs an edited
    // device out and in again by itself; a log-out or log-in of the test's
    // own on top would start a second session while requests are on the
    // first (and a logged-out device is logged in again by the library).
    void setAccount(const QString &user, const QString &password)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        ASSERT_GT(facade->getDeviceInfo(id, &info), 0);
        RecordText::copy(info.UserName, sizeof info.UserName, user);
        RecordText::copy(info.Password, sizeof info.Password, password);
        ASSERT_EQ(facade->editDevice(id, &info), 0);
    }
    // Whether the simulator took a log-in of that user.
    bool loggedInAs(const QString &user)
    {
        for (const QJsonValue &entry : sim.Received(0, "login")) {
            const QJsonObject fields = entry.toObject();
            if (fields.value("user").toString() == user && fields.value("result").toInt() == 1)
                return true;
        }
        return false;
    }
    // The device's session; 0 while none is open.
    int session()
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(id, &info) > 0 ? info.LoginHandle : 0;
    }
    bool logIn(const QString &user, const QString &password)
    {
        const int before = session();
        setAccount(user, password);
        // The record reads online from the earlier session until the new
        // log-in has ended, which names its own session.
        return !HasFatalFailure()
            && PumpEvents(
                [&] {
                    const int now = session();
                    return loggedInAs(user) && online(id) && now > 0 && now != before;
                },
                15s);
    }

    CUserManagerConfig *page = nullptr;
};

TEST_F(UserManagerDevsimTest, AnAddedUserIsListedLogsInAndCannotBeAddedTwice)
{
    auto fill = [](CUserManagerAddUser *dialog) {
        dialog->nameEdit()->setText(QStringLiteral("op1"));
        dialog->passwordEdit()->setText(QStringLiteral("op1-secret"));
        dialog->confirmEdit()->setText(QStringLiteral("op1-secret"));
        dialog->groupCombo()->setCurrentIndex(0);
        dialog->okButton()->click();
    };
    inDialog<CUserManagerAddUser>([&] { page->onAddUser(); }, fill, [](CUserManagerAddUser *) { return false; });
    EXPECT_EQ(toast(), CUserManagerAddUser::tr("Add User Success!"));
    ASSERT_TRUE(PumpEvents([&] { return listed(QStringLiteral("op1")); }, 15s)) << "not re-read";

    inDialog<CUserManagerAddUser>([&] { page->onAddUser(); }, fill,
        [this](CUserManagerAddUser *) { return toast() == CUserManagerAddUser::tr("The User is Existing!"); });
    EXPECT_EQ(toast(), CUserManagerAddUser::tr("The User is Existing!"));
    EXPECT_TRUE(PumpEvents([&] { return page->requestsOut() == 0; }, 15s)) << page->requestsOut() << " out";
    EXPECT_TRUE(logIn(QStringLiteral("op1"), QStringLiteral("op1-secret"))) << "the new user cannot log in";
    EXPECT_FALSE(simulatorText().contains(QStringLiteral("op1-secret")));
}

TEST_F(UserManagerDevsimTest, TheDevicesCodesForAWrongPasswordAndAGroupInUse)
{
    inDialog<CUserManagerModifyPassword>([&] { page->onModifyPassword(); },
        [](CUserManagerModifyPassword *dialog) {
            dialog->userCombo()->setCurrentIndex(dialog->userCombo()->findText(QStringLiteral("viewer")));
            dialog->oldPasswordEdit()->setText(QStringLiteral("not-the-pw"));
            dialog->newPasswordEdit()->setText(QStringLiteral("brand-new-pw"));
            dialog->confirmPasswordEdit()->setText(QStringLiteral("brand-new-pw"));
            dialog->okButton()->click();
        },
        [this](CUserManagerModifyPassword *) {
            return toast() == CUserManagerModifyPassword::tr("The Password is Error!");
        });
    EXPECT_EQ(toast(), CUserManagerModifyPassword::tr("The Password is Error!"));

    inDialog<CUserManagerDeleteGroup>([&] { page->onDeleteGroup(); },
        [](CUserManagerDeleteGroup *dialog) {
            dialog->groupCombo()->setCurrentIndex(dialog->groupCombo()->findText(QStringLiteral("user")));
            dialog->okButton()->click();
        },
        [this](CUserManagerDeleteGroup *) {
            return toast() == CUserManagerDeleteGroup::tr("It exists Users in this Group!");
        });
    EXPECT_EQ(toast(), CUserManagerDeleteGroup::tr("It exists Users in this Group!"));
    EXPECT_FALSE(simulatorText().contains(QStringLiteral("not-the-pw")));
    EXPECT_FALSE(simulatorText().contains(QStringLiteral("brand-new-pw")));
}

TEST_F(UserManagerDevsimTest, AUserWithoutTheAccountRightChangesNothing)
{
    ASSERT_TRUE(logIn(QStringLiteral("viewer"), QStringLiteral("viewer-pw")));
    ASSERT_NO_FATAL_FAILURE(openPage(id));
    inDialog<CUserManagerAddGroup>([&] { page->onAddGroup(); },
        [](CUserManagerAddGroup *dialog) {
            dialog->nameEdit()->setText(QStringLiteral("night"));
            dialog->okButton()->click();
        },
        [this](CUserManagerAddGroup *) { return toast() == CUserManagerAddGroup::tr("Add Group Failed!"); });
    EXPECT_EQ(toast(), CUserManagerAddGroup::tr("Add Group Failed!"));
    EXPECT_EQ(page->record()->groupCount(), 2);
}

TEST_F(UserManagerDevsimTest, SavedAnswersPassThePasswordReset)
{
    page->on_btnSafeQuestion_clicked();
    CUserManagerSafeQuestion *questions = page->safeQuestionPage();
    ASSERT_NE(questions, nullptr);
    ASSERT_TRUE(PumpEvents([&] { return questions->isEnabled() && questions->question1()->count() == 4; }, 15s));
    questions->question1()->setCurrentIndex(2);
    questions->question2()->setCurrentIndex(3);
    questions->answer1()->setText(QStringLiteral("river"));
    questions->confirm1()->setText(QStringLiteral("river"));
    questions->answer2()->setText(QStringLiteral("lantern"));
    questions->confirm2()->setText(QStringLiteral("lantern"));
    QSignalSpy saved(window, &CDeviceConfigWidget::notifySaveConfigResult);
    questions->okButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return !saved.isEmpty(); }, 15s));
    EXPECT_EQ(saved.at(0).at(0).toInt(), 75);
    EXPECT_GT(saved.at(0).at(1).toInt(), 0);
    // Kept as sent: digests, never the answers.
    const QByteArray kept = stored(SETVANE_CMD_SAFE_QUESTION, -1);
    ASSERT_EQ(kept.size(), SETVANE_SAFE_QUESTION_SIZE);
    EXPECT_FALSE(kept.contains("river"));

    // The reset of a device whose password is lost asks those questions and
    // takes those answers.
    ASSERT_NO_FATAL_FAILURE(setAccount(QStringLiteral("admin"), QStringLiteral("forgotten")));
    const long lost = id;
    CRetrievePswDlg dlg;
    dlg.setDeviceId(lost);
    dlg.show();
    ASSERT_TRUE(PumpEvents([&] { return !dlg.isWaiting() && dlg.comboBoxQuestion()->count() == 1; }, 20s));
    EXPECT_EQ(dlg.comboBoxQuestion()->itemText(0), "Home town?");
    EXPECT_EQ(dlg.comboBoxQuestion2()->itemText(0), "First car?");
    dlg.lineEditAnswer()->setText(QStringLiteral("river"));
    dlg.lineEditAnswer2()->setText(QStringLiteral("lantern"));
    dlg.btnSafeQsConfirm()->click();
    ASSERT_TRUE(PumpEvents([&] { return !dlg.isWaiting(); }, 20s));
    EXPECT_EQ(dlg.stackedWidget()->currentIndex(), 2) << "the answers were not taken";
    EXPECT_FALSE(simulatorText().contains(QStringLiteral("lantern")));
}

} // namespace
