// The first-start wizard against the real library: its ways through (the
// countdown driven by its own timer events), what it adds from the searched
// list, and the start-up step that offers it.
#include "devices/DeviceManagerTestSupport.h"

#include "app/CVistrelMainWidget.h"
#include "app/FirstStartWizard.h"
#include "core/UserFolder.h"
#include "devices/wizard/CWizardDlg.h"
#include "platform/CIniFile.h"
#include "ui/CWaitingWidget.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimerEvent>

namespace {

enum class Way { AutoYesCountdown, AutoYesCancelled, AutoNo, Manual, Cancel };

class WizardTest : public DeviceManagerTest
{
protected:
    QString UserSettings() const { return userFolderPath(QStringLiteral("admin")) + QStringLiteral("/config.ini"); }

    // The addresses of the devices in the added-devices table.
    QStringList AddedAddresses() const
    {
        QStringList addresses;
        QStandardItemModel *added = models->model(6);
        for (int row = 0; row < added->rowCount(); ++row)
            addresses << added->item(row, 0)->data(CModelManager::RoleAddress).toString();
        addresses.sort();
        return addresses;
    }
    long AddedId(const QString &address) const
    {
        QStandardItemModel *added = models->model(6);
        for (int row = 0; row < added->rowCount(); ++row) {
            const QStandardItem *item = added->item(row, 0);
            if (item->data(CModelManager::RoleAddress).toString() == address)
                return item->data(CModelManager::RoleId).toLongLong();
        }
        return 0;
    }
    QStringList SearchedAddresses() const
    {
        QStringList addresses;
        QStandardItemModel *searched = models->model(5);
        for (int row = 0; row < searched->rowCount(); ++row)
            addresses << searched->item(row, 0)->data(CModelManager::RoleAddress).toString();
        return addresses;
    }

    // Answers the countdown from inside its modal run: its own timer events
    // until it runs out, or its Cancel button.
    void AnswerCountdown(bool cancel, int *ticksSeen)
    {
        WhenModal<CWaitingWidget>([cancel, ticksSeen](CWaitingWidget *wait) {
            if (cancel) {
                wait->cancelButton()->click();
                return;
            }
            while (wait->countdownTimerId() != 0) {
                QTimerEvent tick(wait->countdownTimerId());
                QApplication::sendEvent(wait, &tick);
                ++*ticksSeen;
            }
        });
    }
};

TEST_F(WizardTest, EachWayEndsWhereItShould)
{
    struct Case
    {
        const char *name;
        Way way;
        bool added; // the two searched devices added
        bool autoModifyIp; // System/automodifyip written on
        bool hidden; // hidden (true) or closed with accept
        bool opensManager; // sig_action(6)
    };
    const Case cases[] = {
        { "automatic, yes, countdown cancelled", Way::AutoYesCancelled, false, true, true, true },
        { "automatic, no", Way::AutoNo, false, false, false, true },
        { "manual", Way::Manual, false, false, true, true },
        { "cancel", Way::Cancel, false, false, false, false },
        // Last: once added, the devices are no longer searched.
        { "automatic, yes, countdown runs out", Way::AutoYesCountdown, true, true, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(UserSettings());
        facade->enableAutoModDeviceIP(false);
        models->model(5)->removeRows(0, models->model(5)->rowCount());
        Searched(QStringLiteral("10.1.0.11"), QStringLiteral("SN11"));
        Searched(QStringLiteral("10.1.0.12"), QStringLiteral("SN12"));
        const QStringList before = AddedAddresses();

        CWizardDlg wizard;
        wizard.show();
        QSignalSpy actions(&wizard, &CWizardDlg::sig_action);
        QSignalSpy finished(&wizard, &QDialog::finished);
        int ticks = 0;
        if (c.way == Way::Manual)
            wizard.radioButtonManualAdd()->setChecked(true);
        if (c.way == Way::AutoYesCountdown || c.way == Way::AutoYesCancelled) {
            AnswerQuestion(0);
            AnswerCountdown(c.way == Way::AutoYesCancelled, &ticks);
        } else if (c.way == Way::AutoNo) {
            AnswerQuestion(1);
        }
        (c.way == Way::Cancel ? wizard.toolButtonCancel() : wizard.toolButtonNext())->click();
        QCoreApplication::processEvents();

        EXPECT_FALSE(wizard.isVisible());
        EXPECT_EQ(finished.count(), c.hidden ? 0 : 1);
        ASSERT_EQ(actions.count(), c.opensManager ? 1 : 0);
        if (c.opensManager)
            EXPECT_EQ(actions[0][0].toInt(), 6);
        EXPECT_EQ(CIniFile(UserSettings()).Bool(QStringLiteral("System/automodifyip")), c.autoModifyIp);
        QStringList expected = before;
        if (c.added)
            expected << QStringLiteral("10.1.0.11") << QStringLiteral("10.1.0.12");
        expected.sort();
        EXPECT_EQ(AddedAddresses(), expected);
        EXPECT_EQ(SearchedAddresses().size(), c.added ? 0 : 2);
        if (c.way == Way::AutoYesCountdown)
            EXPECT_EQ(ticks, CMainIni::getWizardWaitTime()) << "the countdown starts at GUI/wizardwaittime";
    }
}

TEST_F(WizardTest, ARefusedDeviceStaysAndTheNextIsStillAdded)
{
    // The wizard names a device after its address: that name is taken.
    ASSERT_GT(AddDevice(QStringLiteral("10.1.0.21"), QStringLiteral("10.9.0.1")), 0);
    Searched(QStringLiteral("10.1.0.21"), QStringLiteral("SN21"));
    Searched(QStringLiteral("10.1.0.22"), QStringLiteral("SN22"), 0);
    CWizardDlg wizard;
    wizard.onAddAllNearbyDevice();

    EXPECT_EQ(SearchedAddresses(), QStringList { QStringLiteral("10.1.0.21") });
    EXPECT_EQ(AddedAddresses(), (QStringList { QStringLiteral("10.1.0.22"), QStringLiteral("10.9.0.1") }));
    // Named after its address, in the group its row names (the default one).
    const Tesra_DeviceInfo device = Device(AddedId(QStringLiteral("10.1.0.22")));
    EXPECT_STREQ(device.Name, "10.1.0.22");
    EXPECT_EQ(device.GroupID, 0);
}

TEST_F(WizardTest, NoSearchedListNoAdds)
{
    CWizardDlg wizard;
    models->model(5)->removeRows(0, models->model(5)->rowCount());
    wizard.onAddAllNearbyDevice();
    EXPECT_TRUE(AddedAddresses().isEmpty());
}

TEST_F(WizardTest, FormAtScaleOne)
{
    CWizardDlg wizard;
    EXPECT_EQ(wizard.objectName(), "WizardDlg");
    EXPECT_EQ(wizard.windowTitle(), "Wizard");
    EXPECT_EQ(wizard.size(), QSize(500, 300));
    EXPECT_TRUE(wizard.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(wizard.radioButtonAutoAdd()->isChecked());
    EXPECT_FALSE(wizard.checkBoxDontShow()->isChecked());
    EXPECT_EQ(wizard.toolButtonNext()->size(), QSize(75, 25));
    EXPECT_EQ(wizard.toolButtonNext()->objectName(), "CommonToolButton");
    EXPECT_EQ(wizard.toolButtonNext()->text(), "Ok");
    EXPECT_EQ(wizard.radioButtonManualAdd()->height(), 30);
    wizard.setDontShowVisible(false);
    wizard.show();
    EXPECT_FALSE(wizard.checkBoxDontShow()->isVisible());
}

// The start-up step: the wizard over the main window while GUI/showwizard is
// set; ticking "Do not show next time" turns it off at once, whatever way the
// wizard is then left, so the next start shows none.
TEST_F(WizardTest, DoNotShowNextTimeEndsTheOffer)
{
    CVistrelMainWidget window(nullptr, Qt::Window, 0);
    CWizardDlg *wizard = showFirstStartWizard(&window);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->parentWidget(), &window);
    EXPECT_TRUE(wizard->isVisible());
    wizard->checkBoxDontShow()->setChecked(true);
    EXPECT_FALSE(CMainIni::getShowWizard());
    wizard->toolButtonCancel()->click();

    CMainIni::loadData();
    EXPECT_FALSE(CMainIni::getShowWizard());
    EXPECT_EQ(showFirstStartWizard(&window), nullptr);

    CMainIni::setShowWizard(true);
    CMainIni::loadData();
    CWizardDlg *again = showFirstStartWizard(&window);
    ASSERT_NE(again, nullptr);
    again->radioButtonManualAdd()->setChecked(true);
    again->toolButtonNext()->click();
    EXPECT_EQ(window.currentFunction(), 6) << "its choice opens the device manager page";
}

} // namespace
