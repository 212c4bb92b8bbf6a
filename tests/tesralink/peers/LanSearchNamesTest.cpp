// The names a LAN search hands over, through the C interface against the
// simulator: the maker's, the second vendor's and ONVIF devices' names reach
// the host as the devices sent them, within the record's 64-byte field: a
// long name fills it (never cut to 63 bytes, so the host can tell it too long
// for a device record), a name that fits keeps its terminator, and bytes that
// are no UTF-8 stay as they are.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct NameCase
{
    const char *what;
    QByteArray name;
};

const std::vector<NameCase> &NameCases()
{
    static const std::vector<NameCase> cases {
        { "over 63 bytes", QByteArray(70, 'L') },
        { "exactly 63 bytes", QByteArray(63, 'E') },
        { "64 bytes, a two-byte character last", QByteArray(62, 'B') + QByteArray("\xc3\xa9") },
        { "a three-byte character across the field's end", QByteArray(62, 'C') + QByteArray("\xe2\x82\xac") },
        { "63 bytes, a two-byte character last", QByteArray(61, 'D') + QByteArray("\xc3\xa9") },
        { "no UTF-8", QByteArray("Hall \xff\xfe gate") },
    };
    return cases;
}

// The record's field as the device's bytes fill it.
QByteArray Field(const QByteArray &name)
{
    QByteArray field = name.left(64);
    field.append(QByteArray(64 - field.size(), '\0'));
    return field;
}

struct LanSearchNames : CExportsFixture
{
    CDevsimFixture sim;
    struct Expected
    {
        std::string what;
        QByteArray field;
    };
    std::map<std::string, Expected> byAddress;

    void SetUp() override
    {
        QJsonArray devices;
        int index = 0;
        const char *families[] = { nullptr, "hikvision", "onvif" };
        for (const char *family : families) {
            for (const NameCase &c : NameCases()) {
                QJsonObject device { { "serial", QStringLiteral("LN-%1").arg(index) },
                    { "mac", QStringLiteral("02:00:00:00:1a:%1").arg(index + 1, 2, 10, QLatin1Char('0')) },
                    { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", "names" } } } },
                    { "analogChannels", 1 },
                    { "lan", QJsonObject { { "nameHex", QString::fromLatin1(c.name.toHex()) } } } };
                if (family)
                    device.insert("vendor", family);
                devices.append(device);
                ++index;
            }
        }
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        index = 0;
        for (const char *family : families) {
            for (const NameCase &c : NameCases()) {
                byAddress[sim.Devices().at(size_t(index)).address]
                    = { std::string(family ? family : "maker") + ", " + c.what, Field(c.name) };
                ++index;
            }
        }
        // Every adapter's LAN search asks this simulator only.
        setupConfig
            = QStringLiteral("\n[LanSearch]\nDiscoveryAddresses=%1\n").arg(QString::fromStdString(sim.DiscoveryList()));
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
    }
};

} // namespace

TEST_F(LanSearchNames, EachFamilyHandsOverTheNameAsTheDeviceSentIt)
{
    std::vector<Tesra_LanDeviceInfo> records(100);
    int count = int(records.size());
    ASSERT_EQ(Tesra_Client_SearchDevice(records.data(), &count, true, 6000, 0), 0);
    std::map<std::string, QByteArray> found;
    for (int i = 0; i < count; ++i) {
        const Tesra_LanDeviceInfo &r = records[size_t(i)];
        found[r.IP] = QByteArray(r.HostName, sizeof(r.HostName));
    }
    for (const auto &device : byAddress) {
        SCOPED_TRACE(device.second.what);
        const auto it = found.find(device.first);
        ASSERT_NE(it, found.end()) << device.first << " not found";
        EXPECT_EQ(it->second.toHex().toStdString(), device.second.field.toHex().toStdString());
    }
}
