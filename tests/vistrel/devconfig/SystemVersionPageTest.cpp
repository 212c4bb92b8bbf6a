// The version page against the recording stand-in: the normal rows of a
// device reached by address, the cloud rows and the UUID's QR code of a
// device reached by UUID, the version word, and a QR label that hides when
// the UUID cannot be drawn.
#include "ConfigFrameTestSupport.h"

#include "devconfig/maintenance/CSystemVersion.h"

#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>
#include <QToolButton>

#include <cstring>

namespace {

// The copy covers the whole struct, since the page's read is answered with a raw record of that
// size.
QByteArray bytesOf(const SYSTEM_VIRSION_INFO &r)
{
    return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
}

SYSTEM_VIRSION_INFO versionRecord()
{
    // All flags and SecondId start at zero, so each test turns on only the optional parts it is
    // about.
    SYSTEM_VIRSION_INFO r {};
    std::strcpy(r.Version, "V4.02.R11.00000520");
    // The normal rows show the sum of the two channel counts, 4 + 4 = 8. ExtraChannels stays out
    // of it and has its own row.
    r.Channels1 = 4;
    r.Channels2 = 4;
    r.ExtraChannels = 2;
    r.AlarmIn = 8;
    r.AlarmOut = 3;
    // Shown in whole units of sixty: 125 gives 2 and the remaining 5 is dropped.
    r.RunTime = 125;
    r.BuildYear = 2016;
    r.BuildMonth = 12;
    r.BuildDay = 27;
    // Single digits, so the build time also proves the padding with zeros: 9, 5, 1 must read
    // 09:05:01.
    r.BuildHour = 9;
    r.BuildMinute = 5;
    r.BuildSecond = 1;
    r.NatStatus = 3;
    std::strcpy(r.NatStatusCode, "0x10");
    std::strcpy(r.CloudId, "RECORDCLOUD");
    return r;
}

// The page is opened by each test and not in a SetUp(), because the login type must be in the
// device's entry before the page opens. After open(), load() answers the read that the page sent.
class SystemVersionPageTest : public ConfigFrameTest
{
protected:
    // Binds a device logged in the given way with 10 analog and 6 digital
    // channels and opens the page.
    void open(int loginType)
    {
        showWindow();
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        info.DeviceID = int(kLogin);
        // The sum of 16 forms the cloud rows' device name and differs from the record's 8, so a
        // row that took its count from the wrong source fails.
        info.AnalogChan = 10;
        info.DigitalChan = 6;
        info.Status = 1;
        info.LoginType = loginType;
        // Differs from the record's "RECORDCLOUD", so a test can tell which of the two identifiers
        // is shown.
        std::strncpy(info.CloudID, "TARGETSERIAL", sizeof info.CloudID - 1);
        CExportRecorder::AddDevice(info);
        pick(kLogin, -1);
        window->onFunctionSelected(34);
        page = qobject_cast<CSystemVersion *>(window->pageOf(34));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
    }
    void load(const SYSTEM_VIRSION_INFO &r) { ASSERT_TRUE(answerLast(CSystemVersion::kConfigId, bytesOf(r))); }
    QString value(const char *name) const { return page->valueLabel(name)->text(); }
    // isHidden() reports whether the label itself was hidden, whatever the state of the widgets
    // around it.
    bool shown(const char *name) const { return !page->valueLabel(name)->isHidden(); }

    static constexpr long kLogin = 7;
    CSystemVersion *page = nullptr;
};

TEST_F(SystemVersionPageTest, AddressDeviceShowsTheNormalRows)
{
    // Login type 0 stands for a device reached by its address; the UUID tests use 4.
    open(0);
    SYSTEM_VIRSION_INFO r = versionRecord();
    load(r);
    EXPECT_EQ(page->captionLabel("label")->text(), "Version");
    EXPECT_EQ(value("labelVersionInfo"), "V4.02.R11.00000520");
    EXPECT_EQ(value("labelBuilTimeInfo"), "2016-12-27 09:05:01");
    EXPECT_EQ(value("labelRunStatusInfo"), "2");
    EXPECT_EQ(value("labelRecordChansInfo"), "8");
    EXPECT_EQ(value("labelAlarmInChannels"), "8");
    EXPECT_EQ(value("labelAlarmOutChannels"), "3");
    EXPECT_EQ(value("labelExtraChannel"), "2");
    EXPECT_EQ(value("labelNatStatus"), "Connected");
    EXPECT_EQ(value("labelNatStatusCode"), "0x10");
    // No second identifier: the target's own cloud identifier.
    EXPECT_EQ(value("labelCloudID"), "TARGETSERIAL");
    for (const char *name : { "labelVersionInfo", "labelCloudID", "labelBuilTimeInfo", "labelRunStatusInfo",
             "labelRecordChansInfo", "labelAlarmInChannels", "labelAlarmOutChannels", "labelExtraChannel",
             "labelNatStatus", "labelNatStatusCode" })
        EXPECT_TRUE(shown(name)) << name;
    for (const char *name : { "labelFirmwareVersion_2", "labelDeviceName_2", "labelModel_2", "labelUUID_2",
             "labelTUTKVersion_2", "labelExChansInfo" })
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_TRUE(page->qrLabel()->isHidden());

    // With a second identifier and the flag, the record's own one.
    std::strcpy(r.SecondId, "X");
    // The record's identifier shows once SecondId has text and this flag is set; in the first read
    // both were empty.
    r.CloudIdFlag = 1;
    // A status without a text of its own must empty the row; 3 showed "Connected" before, so a
    // stale text would be noticed.
    r.NatStatus = 7;
    Q_EMIT page->getConfig(CSystemVersion::kConfigId, page->configBuffer(), CSystemVersion::kLength);
    load(r);
    EXPECT_EQ(value("labelCloudID"), "RECORDCLOUD");
    EXPECT_EQ(value("labelNatStatus"), "");
}

TEST_F(SystemVersionPageTest, UuidDeviceShowsTheCloudRowsAndTheQrCode)
{
    open(4);
    SYSTEM_VIRSION_INFO r = versionRecord();
    r.HardwareFlag = 1;
    std::strcpy(r.HardwareText, "T");
    r.VersionWord = 0x01020304;
    r.UuidFlag = 1;
    std::strcpy(r.Uuid, "ABCDEFGH12345678");
    load(r);
    EXPECT_EQ(page->captionLabel("label")->text(), "Hardware Version");
    // The hardware text, an underscore and the build date without separators.
    EXPECT_EQ(value("labelFirmwareVersion_2"), "T_20161227");
    // The hardware text "T", then "B-" and the target's 10 + 6 channels.
    EXPECT_EQ(value("labelDeviceName_2"), "TB-16");
    EXPECT_EQ(value("labelModel_2"), "TB-16");
    EXPECT_EQ(value("labelUUID_2"), "ABCDEFGH12345678");
    EXPECT_EQ(value("labelTUTKVersion_2"), "V1.2.3.4");
    EXPECT_FALSE(shown("labelCloudID"));
    EXPECT_FALSE(shown("labelRunStatusInfo"));
    EXPECT_TRUE(shown("labelUUID_2"));
    // 16 characters at level M fit version 1: 21 modules, 116 pixels a side.
    EXPECT_FALSE(page->qrLabel()->isHidden());
    // The drawn image is one pixel larger than the label and its pixmap, so the sizes are checked
    // separately.
    EXPECT_EQ(page->qrImageSide(), 116);
    EXPECT_EQ(page->qrLabel()->size(), QSize(115, 115));
    EXPECT_EQ(page->qrLabel()->pixmap().size(), QSize(115, 115));
    // The quiet border is white, the finder's corner dark.
    const QImage shownImage = page->qrLabel()->pixmap().toImage();
    EXPECT_EQ(shownImage.pixelColor(1, 1), QColor(Qt::white));
    // This holds only while the border is at most six pixels wide; beyond that, the point would
    // still be white.
    EXPECT_EQ(shownImage.pixelColor(6, 6), QColor(Qt::black));

    // No UUID: the value empties and the code hides.
    r.UuidFlag = 0;
    Q_EMIT page->getConfig(CSystemVersion::kConfigId, page->configBuffer(), CSystemVersion::kLength);
    load(r);
    // The record still holds the UUID text: the flag alone decides, and a code drawn for the
    // earlier read must not remain.
    EXPECT_EQ(value("labelUUID_2"), "");
    EXPECT_TRUE(page->qrLabel()->isHidden());
}

TEST_F(SystemVersionPageTest, QrHidesForAnEmptyOrOversizedUuid)
{
    open(4);
    SYSTEM_VIRSION_INFO r = versionRecord();
    // The flag promises a UUID but the text is empty, so this reaches the encoder and not the
    // branch for a missing flag.
    r.UuidFlag = 1;
    load(r); // empty text: the encoder refuses it
    EXPECT_TRUE(page->qrLabel()->isHidden());

    // 300 characters need far more than 37 modules.
    std::memset(r.Uuid, 'Z', 300);
    Q_EMIT page->getConfig(CSystemVersion::kConfigId, page->configBuffer(), CSystemVersion::kLength);
    load(r);
    // The text row does not depend on the code: it shows all 300 characters while the label hides.
    // The zero that ends them comes from the zeroed record.
    EXPECT_EQ(value("labelUUID_2"), QString(300, QLatin1Char('Z')));
    EXPECT_TRUE(page->qrLabel()->isHidden());
}

TEST_F(SystemVersionPageTest, HardwareFlagZeroEmptiesTheHardwareRows)
{
    open(4);
    SYSTEM_VIRSION_INFO r = versionRecord();
    // Build date and channel count are still set, so the rows must be emptied as a whole and not
    // show leftovers such as "_20161227" or "B-16".
    r.HardwareFlag = 0;
    load(r);
    EXPECT_EQ(value("labelFirmwareVersion_2"), "");
    EXPECT_EQ(value("labelDeviceName_2"), "");
    EXPECT_EQ(value("labelModel_2"), "");
    EXPECT_EQ(value("labelVersionInfo"), "V4.02.R11.00000520");
}

TEST_F(SystemVersionPageTest, FailedReadLeavesOkUsable)
{
    open(0);
    // Result 0 without bytes is a failed read: the values are disabled, but OK remains as the way
    // to leave the page.
    ASSERT_TRUE(answerLast(CSystemVersion::kConfigId, QByteArray(), 0));
    EXPECT_FALSE(page->valueLabel("labelVersionInfo")->isEnabled());
    EXPECT_TRUE(page->okButton()->isEnabled());
}

TEST(SystemVersionNumber, VersionWordsReadAsDecimalPairs)
{
    // Each byte is read by its hex digits as a decimal number: 0x10 gives 10 and not 16, and 0x12
    // gives 12. Bytes such as 0x0A, with a letter for a digit, give 0.
    const std::pair<uint32_t, const char *> cases[] = {
        { 0x01020304u, "V1.2.3.4" }, { 0x10203040u, "V10.20.30.40" }, { 0x0A0B0C0Du, "V0.0.0.0" },
        { 0x01120304u, "V1.12.3.4" }, { 0x00000304u, "V0.0.3.4" }, // missing digits count as zeros
    };
    for (const auto &c : cases)
        EXPECT_EQ(CSystemVersion::versionNumberText(c.first), QLatin1String(c.second)) << std::hex << c.first;
}

} // namespace
