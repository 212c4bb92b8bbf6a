// The "dahua" personality (vendor 3): log-in with the 53-byte information
// record, the device clock, numbered configuration reads, live streams with
// key frames, basic and extended PTZ (presets and tours change the channel's
// PTZ state), record query, playback by time and download by file over the
// device's recordings, alarms to listening log-ins, reboot and the LAN probe,
// on vendor 3's range of the device protocol. Channels count from 0.
#pragma once

#include "CSimPeer.h"

class CSimDahuaPeer : public CSimPeer
{
public:
    static constexpr int kVendor = 3;
    static constexpr const char *kName = "dahua";
    // Records one record query answers at most; the SDK asks again for more.
    static constexpr uint32_t kMaxRecords = 1024;

    explicit CSimDahuaPeer(const Parts &parts);

    QString Name() const override { return QString::fromLatin1(kName); }
    std::vector<std::vector<uint8_t>> ProbeAnswers(uint16_t type) const override;
    int PushAlarm(
        const QList<QPointer<CSimConnection>> &links, int channel, int event, int status, const QString &text) override;

protected:
    std::vector<uint8_t> InfoRecord() const override;
    int32_t Answer(int result) const override;
    int32_t NotLoggedIn() const override;
    bool Attach(
        CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out, bool &answer) override;
    bool Request(
        CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out, bool &answer) override;

private:
    void SetTime(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void GetConfig(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void Ptz(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void RecordQuery(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void PlayOpen(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void DownloadOpen(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
};
