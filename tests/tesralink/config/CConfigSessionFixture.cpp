/*
 * Gives tests of the device configuration session a set of simulated devices that are already
 * logged in. SetUp starts the simulator, installs one shared host object under both host
 * interfaces, connects each device through the adapter and keeps its record and state in the
 * host's maps. The host methods then look devices up there under the host's mutex. Open creates a
 * session per device id, and User hands out that session's address as an integer. StoredJson and
 * StoredRecord ask the simulator itself, which lets a test check what the device holds.
 */
#include "CConfigSessionFixture.h"

#include "adapters/CZelkConnect.h"
#include "adapters/SocketFactory.h"
#include "media/CDeviceConfigSession.h"
#include "stores/CDeviceStatusTable.h"

#include <QJsonArray>

#include <cstring>

bool CConfigTestHost::GetDevice(int deviceId, Tesra_DeviceInfo *device)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = devices.find(deviceId);
    if (found == devices.end())
        return false;
    *device = found->second;
    return true;
}

int32_t CConfigTestHost::EnsureStatusBlock(int deviceId)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = devices.find(deviceId);
    if (found == devices.end())
        return 0;
    // The new handle is kept in the host's own record, so later calls return the same block while
    // it exists. Copies that GetDevice gave out earlier keep the old value.
    if (!CDeviceStatusTable::Exists(found->second.StatusBlock))
        found->second.StatusBlock = CDeviceStatusTable::Create();
    return found->second.StatusBlock;
}

void CConfigTestHost::SetChannelByte(int deviceId, ChannelTable table, int channel, uint8_t value)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = devices.find(deviceId);
    if (found == devices.end() || channel < 0 || channel >= 64)
        return;
    Tesra_DeviceInfo &device = found->second;
    (table == TwoLensTable ? device.TwoLens : table == FlipTable ? device.Flip : device.Mirror)[channel] = value;
}

int CConfigTestHost::GetDeviceLoginState(int deviceId)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Asking count first keeps the subscript from inserting an entry for an unknown id, which
    // reads as state 0.
    return states.count(deviceId) ? states[deviceId] : 0;
}

QJsonObject CConfigSessionFixture::SimulatorConfig() const
{
    return QJsonObject { { "devices", QJsonArray { QJsonObject(), QJsonObject() } } };
}

void CConfigSessionFixture::SetUp()
{
    std::string error;
    ASSERT_TRUE(m_sim.Start(SimulatorConfig(), &error)) << error;
    ISessionHost::Install(m_host);
    IModuleHost::Install(m_host);
    m_adapter = CZelkConnect::Instance();
    for (size_t i = 0; i < m_sim.Devices().size(); ++i) {
        const CDevsimFixture::Device &sim = m_sim.Devices().at(i);
        Tesra_DeviceInfo device {};
        device.DeviceID = static_cast<int>(i) + 1;
        // The record starts zeroed and the copy stops one byte short, so the address stays
        // terminated even when it is cut.
        strncpy(device.Address, sim.address.c_str(), sizeof(device.Address) - 1);
        strcpy(device.UserName, "admin");
        device.Port = sim.port;
        device.DeviceType = 2;
        device.LinkFlag = 1;
        device.AnalogChan = 4;
        Tesra_DeviceInfo target = device;
        const int handle = m_adapter->ConnectDevice(device, &target);
        ASSERT_GT(handle, 0);
        device.LoginHandle = handle;
        m_host->devices[device.DeviceID] = device;
        m_host->states[device.DeviceID] = 2;
        // Drops the log-in requests, so that a test counts just the requests made after SetUp.
        ASSERT_TRUE(m_sim.ClearReceived(static_cast<int>(i)));
    }
}

void CConfigSessionFixture::TearDown()
{
    // Sessions go first, while the adapter and the hosts they may call are still there. The status
    // blocks are freed after that, and the simulator stops last.
    m_sessions.clear();
    m_adapter.reset();
    releaseSocketInterface(2, 0);
    ISessionHost::Install(nullptr);
    IModuleHost::Install(nullptr);
    for (const auto &device : m_host->devices)
        CDeviceStatusTable::Free(device.second.StatusBlock);
    m_sim.Stop();
}

CDeviceConfigSession *CConfigSessionFixture::Open(int deviceId)
{
    // Opening an id again destroys its earlier session, so pointers from an earlier Open or User
    // for that id become invalid.
    m_sessions[deviceId] = std::make_unique<CDeviceConfigSession>(QString::number(deviceId), deviceId, 0, 0);
    return m_sessions[deviceId].get();
}

intptr_t CConfigSessionFixture::User(int deviceId)
{
    return reinterpret_cast<intptr_t>(m_sessions.at(deviceId).get());
}

QJsonValue CConfigSessionFixture::StoredJson(int device, const char *name)
{
    return m_sim.Control(QJsonObject { { "cmd", "json" }, { "device", device }, { "name", name } }).value("value");
}

QByteArray CConfigSessionFixture::StoredRecord(int device, int command, int channel)
{
    const QJsonObject stored = m_sim.Control(
        QJsonObject { { "cmd", "binary" }, { "device", device }, { "command", command }, { "channel", channel } });
    return QByteArray::fromHex(stored.value("hex").toString().toLatin1());
}
