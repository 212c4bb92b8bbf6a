// What the exported functions share: rights of the logged-in user, texts
// from the interface, copies of records and the answers of exports whose
// work needs modules that are not running.
#pragma once

#include "TesraLink.h"

#include <QByteArray>
#include <QString>

namespace ExportHelpers {

// 0 when the logged-in user holds the right (a TESRA_RIGHT_* bit) as the
// accounts are now; else the answer of the call it guards:
// TESRA_CLIENT_ERROR_NO_RIGHT, or TESRA_CLIENT_ERROR_STORE_BUSY (_DAMAGED)
// when the accounts cannot be read, never the rights read earlier.
int RightRefusal(int right);

// A UTF-8 text of the interface; empty for null.
inline QByteArray Bytes(const char *text)
{
    return text ? QByteArray(text) : QByteArray();
}
inline QString Text(const char *text)
{
    return QString::fromUtf8(Bytes(text));
}

// Copies a text into a caller's buffer of `length` bytes, never half a UTF-8
// character; terminated when there is room left.
void CopyOut(char *buffer, int length, const QByteArray &text);

// The answer of a device request while the device cannot be logged in: -2
// for an unknown device, else -3 (offline).
int DeviceUnavailable(int deviceId);
// The answer of a window request while nothing can play in it: -37 without a
// live or playback slot, else -23.
int WindowUnavailable(int wnd);

} // namespace ExportHelpers
