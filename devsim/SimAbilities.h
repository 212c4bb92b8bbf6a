// The device's abilities ("SystemFunction": named groups of named flags) by
// the byte of the client's 230-byte ability record that each flag fills: byte
// k is the k-th name of the shared ability table (the last group is a second
// "AlarmFunction" entry, "CarShapeDetection", byte 229). A description
// reaches any byte by name ("abilities") or by number ("abilityBytes").
#pragma once

#include "devicefacts/AbilityNames.h"

#include <QJsonObject>
#include <QString>

namespace simabilities {

constexpr int kBytes = tesraability::kBytes;

struct Flag
{
    const char *group;
    const char *name;
};
// The group and name of a byte; {nullptr, nullptr} outside 0..229.
Flag FlagOf(int byte);
// Sets the flag of a byte in an ability object; false outside 0..229.
bool Set(QJsonObject &abilities, int byte);

} // namespace simabilities
