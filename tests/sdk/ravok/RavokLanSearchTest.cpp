// LAN search through the simulator's discovery responder.
#include "CRavokTestBase.h"

#include <cstring>
#include <set>

namespace {

// Stops at the first zero byte or at the field's size, so a field filled to its last byte without
// a terminator is not read past its end.
std::string Text(const char *field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// Collects the entries of a callback search. Each entry is copied, so nothing depends on the SDK's
// pointer after the callback returns.
struct Found
{
    std::vector<Ravok_LanDevice> entries;
    static void Callback(Ravok_LanDevice *entry, intptr_t user)
    {
        reinterpret_cast<Found *>(user)->entries.push_back(*entry);
    }
};

} // namespace

class RavokLanSearchTest : public CRavokTestBase
{
};

TEST_F(RavokLanSearchTest, PlainSearchFillsOneEntryPerDevice)
{
    std::vector<char> buffer(10 * sizeof(Ravok_LanDevice));
    int returned = -1;
    ASSERT_EQ(Ravok_SearchDevice(buffer.data(), static_cast<int>(buffer.size()), &returned, 3000), 1);
    // The result is a byte count, not a number of entries: 3 * 536 = 1608.
    ASSERT_EQ(returned, 3 * 536);

    std::set<std::string> serials;
    for (int i = 0; i < 3; ++i) {
        const auto *entry = reinterpret_cast<const Ravok_LanDevice *>(buffer.data() + i * 536);
        const std::string serial = Text(entry->SerialNo, sizeof(entry->SerialNo));
        serials.insert(serial);
        // The order of the answers is not assumed. The serial's last digit tells which device an
        // entry describes: "SN-TEST-1" gives '1' - '0' = 1.
        const int index = serial.back() - '0';
        // Both bounds are fatal checks, since the index is used on the device list next.
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 2);
        const CDevsimFixture::Device &device = m_sim.Devices()[static_cast<size_t>(index)];
        // MAC endings count from 1 while devices count from 0, so device 0 ends in 01.
        EXPECT_EQ(Text(entry->MAC, sizeof(entry->MAC)), "02:aa:00:00:00:0" + std::to_string(index + 1));
        EXPECT_EQ(Text(entry->HostName, sizeof(entry->HostName)), "Cam" + std::to_string(index));
        EXPECT_EQ(Text(entry->Pid, sizeof(entry->Pid)), "PID" + std::to_string(index));
        EXPECT_EQ(std::to_string(entry->HostIP[0]) + "." + std::to_string(entry->HostIP[1]) + "."
                + std::to_string(entry->HostIP[2]) + "." + std::to_string(entry->HostIP[3]),
            device.address);
        EXPECT_EQ(entry->TcpPort, device.port);
        EXPECT_EQ(entry->HttpPort, 8080 + index);
    }
    // A set drops duplicates, so equality means three different devices answered, not one of them
    // repeatedly.
    EXPECT_EQ(serials, (std::set<std::string> { "SN-TEST-0", "SN-TEST-1", "SN-TEST-2" }));
}

TEST_F(RavokLanSearchTest, PlainSearchStopsAtWholeEntriesThatFit)
{
    // Two entries and 100 spare bytes, 1172 in all. A third entry would need 1608, so the spare
    // bytes must stay out of the count.
    std::vector<char> buffer(2 * sizeof(Ravok_LanDevice) + 100);
    int returned = 0;
    ASSERT_EQ(Ravok_SearchDevice(buffer.data(), static_cast<int>(buffer.size()), &returned, 3000), 1);
    EXPECT_EQ(returned, 2 * 536);
}

TEST_F(RavokLanSearchTest, CallbackSearchCallsOncePerOnlineDevice)
{
    Found all;
    ASSERT_EQ(Ravok_SearchDeviceEx(&Found::Callback, reinterpret_cast<intptr_t>(&all), 3000), 1);
    // Read without a lock right after the call, so the callbacks must have finished by the time
    // the search returns.
    ASSERT_EQ(all.entries.size(), 3u);
    std::set<std::string> serials;
    for (const Ravok_LanDevice &entry : all.entries) {
        serials.insert(Text(entry.SerialNo, sizeof(entry.SerialNo)));
    }
    EXPECT_EQ(serials.size(), 3u);

    // With device 1 taken down, the same search must return the other two and leave its serial
    // out.
    ASSERT_TRUE(m_sim.Drop(1));
    Found rest;
    ASSERT_EQ(Ravok_SearchDeviceEx(&Found::Callback, reinterpret_cast<intptr_t>(&rest), 3000), 1);
    ASSERT_EQ(rest.entries.size(), 2u);
    for (const Ravok_LanDevice &entry : rest.entries) {
        EXPECT_NE(Text(entry.SerialNo, sizeof(entry.SerialNo)), "SN-TEST-1");
    }
}

TEST_F(RavokLanSearchTest, SearchWithoutResponderRunsAndFindsNothing)
{
    // A discovery address where nothing listens: the search waits and reports none.
    Ravok_SetDiscoveryAddresses("127.0.0.1:9");
    std::vector<char> buffer(sizeof(Ravok_LanDevice));
    // Starts at -1, so the 0 below shows that the search reported an empty result.
    int returned = -1;
    EXPECT_EQ(Ravok_SearchDevice(buffer.data(), static_cast<int>(buffer.size()), &returned, 200), 1);
    EXPECT_EQ(returned, 0);
    // Addresses outside loopback are never probed.
    Ravok_SetDiscoveryAddresses("10.0.0.1:34569");
    // Refused with 0, unlike the search above, which ran, found nothing and returned 1.
    EXPECT_EQ(Ravok_SearchDevice(buffer.data(), static_cast<int>(buffer.size()), &returned, 200), 0);
}
