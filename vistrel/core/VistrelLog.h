// Vistrel's logging categories, one per area of the program. Debug lines are
// off by default; QT_LOGGING_RULES="vistrel.*.debug=true" switches them on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVistrelApp)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelCore)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelUi)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelLive)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelPlayback)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelDevices)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelAlarms)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelLogs)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelSettings)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelSchedule)
Q_DECLARE_LOGGING_CATEGORY(lcVistrelDevConfig)
