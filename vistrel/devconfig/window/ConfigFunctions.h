// One row per function of the configuration window: its button (group, icon,
// texts), the page class it brings to the front, and the two rules that
// show or hide its button, one when a device or channel is bound, one when
// the device's abilities come in. The window builds its buttons and finds
// its pages here, the panel decides its buttons here.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/kit/ConfigPageRows.h"

#include <cstddef>

struct QMetaObject;

namespace configfunctions {

// What the button rules look at.
struct Facts
{
    Tesra_DeviceAbility a {};
    bool channel = false; // a channel, not the device, is bound
    bool ipc = false; // device type 2
    int ch = -1;
    int analog = 0;
    int digital = 0;
    int alarmIn = 0;
    int alarmOut = 0;
    bool noSource = false; // a digital channel without a source
    bool available = false; // a bound channel with a source

    bool A(int k) const { return a.has(k); }
    bool smart() const { return A(34) || A(36) || A(38); }
    bool videoDetect() const { return A(13) || A(14) || A(15) || A(23); }
};

using Rule = bool (*)(const Facts &);

// The rule of a button the moment leaves as it is.
bool keep(const Facts &);

struct Row
{
    int function;
    // The button's group (3 to 6); 0 for a function without a button.
    int group;
    const char *icon;
    const char *name;
    const char *text;
    const char *tip;
    const QMetaObject *page;
    Rule onBinding;
    Rule onAnswer;
};

using RowList = configpages::RowSpan<Row>;
// Every function in its button order.
RowList rows();

// The row of a function; null without one.
const Row *rowOf(int function);

} // namespace configfunctions
