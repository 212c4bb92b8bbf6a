// The bit rates a device of the maker's offers for a stream, for the
// programs: the tables are the device's (devicefacts/BitRates.h).
#pragma once

#include "devicefacts/BitRates.h"
