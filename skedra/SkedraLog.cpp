/*
 * Defines the category object behind the header's declaration, enabled from info upwards.
 */
#include "SkedraLog.h"

Q_LOGGING_CATEGORY(lcSkedra, "skedra", QtInfoMsg)
