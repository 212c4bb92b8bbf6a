// The folder of an operator's own files: data/users/<name> (cloud accounts
// data/cloudusers/<name>) in the application folder. A name that could leave
// that folder or hide in it (empty, a separator, "..", a leading dot or a
// control character) has no folder: the path is empty and callers read and
// write nothing for it.
#pragma once

#include <QString>

bool isSafeUserFolderName(const QString &name);
// Empty for a name that is not safe.
QString userFolderPath(const QString &name, bool cloudAccount = false);
