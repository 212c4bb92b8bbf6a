// The class of the main window's home page.
#pragma once

#include "CHomePlaceholder.h"

using HomePage = CHomePlaceholder;
