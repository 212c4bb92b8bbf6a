// Turns a record search of the C interface into request 402 for the playback
// module. The one instance lives until the process ends.
#pragma once

#include <cstdint>

class CNetManager
{
public:
    static CNetManager &Instance();

    // Posts the search; the message carries 32-bit times (the high halves go).
    // Record types 7 and up ask for pictures.
    void QueryDeviceRecord(
        int deviceId, int channel, int64_t beginTime, int64_t endTime, int recordType, int searchId, int searchOption);

private:
    CNetManager() = default;
};
