// The lighting pages against the real library and a simulated lighting
// controller: a read, a write and a re-read keep every byte the program does
// not change, a change of the output alone touches one channel's power, the
// sensors follow the controller, and a save from the dialog sets its clock.
#include "CDevsimFixture.h"
#include "core/FacadeTestSupport.h"
#include "lighting/CBallastChannelSetWidget.h"
#include "lighting/CBallastSetWidget.h"
#include "lighting/CLightControlDialog.h"
#include "ui/FancyMessageBox.h"

#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

// Runs the lighting widgets against a simulated controller through the real library. The set-up
// starts the simulator, logs in, adds the device and waits until it is online before it builds the
// panel. A test reads the controller, acts on the widgets, waits for the toast or label that marks
// the answer, and reads again to see what was really stored. Answers arrive through the event
// loop, so each wait pumps events.
constexpr const char *kPassword = "lamp-pw";

class LightingDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonObject lighting { { "role", "lighting" }, { "name", "Lamps" },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } } };
        std::string error;
        // The simulator comes first because addDevice below needs the address and port it reports.
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { lighting } } }, &error)) << error;
        FacadeTest::SetUp();
        FancyMessageBox::destroyInstance();
        models = CModelManager::Instance();
        logInAdmin();
        facade->loadLocalDeviceList();
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        id = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kPassword), QStringLiteral("Lamps"), 0, 0, 0, 2);
        ASSERT_GT(id, 0);
        // A positive id only means that the device was added. The log-in completes later, so its
        // status is polled for up to 30 seconds before a panel may ask it for anything.
        ASSERT_TRUE(PumpEvents(
            [&] {
                Tesra_DeviceInfo info;
                Tesra_InitDeviceInfo(&info);
                return facade->getDeviceInfo(id, &info) > 0 && info.Status >= 1;
            },
            std::chrono::seconds(30)))
            << "not online";
        panel = std::make_unique<CBallastSetWidget>();
    }

    void TearDown() override
    {
        // The panel uses the models and the device connection, so it is destroyed before them; the
        // simulator stops last.
        panel.reset();
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
        sim.Stop();
    }

    // Reads the whole controller and waits for its answer.
    void readAll()
    {
        // Cleared first because a second read expects the same version text. With the old text
        // still there, the wait would end at once and the test would look at the earlier answer.
        panel->label_Version->clear();
        panel->deviceChanged(id, -1);
        ASSERT_TRUE(PumpEvents([&] { return panel->label_Version->text() == "V1.05"; })) << "no 308 answer";
    }

    void waitToast(const QString &text)
    {
        ASSERT_TRUE(PumpEvents([&] { return FancyMessageBox::instance()->text() == text; })) << text.toStdString();
    }

    CDevsimFixture sim;
    CModelManager *models = nullptr;
    long id = 0;
    // Built once the device is online and owned here, so that tear-down can choose when it goes.
    std::unique_ptr<CBallastSetWidget> panel;
};

} // namespace

TEST_F(LightingDevsimTest, AnOutputChangeTouchesOneChannelAndKeepsTheRest)
{
    readAll();
    EXPECT_EQ(panel->channelPanel(0)->label_title->text(), "Lamp 1");
    EXPECT_EQ(panel->channelPanel(0)->label_status->text(), "75 %");
    EXPECT_EQ(panel->channelPanel(1)->label_status->text(), "OFF");
    EXPECT_TRUE(panel->channelPanel(3)->isAbnormal());
    // Taken as a copy, so the second read cannot change what the comparison starts from.
    const Tesra_EBM_CfgAll before = panel->config();

    // The third gear is 50 percent, which is stored as 5000 in hundredths of a percent.
    panel->channelPanel(0)->btnC->click();
    waitToast("Save Success !");
    readAll();
    const Tesra_EBM_CfgAll &after = panel->config();
    EXPECT_EQ(after.channels[0].power, 5000);
    // Everything else as first read: the other channels, channel 0's other
    // fields, the version and the reserved bytes.
    Tesra_EBM_CfgAll expected = before;
    expected.channels[0].power = 5000;
    // The comparison starts at Reserved20 and runs to the end of the record; the members ahead of
    // it are left out.
    const size_t head = offsetof(Tesra_EBM_CfgAll, Reserved20);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char *>(&after) + head,
                  reinterpret_cast<const char *>(&expected) + head, sizeof after - head),
        0);
}

TEST_F(LightingDevsimTest, SensorsFollowTheController)
{
    readAll();
    panel->StartBallastStatusThread();
    // Sensor values are not part of readAll. They appear after the status thread has been started,
    // and the number keeps a trailing space on its label.
    ASSERT_TRUE(PumpEvents([&] { return panel->label_temp1->text() == "24 "; }));
    EXPECT_EQ(panel->label_ill2->text(), " NC");
    EXPECT_EQ(panel->label_humidity->text(), "45 ");

    ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "sensors" }, { "device", 0 }, { "temp1", 31 }, { "illum2", 500 },
                                { "rs485Ok", 0 } })
                    .value("ok")
                    .toBool());
    // The second value shows that polling goes on after the first answer. Only this label is
    // waited for; the other two are read straight after it and must be up to date by then.
    ASSERT_TRUE(PumpEvents([&] { return panel->label_temp1->text() == "31 "; }));
    EXPECT_EQ(panel->label_ill2->text(), "500 ");
    EXPECT_EQ(panel->label_485Status->text(), "485Abnormal");
    // Stopped while the panel and the connection still exist, before the tear-down takes them
    // apart.
    panel->StopBallastStatusThread();
}

TEST_F(LightingDevsimTest, ADialogSaveWritesTheChannelAndSetsTheClock)
{
    readAll();
    CBallastChannelSetWidget *channel = panel->channelPanel(2);
    // Based on the computer's real time, since the fixture of this test sets no clock of its own
    // for the lighting pages.
    const QDateTime chosen = QDateTime::currentDateTime().addDays(3);
    // The click only starts a re-read, so the dialog is not yet open when it returns. The steps
    // queued below find and fill it later.
    channel->btnSet->click();
    bool opened = false;
    QTimer::singleShot(0, channel, [&] {
        // The dialog opens from the re-read's answer.
        QTimer *poll = new QTimer(channel);
        // Checks every 20 ms until the dialog is visible. Timers also fire inside a dialog's own
        // event loop, so the steps can run while it is open.
        QObject::connect(poll, &QTimer::timeout, channel, [&, poll] {
            CLightControlDialog *dialog = channel->dialog();
            if (!dialog->isVisible())
                return;
            // The timer is deleted later because its own signal is being handled at this point.
            // Removing it also keeps the steps from running a second time.
            poll->deleteLater();
            opened = true;
            dialog->dateTimeEdit_system->setDateTime(chosen);
            dialog->checkBox_temp->click();
            dialog->BtnSet->click();
        });
        poll->start(20);
    });
    ASSERT_TRUE(PumpEvents([&] { return opened; })) << "the dialog did not open";
    waitToast("Save Success !");
    readAll();
    EXPECT_EQ(panel->config().channels[2].mode, 2 + 4);
    // The controller's clock now runs about three days ahead.
    EXPECT_NEAR(panel->timeOffset(), 3 * 86400, 120);
}
