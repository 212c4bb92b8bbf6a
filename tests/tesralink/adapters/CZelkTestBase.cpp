/*
 * Gives the adapter tests a simulator, a config.ini that points at it and the adapter itself, and
 * offers a log recorder beside them. Start runs the simulator first, writes its discovery list to
 * the settings and only then obtains the adapter; TearDown lets go in the reverse order. Record
 * and Login turn a device's index into a log-in with the values DeviceConfig gave it.
 * CDebugCapture gathers message lines in one list shared by the whole program, so only one capture
 * should live at a time.
 */
#include "CZelkTestBase.h"

#include "platform/CIniFile.h"

#include <QFile>
#include <QLoggingCategory>

namespace {
std::mutex g_captureMutex;
QStringList g_captured;
} // namespace

// The index shifts the values so that devices can't be mistaken for each other: index 2 gives
// serial ZK-SN-2, a MAC ending in 03, 6 analog and 2 digital channels, and an empty pid.
QJsonObject CZelkTestBase::DeviceConfig(int index)
{
    return QJsonObject {
        { "serial", QStringLiteral("ZK-SN-%1").arg(index) },
        { "uuid", QStringLiteral("zk-uuid-%1").arg(index) },
        { "mac", QStringLiteral("02:bb:00:00:00:%1").arg(index + 1, 2, 10, QLatin1Char('0')) },
        { "name", QStringLiteral("Zelk%1").arg(index) },
        { "deviceType", 3 + index },
        { "users",
            QJsonArray { QJsonObject { { "name", "admin" }, { "password", QString::fromStdString(Password(index)) } },
                QJsonObject { { "name", "Guest" }, { "password", "g" } } } },
        { "analogChannels", 4 + index },
        { "digitalChannels", index },
        { "alarmInputs", 2 + index },
        { "alarmOutputs", 1 + index },
        { "versions",
            QJsonObject { { "software", QStringLiteral("V5.0%1.R02").arg(index) },
                { "info", QStringLiteral("ZelkModel-%1").arg(index) } } },
        { "abilities",
            QJsonObject { { "OtherFunction",
                QJsonObject { { "SupportNetDetect", true }, { "SupportScaleTwoLens", index == 0 },
                    { "SupportMultiLensJoin", index == 1 } } } } },
        { "configs", QJsonArray { QJsonObject { { "command", 18 }, { "channel", -1 }, { "size", 192 } } } },
        { "lan", QJsonObject { { "pid", index == 2 ? QString() : QStringLiteral("PID-%1").arg(index) } } },
        { "channelDefaults",
            QJsonObject { { "audio", false },
                { "main", QJsonObject { { "width", 320 }, { "height", 180 }, { "frameRate", 10 } } } } },
    };
}

void CZelkTestBase::SetUp() { }

void CZelkTestBase::Start(const QJsonArray &devices)
{
    const QJsonArray list
        = devices.isEmpty() ? QJsonArray { DeviceConfig(0), DeviceConfig(1), DeviceConfig(2) } : devices;
    std::string error;
    ASSERT_TRUE(m_sim.Start(QJsonObject { { "devices", list } }, &error)) << error;
    SetConfig(QStringLiteral("LanSearch/DiscoveryAddresses"), QString::fromStdString(m_sim.DiscoveryList()));
    m_adapter = CZelkConnect::Instance();
    ASSERT_NE(m_adapter, nullptr);
}

void CZelkTestBase::TearDown()
{
    // The fixture's own reference goes before UnInstance, and the simulator stops last, so the
    // adapter is let go while its devices still run.
    m_adapter.reset();
    CZelkConnect::UnInstance();
    m_sim.Stop();
}

void CZelkTestBase::SetConfig(const QString &key, const QString &value)
{
    ASSERT_TRUE(CIniFile(m_home.FilePath(QStringLiteral("config.ini"))).SetString(key, value));
}

Tesra_DeviceInfo CZelkTestBase::Record(int index) const
{
    Tesra_DeviceInfo device {};
    // A bad index throws here; a negative one becomes a huge size_t and throws too.
    const CDevsimFixture::Device &sim = m_sim.Devices().at(static_cast<size_t>(index));
    // The record starts zeroed and the copy leaves out the last byte, so a long address is cut but
    // stays terminated.
    strncpy(device.Address, sim.address.c_str(), sizeof(device.Address) - 1);
    strcpy(device.UserName, "admin");
    strncpy(device.Password, Password(index).c_str(), sizeof(device.Password) - 1);
    device.Port = sim.port;
    device.DeviceType = 2;
    device.LinkFlag = 1;
    return device;
}

int CZelkTestBase::Login(int index, Tesra_DeviceInfo *target)
{
    const Tesra_DeviceInfo device = Record(index);
    // A caller that passes no target still gives the adapter a record to fill, which is then
    // dropped.
    Tesra_DeviceInfo local = device;
    return m_adapter->ConnectDevice(device, target ? target : &local);
}

QByteArray CZelkTestBase::AdapterLog() const
{
    QFile file(m_home.FilePath(QStringLiteral("ZelkConnectDeviceLog.txt")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CDebugCapture::CDebugCapture()
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    g_captured.clear();
    // Debug lines are off by default; the capture reads every line.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    m_previous = qInstallMessageHandler(&CDebugCapture::Handler);
}

CDebugCapture::~CDebugCapture()
{
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
}

QStringList CDebugCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    return g_captured;
}

// Messages may come from several threads, hence the lock. Lines are kept without their type and
// are not passed on to the previous handler.
void CDebugCapture::Handler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    g_captured.append(text);
}
