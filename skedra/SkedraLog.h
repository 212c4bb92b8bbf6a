// Skedra's logging category. Debug lines are off by default;
// QT_LOGGING_RULES="skedra.debug=true" switches them on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSkedra)
