// Reads a symbol of QrEncoder back with zbar: the matrix drawn at 4 pixels a
// module inside the standard quiet zone of 4 modules.
#pragma once

#include "core/qr/QrEncoder.h"

#include <string>

// The decoded bytes; empty when zbar finds no QR Code symbol.
std::string DecodeSymbol(const QrEncoder &encoder);
// The bytes zbar reads from an 8-bit grey image (0 dark, 255 light).
std::string DecodeGrey(const unsigned char *pixels, int width, int height);
