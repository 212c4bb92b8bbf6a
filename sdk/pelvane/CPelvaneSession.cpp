/*
 * Logs in to an ONVIF device over SOAP and then runs operations on what it learnt: stream
 * addresses, PTZ, presets, time, reboot and alarms. Login measures the device's clock first,
 * because signed requests need the offset, then reads the service endpoints, which the later
 * reading steps send their requests to. Those steps fill the source, profile, receiver and input
 * lists, and the Fill methods, ProfileOf and the channel lookups answer from these without asking
 * the device. Operations go through Request, which turns them away once the session is dropped or
 * when the service has no path. A channel is an index into m_sources, and its streams are the
 * profiles that name that source's token, in the device's order.
 */
#include "CPelvaneSession.h"

#include "CPelvaneEvents.h"
#include "CPelvaneXml.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTimeZone>
#include <QUrl>

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using pelvanexml::Child;
using pelvanexml::Find;
using pelvanexml::PathInt;
using pelvanexml::PathText;
using pelvanexml::Text;

namespace {

// These strings serve twice: with an operation name appended they form the SOAP action, and
// IsNamespace compares them with a service's namespace. The trailing slash is needed for the first
// use.
const char *kDeviceNs = "http://www.onvif.org/ver10/device/wsdl/";
const char *kMediaNs = "http://www.onvif.org/ver10/media/wsdl/";
const char *kPtzNs = "http://www.onvif.org/ver20/ptz/wsdl/";
const char *kReceiverNs = "http://www.onvif.org/ver10/receiver/wsdl/";
const char *kEventsNs = "http://www.onvif.org/ver10/events/wsdl/";
const char *kDeviceIoNs = "http://www.onvif.org/ver10/deviceIO/wsdl/";

// Whether a service's namespace is the one an action prefix names (which
// ends with '/').
bool IsNamespace(const std::string &ns, const char *prefix)
{
    const std::string name(prefix);
    // Devices may write the namespace with or without the final slash, so both ".../wsdl" and
    // ".../wsdl/" match.
    return ns == name.substr(0, name.size() - 1) || ns == name;
}

// Reads a count from an attribute strictly: "4" gives 4, while "", "4x", "-1" and "5000" give the
// fallback. The limit of 1024 also turns away the saturated value strtol returns on overflow, so
// the cast to int cannot lose anything.
int NumberOf(const std::string &text, int fallback)
{
    char *end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && value >= 0 && value <= 1024 ? static_cast<int>(value) : fallback;
}

// Height classes of the channel table's six counts.
int HeightClass(int height)
{
    if (height <= 0) {
        // An unknown height gets the last slot, the same one that FillChannelTable uses for
        // receivers without a source.
        return 5;
    }
    if (height <= 1080) {
        return 0;
    }
    if (height <= 1440) {
        return 1;
    }
    if (height <= 1944) {
        return 2;
    }
    // The result is an index from 0 to 5 into the six counts: 1080 gives 0, 1440 gives 1, 1944
    // gives 2, 2160 gives 3 and anything taller 4.
    return height <= 2160 ? 3 : 4;
}

bool IsLoopback(uint32_t address)
{
    // The address is in host byte order, so the top byte is the first number of the dotted form;
    // the whole 127 block counts as loopback.
    return (address >> 24) == 127;
}

} // namespace

CPelvaneSession::CPelvaneSession(uint32_t address, uint16_t port, const std::string &user, const std::string &password)
    : m_address(address)
    , m_port(port)
    , m_user(user)
    , m_password(password)
{
    // This is where ONVIF devices answer before anything is known about them. ReadCapabilities or
    // ReadServices may replace it with the address the device gives.
    m_device = { address, port, "/onvif/device_service" };
}

std::vector<std::string> CPelvaneSession::Hosts() const
{
    std::vector<std::string> hosts { QHostAddress(m_address).toString().toStdString() };
    if (m_address == 0x7F000001) {
        hosts.emplace_back("localhost");
    }
    return hosts;
}

CPelvaneSession::~CPelvaneSession()
{
    // The subscription holds a plain pointer to this session, so it has to be stopped before the
    // members it uses are destroyed.
    Unsubscribe();
}

// Builds a fresh snapshot per call, so a request signs with the clock offset of that moment. The
// digest pointer still belongs to the session: the result must not outlive it.
const PelvaneCredentials CPelvaneSession::Credentials() const
{
    PelvaneCredentials credentials;
    credentials.user = m_user;
    credentials.password = m_password;
    credentials.clockOffsetMs = m_clockOffsetMs.load();
    credentials.digest = m_digest.get();
    return credentials;
}

bool CPelvaneSession::MarkDropped()
{
    // The exchange returns the old value, so of several threads that notice the loss at once
    // exactly one gets true and can report it.
    return !m_dropped.exchange(true);
}

// The common way to a service. A dropped session is reported as offline before the endpoint is
// looked at, and an empty path means the service is not offered, so callers need not test either
// one first. A waitMs of 0 or less takes the wait set at log-in.
int CPelvaneSession::Request(const Endpoint &endpoint, const std::string &action, const std::string &body,
    CPelvaneSoap::Answer &answer, int waitMs, const CPelvaneCancel *cancel)
{
    if (m_dropped.load()) {
        return PELVANE_ERR_OFFLINE;
    }
    if (endpoint.path.empty()) {
        return PELVANE_ERR_NOT_SUPPORTED;
    }
    const PelvaneCredentials credentials = Credentials();
    const int rc = CPelvaneSoap::Call(endpoint.address, endpoint.port, endpoint.path, action, body, &credentials,
        waitMs > 0 ? waitMs : m_waitMs, answer, cancel);
    // Done whatever rc is, since a refusal text can explain a failure as well as accompany it.
    NoteRefusal(answer);
    return rc;
}

void CPelvaneSession::NoteRefusal(const CPelvaneSoap::Answer &answer)
{
    if (answer.refusal.empty()) {
        return;
    }
    if (m_loggingIn) {
        // The first refusal is kept and later ones in the same log-in do not overwrite it.
        if (m_loginRefusal.empty()) {
            m_loginRefusal = answer.refusal;
        }
        return;
    }
    qWarning("Pelvane: %s: %s", Where().c_str(), answer.refusal.c_str());
}

// Turns the XAddr a device reports into an endpoint. An empty or invalid address, or one without a
// path, gives an endpoint with an empty path, which the rest of the class reads as "service not
// offered".
CPelvaneSession::Endpoint CPelvaneSession::EndpointOf(const std::string &xaddr) const
{
    Endpoint endpoint { m_address, m_port, std::string() };
    const QUrl url(QString::fromStdString(xaddr));
    if (!url.isValid() || url.path().isEmpty()) {
        return endpoint;
    }
    endpoint.path = url.path().toStdString();
    // A device may name itself by an address the PC cannot use: only a
    // loopback host of its own is taken, else the address logged in to.
    bool ok = false;
    const QHostAddress host(url.host());
    const uint32_t hostAddress = host.toIPv4Address(&ok);
    // A host name does not parse as IPv4, so it also keeps the address and port logged in to. An
    // XAddr with the path /onvif/Media on a host that is not loopback therefore gives that path on
    // m_address and m_port.
    if (ok && IsLoopback(hostAddress)) {
        endpoint.address = hostAddress;
        // An address without a port means 80, the HTTP default, not the port logged in to.
        endpoint.port = static_cast<uint16_t>(url.port(80));
    }
    return endpoint;
}

std::string CPelvaneSession::Where() const
{
    return QHostAddress(m_address).toString().toStdString() + ":" + std::to_string(m_port);
}

// Asks for the clock rather than for something signed, so a wrong clock offset cannot make a
// living device look as if it refused. A successful call also renews the offset.
CPelvaneSession::Presence CPelvaneSession::StillAnswers(const CPelvaneCancel *cancel)
{
    if (m_dropped.load()) {
        return Presence::Gone;
    }
    int status = 0;
    const int rc = ReadClock(m_waitMs, cancel, &status);
    // The status is tested besides rc, because a server error may come with an rc that is neither
    // offline nor timeout. What is left, such as an unsupported call, still proves that something
    // answers.
    if (rc == PELVANE_ERR_OFFLINE || rc == PELVANE_ERR_TIMEOUT || status >= 500) {
        return Presence::Gone; // a web server that answers only errors is no device
    }
    return rc == PELVANE_ERR_PASSWORD ? Presence::Refused : Presence::Answers;
}

bool CPelvaneSession::CredentialsRefused(const CPelvaneCancel *cancel)
{
    CPelvaneSoap::Answer answer;
    // False means only "not refused for its password": a timeout, a dropped session or any other
    // error gives false too.
    return Request(m_device, std::string(kDeviceNs) + "GetDeviceInformation", "<tds:GetDeviceInformation/>", answer, 0,
               cancel)
        == PELVANE_ERR_PASSWORD;
}

// Stores how far the device's clock is from the PC's. It calls CPelvaneSoap directly, not through
// Request, so it makes no dropped check of its own and takes waitMs as given. The path is
// m_device's, but address and port stay those logged in to.
int CPelvaneSession::ReadClock(int waitMs, const CPelvaneCancel *cancel, int *httpStatus)
{
    // Unsigned, as the clock is needed for the signature; a device that
    // guards it with HTTP Digest all the same gets that.
    PelvaneCredentials digestOnly = Credentials();
    // A UsernameToken carries a creation time, which a device with a different clock would reject
    // before the offset is known.
    digestOnly.usernameToken = false;
    CPelvaneSoap::Answer answer;
    const int rc = CPelvaneSoap::Call(m_address, m_port, m_device.path, std::string(kDeviceNs) + "GetSystemDateAndTime",
        "<tds:GetSystemDateAndTime/>", &digestOnly, waitMs, answer, cancel);
    NoteRefusal(answer);
    // Set before the error return, because StillAnswers needs the status of failed calls most of
    // all.
    if (httpStatus) {
        *httpStatus = answer.httpStatus;
    }
    if (rc != PELVANE_OK) {
        return rc;
    }
    const TiXmlElement *utc = Find(answer.body, "UTCDateTime");
    if (!utc) {
        return PELVANE_OK; // a device without a clock: our own time it is
    }
    const QDate date(PathInt(utc, "Date/Year", 1970), PathInt(utc, "Date/Month", 1), PathInt(utc, "Date/Day", 1));
    const QTime time(PathInt(utc, "Time/Hour", 0), PathInt(utc, "Time/Minute", 0), PathInt(utc, "Time/Second", 0));
    const QDateTime device(date, time, QTimeZone::utc());
    // An impossible date such as month 13 leaves the earlier offset in place.
    if (device.isValid()) {
        // The offset is device time minus PC time: a device at 12:00:10 while the PC has 12:00:00
        // gives +10000 ms.
        m_clockOffsetMs.store(QDateTime::currentDateTimeUtc().msecsTo(device));
    }
    return PELVANE_OK;
}

// Fills the endpoints that the following log-in steps use. Media, PTZ and events are assigned even
// when their XAddr is missing, which leaves them with an empty path and so marks them as not
// offered.
int CPelvaneSession::ReadCapabilities()
{
    CPelvaneSoap::Answer answer;
    const int rc = Request(m_device, std::string(kDeviceNs) + "GetCapabilities",
        "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>", answer);
    if (rc == PELVANE_ERR_NOT_SUPPORTED) {
        return ReadServices(); // a device that only lists its services
    }
    if (rc != PELVANE_OK) {
        return rc;
    }
    const TiXmlElement *caps = Child(answer.body, "Capabilities");
    if (const TiXmlElement *device = Child(caps, "Device")) {
        const std::string xaddr = PathText(device, "XAddr");
        // The device service must stay reachable, so its known endpoint is replaced only when a
        // new address was given.
        if (!xaddr.empty()) {
            m_device = EndpointOf(xaddr);
        }
        m_inputs = PathInt(device, "IO/InputConnectors", 0);
        m_relays = PathInt(device, "IO/RelayOutputs", 0);
    }
    m_media = EndpointOf(PathText(caps, "Media/XAddr"));
    m_ptz = EndpointOf(PathText(caps, "PTZ/XAddr"));
    m_events = EndpointOf(PathText(caps, "Events/XAddr"));
    // ONVIF puts these two inside an Extension element of the capabilities, hence Find and not a
    // fixed path from the top.
    if (const TiXmlElement *receiver = Find(caps, "Receiver")) {
        m_receiver = EndpointOf(PathText(receiver, "XAddr"));
    }
    if (const TiXmlElement *deviceIo = Find(caps, "DeviceIO")) {
        m_deviceIo = EndpointOf(PathText(deviceIo, "XAddr"));
    }
    return PELVANE_OK;
}

// Sorts the listed services to their endpoints by namespace. One that is not listed keeps its
// empty path, and namespaces not known here are skipped.
int CPelvaneSession::ReadServices()
{
    CPelvaneSoap::Answer answer;
    const int rc = Request(m_device, std::string(kDeviceNs) + "GetServices",
        "<tds:GetServices><tds:IncludeCapability>true</tds:IncludeCapability></tds:GetServices>", answer);
    if (rc != PELVANE_OK) {
        return rc;
    }
    for (const TiXmlElement *service = answer.body->FirstChildElement(); service;
         service = service->NextSiblingElement()) {
        if (pelvanexml::LocalName(service) != "Service") {
            continue;
        }
        const std::string ns = PathText(service, "Namespace");
        const Endpoint endpoint = EndpointOf(PathText(service, "XAddr"));
        if (IsNamespace(ns, kDeviceNs)) {
            // An entry without a usable address must not wipe the device endpoint, which later
            // steps still need.
            if (!endpoint.path.empty()) {
                m_device = endpoint;
            }
        } else if (IsNamespace(ns, kMediaNs)) {
            m_media = endpoint;
        } else if (IsNamespace(ns, kPtzNs)) {
            m_ptz = endpoint;
        } else if (IsNamespace(ns, kEventsNs)) {
            m_events = endpoint;
        } else if (IsNamespace(ns, kReceiverNs)) {
            m_receiver = endpoint;
        } else if (IsNamespace(ns, kDeviceIoNs)) {
            m_deviceIo = endpoint;
            // The element appears twice by design of GetServices: the outer one is a wrapper and
            // the inner one is the service's own, with the counts as attributes.
            const TiXmlElement *capabilities = Child(Child(service, "Capabilities"), "Capabilities");
            // The present value is the fallback, so a missing or unreadable attribute changes
            // nothing.
            m_inputs = NumberOf(pelvanexml::Attribute(capabilities, "DigitalInputs"), m_inputs);
            m_relays = NumberOf(pelvanexml::Attribute(capabilities, "RelayOutputs"), m_relays);
        }
    }
    return PELVANE_OK;
}

// Collects the input tokens in the device's order, which is the order InputIndexOf counts by. It
// never fails the log-in.
int CPelvaneSession::ReadInputs()
{
    if (m_deviceIo.path.empty()) {
        return PELVANE_OK;
    }
    // The list only numbers the inputs: a device that cannot give it is
    // numbered by its tokens.
    CPelvaneSoap::Answer answer;
    if (Request(m_deviceIo, std::string(kDeviceIoNs) + "GetDigitalInputs", "<tmd:GetDigitalInputs/>", answer)
        != PELVANE_OK) {
        return PELVANE_OK;
    }
    for (const TiXmlElement *e = answer.body->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (pelvanexml::LocalName(e) == "DigitalInputs") {
            m_inputTokens.push_back(pelvanexml::Attribute(e, "token"));
        }
    }
    // A count the capabilities already gave is kept; the length of the list only fills in for a
    // count of zero.
    if (m_inputs == 0) {
        m_inputs = static_cast<int>(m_inputTokens.size());
    }
    return PELVANE_OK;
}

// Needed for a log-in: unlike the scopes, an error here is passed on even when the device calls
// the request unsupported.
int CPelvaneSession::ReadInformation()
{
    CPelvaneSoap::Answer answer;
    const int rc
        = Request(m_device, std::string(kDeviceNs) + "GetDeviceInformation", "<tds:GetDeviceInformation/>", answer);
    if (rc != PELVANE_OK) {
        return rc;
    }
    m_manufacturer = PathText(answer.body, "Manufacturer");
    m_model = PathText(answer.body, "Model");
    m_firmware = PathText(answer.body, "FirmwareVersion");
    m_serial = PathText(answer.body, "SerialNumber");
    m_hardware = PathText(answer.body, "HardwareId");
    return PELVANE_OK;
}

int CPelvaneSession::ReadScopes()
{
    CPelvaneSoap::Answer answer;
    const int rc = Request(m_device, std::string(kDeviceNs) + "GetScopes", "<tds:GetScopes/>", answer);
    if (rc != PELVANE_OK) {
        // Without scopes the kind stays at its default, camera, so a device that lacks the call
        // can still be logged in to.
        return rc == PELVANE_ERR_NOT_SUPPORTED ? PELVANE_OK : rc;
    }
    for (const TiXmlElement *scope = answer.body->FirstChildElement(); scope; scope = scope->NextSiblingElement()) {
        const std::string item = PathText(scope, "ScopeItem");
        // A recorder outranks an encoder in either order: with both scopes present, the encoder
        // test below no longer finds a camera kind, and a recorder scope read later overwrites the
        // encoder.
        if (item.find("/type/NVR") != std::string::npos
            || item.find("/type/Network_Video_Recorder") != std::string::npos) {
            m_kind = PELVANE_KIND_NVR;
        } else if (item.find("/type/Encoder") != std::string::npos && m_kind == PELVANE_KIND_CAMERA) {
            m_kind = PELVANE_KIND_ENCODER;
        }
    }
    return PELVANE_OK;
}

// Reads sources and profiles, without which there are no channels, so their errors end the log-in.
// The two audio requests in between are optional: if one fails, its count stays 0.
int CPelvaneSession::ReadMedia()
{
    CPelvaneSoap::Answer answer;
    int rc = Request(m_media, std::string(kMediaNs) + "GetVideoSources", "<trt:GetVideoSources/>", answer);
    if (rc != PELVANE_OK) {
        return rc;
    }
    for (const TiXmlElement *source = answer.body->FirstChildElement(); source; source = source->NextSiblingElement()) {
        if (pelvanexml::LocalName(source) != "VideoSources") {
            continue;
        }
        Source entry;
        entry.token = pelvanexml::Attribute(source, "token");
        entry.width = PathInt(source, "Resolution/Width", 0);
        entry.height = PathInt(source, "Resolution/Height", 0);
        // The position in this list is the channel number used everywhere else, so the order must
        // not change after log-in.
        m_sources.push_back(entry);
    }
    CPelvaneSoap::Answer audio;
    if (Request(m_media, std::string(kMediaNs) + "GetAudioSources", "<trt:GetAudioSources/>", audio) == PELVANE_OK) {
        for (const TiXmlElement *e = audio.body->FirstChildElement(); e; e = e->NextSiblingElement()) {
            ++m_audioSources;
        }
    }
    CPelvaneSoap::Answer outputs;
    if (Request(m_media, std::string(kMediaNs) + "GetAudioOutputs", "<trt:GetAudioOutputs/>", outputs) == PELVANE_OK) {
        for (const TiXmlElement *e = outputs.body->FirstChildElement(); e; e = e->NextSiblingElement()) {
            ++m_audioOutputs;
        }
    }
    CPelvaneSoap::Answer profiles;
    rc = Request(m_media, std::string(kMediaNs) + "GetProfiles", "<trt:GetProfiles/>", profiles);
    if (rc != PELVANE_OK) {
        return rc;
    }
    for (const TiXmlElement *p = profiles.body->FirstChildElement(); p; p = p->NextSiblingElement()) {
        if (pelvanexml::LocalName(p) != "Profiles") {
            continue;
        }
        Profile profile;
        profile.token = pelvanexml::Attribute(p, "token");
        profile.sourceToken = PathText(p, "VideoSourceConfiguration/SourceToken");
        profile.sourceConfigToken = pelvanexml::Attribute(Child(p, "VideoSourceConfiguration"), "token");
        // A profile may have no video encoder; it is kept all the same, as it still counts as a
        // stream of its source.
        const TiXmlElement *encoder = Child(p, "VideoEncoderConfiguration");
        profile.encoding = PathText(encoder, "Encoding");
        profile.width = PathInt(encoder, "Resolution/Width", 0);
        profile.height = PathInt(encoder, "Resolution/Height", 0);
        profile.frameRate = PathInt(encoder, "RateControl/FrameRateLimit", 0);
        profile.ptz = Child(p, "PTZConfiguration") != nullptr;
        m_profiles.push_back(profile);
    }
    return PELVANE_OK;
}

// Counts the device's receivers, which FillChannelTable takes as its network channels. No receiver
// service means a count of 0, but a service that is named and then fails ends the log-in.
int CPelvaneSession::ReadReceivers()
{
    if (m_receiver.path.empty()) {
        return PELVANE_OK;
    }
    CPelvaneSoap::Answer answer;
    const int rc = Request(m_receiver, std::string(kReceiverNs) + "GetReceivers", "<trv:GetReceivers/>", answer);
    if (rc != PELVANE_OK) {
        return rc;
    }
    for (const TiXmlElement *e = answer.body->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (pelvanexml::LocalName(e) == "Receivers") {
            ++m_receivers;
        }
    }
    return PELVANE_OK;
}

// Meant to run once per session, since the steps append to the lists and raise the counters
// without clearing them. On failure it returns the first error, and what was read until then
// stays.
int CPelvaneSession::Login(int waitMs, int tries)
{
    m_waitMs = waitMs > 0 ? waitMs : 5000;
    m_loggingIn = true;
    m_loginRefusal.clear();
    // Its destructor clears the flag on every way out, including the early returns, so that later
    // refusals are logged and not kept as a log-in's cause.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done { m_loggingIn };
    int rc = PELVANE_ERR_OFFLINE;
    // Only silence is worth another try; a refused password or other answer ends the loop at once.
    // A tries of 0 or less still makes one attempt.
    for (int attempt = 0; attempt < std::max(1, tries); ++attempt) {
        rc = ReadClock(m_waitMs);
        if (rc != PELVANE_ERR_OFFLINE && rc != PELVANE_ERR_TIMEOUT) {
            break;
        }
    }
    if (rc != PELVANE_OK) {
        return rc;
    }
    // The first signed request is the credentials' test.
    for (auto step :
        { &CPelvaneSession::ReadCapabilities, &CPelvaneSession::ReadInformation, &CPelvaneSession::ReadScopes,
            &CPelvaneSession::ReadMedia, &CPelvaneSession::ReadReceivers, &CPelvaneSession::ReadInputs }) {
        // The order matters: capabilities come first because they supply the endpoints, and inputs
        // come after them because they need the device IO endpoint and the count already given.
        rc = (this->*step)();
        if (rc != PELVANE_OK) {
            return rc;
        }
    }
    return PELVANE_OK;
}

void CPelvaneSession::FillDeviceInfo(Pelvane_DeviceInfo &info) const
{
    memset(&info, 0, sizeof(info));
    pelvanexml::CopyField(info.SerialNo, sizeof(info.SerialNo), m_serial);
    pelvanexml::CopyField(info.Manufacturer, sizeof(info.Manufacturer), m_manufacturer);
    pelvanexml::CopyField(info.Model, sizeof(info.Model), m_model);
    pelvanexml::CopyField(info.FirmwareVersion, sizeof(info.FirmwareVersion), m_firmware);
    pelvanexml::CopyField(info.HardwareId, sizeof(info.HardwareId), m_hardware);
    info.VideoSources = static_cast<int32_t>(m_sources.size());
    info.DeviceKind = m_kind;
    info.Profiles = static_cast<int32_t>(m_profiles.size());
    // A flag in the shape of a count: 1 when the service exists, whatever number of nodes the
    // device has. The same goes for Events.
    info.PtzNodes = m_ptz.path.empty() ? 0 : 1;
    info.Events = m_events.path.empty() ? 0 : 1;
}

// Reports the same log-in data as FillDeviceInfo, with the audio, input and relay counts added.
void CPelvaneSession::FillGeneral(Pelvane_GeneralConfig &config) const
{
    memset(&config, 0, sizeof(config));
    config.VideoSources = static_cast<int32_t>(m_sources.size());
    config.AudioSources = m_audioSources;
    config.AudioOutputs = m_audioOutputs;
    config.Profiles = static_cast<int32_t>(m_profiles.size());
    config.PtzNodes = m_ptz.path.empty() ? 0 : 1;
    config.AlarmInputs = m_inputs;
    config.DeviceKind = m_kind;
    config.AlarmOutputs = m_relays;
}

void CPelvaneSession::FillChannelTable(Pelvane_ChannelTable &table) const
{
    memset(&table, 0, sizeof(table));
    // One layout, the one in use: the first sources are fed by the
    // receivers (network cameras), the rest by the device's own inputs.
    table.Count = 1;
    Pelvane_ChannelMode &mode = table.Modes[0];
    pelvanexml::CopyField(mode.Name, sizeof(mode.Name), "current");
    // With 3 receivers and 5 sources, sources 0 to 2 count as digital and 3 and 4 as analog. The
    // smaller number is taken so that the split never passes the end of the list.
    const size_t digital = std::min(static_cast<size_t>(m_receivers), m_sources.size());
    for (size_t i = 0; i < m_sources.size(); ++i) {
        const int slot = HeightClass(m_sources[i].height);
        if (i < digital) {
            ++mode.Digital[slot];
        } else {
            ++mode.Analog[slot];
        }
    }
    // Receivers beyond the sources are channels too, of unknown size.
    if (static_cast<size_t>(m_receivers) > m_sources.size()) {
        // With 6 receivers and 4 sources, the 4 sources are counted by height above and the other
        // 2 are added here.
        mode.Digital[5] += static_cast<int32_t>(static_cast<size_t>(m_receivers) - m_sources.size());
    }
}

// The pointer leads into m_profiles, so it holds as long as the session lives and the list is not
// changed.
const CPelvaneSession::Profile *CPelvaneSession::ProfileOf(int channel, int stream) const
{
    if (channel < 0 || stream < 0 || static_cast<size_t>(channel) >= m_sources.size()) {
        return nullptr;
    }
    int seen = 0;
    for (const Profile &profile : m_profiles) {
        // The count goes up only when the token matches, as && stops before it otherwise. With
        // profiles of sources A, B, A in that order, stream 1 of A is the third profile.
        if (profile.sourceToken == m_sources[static_cast<size_t>(channel)].token && seen++ == stream) {
            return &profile;
        }
    }
    return nullptr;
}

int CPelvaneSession::ChannelOfSource(const std::string &token) const
{
    for (size_t i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i].token == token) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CPelvaneSession::ChannelOfSourceConfiguration(const std::string &token) const
{
    for (const Profile &profile : m_profiles) {
        // An empty token is turned away, as it would otherwise match a profile that has no video
        // source configuration token.
        if (!token.empty() && profile.sourceConfigToken == token) {
            return ChannelOfSource(profile.sourceToken);
        }
    }
    return -1;
}

int CPelvaneSession::TokenNumber(const std::string &token)
{
    const size_t last = token.find_last_not_of("0123456789");
    // When no character is a non-digit, the whole token is the number; otherwise it is what
    // follows the last non-digit.
    const std::string digits = last == std::string::npos ? token : token.substr(last + 1);
    // At most six digits are taken, so std::stoi cannot overflow or throw. A longer number, such
    // as a serial number, gives -1 and not a part of it.
    if (digits.empty() || digits.size() > 6) {
        return -1;
    }
    return std::stoi(digits);
}

int CPelvaneSession::InputIndexOf(const std::string &token, bool countsFromZero) const
{
    const auto listed = std::find(m_inputTokens.begin(), m_inputTokens.end(), token);
    if (listed != m_inputTokens.end()) {
        return static_cast<int>(listed - m_inputTokens.begin());
    }
    const int number = TokenNumber(token);
    if (number < 0) {
        return -1;
    }
    // A token ending in 0 stays at index 0, since subtracting would give -1, the value for "not
    // known". "DI_3" gives 2, or 3 when the device counts from zero.
    return countsFromZero || number == 0 ? number : number - 1;
}

int CPelvaneSession::StreamUri(const Profile &profile, std::string &uri)
{
    CPelvaneSoap::Answer answer;
    const int rc = Request(m_media, std::string(kMediaNs) + "GetStreamUri",
        "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport><tt:Protocol>RTSP"
        "</tt:Protocol></tt:Transport></trt:StreamSetup><trt:ProfileToken>"
            + pelvanexml::Escape(profile.token) + "</trt:ProfileToken></trt:GetStreamUri>",
        answer);
    if (rc != PELVANE_OK) {
        return rc;
    }
    uri = PathText(answer.body, "MediaUri/Uri");
    // A successful answer without an address is an error, so on PELVANE_OK the caller has a
    // non-empty uri.
    return uri.empty() ? PELVANE_ERR_ANSWER : PELVANE_OK;
}

// ONVIF's synchronization point makes the encoder of the profile send a key frame, so that a
// decoder can start there.
int CPelvaneSession::MakeKeyFrame(int channel, int stream)
{
    const Profile *profile = ProfileOf(channel, stream);
    if (!profile) {
        return PELVANE_ERR_NO_CHANNEL;
    }
    CPelvaneSoap::Answer answer;
    return Request(m_media, std::string(kMediaNs) + "SetSynchronizationPoint",
        "<trt:SetSynchronizationPoint><trt:ProfileToken>" + pelvanexml::Escape(profile->token)
            + "</trt:ProfileToken></trt:SetSynchronizationPoint>",
        answer);
}

namespace {

// The number a text is (digits only), or -1.
int PlainNumber(const std::string &text)
{
    // The digit check and the limit of six keep std::stoi from throwing. Leading zeros are fine:
    // "007" is 7.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(text);
}

// The number a text ends with ("P007" is 7), or -1.
int TrailingNumber(const std::string &text)
{
    const size_t last = text.find_last_not_of("0123456789");
    const std::string digits = last == std::string::npos ? text : text.substr(last + 1);
    // Unlike TokenNumber, a longer run of digits is cut to its last six: "P20240007" gives 240007.
    return PlainNumber(digits.size() > 6 ? digits.substr(digits.size() - 6) : digits);
}

} // namespace

std::string CPelvaneSession::PresetTokenOf(const std::vector<Preset> &presets, int preset)
{
    // Each preset has one number; when two have the same, the surer way of
    // numbering wins (a plain name before a token's digits), then the list's order.
    std::string best;
    // One more than the last rank, so that the first match of any rank is taken.
    int bestRank = 5;
    for (size_t i = 0; i < presets.size(); ++i) {
        const Preset &entry = presets[i];
        // Ordered from the surest numbering to the weakest. A preset with token "P007" and name
        // "Gate 3" gives -1, -1, 7, 3 and its place, so its number is 7 and the 3 is never looked
        // at.
        const int numbers[] = { PlainNumber(entry.name), PlainNumber(entry.token), TrailingNumber(entry.token),
            TrailingNumber(entry.name), static_cast<int>(i) + 1 };
        int rank = 0;
        // Always ends inside the array, because the last entry is the place in the list and at
        // least 1.
        while (numbers[rank] < 0) {
            ++rank;
        }
        // The strict comparison lets the earlier of two equally ranked presets win. One without a
        // token is passed over, as no request could name it.
        if (numbers[rank] == preset && rank < bestRank && !entry.token.empty()) {
            best = entry.token;
            bestRank = rank;
        }
    }
    return best;
}

// Asks the device anew on each call, so presets changed by others are seen. PELVANE_OK with an
// empty token means that no preset has the number; the caller decides whether that is an error.
int CPelvaneSession::PresetToken(const Profile &profile, int preset, std::string &token)
{
    CPelvaneSoap::Answer answer;
    const int rc = Request(m_ptz, std::string(kPtzNs) + "GetPresets",
        "<tptz:GetPresets><tptz:ProfileToken>" + pelvanexml::Escape(profile.token)
            + "</tptz:ProfileToken></tptz:GetPresets>",
        answer);
    if (rc != PELVANE_OK) {
        return rc;
    }
    std::vector<Preset> presets;
    for (const TiXmlElement *e = answer.body->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (pelvanexml::LocalName(e) == "Preset") {
            presets.push_back(Preset { pelvanexml::Attribute(e, "token"), PathText(e, "Name") });
        }
    }
    token = PresetTokenOf(presets, preset);
    return PELVANE_OK;
}

// Carries out a move or a preset command through the channel's main stream profile. The stop flag
// matters to moves only; preset commands ignore it.
int CPelvaneSession::Ptz(int channel, const Pelvane_PtzCommand &command, bool stop)
{
    const Profile *profile = ProfileOf(channel, 0);
    if (!profile) {
        return PELVANE_ERR_NO_CHANNEL;
    }
    if (m_ptz.path.empty()) {
        return PELVANE_ERR_NOT_SUPPORTED;
    }
    const std::string profileToken
        = "<tptz:ProfileToken>" + pelvanexml::Escape(profile->token) + "</tptz:ProfileToken>";
    CPelvaneSoap::Answer answer;
    if (command.Code >= PELVANE_PTZ_UP && command.Code <= PELVANE_PTZ_ZOOM_OUT) {
        // Stops pan, tilt and zoom together, whichever move code came with the stop.
        if (stop) {
            return Request(m_ptz, std::string(kPtzNs) + "Stop",
                "<tptz:Stop>" + profileToken
                    + "<tptz:PanTilt>true</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom></tptz:Stop>",
                answer);
        }
        // Steps 1 to 8 become speeds from 0.125 to 1.0, so step 4 is 0.5. Values outside are
        // clamped, not refused.
        const double speed = std::clamp(command.Param1, 1, 8) / 8.0;
        // Both tables are indexed by the command code itself, so the eight direction codes must
        // run from 0 in this order: up, down, left, right, up-left, down-left, up-right,
        // down-right. For example, entry 4 has pan -1 and tilt 1.
        static const int kPan[] = { 0, 0, -1, 1, -1, -1, 1, 1 };
        static const int kTilt[] = { 1, -1, 0, 0, 1, -1, 1, -1 };
        char velocity[160];
        if (command.Code <= PELVANE_PTZ_DOWN_RIGHT) {
            snprintf(velocity, sizeof(velocity), "<tt:PanTilt x=\"%.3f\" y=\"%.3f\"/>", kPan[command.Code] * speed,
                kTilt[command.Code] * speed);
        } else {
            snprintf(velocity, sizeof(velocity), "<tt:Zoom x=\"%.3f\"/>",
                command.Code == PELVANE_PTZ_ZOOM_IN ? speed : -speed);
        }
        // No timeout is sent, so the movement lasts until a Stop or until the device's own default
        // ends it.
        return Request(m_ptz, std::string(kPtzNs) + "ContinuousMove",
            "<tptz:ContinuousMove>" + profileToken + "<tptz:Velocity>" + velocity
                + "</tptz:Velocity></tptz:ContinuousMove>",
            answer);
    }
    if (command.Code < PELVANE_PTZ_SET_PRESET || command.Code > PELVANE_PTZ_GOTO_PRESET) {
        return PELVANE_ERR_NOT_SUPPORTED;
    }
    const int preset = command.Param1;
    if (preset < 1 || preset > 255) {
        return PELVANE_ERR_PARAM;
    }
    std::string token;
    // The lookup comes before the switch because all three preset commands need it: setting to
    // overwrite, clearing and going to find the target.
    int rc = PresetToken(*profile, preset, token);
    if (rc != PELVANE_OK) {
        return rc;
    }
    switch (command.Code) {
    case PELVANE_PTZ_SET_PRESET:
        // The number is stored as the name, so PresetTokenOf finds it later at its surest rank.
        // With a token the existing preset is overwritten; without one the device creates a new
        // preset and picks the token.
        return Request(m_ptz, std::string(kPtzNs) + "SetPreset",
            "<tptz:SetPreset>" + profileToken + "<tptz:PresetName>" + std::to_string(preset) + "</tptz:PresetName>"
                + (token.empty() ? std::string()
                                 : "<tptz:PresetToken>" + pelvanexml::Escape(token) + "</tptz:PresetToken>")
                + "</tptz:SetPreset>",
            answer);
    case PELVANE_PTZ_CLEAR_PRESET:
        // A preset the device does not have is gone either way.
        if (token.empty()) {
            return PELVANE_OK;
        }
        return Request(m_ptz, std::string(kPtzNs) + "RemovePreset",
            "<tptz:RemovePreset>" + profileToken + "<tptz:PresetToken>" + pelvanexml::Escape(token)
                + "</tptz:PresetToken></tptz:RemovePreset>",
            answer);
    default:
        // Unlike clearing, going to a preset that does not exist cannot count as done, so the
        // number is reported as wrong.
        if (token.empty()) {
            return PELVANE_ERR_PARAM;
        }
        rc = Request(m_ptz, std::string(kPtzNs) + "GotoPreset",
            "<tptz:GotoPreset>" + profileToken + "<tptz:PresetToken>" + pelvanexml::Escape(token)
                + "</tptz:PresetToken></tptz:GotoPreset>",
            answer);
        return rc;
    }
}

// Only sends the request: the session is not marked as dropped here, which is left to MarkDropped.
int CPelvaneSession::Reboot()
{
    CPelvaneSoap::Answer answer;
    return Request(m_device, std::string(kDeviceNs) + "SystemReboot", "<tds:SystemReboot/>", answer);
}

int CPelvaneSession::SetTime(const Pelvane_Time &time)
{
    const QDateTime utc(
        QDate(time.Year, time.Month, time.Day), QTime(time.Hour, time.Minute, time.Second), QTimeZone::utc());
    // Impossible values such as 30 February or hour 24 are refused before anything is sent. The
    // time is taken as UTC; the bias affects only the zone text.
    if (!utc.isValid() || time.BiasMinutes < -24 * 60 || time.BiasMinutes > 24 * 60) {
        return PELVANE_ERR_PARAM;
    }
    // POSIX zones count west of UTC, as the bias does: -480 is "UTC-08:00".
    const int bias = time.BiasMinutes;
    char zone[32];
    // The sign is written apart and the parts are taken from the absolute value, so that neither
    // number gets a minus of its own: 330 gives "UTC+05:30".
    snprintf(zone, sizeof(zone), "UTC%c%02d:%02d", bias < 0 ? '-' : '+', std::abs(bias) / 60, std::abs(bias) % 60);
    char body[1024];
    snprintf(body, sizeof(body),
        "<tds:SetSystemDateAndTime><tds:DateTimeType>Manual</tds:DateTimeType>"
        "<tds:DaylightSavings>false</tds:DaylightSavings><tds:TimeZone><tt:TZ>%s</tt:TZ></tds:TimeZone>"
        "<tds:UTCDateTime><tt:Time><tt:Hour>%d</tt:Hour><tt:Minute>%d</tt:Minute><tt:Second>%d</tt:Second></tt:Time>"
        "<tt:Date><tt:Year>%d</tt:Year><tt:Month>%d</tt:Month><tt:Day>%d</tt:Day></tt:Date></tds:UTCDateTime>"
        "</tds:SetSystemDateAndTime>",
        zone, time.Hour, time.Minute, time.Second, time.Year, time.Month, time.Day);
    CPelvaneSoap::Answer answer;
    const int rc = Request(m_device, std::string(kDeviceNs) + "SetSystemDateAndTime", body, answer);
    if (rc == PELVANE_OK) {
        // The device's clock has just moved, so requests signed with the old offset could be
        // refused. After a failure the clock is taken as unchanged and the offset stays.
        m_clockOffsetMs.store(QDateTime::currentDateTimeUtc().msecsTo(utc));
    }
    return rc;
}

// Starts the alarm subscription if there is none. While one exists, a further call keeps it with
// its first callbacks, drops the new ones and returns the same code as before.
int CPelvaneSession::Subscribe(std::function<void(const Pelvane_AlarmInfo &)> alarm, std::function<void(int)> lost,
    std::function<void(bool, int, const std::string &)> state)
{
    // Neither its capabilities nor its services name an event service: the
    // only device that is not asked for alarms, but its log-in is watched.
    const int rc = m_events.path.empty() ? PELVANE_ERR_NOT_SUPPORTED : PELVANE_OK;
    // The exchange comes second, so the flag is set only for a device without events, and the
    // message appears once per session.
    if (rc != PELVANE_OK && !m_toldNoEvents.exchange(true)) {
        qInfo("Pelvane: %s offers no event service: it gives no alarms", Where().c_str());
    }
    std::lock_guard<std::mutex> lock(m_eventsLock);
    // Tested and filled under the lock, so two threads subscribing at once cannot start two
    // subscriptions.
    if (!m_subscription) {
        m_subscription = std::make_unique<CPelvaneEvents>(this, std::move(alarm), std::move(lost), std::move(state));
        m_subscription->Start();
    }
    return rc;
}

// Takes the subscription out of the session under the lock and stops it after the lock is
// released. A second caller finds nothing and gets PELVANE_ERR_PARAM, so one subscription is never
// stopped twice, and a Subscribe from another thread need not wait for Stop.
int CPelvaneSession::Unsubscribe()
{
    std::unique_ptr<CPelvaneEvents> subscription;
    {
        std::lock_guard<std::mutex> lock(m_eventsLock);
        subscription = std::move(m_subscription);
    }
    if (!subscription) {
        return PELVANE_ERR_PARAM;
    }
    subscription->Stop();
    return PELVANE_OK;
}
