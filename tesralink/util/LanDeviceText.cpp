/*
 * Joins two text fields of a LAN search record with an underscore, the vendor type choosing which.
 * The field sizes are passed along, so a field without a terminator is not overrun.
 */
#include "LanDeviceText.h"

#include "TesraLink.h"
#include "TextHelpers.h"

QString lanDeviceIdText(const Tesra_LanDeviceInfo &record)
{
    const QString serial = fieldText(record.SerialNo, sizeof(record.SerialNo));
    const QString mac = fieldText(record.MAC, sizeof(record.MAC));
    switch (record.Vendor) {
    case 0:
    case 8:
    case 9:
    case 10:
        return serial + QLatin1Char('_') + mac;
    case 1:
    case 5:
        return serial + QLatin1Char('_') + serial;
    case 3:
        return mac + QLatin1Char('_') + mac;
    default:
        return QString();
    }
}
