// The Caps Lock key state as the keyboard reports it: bit 0 set while Caps
// Lock is on, bit 7 (0x80) while the key is held down. Read from the X
// server's keyboard extension; 0 where there is none (offscreen, Wayland
// without XWayland). Tests set a reader of their own.
#pragma once

#include <functional>

class CCapsLockReader
{
public:
    using Reader = std::function<int()>;

    static int state();
    // An empty reader restores the X keyboard one.
    static void setReader(Reader reader);
};
