// The batch upgrade's queue: each device's end of upgrade moves the batch on,
// and the batch's own end comes after the last device.
#include "CExportsFixture.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct BatchUpgrade : CExportsFixture
{
    bool BatchEnded(std::chrono::milliseconds wait)
    {
        TestEvent end;
        const bool ended = events.WaitFor(
            [](const TestEvent &e) {
                return e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_UPGRADE && e.v[0] == -1;
            },
            wait, &end);
        if (ended) {
            EXPECT_EQ(end.v[1], 2);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(end.v[3])), "");
            EXPECT_EQ(end.v[5], -1);
        }
        return ended;
    }
};

} // namespace

TEST_F(BatchUpgrade, EndsAfterItsLastDevice)
{
    // Unknown devices fail at once with the batch's type, so each moves the
    // batch on by itself; the end comes once, after the last device.
    const int devices[] = { 11, 12, 13 };
    ASSERT_EQ(Tesra_Client_StartDeviceBatchUpgrade("/tmp/firmware.bin", 5, devices, 3), 1);
    EXPECT_TRUE(BatchEnded(15s));
    std::vector<intptr_t> failed;
    for (const TestEvent &e : events.Events()) {
        if (e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_UPGRADE && e.v[0] != -1) {
            failed.push_back(e.v[0]);
            EXPECT_EQ(e.v[1], 2);
            EXPECT_EQ(e.v[3], 0);
        }
    }
    EXPECT_EQ(failed, (std::vector<intptr_t> { 11, 12, 13 }));
    // Grace for a second end of the batch, which would follow the first at once.
    std::this_thread::sleep_for(200ms);
    int ends = 0;
    for (const TestEvent &e : events.Events())
        ends += e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_UPGRADE && e.v[0] == -1 ? 1 : 0;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(
        Tesra_Client_StartDeviceBatchUpgrade("/tmp/firmware.bin", 5, devices, 0), TESRA_CLIENT_ERROR_INVALID_PARAM);
}
