// Helpers of the dialogs that talk to a device by address without a log-in
// (configuration commands 357 and 358 with a Tesra_ConfigWithoutLoginInfo).
#pragma once

#include "tesralink/TesraLink.h"

#include <QByteArray>

#include <functional>

namespace NoLoginRequest {

// The configuration commands of a read and a write by address.
constexpr int kReadCommand = 357;
constexpr int kWriteCommand = 358;

// Clears the record and sets the device's address (at most 32 bytes, never
// splitting a UTF-8 sequence), port and the configuration name.
void prepare(Tesra_ConfigWithoutLoginInfo &record, const QByteArray &address, int port, const char *name);
void setName(Tesra_ConfigWithoutLoginInfo &record, const char *name);
QByteArray name(const Tesra_ConfigWithoutLoginInfo &record);

// The text as the body of a JSON string: quote, backslash and control
// characters escaped, everything else unchanged.
QByteArray jsonEscaped(const QByteArray &utf8);

// Hands the request to the library: a read (357) with getDeviceConfig, a
// write (358) with setDeviceConfig, channel -1 and the record's size; 1 once
// posted. A sender set here takes the library's place (tests answer the
// requests themselves); null puts the library back.
using Sender = std::function<int(long device, int command, Tesra_ConfigWithoutLoginInfo *record)>;
void setSender(Sender sender);
int send(long device, int command, Tesra_ConfigWithoutLoginInfo *record);

// A request buffer: zero-filled, released with releaseBuffer.
char *newBuffer(int size);
void releaseBuffer(char *buffer);

// For an owner that goes away while its request is outstanding: the library
// still reads the record and its JsonText, so both are released only when
// the answer arrives (a read's answer names the record; a write's is the
// next answer of command 358).
void releaseAfterAnswer(Tesra_ConfigWithoutLoginInfo *record, int command);

} // namespace NoLoginRequest
