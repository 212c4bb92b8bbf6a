#include "core/VistrelLog.h"

Q_LOGGING_CATEGORY(lcVistrelApp, "vistrel.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelCore, "vistrel.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelUi, "vistrel.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelLive, "vistrel.liveview", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelPlayback, "vistrel.playback", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelDevices, "vistrel.devices", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelAlarms, "vistrel.alarms", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelLogs, "vistrel.logs", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelSettings, "vistrel.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelSchedule, "vistrel.schedule", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVistrelDevConfig, "vistrel.devconfig", QtInfoMsg)
