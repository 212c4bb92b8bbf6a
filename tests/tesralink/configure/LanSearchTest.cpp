// The LAN search: which vendor searches it asks with what room and time, how
// their records merge, what it stores and what it hands back, and that the
// library's shut-down waits for every running search.
#include "CExportsFixture.h"
#include "CFakeAdapter.h"
#include "LoginTestSupport.h"

#include "adapters/SocketFactory.h"
#include "core/CDataCenter.h"
#include "core/LanSearchMerge.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Starts from the library's own initialiser, so the fields not named here hold its defaults. The
// copies are unchecked: the literals passed in must fit the record's fields.
Tesra_LanDeviceInfo Lan(int vendor, const char *ip, const char *mac, const char *serial)
{
    Tesra_LanDeviceInfo record;
    Tesra_InitLanDeviceInfo(&record);
    record.Vendor = vendor;
    std::strcpy(record.IP, ip);
    std::strcpy(record.MAC, mac);
    std::strcpy(record.SerialNo, serial);
    return record;
}

// Makes EXPECT_EQ compare the characters; two plain char pointers would be compared by address.
std::string Text(const char *field)
{
    return std::string(field);
}

// A vendor's search: answers its records (as many as there is room for) and
// notes the room and time it was given. The maker's search takes its time.
class CSearchAdapter : public CFakeAdapter
{
public:
    // The defaults give a vendor that answers at once and finds nothing.
    explicit CSearchAdapter(std::vector<Tesra_LanDeviceInfo> records = {}, bool takesItsTime = false)
        : m_records(std::move(records))
        , m_takesItsTime(takesItsTime)
    { }

    // The plain search has no mode, so -1 is noted for it; that differs from the -2 of an adapter
    // not yet asked.
    bool SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs) override
    {
        return Answer(records, capacity, count, waitMs, -1);
    }
    bool SearchDevice_V2(Tesra_LanDeviceInfo *records, int capacity, int *found, int waitMs, int mode) override
    {
        return Answer(records, capacity, found, waitMs, mode);
    }

    // Atomic because searches can run on other threads while the test reads the values.
    std::atomic<int> calls { 0 };
    // Raised when an answer is complete, while calls is raised on entry; the difference is the
    // number of searches still running.
    std::atomic<int> finished { 0 };
    std::atomic<int> capacity { -1 };
    std::atomic<int> wait { -1 };
    // Like capacity and wait, this keeps the value of the latest call only.
    std::atomic<int> mode { -2 };

private:
    bool Answer(Tesra_LanDeviceInfo *records, int room, int *found, int waitMs, int searchMode)
    {
        // Counted before the sleep, so a test can see that a search has begun while it is still
        // running.
        ++calls;
        capacity = room;
        wait = waitMs;
        mode = searchMode;
        // A device search lasts the time it is given; shut-down must outlast it.
        if (m_takesItsTime)
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        // Never writes past the caller's room: with room for 16 and one record held, n is 1; with
        // no records it is 0 and the buffer stays untouched.
        const int n = std::min(room, static_cast<int>(m_records.size()));
        for (int i = 0; i < n; ++i)
            records[i] = m_records[static_cast<size_t>(i)];
        *found = n;
        // Comes after the sleep and the copying, so a counted search no longer touches the
        // caller's buffer.
        ++finished;
        return true;
    }

    // Only read after construction, so two searches may use one adapter at the same time.
    std::vector<Tesra_LanDeviceInfo> m_records;
    bool m_takesItsTime;
};

// Runs the exported search against adapters put in place of the vendors' real ones. A test
// installs just the vendors it needs and reads from the adapters what they were asked.
struct LanSearch : CExportsFixture
{
    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
    void TearDown() override
    {
        // The base is torn down first and the adapters are taken out afterwards, for each vendor
        // number the tests use, so that none is left for the next test.
        CExportsFixture::TearDown();
        for (int vendor : { 0, 1, 2, 3 })
            replaceSocketInterface(vendor, nullptr);
    }
    // The factory and the test share the adapter, so its counters can still be read after the
    // factory has dropped it.
    std::shared_ptr<CSearchAdapter> Install(
        int vendor, std::vector<Tesra_LanDeviceInfo> records = {}, bool slow = false)
    {
        auto adapter = std::make_shared<CSearchAdapter>(std::move(records), slow);
        replaceSocketInterface(vendor, adapter);
        return adapter;
    }
    // The count goes in as the room and comes back as the number of records found; the vector is
    // then cut to it. With room for 100 and one device found, the result has one element. A search
    // that finds nothing still has to return 0.
    std::vector<Tesra_LanDeviceInfo> Search(int capacity, bool includeKnown, int timeoutMs, int mode)
    {
        std::vector<Tesra_LanDeviceInfo> found(static_cast<size_t>(capacity));
        int count = capacity;
        EXPECT_EQ(Tesra_Client_SearchDevice(found.data(), &count, includeKnown, timeoutMs, mode), 0);
        found.resize(static_cast<size_t>(count));
        return found;
    }
};

} // namespace

// Runs the two steps in the order they build on each other: first the ONVIF duplicates are dropped
// from the collected list, then the rest is merged. Rows that share mac1 describe one device.
TEST(LanSearchMerge, OneRecordPerDeviceAndAddressInAddressTextOrder)
{
    const char *mac1 = "00:11:22:33:44:01";
    const char *mac2 = "00:11:22:33:44:02";
    struct Expected
    {
        int vendor;
        const char *ip;
    };
    struct Case
    {
        const char *what;
        std::vector<Tesra_LanDeviceInfo> collected; // maker, Dahua, then ONVIF records
        // Index of the first ONVIF record. It equals the list's size when there is none, so 2 in
        // the two-record rows without ONVIF, and 1 where the second record is an ONVIF one.
        size_t onvifBegin;
        std::vector<Expected> merged;
    } cases[] = {
        { "the Dahua answer of a maker device", { Lan(0, "127.0.0.5", mac1, "SN1"), Lan(3, "127.0.0.5", mac1, "") }, 2,
            { { 0, "127.0.0.5" } } },
        { "a brand of the maker keeps its MAC too", { Lan(9, "127.0.0.5", mac1, "SN1"), Lan(3, "127.0.0.6", mac1, "") },
            2, { { 9, "127.0.0.5" } } },
        { "a maker record after a Dahua one replaces it",
            { Lan(3, "127.0.0.6", mac1, ""), Lan(0, "127.0.0.5", mac1, "SN1") }, 2, { { 0, "127.0.0.5" } } },
        { "an ONVIF answer at a maker address", { Lan(0, "127.0.0.5", mac1, "SN1"), Lan(1, "127.0.0.5", mac2, "UUID") },
            1, { { 0, "127.0.0.5" } } },
        { "an ONVIF device of its own", { Lan(0, "127.0.0.5", mac1, "SN1"), Lan(1, "127.0.0.7", "", "UUID") }, 1,
            { { 0, "127.0.0.5" }, { 1, "127.0.0.7" } } },
        { "address text order", { Lan(0, "127.0.0.2", mac1, "SN1"), Lan(0, "127.0.0.10", mac2, "SN2") }, 2,
            { { 0, "127.0.0.10" }, { 0, "127.0.0.2" } } },
        { "one record per address", { Lan(0, "127.0.0.5", mac1, "SN1"), Lan(0, "127.0.0.5", mac2, "SN2") }, 2,
            { { 0, "127.0.0.5" } } },
        { "neither MAC nor serial number", { Lan(0, "127.0.0.5", "", ""), Lan(0, "127.0.0.6", "00:11", "SN3") }, 2,
            { { 0, "127.0.0.6" } } },
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Works on the row's own list, which the merge then takes; hence the loop's non-const
        // reference.
        dropOnvifDuplicates(c.collected, c.onvifBegin);
        const std::vector<Tesra_LanDeviceInfo> merged = mergeLanRecords(c.collected);
        // Must stop here on a mismatch, as the loop below indexes both lists by the same i.
        ASSERT_EQ(merged.size(), c.merged.size());
        for (size_t i = 0; i < merged.size(); ++i) {
            EXPECT_EQ(merged[i].Vendor, c.merged[i].vendor);
            EXPECT_EQ(Text(merged[i].IP), c.merged[i].ip);
        }
    }
    // The second record of one address replaced the first.
    const std::vector<Tesra_LanDeviceInfo> same
        = mergeLanRecords({ Lan(0, "127.0.0.5", mac1, "SN1"), Lan(0, "127.0.0.5", mac2, "SN2") });
    // The table compares only vendor and address, which are equal in both records here, so the
    // serial number has to show which one was kept.
    EXPECT_EQ(Text(same.at(0).SerialNo), "SN2");
}

TEST_F(LanSearch, VendorSearchesGetTheirShareOfRoomAndTime)
{
    // The four devices differ in address, and no MAC is used twice, so the merge has nothing to
    // drop and the mode 0 search must return all four.
    const auto maker = Install(0, { Lan(0, "127.0.0.5", "00:11:22:33:44:01", "SN1") });
    const auto dahua = Install(3, { Lan(3, "127.0.0.6", "00:11:22:33:44:02", "") });
    const auto onvif = Install(1, { Lan(1, "127.0.0.7", "", "UUID") });
    const auto hik = Install(2, { Lan(2, "127.0.0.8", "00:11:22:33:44:03", "HK1") });

    // Mode 1: the maker's search only, with all the room and the whole time.
    EXPECT_EQ(Search(100, true, 600, 1).size(), 1u);
    EXPECT_EQ(maker->capacity, 100);
    EXPECT_EQ(maker->wait, 600);
    EXPECT_EQ(maker->mode, 1);
    EXPECT_EQ(dahua->calls, 0);
    EXPECT_EQ(onvif->calls, 0);
    EXPECT_EQ(hik->calls, 0);

    // Mode 0: half for the maker, a sixth for each of the others, the second
    // vendor's devices (which answer a probe of their own) included.
    const std::vector<Tesra_LanDeviceInfo> all = Search(100, true, 600, 0);
    // The same adapter now holds the values of its second call: 100 / 2 = 50 records and 600 / 2 =
    // 300 ms.
    EXPECT_EQ(maker->capacity, 50);
    EXPECT_EQ(maker->wait, 300);
    // A sixth of 100 is 16.67, cut to 16 by whole-number division; the time divides evenly, 600 /
    // 6 = 100 ms.
    EXPECT_EQ(dahua->capacity, 16);
    EXPECT_EQ(dahua->wait, 100);
    EXPECT_EQ(onvif->capacity, 16);
    EXPECT_EQ(onvif->wait, 100);
    EXPECT_EQ(hik->capacity, 16);
    EXPECT_EQ(hik->wait, 100);
    ASSERT_EQ(all.size(), 4u);
    // Results come in address text order, so the ONVIF device at .7 is third and vendor 2 at .8 is
    // last.
    EXPECT_EQ(Text(all[2].IP), "127.0.0.7");
    EXPECT_EQ(all[3].Vendor, 2);
    EXPECT_EQ(Text(all[3].IP), "127.0.0.8");

    // No room, or nowhere to put the count: nothing is asked.
    int count = 0;
    Tesra_LanDeviceInfo one;
    EXPECT_EQ(Tesra_Client_SearchDevice(&one, &count, true, 600, 1), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Tesra_Client_SearchDevice(&one, nullptr, true, 600, 1), 0);
    // One call in mode 1 and one in mode 0; the two calls without room or count added none.
    EXPECT_EQ(maker->calls, 2);
}

// Follows one device through both stores: the LAN record that each search refreshes, and the added
// device whose address must stay as it was.
TEST_F(LanSearch, KnownDevicesAreStoredButNotReturnedAndNeverMovedByAnAnswer)
{
    const auto maker = Install(0, { Lan(0, "127.0.0.5", "00:11:22:33:44:01", "SN1") });
    // The device is not added yet, so it is returned even with known devices left out. This search
    // also has to come before the add, which gets an ID but no address.
    ASSERT_EQ(Search(10, false, 100, 1).size(), 1u);
    // The ID is the serial number, an underscore and the MAC. Both stay the same in the second
    // answer, which is what makes it the same device at a new address.
    const int device = Tesra_Client_AddDeviceByID("SN1_00:11:22:33:44:01", "admin", "", 0, "Cam", 0);
    ASSERT_GT(device, 0);
    Tesra_DeviceInfo stored;
    ASSERT_EQ(Tesra_Client_GetDeviceByID("SN1_00:11:22:33:44:01", &stored), 1);
    ASSERT_EQ(Text(stored.Address), "127.0.0.5");

    // The same device now answers from another address.
    replaceSocketInterface(0, nullptr);
    Install(0, { Lan(0, "127.0.0.99", "00:11:22:33:44:01", "SN1") });
    EXPECT_TRUE(Search(10, false, 100, 1).empty());
    Tesra_LanDeviceInfo lan;
    // The search returned nothing, yet its answer was stored: the LAN record has moved to .99.
    ASSERT_EQ(Tesra_Client_GetLanDeviceInfo("SN1_00:11:22:33:44:01", &lan), 1);
    EXPECT_EQ(Text(lan.IP), "127.0.0.99");
    ASSERT_EQ(Tesra_Client_GetDeviceByID("SN1_00:11:22:33:44:01", &stored), 1);
    EXPECT_EQ(Text(stored.Address), "127.0.0.5") << "a search answer moved a stored device";

    // Asking for known devices as well returns the same answer that was held back above.
    const std::vector<Tesra_LanDeviceInfo> withKnown = Search(10, true, 100, 1);
    ASSERT_EQ(withKnown.size(), 1u);
    EXPECT_EQ(Text(withKnown[0].IP), "127.0.0.99");
}

TEST_F(LanSearch, ShutDownWaitsForEveryRunningSearch)
{
    // Finds nothing but sleeps for the time it is given; in mode 1 that is the whole timeout, 100
    // ms and 700 ms below.
    const auto maker = Install(0, {}, true);
    std::thread shortSearch([&] { Search(4, true, 100, 1); });
    // The lengths differ on purpose: a shut-down that waited only for the first search to end
    // would find finished at 1.
    std::thread longSearch([&] { Search(4, true, 700, 1); });
    // Both searches must be inside the adapter before the shut-down starts, or there would be
    // nothing to wait for. EXPECT rather than ASSERT, because leaving the test with unjoined
    // threads would end the program.
    EXPECT_TRUE(Eventually([&] { return maker->calls >= 2; }));
    Tesra_Client_UnInit();
    // Has to be read before the joins; after them both searches are over whatever the shut-down
    // did.
    EXPECT_EQ(maker->finished, 2) << "the shut-down went on while a search ran";
    shortSearch.join();
    longSearch.join();
    // The test shut the library down itself, so it is started again before the fixture's TearDown
    // runs.
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);
}
