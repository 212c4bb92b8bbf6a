// Files and folders that hold secrets or a user's data are the owner's alone:
// files of mode 0600 in folders of mode 0700. The modes are set explicitly
// after creation, so the process's umask does not matter, and files made by
// an earlier version are tightened when they are opened again.
#pragma once

#include <QString>

class CPrivateFile
{
public:
    // Every missing folder of the path is made; the folders it made and the
    // last one get mode 0700, unless the last is a link, which keeps its
    // target's mode. False when the folder is not there afterwards.
    static bool MakeFolder(const QString &path);
    // Mode 0600 on an existing file, 0700 on an existing folder; false when
    // the path is missing or the mode could not be set. Links are not followed.
    static bool Tighten(const QString &path);
    // Tighten() for a folder of this user only: the application folder may be
    // an installation shared with others, whose mode is not ours to change.
    // A missing folder is made (MakeFolder). False when it is not ours or the
    // mode could not be set.
    static bool TightenOwnFolder(const QString &path);
    // Makes an empty file of mode 0600 when there is none (then tightens the
    // file either way), so that a library which creates the file on its
    // first open never makes it readable by others.
    static bool Prepare(const QString &path);
};
