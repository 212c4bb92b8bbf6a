// An ONVIF camera whose password is changed while the library is logged in:
// from then on it refuses every request but its clock. The host learns it as
// from a log-in the camera refuses: the device goes offline, its log-in state
// event carries -7, and it is not tried again until the host asks.
#include "CExportsFixture.h"
#include "COnvifEventSource.h"
#include "LoginTestSupport.h"
#include "core/CDataCenter.h"
#include "modules/CLoginDeviceMdl.h"

#include <algorithm>
#include <list>

using namespace std::chrono_literals;
using Reply = COnvifEventSource::Reply;

namespace {

struct OnvifRefusal : CExportsFixture
{
    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
    bool WaitLoginEvent(int id, int status, std::chrono::milliseconds timeout)
    {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                    && e.v[2] == status;
            },
            timeout);
    }
};

} // namespace

TEST_F(OnvifRefusal, APasswordChangedMidSessionReachesTheHostAsTheLogInsRefusal)
{
    for (const Reply refusal : { Reply::Unauthorized, Reply::NotAuthorized }) {
        SCOPED_TRACE(static_cast<int>(refusal));
        COnvifEventSource camera;
        ASSERT_NE(camera.Port(), 0);
        const int id
            = Tesra_Client_AddDeviceByIP("127.0.0.1", camera.Port(), "admin", "old-pass", 1, "Cam", 0, 0, 2, 1);
        ASSERT_GT(id, 0);
        events.Clear();
        EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
        ASSERT_TRUE(WaitLoginEvent(id, 1, 30s));
        ASSERT_TRUE(camera.WaitUntil([&] { return camera.Count("PullMessages") >= 1; }, 30s));

        camera.ReplyToAll(refusal);
        ASSERT_TRUE(WaitLoginEvent(id, -7, 30s));
        EXPECT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, 1s));
        const Tesra_DeviceInfo record = DeviceRecord(id);
        EXPECT_EQ(record.Status, -7);
        EXPECT_EQ(record.LoginHandle, 0);
        // Not tried again: in neither list, and the camera sees no log-in.
        const int capabilities = camera.Count("GetCapabilities");
        const auto queued = [&] {
            const std::list<int> login = RunningLoginModule()->ReloginDevices();
            const std::list<int> retry = RunningLoginModule()->UnreachableDevices();
            return std::find(login.begin(), login.end(), id) != login.end()
                || std::find(retry.begin(), retry.end(), id) != retry.end();
        };
        EXPECT_FALSE(Eventually(queued, 1500ms));
        EXPECT_EQ(camera.Count("GetCapabilities"), capabilities);
        EXPECT_EQ(CDataCenter::Instance()->GetDeviceLoginState(id), 1);
        Tesra_Client_RemoveDevice(id);
    }
}
