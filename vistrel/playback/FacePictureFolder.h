// The folder where the client library keeps the pictures of a face search,
// "<application folder>/FacePath", and the only deletions the playback page
// makes in it. A record's file name comes from the library, so a name is
// deleted only when it lies inside that folder, and links are removed as
// links: what one points to is never touched.
#pragma once

#include <QString>

namespace FacePictureFolder {

QString path();
// Deletes one picture; false when the name is outside the folder, missing
// or cannot be removed.
bool removePicture(const QString &file);
// Empties a folder recursively, keeping the folder itself; links inside are
// removed, never followed. False when the folder does not exist.
bool removeDirContents(const QString &folder);

} // namespace FacePictureFolder
