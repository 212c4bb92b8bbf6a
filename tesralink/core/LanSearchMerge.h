// The merge of a LAN search's collected records (the maker's, then the
// Dahua, then the ONVIF search's): one record per hardware identity, then one
// per address, in the text order of the addresses.
#pragma once

#include "TesraLink.h"

#include <cstddef>
#include <vector>

// Clears serial number and MAC of each ONVIF record (from onvifBegin on)
// whose IP text equals that of an earlier record, so the merge drops it.
void dropOnvifDuplicates(std::vector<Tesra_LanDeviceInfo> &records, size_t onvifBegin);

// By MAC (a 17-character text) or else by a non-empty serial number, a later
// record replacing an earlier one, except that a Dahua record never replaces
// a maker record of the same MAC; then by IP text, a later one replacing an
// earlier one. The result is in IP-text order.
std::vector<Tesra_LanDeviceInfo> mergeLanRecords(const std::vector<Tesra_LanDeviceInfo> &records);
