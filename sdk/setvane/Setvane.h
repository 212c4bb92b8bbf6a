/*
 * Setvane: the maker's device configuration library.
 *
 * The library never opens a connection of its own. Each device's
 * configuration session registers three callbacks under the device
 * identifier (Config_Module_init); every Config_Module_* function then runs
 * its device exchange through that device's callbacks, on the calling thread,
 * during the call, and fills or reads the caller's record.
 *
 * Callbacks (the user value is the one given at registration):
 *   get     (command, channel, buffer, size, user, length out)
 *   set     (command, channel, buffer, size, user, reserved)
 *   by name (name index 0..30, channel, record, reserved, user, reserved)
 * Commands below 66541 are binary device records; 66541 to 66543 the general,
 * location and time records kept by the device as JSON.
 *
 * Results are in the maker's SDK code space: 0 or above success, a negative
 * code a failure. A device without a registration gives
 * SETVANE_ERR_NOT_REGISTERED and no callback runs; a null record gives
 * SETVANE_ERR_PARAM.
 */
#ifndef SETVANE_H
#define SETVANE_H

#include <stdint.h>

#if defined(SETVANE_BUILD)
#define SETVANE_API __attribute__((visibility("default")))
#else
#define SETVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SETVANE_ERR_PARAM (-10002)
#define SETVANE_ERR_NOT_REGISTERED (-10005)

/* Command numbers of the JSON-kept records. */
#define SETVANE_CMD_GENERAL 66541
#define SETVANE_CMD_LOCATION 66542
#define SETVANE_CMD_TIME 66543
/* Set only: the car-shape detection record, sent as JSON. */
#define SETVANE_CMD_CARSHAPE 65540

/* Binary commands of the records below. */
#define SETVANE_CMD_UART 33

/* Name index of the device's ability record (SDK_SYSTEM_FUNCTION_EX). */
#define SETVANE_NAME_SYSTEM_FUNCTION 22
/* Name index of the car-shape detection record. */
#define SETVANE_NAME_CARSHAPE 23

typedef int (*Setvane_GetConfigCallback)(
    int command, int channel, char *buffer, int size, intptr_t user, int *returned);
typedef int (*Setvane_SetConfigCallback)(
    int command, int channel, const char *buffer, int size, intptr_t user, intptr_t reserved);
typedef int (*Setvane_GetConfigByNameCallback)(
    int nameIndex, int channel, void *record, intptr_t reserved, intptr_t user, intptr_t reserved2);

/* Record sizes. */
#define SETVANE_SYSTEM_FUNCTION_SIZE 230
#define SETVANE_UART_CONFIG_SIZE 3308
#define SETVANE_GENERAL_CONFIG_SIZE 8812
#define SETVANE_CARSHAPE_CONFIG_SIZE 196092

/* GENERAL_CONFIG_INFO holds the general record (92 bytes) at 0, the location
 * record (112 bytes) at 96 and the time record (28 bytes) at 208. */
#define SETVANE_GENERAL_OFFSET 0
#define SETVANE_GENERAL_PART_SIZE 92
#define SETVANE_LOCATION_OFFSET 96
#define SETVANE_LOCATION_PART_SIZE 112
#define SETVANE_TIME_OFFSET 208
#define SETVANE_TIME_PART_SIZE 28
/* The car-shape record holds one channel's detection record (2570 bytes) at 0. */
#define SETVANE_CARSHAPE_PART_SIZE 2570

/* Registers (or replaces) the device's callbacks. 1, or 0 for a null callback. */
SETVANE_API int Config_Module_init(Setvane_GetConfigCallback get, Setvane_SetConfigCallback set,
    Setvane_GetConfigByNameCallback byName, intptr_t user, uint32_t deviceId);
/* Forgets the device's callbacks: 1, or 0 when it had none. Once it returns,
 * no later call reaches them. */
SETVANE_API int Config_Module_UnInit(uint32_t deviceId);

/* Configuration functions: the caller's record first, the channel where the
 * function takes one, the device identifier last. */
SETVANE_API int Config_Module_GetSystemFunction(void *record, int channel, uint32_t deviceId);
SETVANE_API int Config_Module_GetUartConfigInfo(void *record, uint32_t deviceId);
SETVANE_API int Config_Module_SaveUartConfigInfo(void *record, uint32_t deviceId);
SETVANE_API int Config_Module_GetGeneralConfigInfo(void *record, uint32_t deviceId);
SETVANE_API int Config_Module_SaveGeneralConfigInfo(void *record, uint32_t deviceId);
SETVANE_API int Config_Module_GetCarShapeAlarmConfigInfo(void *record, int channel, uint32_t deviceId);
SETVANE_API int Config_Module_SaveCarShapeAlarmConfigInfo(void *record, int channel, uint32_t deviceId);

#ifdef __cplusplus
}
#endif

#endif
