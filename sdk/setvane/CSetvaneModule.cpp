/*
 * Keeps three callbacks per device identifier and runs the exchanges of a function row through
 * them. Run copies the device's registration under the mutex, then walks the row's steps on the
 * calling thread, each working on its own part of the caller's record. A device must be registered
 * before Run can reach it.
 */
#include "CSetvaneModule.h"

CSetvaneModule &CSetvaneModule::Instance()
{
    static CSetvaneModule module;
    return module;
}

bool CSetvaneModule::Register(Setvane_GetConfigCallback get, Setvane_SetConfigCallback set,
    Setvane_GetConfigByNameCallback byName, intptr_t user, uint32_t deviceId)
{
    if (!get || !set || !byName)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second registration for the same device replaces the first.
    m_devices[deviceId] = Registration { get, set, byName, user };
    return true;
}

bool CSetvaneModule::Unregister(uint32_t deviceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices.erase(deviceId) > 0;
}

int CSetvaneModule::Run(const Function &function, void *record, int channel, uint32_t deviceId, int16_t kind)
{
    if (!record)
        return SETVANE_ERR_PARAM;
    Registration callbacks;
    {
        // The callbacks run without the lock: they reach the device and may
        // take as long as its answer.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_devices.find(deviceId);
        if (found == m_devices.end())
            return SETVANE_ERR_NOT_REGISTERED;
        // A copy, so replacing or removing the registration meanwhile does not affect this call.
        callbacks = found->second;
    }
    char *bytes = static_cast<char *>(record);
    int result = 0;
    for (int i = 0; i < function.stepCount && i < kMaxSteps; ++i) {
        const Step &step = function.steps[i];
        // Both flags must be set for the caller's channel to go out.
        const int stepChannel = function.channel && step.callerChannel ? channel : -1;
        char *part = bytes + step.offset;
        switch (step.road) {
        case Get: {
            int returned = 0;
            result = callbacks.get(step.command, stepChannel, part, step.length, callbacks.user, &returned);
            break;
        }
        case Set:
            result = callbacks.set(step.command, stepChannel, part, step.length, callbacks.user, 0);
            break;
        case ByName:
            result = callbacks.byName(step.command, stepChannel, part, 0, callbacks.user, 0);
            break;
        case SetKind: {
            // Low byte first, whatever the host's order: 0x0102 goes out as 02 01.
            const char value[2] = { static_cast<char>(kind & 0xFF), static_cast<char>((kind >> 8) & 0xFF) };
            result = callbacks.set(step.command, stepChannel, value, sizeof(value), callbacks.user, 0);
            break;
        }
        }
        // Later steps are skipped, but earlier ones have already taken effect.
        if (result < 0)
            return result;
    }
    return result;
}
