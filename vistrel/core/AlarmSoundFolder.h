// Where the alarm sounds of a language are: <application>/sound/<language>/,
// ending in a slash so a file name can follow directly. The install ships
// the English sounds and links the other languages to them; a language with
// no folder of its own (the C locale, a bare locale name such as "en_US")
// takes the English sounds.
#pragma once

#include <QString>

QString alarmSoundFolder(const QString &language);
