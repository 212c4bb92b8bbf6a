// The by-name keys of the device's ability record, for the programs: the
// table is the device's (devicefacts/AbilityNames.h).
#pragma once

#include "devicefacts/AbilityNames.h"
