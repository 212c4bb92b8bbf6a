// The batch upgrade's queue: each device's end of upgrade moves the batch on,
// and the batch's own end comes after the last device.
#include "CExportsFixture.h"

#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"

#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace {

struct BatchUpgrade : CExportsFixture
{
    // The upgrade module's report that a device of a batch is done.
    static void DeviceDone(int deviceId)
    {
        LogicQueueMsg q;
        q.msg.Id() = 33;
        q.msg.Kind() = LOGIC_MSG_NOTIFY;
        q.msg.DeviceId() = deviceId;
        q.msg.At(16) = 2;
        q.msg.At(24) = 1;
        q.source = MODULE_CONFIGURE;
        q.dest = MODULE_DISPATCHER;
        CMessageCenter::Instance()->LogicMdl()->Module(MODULE_CONFIGURE)->PostMessage(q);
    }
    bool BatchEnded(std::chrono::milliseconds wait)
    {
        TestEvent end;
        const bool ended = events.WaitFor(
            [](const TestEvent &e) { return e.type == 4 && e.subType == 10 && e.v[0] == -1; }, wait, &end);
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
    const int devices[] = { 11, 12, 13 };
    ASSERT_EQ(Tesra_Client_StartDeviceBatchUpgrade("/tmp/firmware.bin", 5, devices, 3), 1);
    DeviceDone(11);
    DeviceDone(12);
    ASSERT_TRUE(events.WaitFor([](const TestEvent &e) { return e.type == 4 && e.subType == 10 && e.v[0] == 12; }, 5s));
    EXPECT_FALSE(BatchEnded(200ms)) << "the batch ended with a device left";
    DeviceDone(13);
    EXPECT_TRUE(BatchEnded(5s));
    EXPECT_EQ(
        Tesra_Client_StartDeviceBatchUpgrade("/tmp/firmware.bin", 5, devices, 0), TESRA_CLIENT_ERROR_INVALID_PARAM);
}
