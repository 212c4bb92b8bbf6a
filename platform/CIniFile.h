// One INI file read and written the way every program of the system expects:
// section and key names are case-insensitive ("GUI/CloseAllTourVideo" and
// "Gui/closealltourvideo" are one entry), a write keeps the caller's spelling
// of the key, and several processes may write the same file: a write takes a
// lock file, reads the file again, changes only its own keys and replaces the
// file in one rename, so a reader never sees half a file.
//
// A file the first write makes gets mode 0600; a write keeps the mode of an
// existing file.
//
// Only a regular file is read or written: a path that is a symbolic link, a
// named pipe, a device or a folder reads as empty (Reload() is false), every
// write to it fails, and one warning names it. A link is never followed, so
// its target is never written.
//
// Keys are written "Section/Name"; a key without "/" belongs to [General].
// A missing file or key yields the default. The object keeps the contents it
// read last; Reload() reads the file again.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CIniFile
{
public:
    explicit CIniFile(const QString &path);

    QString Path() const { return m_path; }
    // Reads the file again; false when it exists but cannot be read or is no
    // regular file.
    bool Reload();

    bool Contains(const QString &key) const;
    // The value as text (quotes and escapes removed), or the default.
    QString String(const QString &key, const QString &defaultValue = QString()) const;
    // The value as a number; a value that is not a number reads as 0.
    int Int(const QString &key, int defaultValue = 0) const;
    // "false", "0" and the empty text are false, any other text is true.
    bool Bool(const QString &key, bool defaultValue = false) const;
    // A comma-separated list; items may be quoted.
    QStringList StringList(const QString &key, const QStringList &defaultValue = QStringList()) const;

    // Each write locks the file, re-reads it, changes the key and replaces the
    // file; false when the lock or the write failed (the file is unchanged).
    bool SetString(const QString &key, const QString &value);
    bool SetInt(const QString &key, int value);
    bool SetBool(const QString &key, bool value);
    bool SetStringList(const QString &key, const QStringList &value);
    bool Remove(const QString &key);

    // Several keys in one locked write: pairs of key and value text as
    // FormatString / FormatList make them.
    bool SetRaw(const QList<QPair<QString, QString>> &entries);

    // Writes of any INI file this process found refused so far: a page that
    // saves through several setters compares it before and after.
    static quint64 FailedWrites();

    static QString FormatString(const QString &value);
    static QString FormatList(const QStringList &value);

private:
    struct Line
    {
        QString text; // the line as it stands in the file
        QString section; // lower-case section of a key line or a header
        QString key; // lower-case key name; empty for other lines
        QString value; // raw value text of a key line
        bool header = false;
    };

    static void SplitKey(const QString &key, QString *section, QString *name);
    static QList<Line> Parse(const QString &text);
    static QString Unquote(const QString &raw);
    static QStringList SplitList(const QString &raw);
    const Line *Find(const QString &key) const;
    // Applies one change (a null value removes the key) to parsed lines.
    static void Apply(QList<Line> &lines, const QString &key, const QString *value);
    bool Write(const QList<QPair<QString, QString>> &entries, const QStringList &removals);
    bool WriteOnce(const QList<QPair<QString, QString>> &entries, const QStringList &removals);

    QString m_path;
    QList<Line> m_lines;
};
