// The QR code answers of a simulated device's password reset, as devices
// send them: the module count and a text of module bits ("0x", then for
// each 32 modules one 32-bit word in 8 hexadecimal digits, most significant
// first; module (x, y) is bit y * n + x, counted from the least significant
// bit of word k / 32). The symbol is a stand-in: finder and timing patterns
// where a QR code has them, data modules from the text.
#pragma once

#include <QJsonObject>
#include <QString>

namespace simqr {

// Module count of the stand-in symbol for a text (21 to 177).
int Modules(const QString &text);
// {"size": n, "code": "0x..."}; an empty text gives size 0 and no code.
QJsonObject Answer(const QString &text);

} // namespace simqr
