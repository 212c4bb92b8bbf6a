// What the configuration road keeps per device beyond the device table: the
// device's command-0 record as its last successful read left it, and the
// decoder state of the decoder requests (1 idle, 4 busy). Both go with the
// device. One mutex covers both maps; nothing calls out under it.
#pragma once

#include <QByteArray>
#include <QMutex>

#include <map>

class CDeviceConfigCache
{
public:
    void SetBaseRecord(int deviceId, const QByteArray &record);
    // False when none was read for the device.
    bool GetBaseRecord(int deviceId, QByteArray *out) const;
    void SetDecoderState(int deviceId, int state);
    // 0 when none was stored for the device.
    int GetDecoderState(int deviceId) const;
    void RemoveDevice(int deviceId);
    void Clear();

private:
    mutable QMutex m_mutex;
    std::map<int, QByteArray> m_baseRecords;
    std::map<int, int> m_decoderStates;
};
