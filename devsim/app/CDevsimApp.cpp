/*
 * Runs the whole simulator: it creates the devices, the discovery, cloud and control servers, and
 * carries out control commands. Start builds them in that order and prints their ports, ending
 * with a ready line; it returns false at the first server or device that fails. Requests then
 * arrive through the control server at HandleControl, which finds the device and passes the
 * command on. Termination signals travel through a pipe into the event loop, where they end the
 * application in the ordinary way.
 */
#include "CDevsimApp.h"

#include "CControlServer.h"
#include "CDiscoveryResponder.h"
#include "CSimCloudServer.h"
#include "CSimDevice.h"
#include "CSimNetRequests.h"
#include "onvif/COnvifDiscovery.h"
#include "onvif/COnvifSimDevice.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Read end and write end, shared by the signal handler and the notifier; file-wide because a
// signal handler receives no context.
int g_signalPipe[2] = { -1, -1 };

// Only write() is called, as few functions may be used inside a signal handler; the real work
// happens in the notifier's callback.
void OnSignal(int)
{
    const char byte = 1;
    // A full pipe makes this fail without harm, because the bytes already waiting wake the
    // notifier anyway.
    const ssize_t written = write(g_signalPipe[1], &byte, 1);
    (void)written;
}

// Control values may come as numbers or as texts (from the command line).
int IntOf(const QJsonObject &request, const char *key, int fallback, bool *present = nullptr)
{
    // A boolean is neither a number nor a text, so it gives the fallback although present is set
    // to true.
    const QJsonValue value = request.value(QLatin1String(key));
    if (present) {
        *present = !value.isUndefined();
    }
    if (value.isDouble()) {
        return value.toInt(fallback);
    }
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    return ok ? number : fallback;
}

// A switch given as true or as a number other than 0.
bool FlagOf(const QJsonObject &request, const char *key)
{
    // Both tests are needed: IntOf covers 1 and "1", toBool covers the JSON value true.
    return IntOf(request, key, 0) != 0 || request.value(QLatin1String(key)).toBool(false);
}

// The command line client turns device=1 into a number, so numbers are changed back into text
// here. A boolean gives an empty text.
QString TextOf(const QJsonObject &request, const char *key)
{
    const QJsonValue value = request.value(QLatin1String(key));
    return value.isDouble() ? QString::number(value.toInt()) : value.toString();
}

QJsonObject Fail(const QString &error)
{
    return QJsonObject { { "ok", false }, { "error", error } };
}

} // namespace

CDevsimApp::CDevsimApp(const CDevsimConfig &config, bool verbose, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_verbose(verbose)
{ }

CDevsimApp::~CDevsimApp()
{
    // Runs while the child objects still exist; QObject deletes them only after this destructor's
    // body.
    Stop();
}

bool CDevsimApp::Start(QString &error)
{
    if (!m_config.Validate(error)) {
        return false;
    }
    // Both kinds of device share one numbering, the position in the configuration, although they
    // are kept in two lists.
    for (int i = 0; i < m_config.devices.size(); ++i) {
        if (m_config.devices[i].vendor == 1) {
            auto *onvif = new COnvifSimDevice(i, m_config.devices[i], m_verbose, this);
            // The device enters the list before it starts, so Stop also reaches one whose start
            // failed.
            m_onvif.push_back(onvif);
            if (!onvif->Start(error)) {
                return false;
            }
            continue;
        }
        auto *device = new CSimDevice(i, m_config.devices[i], m_verbose, this);
        // The device gets pointers to the lists themselves, so it also sees the devices this loop
        // adds later. The lists must therefore live as long as the devices.
        device->SetPeers(&m_devices, &m_onvif);
        m_devices.push_back(device);
        if (!device->Start(error)) {
            return false;
        }
    }
    // One probe can draw an answer from several devices, so the answers are collected in a list;
    // an empty one means the device does not reply. The responder and the group listener share
    // this function.
    const auto onvifAnswers = [this](const QByteArray &datagram) {
        QList<QByteArray> answers;
        for (COnvifSimDevice *device : m_onvif) {
            const QByteArray answer = device->AnswerProbe(datagram);
            if (!answer.isEmpty()) {
                answers.push_back(answer);
            }
        }
        return answers;
    };
    // Created after the loop, when both device lists are complete.
    m_discovery = new CDiscoveryResponder(m_devices, this);
    m_discovery->SetForeignAnswerer(onvifAnswers);
    if (!m_discovery->Start(static_cast<quint16>(m_config.discoveryPort), error)) {
        return false;
    }
    // ONVIF devices answer on the WS-Discovery group too, where the system
    // lets us join it on the loopback interface; the responder's port
    // answers their probes either way.
    QString wsDiscovery;
    if (!m_onvif.isEmpty()) {
        auto *group = new COnvifDiscovery(onvifAnswers, this);
        QString why;
        if (group->Start(why)) {
            wsDiscovery
                = QStringLiteral("%1 %2").arg(QLatin1String(COnvifDiscovery::kGroup)).arg(COnvifDiscovery::kPort);
        } else {
            // Failing to join the group does not stop the simulator; the reason is printed in the
            // ws-discovery line instead.
            delete group;
            wsDiscovery = QStringLiteral("unicast (%1)").arg(why);
        }
    }
    if (m_config.cloud.enabled) {
        m_cloud = new CSimCloudServer(m_config.cloud, m_verbose, this);
        if (!m_cloud->Start(error)) {
            return false;
        }
    }
    // The control server comes last, so no command can arrive before the devices and the other
    // servers exist.
    m_control = new CControlServer([this](const QJsonObject &request) { return HandleControl(request); }, this);
    if (!m_control->Start(static_cast<quint16>(m_config.controlPort), error)) {
        return false;
    }
    // The ports printed here and below are asked from the servers, not taken from the
    // configuration.
    printf("devsim control 127.0.0.1 %u\n", m_control->Port());
    printf("devsim discovery 127.0.0.1 %u\n", m_discovery->Port());
    if (!wsDiscovery.isEmpty()) {
        printf("devsim ws-discovery %s\n", qPrintable(wsDiscovery));
    }
    if (m_cloud) {
        printf("devsim cloud 127.0.0.1 %u\n", m_cloud->Port());
    }
    for (CSimDevice *device : m_devices) {
        printf("devsim device %d %s %s %u\n", device->Index(),
            qPrintable(device->Config().serial.isEmpty() ? QStringLiteral("-") : device->Config().serial),
            qPrintable(device->Address()), device->Port());
    }
    for (COnvifSimDevice *device : m_onvif) {
        printf("devsim device %d %s %s %u\n", device->Index(),
            qPrintable(device->Config().serial.isEmpty() ? QStringLiteral("-") : device->Config().serial),
            qPrintable(device->Address()), device->Port());
    }
    printf("devsim ready\n");
    // Output to a pipe is buffered in blocks, so without the flush a program waiting for the ready
    // line might not see it.
    fflush(stdout);
    return true;
}

void CDevsimApp::Stop()
{
    for (CSimDevice *device : m_devices) {
        device->Stop();
    }
    for (COnvifSimDevice *device : m_onvif) {
        device->Stop();
    }
}

// Returns null when no ONVIF device is meant. Without a name, a lone ONVIF device is taken only if
// there are no other devices at all.
COnvifSimDevice *CDevsimApp::FindOnvif(const QJsonObject &request) const
{
    const QString id = TextOf(request, "device");
    for (COnvifSimDevice *device : m_onvif) {
        if (device->Matches(id) || (id.isEmpty() && m_devices.isEmpty() && m_onvif.size() == 1)) {
            return device;
        }
    }
    return nullptr;
}

// Without a name the request goes to the only device in m_devices; with none or several there, it
// fails and error says why.
CSimDevice *CDevsimApp::FindDevice(const QJsonObject &request, QString &error) const
{
    const QString id = TextOf(request, "device");
    if (id.isEmpty()) {
        if (m_devices.size() == 1) {
            return m_devices.first();
        }
        error = QStringLiteral("no device named");
        return nullptr;
    }
    for (CSimDevice *device : m_devices) {
        if (device->Matches(id)) {
            return device;
        }
    }
    error = QStringLiteral("no device %1").arg(id);
    return nullptr;
}

// The order of the tests matters: "list", "quit" and the cloud commands need no device and come
// first, then ONVIF devices take their requests, and the rest needs a device from m_devices. Each
// path returns an object with "ok", which the control server sends back as one line.
QJsonObject CDevsimApp::HandleControl(const QJsonObject &request)
{
    const QString command = request.value("cmd").toString();
    if (command == QLatin1String("list")) {
        QJsonArray devices;
        for (CSimDevice *device : m_devices) {
            devices.append(device->Describe());
        }
        for (COnvifSimDevice *device : m_onvif) {
            devices.append(device->Describe());
        }
        return QJsonObject { { "ok", true }, { "devices", devices },
            { "discoveryPort", m_discovery ? m_discovery->Port() : 0 } };
    }
    if (command == QLatin1String("quit")) {
        // Quitting is put off to the next turn of the event loop, so this answer is handed to the
        // socket first.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QJsonObject { { "ok", true } };
    }
    // Every command beginning with "cloud" ends here, so no device command may start with that
    // word.
    if (command.startsWith(QLatin1String("cloud"))) {
        return m_cloud ? m_cloud->HandleControl(request) : Fail(QStringLiteral("the cloud role is off"));
    }
    // ONVIF devices are asked first, and a match never falls through to the commands below, even
    // when the device does not know the command.
    if (COnvifSimDevice *onvif = FindOnvif(request)) {
        if (const std::optional<QJsonObject> answer = onvif->Control(command, request)) {
            return *answer;
        }
        return Fail(QStringLiteral("unknown command %1 for an ONVIF device").arg(command));
    }
    QString error;
    CSimDevice *device = FindDevice(request, error);
    if (!device) {
        // A request without a command is named as such only when no device was found either;
        // otherwise it reaches the unknown command at the end.
        return Fail(command.isEmpty() ? QStringLiteral("no command") : error);
    }
    if (command == QLatin1String("alarm")) {
        const int channel = IntOf(request, "channel", 0);
        // Without parameters this is event 1 with status 1 on channel 0.
        const int delivered = device->InjectAlarm(
            channel, IntOf(request, "event", 1), IntOf(request, "status", 1), TextOf(request, "text"));
        return QJsonObject { { "ok", true }, { "delivered", delivered } };
    }
    if (command == QLatin1String("drop")) {
        device->Drop();
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("restore")) {
        if (!device->Restore(error)) {
            return Fail(error);
        }
        return QJsonObject { { "ok", true }, { "port", device->Port() } };
    }
    if (command == QLatin1String("cutlive")) {
        const int cut
            = device->CutLive(IntOf(request, "channel", 0), FlagOf(request, "hold"), FlagOf(request, "silent"));
        return QJsonObject { { "ok", true }, { "cut", cut } };
    }
    if (command == QLatin1String("slowlive")) {
        // The fallback of 0 lies outside the range, so a missing or unreadable value is refused
        // along with the bad ones.
        const int every = IntOf(request, "every", 0);
        if (every < 1 || every > 60000) {
            return Fail(QStringLiteral("slowlive needs every= (ms between pictures, 1 to 60000)"));
        }
        return QJsonObject { { "ok", true }, { "slowed", device->SlowLive(IntOf(request, "channel", 0), every) } };
    }
    if (command == QLatin1String("restorelive")) {
        device->RestoreLive(IntOf(request, "channel", 0));
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("livecodec")) {
        const QString codec = TextOf(request, "codec").toLower();
        if (codec != QLatin1String("h264") && codec != QLatin1String("h265")) {
            return Fail(QStringLiteral("livecodec needs codec h264 or h265"));
        }
        device->SetLiveCodec(IntOf(request, "channel", 0), codec == QLatin1String("h265"));
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("reboot")) {
        // The configured reboot time applies unless the request gives its own.
        device->Reboot(IntOf(request, "ms", device->Config().rebootMs));
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("next")) {
        CSimDevice::Fault fault;
        fault.match = TextOf(request, "match");
        bool present = false;
        // The presence flag separates a given 0 from a missing value, so ret and error are
        // assigned only when the request names them.
        const int ret = IntOf(request, "ret", 0, &present);
        if (present) {
            fault.ret = ret;
        }
        const int code = IntOf(request, "error", 0, &present);
        if (present) {
            fault.error = code;
        }
        fault.silent = IntOf(request, "silent", 0) != 0 || request.value("silent").toBool(false);
        fault.empty = IntOf(request, "empty", 0) != 0 || request.value("empty").toBool(false);
        // A count below 1 is raised to 1, so the fault takes effect at least once.
        fault.count = std::max(1, IntOf(request, "count", 1));
        const int configCommand = IntOf(request, "command", 0, &present);
        if (present) {
            fault.command = configCommand;
        }
        // Out of range delays are cut, not refused: 90000 becomes 60000 and -5 becomes 0.
        fault.delayMs = std::clamp(IntOf(request, "delay", 0), 0, 60000);
        // match, command and count only say where and how often, so a request with nothing but
        // these is refused.
        if (!fault.ret && !fault.error && !fault.silent && !fault.empty && fault.delayMs == 0) {
            return Fail(QStringLiteral("next needs ret, error, silent, empty or delay"));
        }
        device->AddFault(fault);
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("received")) {
        return QJsonObject { { "ok", true }, { "entries", device->Received(TextOf(request, "kind")) } };
    }
    if (command == QLatin1String("clear")) {
        device->ClearReceived();
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("json")) {
        return QJsonObject { { "ok", true }, { "value", device->JsonConfig(TextOf(request, "name")) } };
    }
    if (command == QLatin1String("binary")) {
        // A missing command or channel is passed as -1; the seeded decoder records, for example,
        // are stored with channel -1.
        const QByteArray data = device->BinaryConfig(IntOf(request, "command", -1), IntOf(request, "channel", -1));
        return QJsonObject { { "ok", true }, { "hex", QString::fromLatin1(data.toHex()) } };
    }
    if (command == QLatin1String("setbinary")) {
        const QByteArray hex = TextOf(request, "hex").toLatin1();
        // hex wins when both are given. Text that decodes to nothing ends in the same error as a
        // missing value.
        const QByteArray data
            = hex.isEmpty() ? QByteArray::fromBase64(TextOf(request, "base64").toLatin1()) : QByteArray::fromHex(hex);
        if (data.isEmpty()) {
            return Fail(QStringLiteral("setbinary needs hex or base64"));
        }
        if (!device->SetBinaryConfig(IntOf(request, "command", -1), IntOf(request, "channel", -1), data)) {
            return Fail(QStringLiteral("the record store is full"));
        }
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("ddns")) {
        // The next registration's answer, when given; the domain held.
        bool present = false;
        // A result of 0 counts as given, so the presence flag decides. Without one the command
        // only asks for the domain.
        const int result = IntOf(request, "result", 0, &present);
        if (present) {
            device->NetRequests().ForceDdnsResult(result);
        }
        return QJsonObject { { "ok", true }, { "domain", device->NetRequests().RegisteredDomain() } };
    }
    if (command == QLatin1String("sensors")) {
        // The whole request is handed over, with its "cmd" and "device" keys among the sensor
        // names.
        if (!device->SetSensors(request)) {
            return Fail(QStringLiteral("sensors needs a lighting controller and numbers"));
        }
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("log")) {
        return QJsonObject { { "ok", true }, { "entries", device->LogEntries() } };
    }
    // An empty result means the command is not one of the media commands, and the search goes on.
    if (const std::optional<QJsonObject> answer = device->MediaControl(command, request)) {
        return *answer;
    }
    if (command == QLatin1String("ptz")) {
        QJsonObject state = device->PtzState(IntOf(request, "channel", 0));
        // Added to the device's own state object, so the position fields stand beside "ok" at the
        // top level.
        state.insert("ok", true);
        return state;
    }
    return Fail(QStringLiteral("unknown command %1").arg(command));
}

// Turns SIGTERM and SIGINT into a normal end of the event loop. Returns false, with no handler
// installed, when the pipe cannot be made.
bool CDevsimApp::InstallSignalHandlers(QObject *parent)
{
    // The pipe must exist before the handlers are set, since they write to it. Without O_NONBLOCK
    // the handler could block on a full pipe, and the loop that empties it would hang after the
    // last byte.
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
        char byte = 0;
        // Reads all waiting bytes, so several signals lead to one wake-up and the notifier does
        // not fire again for old ones.
        while (read(g_signalPipe[0], &byte, 1) > 0) { }
        QCoreApplication::quit();
    });
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are restarted where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a connection the peer has closed then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    return true;
}
