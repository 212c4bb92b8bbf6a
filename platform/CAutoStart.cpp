/*
 * Keeps a program in the desktop session's autostart folder by writing, comparing and removing one
 * desktop entry file. The state lives only in that file: enabling writes the escaped command, and
 * the check reads it back and compares it with a freshly built one. Both must therefore use the
 * same escaping, and a program that has moved no longer counts as enabled.
 */
#include "CAutoStart.h"

#include "CWholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// The Exec line of the desktop entry section, as written.
QString storedExec(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // An Exec key in another section, such as "[Desktop Action x]", is passed over; the
            // first one in the entry section wins.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Exec"))
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

QString CAutoStart::entryPath(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return QString();
    return configHome() + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

QString CAutoStart::execValue(const QString &program)
{
    if (program.isEmpty() || program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r')))
        return QString();
    // Inside a quoted argument: \" \` \$ \\; then the value's own escaping
    // doubles every backslash, and field codes need "%%".
    QString quoted;
    // A dollar sign becomes \$ here and \\$ after the doubling below; a single backslash ends as
    // four.
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Has to follow the loop, so that the backslashes added there are doubled too.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool CAutoStart::isEnabled(const QString &name, const QString &program)
{
    const QString path = entryPath(name);
    const QString exec = execValue(program);
    // Without the emptiness checks a missing entry, read as empty, would match a program whose
    // value is empty because it cannot be written.
    return !path.isEmpty() && !exec.isEmpty() && storedExec(path) == exec;
}

bool CAutoStart::enable(const QString &name, const QString &program)
{
    const QString path = entryPath(name);
    const QString exec = execValue(program);
    if (path.isEmpty() || exec.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n");
    // Both values go in with one call, so a "%2" inside the name is not taken for a placeholder.
    text = text.arg(name, exec);
    return CWholeFile::Save(path, text.toUtf8());
}

bool CAutoStart::disable(const QString &name)
{
    const QString path = entryPath(name);
    if (path.isEmpty())
        return false;
    return !QFile::exists(path) || QFile::remove(path);
}
