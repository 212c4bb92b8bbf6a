// The system settings and version pages against the real library and the
// simulator: a save through the settings page sets the recorder's clock and
// zone and its daylight saving rule; the UUID persona, reached by its UUID,
// gets the cloud rows and the QR code on the version page. The simulator's
// clock follows its zone and daylight saving rule.
#include "ConfigDevsimSupport.h"

#include "CSimClock.h"
#include "devconfig/maintenance/CSystemConfig.h"
#include "devconfig/maintenance/CSystemVersion.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "setvane_records.h"

#include "platform/CIniFile.h"
#include <QComboBox>
#include <QDateEdit>

#include <QFile>
#include <QLabel>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <cstring>

using namespace std::chrono_literals;

namespace {

class SystemPagesDevsimTest : public ConfigDevsimTest
{
protected:
    // Binds the whole device (window, then panel) and opens a page.
    QWidget *openPage(long device, int function)
    {
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(device, -1);
        window->panel()->onBindDeviceChannel(device, -1);
        EXPECT_TRUE(PumpEvents([&] { return answered(updates, 0); }, 15s)) << "no abilities";
        window->onReturnMainPanel();
        window->onFunctionSelected(function);
        return window->pageOf(function);
    }

    // The device's own clock, as it answers a time query.
    QDateTime deviceClock()
    {
        const QJsonObject answer
            = sim.Control(QJsonObject { { "cmd", "json" }, { "device", 0 }, { "name", "OPTimeQuery" } });
        return QDateTime::fromString(answer.value("value").toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
};

TEST_F(SystemPagesDevsimTest, SaveSetsTheClockZoneAndDaylightSaving)
{
    ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
    auto *page = qobject_cast<CSystemConfig *>(openPage(id, 33));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpEvents([&] { return page->isEnabled() && page->languageCombo()->count() > 0; }, 15s))
        << "no settings";
    page->clockTimer()->stop();
    // What the device offers and runs.
    EXPECT_FALSE(page->timeZoneCombo()->isHidden());
    EXPECT_EQ(page->languageCombo()->count(), 5);
    EXPECT_EQ(page->languageCombo()->currentText(), "English");
    EXPECT_EQ(page->videoStandardCombo()->count(), 2);
    EXPECT_EQ(page->videoStandardCombo()->currentText(), "PAL");
    EXPECT_EQ(page->dateSeparatorCombo()->currentText(), "-");

    const int zone = page->timeZoneCombo()->findText("[UTC+05:30]");
    ASSERT_GE(zone, 0);
    page->timeZoneCombo()->setCurrentIndex(zone);
    Q_EMIT page->timeZoneCombo()->activated(zone);
    const int german = page->languageCombo()->findText("German");
    page->languageCombo()->setCurrentIndex(german);
    Q_EMIT page->languageCombo()->activated(german);
    page->timeFormatCombo()->setCurrentIndex(1);
    page->dateEdit()->setDate(QDate(2030, 6, 15));
    page->timeEdit()->setTime(QTime(10, 20, 30));
    page->dstCheck()->setChecked(true);
    GENERAL_CONFIG_INFO *r = page->record();
    r->DstStart = { 2030, 3, 0, 1, 0, 0 };
    r->DstEnd = { 2030, 10, 0, 1, 0, 0 };

    QSignalSpy saved(window, &CDeviceConfigWidget::notifySaveConfigResult);
    page->applyButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return !saved.isEmpty(); }, 20s)) << "no save result";
    EXPECT_GT(saved.first().at(1).toInt(), 0);

    // Zone record: minutes west of UTC.
    const QByteArray zoneRecord = stored(165, -1);
    ASSERT_GE(zoneRecord.size(), 4);
    int32_t minutes = 0;
    std::memcpy(&minutes, zoneRecord.constData(), 4);
    EXPECT_EQ(minutes, -330);
    const QDateTime clock = deviceClock();
    EXPECT_GE(clock, QDateTime(QDate(2030, 6, 15), QTime(10, 20, 30)));
    EXPECT_LE(clock, QDateTime(QDate(2030, 6, 15), QTime(10, 21, 30)));
    const QJsonObject location
        = sim.Control(QJsonObject { { "cmd", "json" }, { "device", 0 }, { "name", "General.Location" } })
              .value("value")
              .toObject();
    EXPECT_EQ(location.value("Language").toString(), "German");
    EXPECT_EQ(location.value("DSTRule").toString(), "On");
    EXPECT_EQ(location.value("DSTStart").toObject().value("Month").toInt(), 3);
    EXPECT_EQ(location.value("TimeFormat").toString(), "12");

    // Read again: the page shows what the device now keeps.
    Q_EMIT page->getConfig(CSystemConfig::kConfigId, page->configBuffer(), CSystemConfig::kLength);
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    ASSERT_TRUE(PumpEvents([&] { return answered(updates, CSystemConfig::kConfigId); }, 15s));
    EXPECT_EQ(page->timeZoneCombo()->currentText(), "[UTC+05:30]");
    EXPECT_EQ(page->languageCombo()->currentText(), "German");
    EXPECT_TRUE(page->dstCheck()->isChecked());
    EXPECT_EQ(page->dateEdit()->date(), QDate(2030, 6, 15));
}

TEST_F(SystemPagesDevsimTest, UuidPersonaGetsTheCloudRowsAndQrCode)
{
    QJsonObject device = recorder({ { "cloudInfo", true }, { "uuid", "sim-uuid-t4a-0001" },
        { "versions", QJsonObject { { "software", "V4.2.11.0" }, { "hardware", "HW7" } } } });
    std::string error;
    ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
    // The UUID is found through the simulator's directory.
    setenv("TESRA_DISCOVERY", sim.DiscoveryList().c_str(), 1);
    struct Unset
    {
        ~Unset() { unsetenv("TESRA_DISCOVERY"); }
    } unset;
    // The library reads its discovery addresses when it starts.
    ASSERT_TRUE(
        CIniFile(home.FilePath(QStringLiteral("config.ini")))
            .SetString(QStringLiteral("LanSearch/DiscoveryAddresses"), QString::fromStdString(sim.DiscoveryList())));
    FacadeTest::SetUp();
    FancyMessageBox::destroyInstance();
    models = CModelManager::Instance();
    logInAdmin();
    facade->loadLocalDeviceList();
    id = facade->addDevice(0, 4, QString(), 0, QStringLiteral("sim-uuid-t4a-0001"), QStringLiteral("admin"),
        QString::fromLatin1(kPassword), QStringLiteral("Cloud"), 0, 0, 0, 0);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(PumpEvents([&] { return online(id); }, 30s)) << "not online by UUID";
    window = qobject_cast<CDeviceConfigWidget *>(CFuncWidgetManager::Instance()->getPage(13));
    ASSERT_NE(window, nullptr);
    window->resize(1200, 800);
    window->show();

    auto *page = qobject_cast<CSystemVersion *>(openPage(id, 34));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        PumpEvents([&] { return page->isEnabled() && !page->valueLabel("labelUUID_2")->text().isEmpty(); }, 15s))
        << "no version record";
    EXPECT_EQ(page->captionLabel("label")->text(), "Hardware Version");
    EXPECT_EQ(page->valueLabel("labelVersionInfo")->text(), "V4.2.11.0");
    EXPECT_EQ(page->valueLabel("labelUUID_2")->text(), "sim-uuid-t4a-0001");
    EXPECT_EQ(page->valueLabel("labelTUTKVersion_2")->text(), "V4.2.11.0");
    EXPECT_EQ(page->valueLabel("labelDeviceName_2")->text(), "HW7B-4");
    EXPECT_TRUE(page->valueLabel("labelRunStatusInfo")->isHidden());
    EXPECT_FALSE(page->qrLabel()->isHidden());
    EXPECT_EQ(page->qrLabel()->pixmap().size(), QSize(115, 115));
}

TEST_F(SystemPagesDevsimTest, AddressLoginGetsTheNormalRows)
{
    ASSERT_NO_FATAL_FAILURE(
        startDevices(QJsonArray { recorder({ { "versions", QJsonObject { { "software", "V1.0.0.0" } } } }) }));
    // A device the client reached by its address, whatever its record says.
    auto *page = qobject_cast<CSystemVersion *>(openPage(id, 34));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        PumpEvents([&] { return page->isEnabled() && !page->valueLabel("labelVersionInfo")->text().isEmpty(); }, 15s));
    EXPECT_EQ(page->valueLabel("labelVersionInfo")->text(), "V1.0.0.0");
    EXPECT_EQ(page->valueLabel("labelRecordChansInfo")->text(), "4");
    EXPECT_TRUE(page->qrLabel()->isHidden());
}

// The simulator's clock: local time is its UTC shifted by the zone, an hour
// more inside the daylight saving period, by date or by week.
TEST(SimClockDaylightSaving, ZoneAndRuleShapeLocalTime)
{
    CSimClock clock;
    clock.SetZoneMinutes(-480);
    clock.SetDaylightSaving(true, { 3, 0, 1, 0, 0 }, { 10, 0, 1, 0, 0 });
    clock.SetFromUtc(QDateTime(QDate(2030, 6, 15), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(clock.LocalNow().time().hour(), 9);
    clock.SetFromUtc(QDateTime(QDate(2030, 12, 15), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(clock.LocalNow().time().hour(), 8);

    // Second Sunday of March 2030 (the 10th) at 02:00 to the last Sunday of
    // October (the 27th).
    clock.SetDaylightSaving(true, { 3, 2, 0, 2, 0 }, { 10, 5, 0, 2, 0 });
    const auto at
        = [](int month, int day, int hour) { return QDateTime(QDate(2030, month, day), QTime(hour, 0), Qt::UTC); };
    EXPECT_FALSE(clock.InDaylightSaving(at(3, 10, 1)));
    EXPECT_TRUE(clock.InDaylightSaving(at(3, 10, 2)));
    EXPECT_TRUE(clock.InDaylightSaving(at(10, 27, 1)));
    EXPECT_FALSE(clock.InDaylightSaving(at(10, 27, 2)));

    // A wall time set inside the period stays as set.
    clock.SetFromLocal(QDateTime(QDate(2030, 7, 1), QTime(12, 0)));
    EXPECT_EQ(clock.LocalNow().time().hour(), 12);
    clock.SetDaylightSaving(false, {}, {});
    EXPECT_EQ(clock.LocalNow().time().hour(), 11);
}

} // namespace
