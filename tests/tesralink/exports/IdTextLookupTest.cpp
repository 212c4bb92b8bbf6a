// Devices found by their ID text ("<serial>_<MAC>"). A device added by its
// serial alone is named with twelve zeros in place of the MAC, and that
// text finds it again.
#include "CExportsFixture.h"

#include <cstring>

namespace {

struct IdTextLookup : CExportsFixture
{
    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
};

} // namespace

TEST_F(IdTextLookup, TheZeroMacFindsADeviceBySerial)
{
    const int bySerial = Tesra_Client_AddDeviceByID("SNDOCK01_000000000000", "admin", "", 0, "Dock", 0);
    ASSERT_GT(bySerial, 0);
    // A device added by address whose serial became known later.
    const int gate = Tesra_Client_AddDeviceByIP(
        home.Silent().DeviceAddress(), home.Silent().DevicePort(), "admin", "", 0, "Gate", 0, 0, 2, 1);
    ASSERT_GT(gate, 0);
    Tesra_DeviceInfo record;
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(gate, &record), 1);
    std::strcpy(record.CloudID, "SNGATE02");
    ASSERT_EQ(Tesra_Client_EditDevice(gate, &record), 0);

    struct Case
    {
        const char *idText;
        int device;
    } cases[] = {
        { "SNDOCK01_000000000000", bySerial }, { "SNGATE02_000000000000", gate },
        { "SNDOCK01_00:12:34:56:78:9a", 0 }, // another MAC than the device's
        { "SNNONE03_000000000000", 0 }, { "SNDOCK0_000000000000", 0 }, // a serial is never a prefix
    };
    for (const Case &c : cases) {
        std::memset(&record, 0, sizeof(record));
        EXPECT_EQ(Tesra_Client_GetDeviceByID(c.idText, &record), c.device ? 1 : 0) << c.idText;
        if (c.device)
            EXPECT_EQ(record.DeviceID, c.device) << c.idText;
    }
    // Edits and removals by the same text reach the device.
    EXPECT_EQ(Tesra_Client_EditDeviceByID("SNDOCK01_000000000000", "root", "pw", "Dock 2", 0), 1);
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(bySerial, &record), 1);
    EXPECT_STREQ(record.Name, "Dock 2");
    EXPECT_EQ(Tesra_Client_RemoveDeviceByID("SNDOCK01_000000000000"), 1);
    EXPECT_EQ(Tesra_Client_GetDeviceInfo(bySerial, &record), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
}
