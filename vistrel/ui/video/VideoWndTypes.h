// The two value sets that travel with the signals of a video window's overlay.
#pragma once

#include <QMetaType>

// The buttons of a window overlay.
enum Btn_Type_EX {
    BTN_CLOSE = 0, // stop video
    BTN_RECORD = 1, // local recording (save, on the local-file overlay)
    BTN_CAPTURE = 2, // snapshot
    BTN_AUDIO = 3,
    BTN_MULTILENS_JOIN = 4,
    BTN_OPEN_FILE = 5,
    BTN_PLAY_PAUSE = 6,
    BTN_FAST = 7,
    BTN_SLOW = 8,
    BTN_CONFIG = 9
};

// The messages a window overlay takes through slot_wndMesInfo.
enum WndMessage_type {
    WND_MES_SLIDER_POS = 0,
    WND_MES_PLAY_SPEED = 1,
    WND_MES_TITLE = 3,
    WND_MES_TEXT = 4 // drawn centred on the video surface
};

Q_DECLARE_METATYPE(Btn_Type_EX)
Q_DECLARE_METATYPE(WndMessage_type)
