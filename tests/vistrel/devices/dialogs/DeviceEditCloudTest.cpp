// The device edit dialog for a cloud-account user, against the real library
// and the simulator's cloud role: devices are added only by cloud identifier
// and reach the account's list; the group and, when editing, the identifier
// cannot change.
#include "CDevsimFixture.h"
#include "DialogTestSupport.h"
#include "devices/dialogs/CDeviceEditDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

// Runs the dialog for a user logged in through a cloud account. SetUp starts a simulator whose
// cloud role holds one account with one device, asks it for its port and logs the facade in there.
// The test then works the dialog and reads the account's list back from the simulator, so a pass
// shows that the device reached the account itself.
class DeviceEditCloud : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        const QJsonObject gate { { "serial", "SIMGATE01" }, { "name", "Gate" }, { "user", "admin" },
            { "password", "g4te" } };
        const QJsonObject alice { { "name", "alice" }, { "password", "wonder" }, { "devices", QJsonArray { gate } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray() },
                                  { "cloud", QJsonObject { { "accounts", QJsonArray { alice } } } } },
            &error))
            << error;
        // The simulator must be running before it can name its port. A reply without a port gives
        // 0, which the next line stops before a login is tried.
        const int port = sim.Control(QJsonObject { { "cmd", "cloud" } }).value("port").toInt();
        ASSERT_GT(port, 0);
        const std::string server = "127.0.0.1:" + std::to_string(port);
        ASSERT_EQ(facade->userLogin(QStringLiteral("alice"), QStringLiteral("wonder"), 1, server.c_str()), 1);
    }

    // Asks the simulator again on each call, so the list is the account's present state. A missing
    // key reads as an empty array and adds nothing.
    QStringList CloudSerials()
    {
        QStringList serials;
        for (const QJsonValue &a : sim.Control(QJsonObject { { "cmd", "cloud" } }).value("accounts").toArray()) {
            for (const QJsonValue &d : a.toObject().value("devices").toArray())
                serials << d.toObject().value("serial").toString();
        }
        return serials;
    }

    template <typename T = QLineEdit> T *Field(CDeviceEditDlg &dlg, const char *name)
    {
        return dlg.findChild<T *>(QLatin1String(name));
    }

    CDevsimFixture sim;
};

TEST_F(DeviceEditCloud, AddsOnlyByCloudIdentifierAndKeepsGroupAndIdentifier)
{
    CDeviceEditDlg dlg;
    dlg.setDeviceID(-1);
    // Login type 0 is asked for on purpose: for a cloud user the dialog must still settle on type
    // 2 and lock the choice.
    dlg.setLoginType(0);
    dlg.show();
    QComboBox *loginType = Field<QComboBox>(dlg, "LoginType");
    EXPECT_EQ(loginType->currentData().toInt(), 2);
    EXPECT_FALSE(loginType->isEnabled());
    EXPECT_FALSE(Field<QComboBox>(dlg, "Group")->isEnabled());
    EXPECT_TRUE(Field(dlg, "CloudID")->isVisibleTo(&dlg));
    EXPECT_TRUE(Field(dlg, "CloudID")->isEnabled());
    EXPECT_FALSE(Field(dlg, "IPorDomain")->isVisibleTo(&dlg));

    Field(dlg, "DeviceName")->setText("Dock");
    Field(dlg, "CloudID")->setText("SIMDOCK003");
    QTest::mouseClick(dlg.saveAndContinueButton(), Qt::LeftButton);
    EXPECT_EQ(FancyMessageBox::instance()->text(), QString());
    EXPECT_TRUE(CloudSerials().contains("SIMDOCK003"));

    Tesra_DeviceInfo gate {};
    ASSERT_EQ(facade->getDeviceByCloudID(QStringLiteral("SIMGATE01"), &gate), 1);
    // Hidden first, because show() does nothing on a visible dialog and the device would not be
    // loaded.
    dlg.hide();
    dlg.setDeviceID(gate.DeviceID);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Edit Device");
    EXPECT_EQ(Field(dlg, "CloudID")->text(), "SIMGATE01");
    EXPECT_FALSE(Field(dlg, "CloudID")->isEnabled());
    EXPECT_FALSE(Field<QComboBox>(dlg, "Group")->isEnabled());
    EXPECT_FALSE(loginType->isEnabled());
}

} // namespace
