// The results of LAN device searches, keyed by the device's ID text (serial
// number and MAC joined by an underscore). Two tables: one to look results
// up in, one from which the add-device functions take each result once. One
// mutex covers both; no call leaves it held or calls out under it.
#pragma once

#include "TesraLink.h"

#include <QMap>
#include <QMutex>
#include <QString>

class CLanDeviceCache
{
public:
    // 1 found, 0 not, -1 null out. An ID text whose MAC half is
    // "000000000000" matches the first key that holds the rest of the text.
    int Find(const QString &idText, Tesra_LanDeviceInfo *out) const;
    // The first entry with this IP; 1 found, 0 not, -1 null out.
    int FindByIP(const QString &address, Tesra_LanDeviceInfo *out) const;
    // As FindByIP over the second table, whose entry found is taken out.
    int TakeByIP(const QString &address, Tesra_LanDeviceInfo *out);
    // Keeps a copy of the result under the key in both tables.
    void Store(const QString &key, const Tesra_LanDeviceInfo &record);
    // Number of results with the IP of the given one.
    int CountAtAddress(const Tesra_LanDeviceInfo &record) const;

private:
    mutable QMutex m_mutex;
    QMap<QString, Tesra_LanDeviceInfo> m_devices;
    QMap<QString, Tesra_LanDeviceInfo> m_devicesToTake;
};
