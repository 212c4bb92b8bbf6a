/*
 * Builds factory records for address-related network services by filling zeroed structs and
 * copying their bytes. AddressServiceDefault picks a record by service number and demands the
 * exact struct size, so a caller with another size gets an empty array. The VPN record has its own
 * function because it comes in two forms, of which the default is the one by name.
 */
#include "SimNetAddressRecords.h"

#include "setvane_records.h"

#include <cstring>

namespace simnet {

namespace {

// Copies the struct's memory as it lies, in the host's byte order, so Record must be plain data
// laid out exactly like the record.
template <typename Record> QByteArray Bytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record));
}

// N comes from the field itself. strncpy fills the rest with NULs; a text of N or more characters
// is cut and gets no closing NUL.
template <size_t N> void PutText(char (&field)[N], const char *text)
{
    std::strncpy(field, text, N);
}

void PutAddress(uint8_t out[4], uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

} // namespace

QByteArray VpnRecord(bool byName)
{
    NET_VPN_CONFIG r {};
    r.ByName = byName ? 1 : 0;
    r.Enable = 1;
    PutText(r.UserName, "vpn-user");
    PutText(r.Password, "vpn-secret");
    PutAddress(r.Address, 10, 8, 0, 6);
    // Only the chosen mode's server fields are set; those of the other stay zero.
    if (byName) {
        PutText(r.ServerName, "vpn.example.net");
        r.Port = 1723;
    } else {
        PutAddress(r.ServerIp, 203, 0, 113, 1);
    }
    return Bytes(r);
}

QByteArray AddressServiceDefault(int command, int size)
{
    // Turns the command into the service number that the branches compare.
    const int service = command - SETVANE_CMD_NET_SERVICE_BASE;
    if (service == SETVANE_NET_IPV6_SERVICE && size == int(sizeof(NET_IPV6_CONFIG))) {
        NET_IPV6_CONFIG r {};
        PutText(r.LinkAddress, "fe80::ff:fe00:2");
        PutText(r.Address, "2001:db8::20");
        PutText(r.Gateway, "2001:db8::1");
        r.Prefix = 64;
        return Bytes(r);
    }
    if (service == SETVANE_NET_PPPOE_SERVICE && size == int(sizeof(NET_PPPOE_CONFIG))) {
        NET_PPPOE_CONFIG r {};
        r.Enable = 1;
        PutText(r.UserName, "dsl-user");
        PutText(r.Password, "dsl-secret");
        PutAddress(r.Address, 100, 64, 0, 2);
        return Bytes(r);
    }
    if (service == SETVANE_NET_IPFILTER_SERVICE && size == int(sizeof(NET_IPFILTER_CONFIG))) {
        // Slot 2 of the black list is empty between two addresses.
        NET_IPFILTER_CONFIG r {};
        r.Enable = 1;
        PutAddress(r.BlackList[0], 192, 0, 2, 10);
        PutAddress(r.BlackList[1], 192, 0, 2, 11);
        PutAddress(r.BlackList[3], 192, 0, 2, 13);
        PutAddress(r.WhiteList[0], 198, 51, 100, 5);
        return Bytes(r);
    }
    if (service == SETVANE_NET_NTP_SERVICE && size == int(sizeof(NET_NTP_CONFIG))) {
        NET_NTP_CONFIG r {};
        r.Enable = 1;
        PutText(r.Server, "time.example.net");
        r.Port = 123;
        r.UpdateMinutes = 60;
        r.Zone = 13; // a chosen server
        return Bytes(r);
    }
    if (service == SETVANE_NET_VPN_SERVICE && size == int(sizeof(NET_VPN_CONFIG)))
        return VpnRecord(true);
    return QByteArray();
}

} // namespace simnet
