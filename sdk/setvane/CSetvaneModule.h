// The library's state: the callbacks registered per device, and the table
// that says which exchanges each configuration function runs.
#pragma once

#include "Setvane.h"

#include <cstdint>
#include <map>
#include <mutex>

class CSetvaneModule
{
public:
    enum Road {
        Get, // get callback: command, part of the record
        Set, // set callback: command, part of the record
        ByName, // get-by-name callback: name index, the record from the part's offset
        SetKind, // set callback: command, the call's 16-bit kind value (2 bytes)
    };
    // One exchange of a function: which callback, with which command or name
    // index, on which part of the caller's record.
    struct Step
    {
        Road road;
        int command;
        int offset;
        int length;
        bool callerChannel; // the function's channel; otherwise -1
    };
    static constexpr int kMaxSteps = 3;
    // One row of the function table: the record the caller hands over, whether
    // the function takes the caller's channel, and its exchanges in order.
    struct Function
    {
        const char *name;
        int recordSize;
        bool channel;
        int stepCount;
        Step steps[kMaxSteps];
    };

    static CSetvaneModule &Instance();

    bool Register(Setvane_GetConfigCallback get, Setvane_SetConfigCallback set, Setvane_GetConfigByNameCallback byName,
        intptr_t user, uint32_t deviceId);
    bool Unregister(uint32_t deviceId);

    // Runs the function's exchanges in order for the device; the first
    // negative result ends the call, otherwise the last result is returned.
    // A function without a channel exchanges for the whole device (-1).
    int Run(const Function &function, void *record, int channel, uint32_t deviceId, int16_t kind = 0);

private:
    struct Registration
    {
        Setvane_GetConfigCallback get = nullptr;
        Setvane_SetConfigCallback set = nullptr;
        Setvane_GetConfigByNameCallback byName = nullptr;
        intptr_t user = 0;
    };

    std::mutex m_mutex;
    std::map<uint32_t, Registration> m_devices;
};
