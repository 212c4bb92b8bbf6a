// The cloud client library (Nimbrel) as the library uses it for cloud
// accounts: each call runs on the caller's thread against the server that
// Connect last named, and answers the library's own codes through
// mapCloudError where a caller needs them.
#pragma once

#include "TesraLink.h"

#include <QByteArray>

#include <vector>

// A result of the cloud library as a client result: -5 for connection
// failures (-30, -11 to -9, -6 to -2), -7 wrong password (-22), -8 no such
// account (-21), -4 time-out (-12), 0 for -1, -1 for any other value.
int mapCloudError(int code);

class CCloudClient
{
public:
    static const int kPort = 15010;
    static const int kTimeoutMs = 5000;

    // One device of an account.
    struct Device
    {
        QByteArray serial;
        QByteArray name;
        QByteArray user;
        QByteArray password;
    };

    // The cloud library's own results: above 0 success.
    // Where the service is: "host" (port 15010) or "host:port".
    static int Connect(const QByteArray &server);
    // The account's devices, at most 100; their number or an error.
    static int ListDevices(const QByteArray &account, const QByteArray &password, std::vector<Device> *devices);
    static int AddDevice(const Tesra_DeviceInfo &device, const QByteArray &account, const QByteArray &password);
    // Name, user name and password of the account's device of the serial.
    static int ChangeDevice(const QByteArray &serial, const Tesra_DeviceInfo &device, const QByteArray &account,
        const QByteArray &password);
    static int DeleteDevice(const QByteArray &serial, const QByteArray &account, const QByteArray &password);
    // Asks the update service: the status it reports, or a negative error.
    // version is the host's on entry and the service's on return.
    static int TestUpdate(QByteArray *version, QByteArray *info, QByteArray *detail);
};
