// A file a program is still writing, known as such by every other program
// that sees the file: the writer holds it (a shared lock on a descriptor of
// its own, flock) until it has finished; one that is killed lets it go with
// its process. Another program, on this machine or on another that shares
// the disk, asks whether anyone holds the file and acts on it (deletes it,
// rewrites what goes with it) only while holding it alone, so it never
// takes a file that is being written. Works wherever the file system keeps
// such locks for all who share it: local disks (ext4, tmpfs, FUSE mounts
// such as exFAT, where the kernel keeps them) and network file systems that
// lock. Where locks do not pass (a FUSE file system such as sshfs, a network
// mount without locks), a file whose size or modification time changed
// within the last minute counts as held, whoever writes it.
//
// Names are bytes (PathBytes); a link is never followed. Thread-safe.
#pragma once

#include <QString>

#include <functional>

class CFileHold
{
public:
    // The writer holds the file until Release (or its process ends); false
    // when it cannot be opened or locked. Holding it again holds it once.
    static bool Hold(const QString &path);
    static void Release(const QString &path);
    // Lets every hold of this process go.
    static void ReleaseAll();

    enum class Use {
        Unheld, // `what` ran while no other program could hold the file
        Held, // a program holds it (this one included), or wrote it within the last minute: `what` did not run
        Gone, // no such file, or it is no regular file: `what` did not run
    };
    // Runs `what` while holding the file alone, when nobody else holds it
    // and nobody wrote it within the last minute. On a file system that keeps
    // no locks, only the writes tell a writer.
    static Use WhileUnheld(const QString &path, const std::function<void()> &what);
};
