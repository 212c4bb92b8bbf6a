/*
 * Keeps a set of canonical paths for the life of the process. noteCapture fills it, and
 * removeOwnCapture deletes a file only after isOwnCapture has checked it against the set and the
 * capture folder.
 */
#include "ConfigCaptureBook.h"

#include "core/CGlobalLogic.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ConfigCaptureBook {

namespace {

QSet<QString> &book()
{
    static QSet<QString> paths;
    return paths;
}

// The file itself, links resolved; empty when it does not exist.
QString canonical(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

bool insideCaptureFolder(const QString &canonicalPath)
{
    const QString folder = canonical(CGlobalLogic::Instance()->getCapturePath());
    if (folder.isEmpty())
        return false;
    // The slash is added so that folder "/a/cap" does not match "/a/capture/x.jpg".
    return canonicalPath.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

void noteCapture(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return;
    const QString file = canonical(path);
    if (!file.isEmpty())
        book().insert(file);
}

bool isOwnCapture(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isSymLink() || !info.isFile())
        return false;
    const QString file = canonical(path);
    return !file.isEmpty() && book().contains(file) && insideCaptureFolder(file);
}

bool removeOwnCapture(const QString &path, const QString &shown)
{
    if (!isOwnCapture(path))
        return false;
    const QString file = canonical(path);
    // Canonical forms are compared, so another spelling of the shown picture's path still protects
    // it.
    if (!shown.isEmpty() && canonical(shown) == file)
        return false;
    // A failed delete leaves the entry in the book, so a later call can try again.
    if (!QFile::remove(file))
        return false;
    book().remove(file);
    return true;
}

} // namespace ConfigCaptureBook
