// The row icons of the device manager's added-devices table, written into the
// application folder's icons/: password safe and weak, disk and record
// status, edit, QR code, IP change, refresh and the cloud mark.
#pragma once

#include "ArtKit.h"

#include <vector>

// Paths relative to the icons folder.
const std::vector<art::Art> &managerRowArts();
