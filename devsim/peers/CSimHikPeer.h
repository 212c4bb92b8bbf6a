// The "hikvision" personality (vendor 2): log-in with the 80-byte
// information record, live streams with key frames, PTZ commands (recorded,
// no state), reboot and the LAN probe, on vendor 2's range of the device
// protocol. Channels count from 1 on its wire.
#pragma once

#include "CSimPeer.h"

class CSimHikPeer : public CSimPeer
{
public:
    static constexpr int kVendor = 2;
    static constexpr const char *kName = "hikvision";

    explicit CSimHikPeer(const Parts &parts);

    QString Name() const override { return QString::fromLatin1(kName); }
    std::vector<std::vector<uint8_t>> ProbeAnswers(uint16_t type) const override;

protected:
    std::vector<uint8_t> InfoRecord() const override;
    int32_t Answer(int result) const override;
    int32_t NotLoggedIn() const override;
    bool Request(
        CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out, bool &answer) override;
};
