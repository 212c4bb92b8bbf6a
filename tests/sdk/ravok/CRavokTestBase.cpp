/*
 * Starts a simulator with three devices before each test, runs the SDK against it, and takes both
 * down afterwards. Nearly every device setting is derived from the device's index, so a test can
 * work out the answer it expects. The simulator has to run first, because the SDK is given the
 * discovery list of the running simulator. The recorder at the end is independent of the fixture:
 * callbacks append to its list under a mutex, and a test thread waits on that list through a
 * condition variable.
 */
#include "CRavokTestBase.h"

#include <QJsonArray>

// Device 1, for example, gets serial SN-TEST-1, a MAC ending in 02, device type 3, 5 analog and 2
// digital channels, and HTTP port 8081. It is also the only one with SupportMultiLensJoin. Tests
// that compare against these values depend on the formulas, so change both together.
QJsonObject CRavokTestBase::DeviceConfig(int index)
{
    return QJsonObject {
        { "serial", QStringLiteral("SN-TEST-%1").arg(index) },
        { "uuid", QStringLiteral("uuid-test-%1").arg(index) },
        { "mac", QStringLiteral("02:aa:00:00:00:%1").arg(index + 1, 2, 10, QLatin1Char('0')) },
        { "name", QStringLiteral("Cam%1").arg(index) },
        { "deviceType", 2 + index },
        { "users",
            QJsonArray { QJsonObject { { "name", "admin" }, { "password", QString::fromStdString(Password(index)) } },
                QJsonObject { { "name", "viewer" }, { "password", "x" }, { "locked", true } } } },
        { "analogChannels", 4 + index },
        { "digitalChannels", 2 * index },
        { "alarmInputs", 3 + index },
        { "alarmOutputs", 1 + index },
        { "versions",
            QJsonObject { { "software", QStringLiteral("V4.0%1.R11").arg(index) }, { "hardware", "HW-2" },
                { "info", QStringLiteral("Model-%1").arg(index) } } },
        { "abilities",
            QJsonObject { { "OtherFunction",
                              QJsonObject { { "SupportNetDetect", true }, { "SupportMultiLensJoin", index == 1 } } },
                { "AlarmFunction", QJsonObject { { "MotionDetect", true } } } } },
        { "json", QJsonObject { { "General.General", QJsonObject { { "MachineName", "Gate" }, { "LocalNo", 0 } } } } },
        { "configs",
            QJsonArray { QJsonObject { { "command", 18 }, { "channel", -1 }, { "size", 192 } },
                QJsonObject { { "command", 9 }, { "channel", -1 }, { "hex", "0102030405" } } } },
        { "lan", QJsonObject { { "pid", QStringLiteral("PID%1").arg(index) }, { "httpPort", 8080 + index } } },
        { "rebootMs", 200 },
        { "safety",
            QJsonObject { { "questions", QJsonArray { "q1", "q2" } }, { "answers", QJsonArray { "a1", "a2" } },
                { "verifyCode", "731904" }, { "qrCode", "00ff" } } },
    };
}

QJsonObject CRavokTestBase::SimConfig()
{
    return QJsonObject { { "devices", QJsonArray { DeviceConfig(0), DeviceConfig(1), DeviceConfig(2) } } };
}

void CRavokTestBase::SetUp()
{
    std::string error;
    // A failed assertion here leaves SetUp at once and GoogleTest skips the test body, but
    // TearDown still runs.
    ASSERT_TRUE(m_sim.Start(SimConfig(), &error)) << error;
    ASSERT_EQ(m_sim.Devices().size(), 3u);
    ASSERT_EQ(Ravok_Init(nullptr, 0), 1);
    Ravok_SetDiscoveryAddresses(m_sim.DiscoveryList().c_str());
    Ravok_SetConnectTime(3000, 1);
}

void CRavokTestBase::TearDown()
{
    Ravok_Cleanup();
    // These settings belong to no login handle, so they are put back here to keep one test's
    // choice from reaching the next.
    Ravok_SetDiscoveryAddresses(nullptr);
    Ravok_SetP2PServer("", 0);
    Ravok_SetSkipP2P(0);
    m_sim.Stop();
}

int CRavokTestBase::Login(int index, Ravok_DeviceInfo *info)
{
    Ravok_DeviceInfo local;
    int error = 0;
    const CDevsimFixture::Device &device = m_sim.Devices().at(static_cast<size_t>(index));
    // The caller may pass no info; the local one then receives the data and is dropped. The error
    // code is dropped too, so only the returned value tells how the login went.
    return Ravok_Login(device.address.c_str(), device.port, "admin", Password(index).c_str(), info ? info : &local,
        &error, RAVOK_CONNECT_TCP);
}

QJsonObject CRavokTestBase::ParseAnswer(const char *text)
{
    // Text that is not valid JSON, or whose root is not an object, gives an empty object, so
    // lookups in it yield undefined values.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

void CDisconnectRecorder::Callback(int handle, const char *address, int port, intptr_t user)
{
    // The user value must be the recorder's own address, and the recorder must outlive the last
    // callback.
    auto *self = reinterpret_cast<CDisconnectRecorder *>(user);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_calls.push_back({ handle, address ? address : "", port });
    self->m_changed.notify_all();
}

bool CDisconnectRecorder::WaitFor(int handle, std::chrono::milliseconds timeout, Call *found)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate searches the whole list before waiting, so a disconnect that came earlier
    // counts as well. Entries are never removed: a second wait for the same handle returns at once
    // with the first matching call.
    return m_changed.wait_for(lock, timeout, [&] {
        for (const Call &call : m_calls) {
            if (call.handle == handle) {
                if (found) {
                    *found = call;
                }
                return true;
            }
        }
        return false;
    });
}

size_t CDisconnectRecorder::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
}
