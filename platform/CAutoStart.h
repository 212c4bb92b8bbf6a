// Starting a program with the desktop session: a per-user XDG autostart entry
// "<name>.desktop" in $XDG_CONFIG_HOME/autostart (default ~/.config/autostart)
// whose Exec runs the program by its full path, quoted.
//
// An entry counts as ours only when its Exec is exactly the value execValue
// gives for the program; an entry of another installation under the same name
// is not, but disable() removes it all the same.
#pragma once

#include <QString>

class CAutoStart
{
public:
    // The entry's file; empty for a name that is not a plain file name.
    static QString entryPath(const QString &name);
    // The program path quoted as one Exec argument (with the escapes of a
    // desktop entry); empty for a path that cannot be written (a line break).
    static QString execValue(const QString &program);
    static bool isEnabled(const QString &name, const QString &program);
    // Writes the entry (creating the folder); false when it cannot be written.
    static bool enable(const QString &name, const QString &program);
    // Removes the entry; true when none is left.
    static bool disable(const QString &name);
};
