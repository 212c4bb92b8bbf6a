// The picture of a QR Code symbol as the device pages show it: W x W pixels
// (RGB888) with W = 5 x modules + 11, each module 5 x 5 pixels, a white
// margin of 5 pixels on the top and left and 6 on the bottom and right.
// Callers scale it to their label without smoothing.
#pragma once

#include <QImage>

class QrEncoder;

// The symbol of the encoder's last successful encode().
QImage qrSymbolImage(const QrEncoder &encoder);
