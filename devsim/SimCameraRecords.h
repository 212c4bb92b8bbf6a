// Factory records of a simulated device's camera and PTZ settings: what it
// answers until the client stores one, and what tests build their
// expectations on. Every channel gets the same entry.
//
// Camera: four manual exposure times (40, 20, 10 and 1 ms), automatic
// exposure between 0.1 and 40 ms, DNC threshold 20, AE reference 50 and
// sensitivity 5, day/night mode "Full Color"; wide dynamic, defog and the
// corridor mode offered.
//
// PTZ: three protocols of the simulator's own on each path, address 1 at
// 9600 baud, 8 data bits, no parity, 1 stop bit, RS485 control; power-on
// action and control mode offered, no power-on action set.
#pragma once

#include "setvane_records.h"

#include <QByteArray>

#include <cstring>
#include <iterator>

namespace simrecords {

struct CameraParam
{
    static constexpr uint32_t kExposureTimes[] = { 40000, 20000, 10000, 1000 };

    static QByteArray Build()
    {
        CAMERA_PARAM_INFO r;
        std::memset(&r, 0, sizeof r);
        r.Features[0] = r.Features[2] = r.Features[3] = 1;
        r.ExposureCount = int32_t(std::size(kExposureTimes));
        for (size_t i = 0; i < std::size(kExposureTimes); ++i)
            r.ExposureTimes[i] = kExposureTimes[i];
        for (int c = 0; c < 64; ++c) {
            CAMERA_PARAM_BASIC &b = r.Basic[c];
            b.DayNightMode = 1;
            b.AeReference = 50;
            b.ExposureMin = 100;
            b.ExposureMax = 40000;
            b.AgcUpper = 50;
            b.Agc = 1;
            b.DncThreshold = 20;
            b.AeSensitivity = 5;
            b.DayNoiseLevel = 2;
            b.NightNoiseLevel = 3;
            b.IrCut = 1;
            CAMERA_PARAM_EXTENDED &e = r.Extended[c];
            e.WideDynamicUpper = 50;
            e.DayNightLevel = 3;
            r.Defog[c].Level = 50;
        }
        return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
    }
};

struct PtzConfig
{
    static constexpr const char *kProtocols[] = { "TLINK-A", "TLINK-B", "TLINK-C" };
    static constexpr const char *kRs485Protocols[] = { "TLINK-485", "TLINK-485E" };

    static void PutLine(PTZ_LINE_INFO &line, const char *protocol)
    {
        std::strncpy(line.Protocol, protocol, SETVANE_PTZ_PROTOCOL_NAME);
        line.Address = 1;
        line.DataBits = 8;
        line.StopBits = 1;
        line.Parity = 0;
        line.BaudRate = 9600;
    }

    static QByteArray Build()
    {
        PTZ_CONFIG_INFO r;
        std::memset(&r, 0, sizeof r);
        r.PowerOnSupported = 1;
        r.ControlModeSupported = 1;
        r.TourNumber = 1;
        r.PresetNumber = 1;
        r.PowerOffStateNumber = 21;
        r.ProtocolCount = int32_t(std::size(kProtocols));
        for (size_t i = 0; i < std::size(kProtocols); ++i)
            std::strncpy(r.Protocols[i], kProtocols[i], SETVANE_PTZ_PROTOCOL_NAME);
        r.Rs485ProtocolCount = int32_t(std::size(kRs485Protocols));
        for (size_t i = 0; i < std::size(kRs485Protocols); ++i)
            std::strncpy(r.Rs485Protocols[i], kRs485Protocols[i], SETVANE_PTZ_PROTOCOL_NAME);
        for (int c = 0; c < 64; ++c) {
            PutLine(r.Lines[c], kProtocols[0]);
            PutLine(r.Rs485Lines[c], kRs485Protocols[0]);
            r.ControlMode[c] = 1;
        }
        return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
    }
};

} // namespace simrecords
