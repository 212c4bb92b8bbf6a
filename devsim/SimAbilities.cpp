/*
 * Finds an ability flag by walking the shared group table, and sets it in a JSON object by that
 * group and name.
 */
#include "SimAbilities.h"

#include "devicefacts/AbilityNames.h"

namespace simabilities {

Flag FlagOf(int byte)
{
    if (byte < 0)
        return { nullptr, nullptr };
    for (const tesraability::Group &group : tesraability::kGroups) {
        if (byte < group.count)
            return { group.member, group.names[byte] };
        // With a first group of 10 names, byte 12 becomes index 2 of the second.
        byte -= group.count;
    }
    return { nullptr, nullptr };
}

bool Set(QJsonObject &abilities, int byte)
{
    const Flag flag = FlagOf(byte);
    if (!flag.group)
        return false;
    const QString member = QString::fromLatin1(flag.group);
    // This is a copy, so it has to be inserted back to take effect.
    QJsonObject group = abilities.value(member).toObject();
    group.insert(QString::fromLatin1(flag.name), true);
    abilities.insert(member, group);
    return true;
}

} // namespace simabilities
