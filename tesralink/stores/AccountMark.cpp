/*
 * Keeps a small text mark in an account's folder as key=value lines and reads it back. Read and
 * Write share PathIn, so both use the same file, and both fail without an id, while the named
 * value is optional. NewId makes a random UUID without braces.
 */
#include "AccountMark.h"

#include "platform/CWholeFile.h"
#include "platform/PathBytes.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QUuid>

namespace AccountMark {

namespace {

const qint64 kLargestMark = 1024;

QString PathIn(const QString &folder)
{
    return folder + QStringLiteral("/.account");
}

} // namespace

bool Read(const QString &folder, Mark *mark)
{
    const QString path = PathIn(folder);
    const PathState state = pathState(path);
    // Never through a link: the mark lies in the folder it names.
    if (!state.file || state.size > kLargestMark)
        return false;
    QFile file;
    if (!openPath(file, path, QIODevice::ReadOnly))
        return false;
    Mark read;
    // The key ends at the first '=', so "named=a=b" gives "a=b". Lines with no key and unknown
    // keys are skipped; of a repeated key the last one counts.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "id")
            read.id = value;
        else if (key == "named")
            read.named = value;
    }
    if (read.id.isEmpty())
        return false;
    // The caller's mark changes only on success; null just asks whether a valid mark exists.
    if (mark)
        *mark = read;
    return true;
}

bool Write(const QString &folder, const Mark &mark)
{
    if (mark.id.isEmpty())
        return false;
    QByteArray text = "id=" + mark.id.toUtf8() + '\n';
    if (!mark.named.isEmpty())
        text += "named=" + mark.named.toUtf8() + '\n';
    // The account folder is its owner's alone, and so is its mark.
    return CWholeFile::Save(PathIn(folder), text, 0600);
}

QString NewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace AccountMark
