// The AI box page against the real library and the simulator: an AI box with
// two cameras on its network. "Filter" lists the cameras the box finds; a
// camera added to a slot is kept by the box and its state follows from
// whether the camera is online and takes the slot's account; Delete frees the
// slot again.
#include "ConfigDevsimSupport.h"
#include "devconfig/channels/CAIBox.h"
#include "devconfig/channels/CAIBoxConfigDlg.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "ui/CButtonPanel.h"
#include "ui/WhenShown.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class AIBoxDevsimTest : public ConfigDevsimTest
{
protected:
    static QJsonObject camera(const char *name)
    {
        return QJsonObject { { "name", name }, { "deviceType", 2 }, { "analogChannels", 1 },
            { "channelDefaults", QJsonObject { { "audio", false } } },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } } };
    }

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(QJsonArray { camera("CamA"), camera("CamB") })); }

    // The box is device 0 and the only one the client adds; the cameras follow it.
    void start(const QJsonArray &cameras)
    {
        QJsonArray devices { recorder({ { "name", "Box" },
            { "abilities", QJsonObject { { "OtherFunction", QJsonObject { { "SupportAIBox", true } } } } } }) };
        for (const QJsonValue &c : cameras)
            devices.append(c);
        ASSERT_NO_FATAL_FAILURE(startDevices(devices, 1));
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(id, -1);
        window->panel()->onBindDeviceChannel(id, -1);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 0); }, 15s)) << "no abilities";
    }

    QAbstractButton *panelButton(int function) const
    {
        for (int g : { 3, 4, 5, 6 }) {
            if (QAbstractButton *b = window->panel()->groupPanel(g)->buttonGroup()->button(function))
                return b;
        }
        return nullptr;
    }
    // Shows the page and waits for its four slots to be read.
    void openPage()
    {
        window->onFunctionSelected(43);
        page = qobject_cast<CAIBox *>(window->pageOf(43));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PumpEvents([&] { return page->destTable()->rowCount() == 4 && text(3, 0) == "4"; }, 30s))
            << "the slots were not read";
    }
    QString text(int row, int column) const
    {
        const QTableWidgetItem *item = page->destTable()->item(row, column);
        return item ? item->text() : QString();
    }
    QString address(int device) const { return QString::fromStdString(sim.Devices().at(size_t(device)).address); }
    int sourceRowOf(const QString &address) const
    {
        for (int row = 0; row < page->sourceTable()->rowCount(); ++row) {
            if (page->sourceTable()->item(row, 2)->text() == address)
                return row;
        }
        return -1;
    }
    // Adds the found camera at `address` to a slot with this password, as
    // the operator does in the device dialog.
    void add(const QString &address, int slot, const char *password)
    {
        page->sourceTable()->setCurrentCell(sourceRowOf(address), 0);
        page->destTable()->setCurrentCell(slot, 0);
        WhenShown<CAIBoxConfigDlg>([password](CAIBoxConfigDlg *dlg) {
            dlg->passwordEdit()->setText(QLatin1String(password));
            dlg->OnOK();
        });
        page->Add();
    }
    QJsonObject slotEntry(int slot)
    {
        const QJsonObject answer = sim.Control(QJsonObject { { "cmd", "json" }, { "device", 0 },
            { "name", QStringLiteral("NetWork.AIBoxDeviceConnInfo.[%1]").arg(slot) } });
        return answer.value("value").toObject().value("DevInfo").toObject();
    }

    CAIBox *page = nullptr;
};

// The box's network holds an ONVIF camera beside one of the maker's.
class AIBoxOnvifDevsimTest : public AIBoxDevsimTest
{
protected:
    void SetUp() override
    {
        QJsonObject onvif = camera("OnvifCam");
        onvif.insert("vendor", "onvif");
        ASSERT_NO_FATAL_FAILURE(start(QJsonArray { camera("CamA"), onvif }));
    }
};

TEST_F(AIBoxDevsimTest, AFoundCameraIsStoredInItsSlotConnectsAndIsDeletedAgain)
{
    QAbstractButton *aiBox = panelButton(43);
    ASSERT_NE(aiBox, nullptr);
    EXPECT_FALSE(aiBox->isHidden());
    ASSERT_NO_FATAL_FAILURE(openPage());
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(text(row, 1).isEmpty()) << row;

    // "All Networks" lists both cameras with the box's own protocol.
    page->protocolBox()->setCurrentIndex(0);
    page->filterButton()->click();
    ASSERT_TRUE(
        PumpEvents([&] { return page->sourceTable()->rowCount() == 2 && page->filterButton()->isEnabled(); }, 30s))
        << "no search answer";
    const int camA = sourceRowOf(address(1));
    ASSERT_GE(camA, 0);
    ASSERT_GE(sourceRowOf(address(2)), 0);
    QTableWidget *source = page->sourceTable();
    EXPECT_EQ(source->item(camA, 1)->text(), QStringLiteral("CamA"));
    EXPECT_EQ(source->item(camA, 1)->data(Qt::UserRole + 1).toString(), QStringLiteral("NETIP"));
    EXPECT_EQ(source->item(camA, 3)->text().toInt(), int(sim.Devices().at(1).port));

    // Slot 2 takes camera A with the right password, slot 3 camera B with a wrong one.
    add(address(1), 1, kPassword);
    ASSERT_TRUE(PumpEvents([&] { return text(1, 1) == address(1); }, 30s)) << "slot 2 was not reloaded";
    add(address(2), 2, "wrong");
    // The reload clears the table and reads the slots one by one.
    ASSERT_TRUE(PumpEvents([&] { return text(1, 1) == address(1) && text(2, 1) == address(2); }, 30s))
        << "slot 3 was not reloaded";
    EXPECT_EQ(text(1, 0), QStringLiteral("2"));
    EXPECT_EQ(text(1, 2).toInt(), int(sim.Devices().at(1).port));
    EXPECT_EQ(text(1, 3), QStringLiteral("CamA"));
    EXPECT_EQ(text(1, 5), QStringLiteral("NETIP"));

    const QJsonObject kept = slotEntry(1);
    EXPECT_TRUE(kept.value("Enable").toBool());
    EXPECT_EQ(kept.value("IPAddress").toString(), address(1));
    EXPECT_EQ(kept.value("Port").toInt(), int(sim.Devices().at(1).port));
    EXPECT_EQ(kept.value("UserName").toString(), QStringLiteral("admin"));
    EXPECT_EQ(kept.value("Channel").toInt(), 0);

    // The next status poll (every 5 s) brings the states.
    EXPECT_TRUE(PumpEvents([&] { return text(1, 4) == CAIBox::tr("connected"); }, 6s)) << text(1, 4).toStdString();
    EXPECT_EQ(text(2, 4), CAIBox::tr("Incorrect user name or password"));
    EXPECT_TRUE(text(0, 4).isEmpty());
    // A camera that leaves the network is reported offline by the next poll.
    ASSERT_TRUE(sim.Drop(1));
    EXPECT_TRUE(PumpEvents([&] { return text(1, 4) == CAIBox::tr("Offline"); }, 6s)) << text(1, 4).toStdString();

    page->destTable()->setCurrentCell(1, 0);
    page->Delete();
    ASSERT_TRUE(PumpEvents([&] { return text(1, 0) == "2" && text(1, 1).isEmpty() && text(2, 1) == address(2); }, 30s))
        << "not deleted";
    EXPECT_FALSE(slotEntry(1).value("Enable").toBool(true));
    EXPECT_EQ(slotEntry(1).value("IPAddress").toString(), QString());
}

} // namespace

namespace {

TEST_F(AIBoxOnvifDevsimTest, TheOnvifSearchListsOnlyOnvifCamerasAndOneConnectsOverOnvif)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    page->protocolBox()->setCurrentText(QStringLiteral("ONVIF"));
    page->filterButton()->click();
    ASSERT_TRUE(
        PumpEvents([&] { return page->sourceTable()->rowCount() > 0 && page->filterButton()->isEnabled(); }, 30s))
        << "no search answer";
    QTableWidget *source = page->sourceTable();
    ASSERT_EQ(source->rowCount(), 1);
    EXPECT_EQ(source->item(0, 1)->text(), QStringLiteral("OnvifCam"));
    EXPECT_EQ(source->item(0, 1)->data(Qt::UserRole + 1).toString(), QStringLiteral("ONVIF"));
    EXPECT_EQ(source->item(0, 2)->text(), address(2));
    EXPECT_EQ(source->item(0, 3)->text().toInt(), int(sim.Devices().at(2).port));

    add(address(2), 0, kPassword);
    ASSERT_TRUE(PumpEvents([&] { return text(0, 1) == address(2); }, 30s)) << "slot 1 was not reloaded";
    EXPECT_EQ(text(0, 5), QStringLiteral("ONVIF"));
    EXPECT_EQ(slotEntry(0).value("Protocol").toString(), QStringLiteral("ONVIF"));
    EXPECT_TRUE(PumpEvents([&] { return text(0, 4) == CAIBox::tr("connected"); }, 6s)) << text(0, 4).toStdString();
}

} // namespace
