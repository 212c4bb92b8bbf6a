// The C functions of Setvane.h over CSetvaneModule and its function table.
#include "CSetvaneModule.h"
#include "Setvane.h"

namespace {

using Module = CSetvaneModule;

constexpr Module::Function kSystemFunction { "GetSystemFunction", SETVANE_SYSTEM_FUNCTION_SIZE, 1,
    { { Module::ByName, SETVANE_NAME_SYSTEM_FUNCTION, 0, SETVANE_SYSTEM_FUNCTION_SIZE, true } } };
constexpr Module::Function kGetUart { "GetUartConfigInfo", SETVANE_UART_CONFIG_SIZE, 1,
    { { Module::Get, SETVANE_CMD_UART, 0, SETVANE_UART_CONFIG_SIZE, false } } };
constexpr Module::Function kSaveUart { "SaveUartConfigInfo", SETVANE_UART_CONFIG_SIZE, 1,
    { { Module::Set, SETVANE_CMD_UART, 0, SETVANE_UART_CONFIG_SIZE, false } } };
constexpr Module::Function kGetGeneral { "GetGeneralConfigInfo", SETVANE_GENERAL_CONFIG_SIZE, 3,
    { { Module::Get, SETVANE_CMD_GENERAL, SETVANE_GENERAL_OFFSET, SETVANE_GENERAL_PART_SIZE, false },
        { Module::Get, SETVANE_CMD_LOCATION, SETVANE_LOCATION_OFFSET, SETVANE_LOCATION_PART_SIZE, false },
        { Module::Get, SETVANE_CMD_TIME, SETVANE_TIME_OFFSET, SETVANE_TIME_PART_SIZE, false } } };
// The clock is set by its own function; a save sends the general and location parts.
constexpr Module::Function kSaveGeneral { "SaveGeneralConfigInfo", SETVANE_GENERAL_CONFIG_SIZE, 2,
    { { Module::Set, SETVANE_CMD_GENERAL, SETVANE_GENERAL_OFFSET, SETVANE_GENERAL_PART_SIZE, false },
        { Module::Set, SETVANE_CMD_LOCATION, SETVANE_LOCATION_OFFSET, SETVANE_LOCATION_PART_SIZE, false } } };
constexpr Module::Function kGetCarShape { "GetCarShapeAlarmConfigInfo", SETVANE_CARSHAPE_CONFIG_SIZE, 1,
    { { Module::ByName, SETVANE_NAME_CARSHAPE, 0, SETVANE_CARSHAPE_PART_SIZE, true } } };
constexpr Module::Function kSaveCarShape { "SaveCarShapeAlarmConfigInfo", SETVANE_CARSHAPE_CONFIG_SIZE, 1,
    { { Module::Set, SETVANE_CMD_CARSHAPE, 0, SETVANE_CARSHAPE_PART_SIZE, true } } };

int Run(const Module::Function &function, void *record, int channel, uint32_t deviceId)
{
    return Module::Instance().Run(function, record, channel, deviceId);
}

} // namespace

extern "C" {

SETVANE_API int Config_Module_init(Setvane_GetConfigCallback get, Setvane_SetConfigCallback set,
    Setvane_GetConfigByNameCallback byName, intptr_t user, uint32_t deviceId)
{
    return Module::Instance().Register(get, set, byName, user, deviceId) ? 1 : 0;
}

SETVANE_API int Config_Module_UnInit(uint32_t deviceId)
{
    return Module::Instance().Unregister(deviceId) ? 1 : 0;
}

SETVANE_API int Config_Module_GetSystemFunction(void *record, int channel, uint32_t deviceId)
{
    return Run(kSystemFunction, record, channel, deviceId);
}

SETVANE_API int Config_Module_GetUartConfigInfo(void *record, uint32_t deviceId)
{
    return Run(kGetUart, record, -1, deviceId);
}

SETVANE_API int Config_Module_SaveUartConfigInfo(void *record, uint32_t deviceId)
{
    return Run(kSaveUart, record, -1, deviceId);
}

SETVANE_API int Config_Module_GetGeneralConfigInfo(void *record, uint32_t deviceId)
{
    return Run(kGetGeneral, record, -1, deviceId);
}

SETVANE_API int Config_Module_SaveGeneralConfigInfo(void *record, uint32_t deviceId)
{
    return Run(kSaveGeneral, record, -1, deviceId);
}

SETVANE_API int Config_Module_GetCarShapeAlarmConfigInfo(void *record, int channel, uint32_t deviceId)
{
    return Run(kGetCarShape, record, channel, deviceId);
}

SETVANE_API int Config_Module_SaveCarShapeAlarmConfigInfo(void *record, int channel, uint32_t deviceId)
{
    return Run(kSaveCarShape, record, channel, deviceId);
}

} // extern "C"
