// Folder and path helpers shared by the capture, recording and storage code.
#pragma once

#include "platform/PathBytes.h"

#include <QString>

// Creates every missing folder of the path (its bytes as they are; "\"
// counts as "/"). True when all levels exist afterwards; false when one could
// not be made or the path is longer than 498 bytes. An absolute path starts
// at the root.
bool makeFolderChain(const char *path);

// Whether the path passes through a symbolic link below the folder: a level
// after the folder's own (the path itself included) that is a link. A path
// that does not lie below the folder counts as one. Levels not there yet
// are no links.
bool linkBelow(const QString &folder, const QString &path);

// Makes the folder and every missing level of it below root (root itself as
// makeFolderChain does), never through a link: false when a level below
// root is a symbolic link or no folder, or cannot be made, or the folder
// does not lie below root.
bool makeFolderBelow(const QString &root, const QString &folder);

// The text before the first ":", or the empty text when there is none
// ("D:/Records/x.avi" gives "D").
QString textBeforeColon(const QString &text);

// A device's or operator's name as one safe folder or file name: path
// separators, ":", the characters Windows refuses and control characters
// become "_"; an empty name, "." and ".." become "_".
QString safeFileName(const QString &name);

// Where a folder or file path for recordings, pictures or downloads leads:
// an absolute path as given, a relative one below the application folder
// (never the working directory). An empty path leads nowhere and gives the
// empty text: nothing may be written then, for a file or sub-folder joined
// to it would land at the file-system root.
QString storagePath(const QString &path);

// The record folder of a channel: root, then `sub` ("", "/Motion" or
// "/Alarm"), then "/Ch<channel + 1>_<safe device name>", every "//" made "/".
QString recordChannelFolder(const QString &root, const QString &sub, int channel, const QString &deviceName);

// The path itself when nothing is there yet, else the first free one of
// "<base>_1<ending>", "<base>_2<ending>", ... where the ending is the file
// name's last "." and what follows it (none when the name has no ".").
QString uniqueFilePath(const QString &path);
