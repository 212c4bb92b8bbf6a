// The pictures the configuration window's own captures wrote: the window
// notes each path its capture relay hands the pages, and a page that lets
// go of a picture removes it only through removeOwnCapture, so a path that
// came from anywhere else (another file, a link, a file outside the capture
// folder) is never deleted. GUI thread only.
#pragma once

#include <QString>

namespace ConfigCaptureBook {

// A capture of the window wrote this file.
void noteCapture(const QString &path);
// Whether the file is one the window's captures wrote and still lies, as
// itself (no link), in the library's capture folder.
bool isOwnCapture(const QString &path);
// Deletes the file when isOwnCapture holds and it is not the file `shown`
// (the picture still on screen); true when it was deleted.
bool removeOwnCapture(const QString &path, const QString &shown = QString());

} // namespace ConfigCaptureBook
