// Small steps the adapters of the other vendors' devices share: the address
// a log-in goes to, fixed text fields and the local date and time.
#pragma once

#include <QByteArray>

#include <cstddef>

// The address text of a fixed field as an IPv4 address to log in to: dotted
// text as it stands, a host name resolved to its first IPv4 address. False
// when nothing is found.
bool peerResolveAddress(const QByteArray &host, QByteArray *address);

// The text of a fixed field, up to its first NUL.
QByteArray peerField(const char *field, size_t size);

// Copies a text into a fixed field, always terminated and NUL-padded.
void peerPutField(char *field, size_t size, const QByteArray &text);

// A device's name from a search answer's field into a LAN record's: its
// bytes as the device sent them, up to the first NUL, NUL-padded. A name
// that fills the record's field keeps every byte and no terminator, so the
// one who lists it sees a name too long for a device record (never a name
// cut to fit, nor a byte changed).
void peerCopyName(char *to, size_t toSize, const char *from, size_t fromSize);
