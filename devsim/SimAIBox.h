// The AI box persona of a simulated device: a device whose abilities carry
// "OtherFunction"/"SupportAIBox" keeps four entry slots, each naming a camera
// the box analyses, and answers the box's named JSON items:
//   "SystemInfo"                        "DigChannel": the slot count;
//   "NetWork.AIBoxDeviceConnInfo.[n]"   slot n: {"DevInfo": {...}}, read and written;
//   "NetWork.AIBoxDeviceStatus"         one {"Status"} per slot, worked out at
//                                       each read from the other simulated devices;
//   "NetLocalSearch"                    the devices on the box's network.
// A slot's state: "NoConnect" while free; "Offline" when no online simulated
// device has its address and port; "NoConnect" when that device does not
// speak the slot's protocol; "LoginFailed" for an unknown, locked or wrong
// account; "Connected" otherwise.
#pragma once

#include "SimDigitalChannels.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>

#include <optional>

class CSimAIBox
{
public:
    static constexpr int kSlots = 4;

    CSimAIBox();

    // Whether a device description makes an AI box.
    static bool Enabled(const QJsonObject &abilities);
    // Whether a JSON name is one of the box's items.
    static bool Handles(const QString &name);

    // The item's value; none for a name the box does not know (a slot out of range).
    std::optional<QJsonValue> Read(const QString &name, const QVector<simdigital::Neighbour> &network) const;
    // Writes a slot from a client's text; false for another item, a slot out
    // of range or a text without a "DevInfo" object (nothing changes then).
    bool Write(const QString &name, const QString &text);

    // A camera's state as the slot's entry sees it.
    static QString StatusOf(const QJsonObject &devInfo, const QVector<simdigital::Neighbour> &network);
    // "0x" and the address's four octets in hexadecimal, the first octet last.
    static QString HostIp(const QString &address);

private:
    // The slot number in "NetWork.AIBoxDeviceConnInfo.[n]"; -1 for another name or n out of range.
    static int SlotOf(const QString &name);

    QJsonObject m_slots[kSlots]; // each slot's "DevInfo"
};
