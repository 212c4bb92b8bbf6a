/*
 * Reduces the answers of several LAN searches to one record per device and address.
 * dropOnvifDuplicates runs first and blanks the identity of ONVIF records whose address is already
 * known; mergeLanRecords then skips records without an identity. Both compare fixed-size text
 * fields through Field.
 */
#include "LanSearchMerge.h"

#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QDebug>

#include <cstring>
#include <map>
#include <string>

namespace {

bool IsMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

std::string Field(const char *field, size_t size)
{
    return fieldBytes(field, size).toStdString();
}

} // namespace

void dropOnvifDuplicates(std::vector<Tesra_LanDeviceInfo> &records, size_t onvifBegin)
{
    for (size_t i = onvifBegin; i < records.size(); ++i) {
        Tesra_LanDeviceInfo &onvif = records[i];
        const std::string ip = Field(onvif.IP, sizeof(onvif.IP));
        for (size_t j = 0; j < onvifBegin; ++j) {
            if (Field(records[j].IP, sizeof(records[j].IP)) != ip)
                continue;
            qCDebug(lcCore).noquote() << "Exist device:" << QString::fromStdString(ip) << "i = " << i;
            // With both fields empty the record has no key left for mergeLanRecords. It stays in
            // the vector, so the indexes of the others do not shift.
            memset(onvif.SerialNo, 0, sizeof(onvif.SerialNo));
            memset(onvif.MAC, 0, sizeof(onvif.MAC));
            break;
        }
    }
}

std::vector<Tesra_LanDeviceInfo> mergeLanRecords(const std::vector<Tesra_LanDeviceInfo> &records)
{
    static const size_t kMacLength = sizeof("00:00:00:00:00:00") - 1;
    std::map<std::string, Tesra_LanDeviceInfo> byIdentity;
    int position = 0;
    for (const Tesra_LanDeviceInfo &record : records) {
        const std::string mac = Field(record.MAC, sizeof(record.MAC));
        qCDebug(lcCore).noquote() << "Search Device " << ++position << " Mac " << QString::fromStdString(mac) << "  IP "
                                  << fieldText(record.IP, sizeof(record.IP)) << " VendorType " << record.Vendor;
        if (mac.size() == kMacLength) {
            const auto it = byIdentity.find(mac);
            // Applies in this order alone: a maker record that comes after a vendor 3 record of
            // the same MAC replaces it.
            if (it != byIdentity.end() && IsMakerVendor(it->second.Vendor) && record.Vendor == 3)
                continue; // the maker's own answer tells more
            byIdentity[mac] = record;
            continue;
        }
        const std::string serial = Field(record.SerialNo, sizeof(record.SerialNo));
        if (!serial.empty())
            byIdentity[serial] = record;
    }
    std::map<std::string, Tesra_LanDeviceInfo> byAddress;
    for (const auto &entry : byIdentity)
        byAddress[Field(entry.second.IP, sizeof(entry.second.IP))] = entry.second;
    std::vector<Tesra_LanDeviceInfo> merged;
    merged.reserve(byAddress.size());
    for (const auto &entry : byAddress)
        merged.push_back(entry.second);
    return merged;
}
