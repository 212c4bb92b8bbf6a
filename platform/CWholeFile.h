// The one way the programs save a file whole (settings, layouts, maps,
// schemes, keys, tags, exports, marks): the new contents go into a file
// beside the old one, every write, the sync to the disk and the close are
// checked, the mode is set on the new file's descriptor, and only then is it
// renamed over the old file (and the folder synced, so the rename outlives a
// power loss). On any failure the new file is removed, the old one stays as
// it was, the call answers false and a warning names the file and the reason.
//
// Never rely on QSaveFile for this: with Qt 6.4 its commit() answers true on
// a full disk and renames an empty file over the old one.
//
// Names are bytes (PathBytes): a folder whose name is no UTF-8 works too.
// Whatever stands at the path (a link included) is replaced, never written
// through. The process's umask is read, never changed: another thread that
// creates a file meanwhile gets the mode it asked for.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class CWholeFile
{
public:
    // The mode of the file replaced, or for a new file 0666 less the umask
    // (as a plain create gives it).
    static constexpr int kKeepMode = -1;

    // Writes `data` as the whole file at `path`. `error`, when given, says
    // what failed.
    static bool Save(const QString &path, const QByteArray &data, int mode = kKeepMode, QString *error = nullptr);
    // The same for a file that must not be replaced once it is there: the
    // file is linked in, never renamed; when another process made it first,
    // its contents stand and the call still answers true. Where the file
    // system has no hard links (exFAT, FAT, many SMB mounts) the file is made
    // by an exclusive create instead, once its contents fitted beside it: a
    // reader in another process may then find it empty for the moment of
    // its one write.
    static bool Create(const QString &path, const QByteArray &data, int mode, QString *error = nullptr);
    // Copies the file `source` whole to `target`, read in blocks.
    static bool Copy(const QString &source, const QString &target, int mode = kKeepMode, QString *error = nullptr);

    // What saves left beside the files they save when their process was
    // killed: files named "<name>.tesra-saving-XXXXXX" (six letters or
    // digits, as the writer names them) beside a name that matches one of
    // `names` (wildcards: "config.ini", "*.xml", ".*.tag"). A file a save in
    // flight holds is left; so is everything else, a user's
    // "config.ini.backup" and what earlier versions' saves left as
    // "<name>.XXXXXX" among them. The number removed.
    static int RemoveLeftovers(const QString &folder, const QStringList &names);
    static bool IsLeftover(const QString &fileName, const QStringList &names);
    // The one file, when it is a regular file no save holds.
    static bool RemoveLeftover(const QString &path);

    // The process's umask, read from the system without setting it.
    static mode_t Umask();
};
