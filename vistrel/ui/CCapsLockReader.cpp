/*
 * Combines the keyboard's Caps Lock light and the physical key state into one number, unless a
 * custom reader has been set, which then answers alone.
 */
#include "CCapsLockReader.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

CCapsLockReader::Reader &customReader()
{
    // Created at first use, so a reader can be set at any point of the program's start.
    static CCapsLockReader::Reader reader;
    return reader;
}

int readX11()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return 0;
    int value = 0;
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) == Success) {
        // Finds the light by name, as its bit can differ between keyboards; bit 0 is the fallback
        // when the name gives no index.
        Atom capsAtom = XInternAtom(display, "Caps Lock", False);
        int index = -1;
        if (capsAtom != None && XkbGetNamedIndicator(display, capsAtom, &index, nullptr, nullptr, nullptr)
            && index >= 0) {
            if (indicators & (1u << index))
                value |= 0x01;
        } else if (indicators & 1u) {
            value |= 0x01;
        }
    }
    const KeyCode code = XKeysymToKeycode(display, XK_Caps_Lock);
    char keys[32] = {};
    // The key map has one bit per key code: code 66 is byte 8, bit 2.
    if (code != 0 && XQueryKeymap(display, keys) && (keys[code / 8] & (1 << (code % 8))))
        value |= 0x80;
    return value;
}

} // namespace

int CCapsLockReader::state()
{
    const Reader &reader = customReader();
    return reader ? reader() : readX11();
}

void CCapsLockReader::setReader(Reader reader)
{
    customReader() = std::move(reader);
}
