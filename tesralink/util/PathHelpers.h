// Folder and path helpers shared by the capture, recording and storage code.
#pragma once

#include <QString>

// Creates every missing folder of the path (UTF-8; "\" counts as "/"). True
// when all levels exist afterwards; false when one could not be made or the
// path is longer than 498 bytes. An absolute path starts at the root.
bool makeFolderChain(const char *path);

// The text before the first ":", or the empty text when there is none
// ("D:/Records/x.avi" gives "D").
QString textBeforeColon(const QString &text);
