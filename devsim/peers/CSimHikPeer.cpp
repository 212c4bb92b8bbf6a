/*
 * Supplies the vendor-specific half of a device session that CSimPeer::OnFrame drives. The
 * constructor hands the base the message numbers it dispatches on. Log-in then asks for the
 * information record, results pass through the error mapping, and requests the base does not know
 * come here, where PTZ is the one accepted. LAN probes take a separate way in and need no link.
 */
#include "CSimHikPeer.h"

#include "CDevsimConfig.h"
#include "CSimConnection.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "HCRavok.h"
#include "PeerProtocol.h"
#include "SimRecords.h"

#include <algorithm>
#include <cstring>

// InfoRecord sends the struct's raw bytes, so a change of its size would change the log-in answer.
static_assert(sizeof(HCRAVOK_DEVICE_INFO) == 80, "HCRAVOK_DEVICE_INFO is 80 bytes");

namespace {

// Clamps to what a byte holds: 300 becomes 255, where a plain cast would give 44, and -1 becomes
// 0.
uint8_t Count(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

// The values fill Dialect by position, so their order must follow its fields. The closing 1 is
// firstChannel: wire channel 1 is the device's channel 0.
CSimHikPeer::CSimHikPeer(const Parts &parts)
    : CSimPeer(
        { 0x1000, 0x10FF, wire::hik::MsgHello, wire::hik::MsgLogin, wire::hik::MsgLogout, wire::hik::MsgKeepAlive,
            wire::hik::MsgRealPlay, wire::hik::MsgStreamAttach, wire::hik::MsgKeyFrame, wire::hik::MsgReboot, 1 },
        parts)
{ }

std::vector<uint8_t> CSimHikPeer::InfoRecord() const
{
    const SimDeviceConfig &config = *m_parts.config;
    // Value-initialised, so fields not set below go out as zero.
    HCRAVOK_DEVICE_INFO info {};
    simrecords::PutText(info.SerialNumber, config.serial);
    info.AlarmOutputs = Count(config.alarmOutputs);
    info.AlarmInputs = Count(config.alarmInputs);
    info.AudioInputs = Count(config.audioInputs);
    info.TalkChannels = Count(config.talkOutputs);
    info.AnalogChannels = Count(config.analogChannels);
    info.FirstChannel = 1;
    info.StreamKinds = 2;
    info.DigitalChannels = Count(config.digitalChannels);
    // Digital channels are numbered on from the analog ones: with 4 analog channels the first
    // digital one is 5.
    info.FirstDigitalChannel = Count(config.analogChannels + 1);
    simrecords::PutText(info.Model, config.model);
    const auto *bytes = reinterpret_cast<const uint8_t *>(&info);
    return std::vector<uint8_t>(bytes, bytes + sizeof(info));
}

int32_t CSimHikPeer::Answer(int result) const
{
    switch (result) {
    case wire::ErrPassword:
        return -HCRAVOK_ERR_PASSWORD;
    case wire::ErrNoUser:
        return -HCRAVOK_ERR_NO_USER;
    case wire::ErrUserLocked:
        return -HCRAVOK_ERR_USER_LOCKED;
    case wire::ErrNoRight:
    case wire::ErrBlackList:
        return -HCRAVOK_ERR_NO_RIGHT;
    case wire::ErrNotSupported:
        return -HCRAVOK_ERR_NOT_SUPPORTED;
    case wire::ErrTimeout:
        return -HCRAVOK_ERR_TIMEOUT;
    case wire::ErrOffline:
        return -HCRAVOK_ERR_CONNECT;
    // Zero and errors without a case of their own become the parameter error; a positive result
    // becomes plain 1.
    default:
        return result > 0 ? 1 : -HCRAVOK_ERR_PARAM;
    }
}

int32_t CSimHikPeer::NotLoggedIn() const
{
    // Already negated, because OnFrame writes it without passing it through Answer.
    return -HCRAVOK_ERR_NO_RIGHT;
}

bool CSimHikPeer::Request(CSimConnection *, const wire::WireHeader &header, CWireReader &in, CWireWriter &out, bool &)
{
    if (header.type != wire::hik::MsgPtz) {
        // False makes OnFrame journal the type and answer "not supported".
        return false;
    }
    int32_t wireChannel = 0, command = 0, speed = 0, stop = 0;
    in.GetI32(wireChannel);
    in.GetI32(command);
    in.GetI32(speed);
    in.GetI32(stop);
    const int channel = ChannelOf(wireChannel);
    // A short payload or a channel out of range, such as wire channel 0, gives ErrParam. Command,
    // speed and stop are taken as they come, and a refused command is journalled too, with channel
    // -1 when the number was bad.
    const int result = in.Ok() && channel >= 0 ? 1 : wire::ErrParam;
    // The device keeps no PTZ state for this vendor; the command is recorded.
    Journal(QStringLiteral("ptz"), header,
        QJsonObject { { "channel", channel }, { "command", command }, { "speed", speed }, { "stop", stop },
            { "result", result } });
    out.PutI32(Answer(result));
    return true;
}

std::vector<std::vector<uint8_t>> CSimHikPeer::ProbeAnswers(uint16_t type) const
{
    if (type != wire::hik::MsgProbe) {
        return {};
    }
    const SimDeviceConfig &config = *m_parts.config;
    CWireWriter entry;
    entry.PutText(config.serial.toStdString())
        .PutText(config.mac.toStdString())
        .PutText(config.address.toStdString())
        .PutU32(m_parts.port())
        .PutI32(ChannelCount())
        .PutText(config.LanName().toStdString());
    return { entry.Take() };
}
