// The mark a local account leaves in its own folder, "<folder>/.account":
// the account's identity (a random id kept in users.db beside the row,
// never given to another account) and, for an account that existed before
// accounts had identities, the name under which its folder and the tags of
// its recordings were kept then. A folder belongs to the account its mark
// names: a rename moves the folder with its mark, and a later account of a
// former name never takes a folder or a recording of the earlier one.
//
// Two "key=value" lines of text; unknown keys are skipped.
#pragma once

#include <QString>

namespace AccountMark {

struct Mark
{
    QString id;
    // The name of an account made before identities; empty for later ones.
    QString named;
};

// The mark of the folder; false when there is none that reads.
bool Read(const QString &folder, Mark *mark);
// Writes the mark into the folder; false when it cannot be written.
bool Write(const QString &folder, const Mark &mark);
// A new identity.
QString NewId();

} // namespace AccountMark
