// File names are bytes. Qt's own file classes read a name that is no UTF-8
// with its odd bytes replaced (or skip it in a listing), so a folder named
// that way can be neither found nor opened through them. The functions here
// name such files byte for byte.
//
// A path text holds the bytes of a name that are not UTF-8 as lone low
// surrogates (U+DC80 to U+DCFF, one per byte); UTF-8 names read and write
// as usual. pathBytes is what goes to the system.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

QString pathFromBytes(const QByteArray &bytes);
QByteArray pathBytes(const QString &path);
// Whether the text holds a byte that is no UTF-8 (and so pathBytes differs
// from toUtf8).
bool hasOddBytes(const QString &path);

// What the system tells of a path. A link is told as a link, not followed,
// unless `followLink` asks for where it leads.
struct PathState
{
    bool exists = false;
    bool link = false;
    bool file = false; // a regular file
    bool folder = false;
    qint64 size = 0;
    qint64 modified = 0; // seconds since the epoch
};
PathState pathState(const QString &path, bool followLink = false);

// Opens the file the path names. The QFile has no file name then: every
// other step on the file goes through these functions.
bool openPath(QFile &file, const QString &path, QIODevice::OpenMode mode);
// Removes a file or link (never a folder).
bool removePath(const QString &path);
// Where the path leads with every link resolved; empty when it leads nowhere.
QString realPath(const QString &path);
// Writes the whole file anew (CWholeFile::Save), so a reader never sees half
// of it and a failing disk leaves the old one; mode 0644 less the umask.
bool writeWhole(const QString &path, const QByteArray &data);
// The files of the folder (links to files included, marked by pathState),
// sorted by name; with `deep`, those of its sub-folders too, never through
// a link to a folder.
QStringList filesIn(const QString &folder, bool deep);
