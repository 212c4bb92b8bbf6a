/*
 * Keeps the AI box's camera slots as JSON objects and answers the named items from them. Read()
 * builds the status and search lists afresh from the neighbours passed in, so neither is stored
 * and a camera's change shows at the next read. Write() reaches only the slots, through the same
 * name parser as Read(), and merges what it is given into the stored entry.
 */
#include "SimAIBox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {

const QLatin1String kSlotPrefix("NetWork.AIBoxDeviceConnInfo.[");
const QLatin1String kStatusName("NetWork.AIBoxDeviceStatus");
const QLatin1String kSystemInfo("SystemInfo");
const QLatin1String kSearch("NetLocalSearch");

// Holds every member a slot is read with, so a partial write onto a free slot still leaves a
// complete entry.
QJsonObject FreeSlot()
{
    return QJsonObject { { "Enable", false }, { "IPAddress", "" }, { "Port", 0 }, { "Channel", 0 }, { "ConfName", "" },
        { "SerialNo", "" }, { "MacAddr", "" }, { "Protocol", "" }, { "UserName", "" }, { "PassWord", "" } };
}

} // namespace

CSimAIBox::CSimAIBox()
{
    for (QJsonObject &slot : m_slots)
        slot = FreeSlot();
}

bool CSimAIBox::Enabled(const QJsonObject &abilities)
{
    return abilities.value("OtherFunction").toObject().value("SupportAIBox").toBool(false);
}

bool CSimAIBox::Handles(const QString &name)
{
    // The prefix alone is enough here, so a slot name out of range is claimed too; Read() then
    // answers it with no value and Write() with false.
    return name == kSystemInfo || name == kStatusName || name == kSearch || name.startsWith(kSlotPrefix);
}

int CSimAIBox::SlotOf(const QString &name)
{
    if (!name.startsWith(kSlotPrefix) || !name.endsWith(QLatin1Char(']')))
        return -1;
    // The text between the brackets: "[2]" gives "2" and slot 2, while "[02]" also parses as 2 but
    // differs from "2" and is refused.
    const QString number = name.mid(kSlotPrefix.size(), name.size() - kSlotPrefix.size() - 1);
    bool ok = false;
    const int slot = number.toInt(&ok);
    // Decimal without leading zeros, as the box writes its names.
    if (!ok || slot < 0 || slot >= kSlots || number != QString::number(slot))
        return -1;
    return slot;
}

QString CSimAIBox::HostIp(const QString &address)
{
    const QStringList octets = address.split(QLatin1Char('.'));
    QString text = QStringLiteral("0x");
    for (int i = 3; i >= 0; --i)
        text += QStringLiteral("%1").arg(octets.value(i).toUInt() & 0xff, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString CSimAIBox::StatusOf(const QJsonObject &devInfo, const QVector<simdigital::Neighbour> &network)
{
    if (!devInfo.value("Enable").toBool(false))
        return QStringLiteral("NoConnect");
    const QString address = devInfo.value("IPAddress").toString();
    const int port = devInfo.value("Port").toInt();
    const simdigital::Neighbour *camera = nullptr;
    // The search runs to the end, so of several online matches the last one is used.
    for (const simdigital::Neighbour &n : network) {
        if (n.online && n.address == address && n.port == port)
            camera = &n;
    }
    if (!camera)
        return QStringLiteral("Offline");
    const int kind = devInfo.value("Protocol").toString() == QLatin1String("ONVIF") ? 1 : 0;
    if (camera->kind != kind)
        return QStringLiteral("NoConnect");
    const QString user = devInfo.value("UserName").toString();
    // The first account with the slot's user name decides; later ones of the same name are not
    // tried.
    for (const SimUser &account : camera->users) {
        if (account.name == user)
            return !account.locked && account.password == devInfo.value("PassWord").toString()
                ? QStringLiteral("Connected")
                : QStringLiteral("LoginFailed");
    }
    return QStringLiteral("LoginFailed");
}

std::optional<QJsonValue> CSimAIBox::Read(const QString &name, const QVector<simdigital::Neighbour> &network) const
{
    if (name == kSystemInfo)
        return QJsonObject { { "DigChannel", kSlots } };
    if (name == kStatusName) {
        // One entry per slot in slot order, free slots included, so a state's index is its slot
        // number.
        QJsonArray states;
        for (const QJsonObject &slot : m_slots)
            states.append(QJsonObject { { "Status", StatusOf(slot, network) } });
        return states;
    }
    if (name == kSearch) {
        QJsonArray found;
        for (const simdigital::Neighbour &n : network) {
            if (!n.online)
                continue;
            found.append(QJsonObject { { "HostIP", HostIp(n.address) }, { "HostName", n.name }, { "SN", n.serial },
                { "MAC", n.mac }, { "MonMode", n.kind == 1 ? "UDP" : "TCP" }, { "TCPPort", n.port } });
        }
        return found;
    }
    const int slot = SlotOf(name);
    if (slot < 0)
        return std::nullopt;
    return QJsonObject { { "DevInfo", m_slots[slot] } };
}

bool CSimAIBox::Write(const QString &name, const QString &text)
{
    const int slot = SlotOf(name);
    if (slot < 0)
        return false;
    // Text that does not parse gives an empty document, whose "DevInfo" is undefined and so fails
    // the object check below.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonValue devInfo = document.object().value("DevInfo");
    if (!devInfo.isObject())
        return false;
    // A write names the members it sets; the rest keep what the slot had.
    QJsonObject entry = m_slots[slot];
    // The merge is one level deep: a nested object replaces the old one whole, and a member the
    // slot did not have is added.
    const QJsonObject given = devInfo.toObject();
    for (auto it = given.begin(); it != given.end(); ++it)
        entry.insert(it.key(), it.value());
    m_slots[slot] = entry;
    return true;
}
