/*
 * Defines the categories for the whole library; QtInfoMsg is the lowest level enabled without a
 * rule.
 */
#include "util/LogCategories.h"

Q_LOGGING_CATEGORY(lcCore, "tesralink.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "tesralink.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAdapters, "tesralink.adapters", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStores, "tesralink.stores", QtInfoMsg)
Q_LOGGING_CATEGORY(lcModules, "tesralink.modules", QtInfoMsg)
