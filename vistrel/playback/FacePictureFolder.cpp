/*
 * Deletes face search pictures one at a time or a whole folder's contents at once. Both functions
 * work on the entry itself, so a link goes and its target stays.
 */
#include "FacePictureFolder.h"

#include "platform/CAppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FacePictureFolder {

QString path()
{
    return CAppFolder::FilePath(QStringLiteral("/FacePath"));
}

bool removePicture(const QString &file)
{
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    // isFile() follows links while isSymLink() looks at the name itself, so a link whose target is
    // gone still passes; a plain folder does not.
    if (!info.isSymLink() && !info.isFile())
        return false;
    // Where the name itself lies, with the links of its folders resolved.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString root = QFileInfo(path()).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist.
    if (folder.isEmpty() || root.isEmpty())
        return false;
    // The added slash keeps a sibling such as "FacePath2" from matching as a prefix.
    if (folder != root && !folder.startsWith(root + QLatin1Char('/')))
        return false;
    return QFile::remove(folder + QLatin1Char('/') + info.fileName());
}

bool removeDirContents(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;
    // Hidden and system entries, broken links among them, must be listed too, or they would stay
    // behind and make rmdir fail.
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // Tested before isDir(), which is also true for a link to a folder and would lead the
        // recursion out of this one.
        if (entry.isSymLink()) {
            QFile::remove(entry.absoluteFilePath());
        } else if (entry.isDir()) {
            removeDirContents(entry.absoluteFilePath());
            // rmdir removes only an empty folder, hence the recursion first.
            dir.rmdir(entry.fileName());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
    // True means that the folder existed; failed deletions inside it are not reported.
    return true;
}

} // namespace FacePictureFolder
