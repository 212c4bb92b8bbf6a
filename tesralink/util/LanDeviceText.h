// The ID text of a LAN search result, by its vendor type: serial number and
// MAC for the maker's types (0, 8, 9, 10), the serial number twice for types
// 1 and 5, the MAC twice for type 3, empty for any other.
#pragma once

#include <QString>

struct Tesra_LanDeviceInfo;

QString lanDeviceIdText(const Tesra_LanDeviceInfo &record);
