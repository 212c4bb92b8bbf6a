// Opens or closes the alarm channel of a device by its identifier, through the
// adapter of the device's vendor type and the log-in handle its record holds.
#pragma once

// The adapter's result; false when the device or its adapter is unknown.
bool setupDeviceAlarmChan(int deviceId, bool open);
