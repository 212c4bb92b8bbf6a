// The custom alarm voice: one file of the application folder that the GUI
// records into and the library sends to a device. Both sides take its path
// from here, so the name cannot drift apart.
//
// Open() is fopen with two guards: a file it creates gets mode 0600 (an
// existing one is tightened to it), and it never goes through a symbolic
// link or opens anything but a regular file, so a link planted at the path
// cannot make a recording overwrite another file.
#pragma once

#include <QString>

#include <cstdio>

class CAlarmVoiceFile
{
public:
    // Application folder + "/customAlarmVoice.pcm".
    static QString Path();

    // mode: "wb+" (create or truncate), "ab+" (create, append), "rb+" or
    // "rb" (existing file only). Null on failure (errno set) or an unknown mode.
    static FILE *Open(const QString &path, const char *mode);
};
