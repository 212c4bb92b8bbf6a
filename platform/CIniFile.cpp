/*
 * Keeps an INI file in memory as a list of parsed lines, each with its original text, so comments,
 * blank lines and odd spellings survive a rewrite. Getters search that list and decode the raw
 * value only when asked; setters turn a value into raw text and meet in Write(), which counts
 * failures around WriteOnce(). WriteOnce() does not save the list in memory: under a lock file it
 * reads the disk again, applies just the requested changes to that copy, saves it, and then adopts
 * it as the object's contents. Refused paths and the failure count are shared by all objects of
 * the process.
 */
#include "CIniFile.h"

#include "CWholeFile.h"
#include "PathBytes.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcIni, "platform.ini")

const int kLockWaitMs = 5000;
std::atomic<quint64> g_failedWrites { 0 };
// Age after which QLockFile may treat a lock file as left over and take it away; a save should
// hold the lock for much less than this.
const int kStaleLockMs = 30000;

// True for text that would not survive being written bare: Parse() trims a value's ends,
// SplitList() cuts at commas, and a leading quote starts a quoted item.
bool NeedsQuotes(const QString &value)
{
    // An empty value reads back as empty without quotes; FormatList() quotes empty items itself,
    // because there they matter.
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char(';')
            || c == QLatin1Char('#') || c == QLatin1Char('\\'))
            return true;
    }
    return false;
}

// The inverse of ReadQuoted(): a"b becomes "a\"b". Line breaks turn into the two characters \n or
// \r here, so they pass unharmed through WriteOnce(), which replaces real line breaks with blanks.
QString Quote(const QString &value)
{
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted item starting at raw[pos] == '"'; pos ends after the closing
// quote (or at the end when it is missing).
QString ReadQuoted(const QString &raw, int &pos)
{
    QString out;
    ++pos;
    while (pos < raw.size()) {
        QChar c = raw.at(pos++);
        if (c == QLatin1Char('"'))
            return out;
        // A backslash that is the last character has nothing to escape and is kept as it stands.
        if (c == QLatin1Char('\\') && pos < raw.size()) {
            QChar e = raw.at(pos++);
            switch (e.unicode()) {
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            // Escaped quotes and backslashes end up here, and so does an unknown escape, which
            // loses only its backslash.
            default:
                out += e;
            }
            continue;
        }
        out += c;
    }
    return out;
}

// Guards the set that Refused() returns; hold it for every use of that set.
QMutex g_refusedMutex;

// Paths refused since they were last read: each is logged once.
QSet<QString> &Refused()
{
    static QSet<QString> paths;
    return paths;
}

const char *KindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

void Refuse(const QString &path, mode_t mode)
{
    {
        // The lock covers only the set and ends before the warning is written, so a message
        // handler that comes back here does not wait for itself.
        QMutexLocker lock(&g_refusedMutex);
        if (Refused().contains(path))
            return;
        Refused().insert(path);
    }
    qCWarning(lcIni).noquote() << QStringLiteral("%1 is %2, not a regular file: it is neither read nor written")
                                      .arg(path, QLatin1String(KindOf(mode)));
}

// Forgets an earlier refusal once the path has been read whole, so the path is reported again if
// it turns bad later.
void Accepted(const QString &path)
{
    QMutexLocker lock(&g_refusedMutex);
    Refused().remove(path);
}

// A missing file is ok without exists, which lets a first write create it; an unreadable one is
// not ok, which stops a write. The mode is set only after a complete read.
struct FileText
{
    bool ok = true; // missing, or a regular file read whole
    bool exists = false;
    bool refused = false; // no regular file: said once by Refuse()
    mode_t mode = 0;
    QString text;
};

// Only a regular file is read: a link is never followed (a write would then
// replace the link's target), and a pipe or a device would block or answer
// something else than settings.
FileText ReadFile(const QString &path)
{
    FileText file;
    const QByteArray name = pathBytes(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0) {
        // These two errors mean there is no such file, which counts as empty settings. Any other,
        // such as a denied folder, is a failure.
        file.ok = errno == ENOENT || errno == ENOTDIR;
        return file;
    }
    file.exists = true;
    // Stays false until the last byte has been read, so each early return below reports a failure.
    file.ok = false;
    if (!S_ISREG(info.st_mode)) {
        Refuse(path, info.st_mode);
        file.refused = true;
        return file;
    }
    // What was put in its place since the look above is neither followed nor waited for.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // With O_NOFOLLOW this error tells of a link that took the file's place after lstat().
        // There is no descriptor to ask, so the link type is passed directly.
        if (errno == ELOOP) {
            Refuse(path, S_IFLNK);
            file.refused = true;
        }
        return file;
    }
    // Asks about the file actually opened, which may differ from the one lstat() saw; the mode
    // kept below comes from this answer.
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        if (known) {
            Refuse(path, info.st_mode);
            file.refused = true;
        }
        ::close(fd);
        return file;
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        // Drops what was read so far: half a file, parsed and saved again, would lose the
        // remaining settings.
        if (got < 0) {
            ::close(fd);
            return file;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<int>(got));
    }
    ::close(fd);
    Accepted(path);
    file.ok = true;
    // Keeps the permission, set-id and sticky bits without the file type; WriteOnce() hands them
    // to the save.
    file.mode = info.st_mode & 07777;
    // A byte that is no UTF-8 (a disk named that way) is kept as it stands.
    file.text = pathFromBytes(bytes);
    return file;
}

} // namespace

CIniFile::CIniFile(const QString &path)
    : m_path(path)
{
    // The result is dropped here: after a failed read the object is empty and getters give their
    // defaults. Call Reload() to learn whether reading works.
    Reload();
}

bool CIniFile::Reload()
{
    const FileText file = ReadFile(m_path);
    // A failed read has empty text, so the earlier contents are discarded, not kept.
    m_lines = Parse(file.text);
    return file.ok;
}

// Cuts at the first slash only: "A/B/C" is name "B/C" in section "A". The spelling is kept for
// writing; callers lower the case before comparing.
void CIniFile::SplitKey(const QString &key, QString *section, QString *name)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        *section = QStringLiteral("General");
        *name = key;
    } else {
        *section = key.left(slash);
        *name = key.mid(slash + 1);
    }
}

QList<CIniFile::Line> CIniFile::Parse(const QString &text)
{
    QList<Line> lines;
    // Keys above the first header belong to the section that SplitKey() gives a key without a
    // slash.
    QString section = QStringLiteral("general");
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        QString t = raw.at(i);
        // Only line feeds are written back, so a file with CRLF line ends has plain ones after its
        // first save.
        if (t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        // The split leaves an empty tail after the last line feed.
        if (i == raw.size() - 1 && t.isEmpty())
            break;
        Line line;
        line.text = t;
        const QString trimmed = t.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower();
            line.header = true;
            line.section = section;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';'))
            && !trimmed.startsWith(QLatin1Char('#'))) {
            const int eq = t.indexOf(QLatin1Char('='));
            // The first '=' divides the line, so "a = b=c" is key "a" with value "b=c". A line
            // starting with '=' has no key and is kept just as text.
            if (eq > 0) {
                line.section = section;
                line.key = t.left(eq).trimmed().toLower();
                line.value = t.mid(eq + 1).trimmed();
            }
        }
        lines.append(line);
    }
    return lines;
}

// The first match wins, the same line Apply() keeps when a key occurs twice. The pointer goes into
// m_lines and is good only until the next reload or write.
const CIniFile::Line *CIniFile::Find(const QString &key) const
{
    QString section, name;
    SplitKey(key, &section, &name);
    section = section.toLower();
    name = name.toLower();
    for (const Line &line : m_lines) {
        // Headers, comments and blank lines have an empty key; without the first test a name left
        // empty after the slash would match a header.
        if (!line.key.isEmpty() && line.key == name && line.section == section)
            return &line;
    }
    return nullptr;
}

QString CIniFile::Unquote(const QString &raw)
{
    if (!raw.startsWith(QLatin1Char('"')))
        return raw;
    int pos = 0;
    const QString value = ReadQuoted(raw, pos);
    // A quoted first item followed by more text is a list: keep the text.
    if (!raw.mid(pos).trimmed().isEmpty())
        return raw;
    return value;
}

// Splits raw text at commas outside quotes. Empty text gives no items, while a pair of quotes with
// nothing inside gives one empty item.
QStringList CIniFile::SplitList(const QString &raw)
{
    QStringList items;
    if (raw.trimmed().isEmpty())
        return items;
    int pos = 0;
    // Running up to and including the end lets a trailing comma count: for "a," the position
    // becomes 2, equal to the size, and a second, empty item is added.
    while (pos <= raw.size()) {
        while (pos < raw.size() && raw.at(pos).isSpace())
            ++pos;
        QString item;
        if (pos < raw.size() && raw.at(pos) == QLatin1Char('"')) {
            item = ReadQuoted(raw, pos);
            // Text between the closing quote and the next comma is skipped: "a" b, c gives a and
            // c.
            const int comma = raw.indexOf(QLatin1Char(','), pos);
            pos = comma < 0 ? raw.size() : comma;
        } else {
            const int comma = raw.indexOf(QLatin1Char(','), pos);
            const int end = comma < 0 ? raw.size() : comma;
            item = raw.mid(pos, end - pos).trimmed();
            pos = end;
        }
        items.append(item);
        if (pos >= raw.size())
            break;
        ++pos; // past the comma
    }
    return items;
}

bool CIniFile::Contains(const QString &key) const
{
    return Find(key) != nullptr;
}

QString CIniFile::String(const QString &key, const QString &defaultValue) const
{
    const Line *line = Find(key);
    // A key that is present with no value gives empty text, not the default.
    return line ? Unquote(line->value) : defaultValue;
}

int CIniFile::Int(const QString &key, int defaultValue) const
{
    const Line *line = Find(key);
    if (!line)
        return defaultValue;
    bool ok = false;
    const int v = Unquote(line->value).trimmed().toInt(&ok);
    // Numbers beyond the range of int fail too: 3000000000 reads as 0. The default is for a
    // missing key only.
    return ok ? v : 0;
}

bool CIniFile::Bool(const QString &key, bool defaultValue) const
{
    const Line *line = Find(key);
    if (!line)
        return defaultValue;
    const QString v = Unquote(line->value).trimmed().toLower();
    // Case and surrounding blanks do not count, but words such as "no" or "off" are true.
    return !(v.isEmpty() || v == QLatin1String("false") || v == QLatin1String("0"));
}

QStringList CIniFile::StringList(const QString &key, const QStringList &defaultValue) const
{
    const Line *line = Find(key);
    return line ? SplitList(line->value) : defaultValue;
}

QString CIniFile::FormatString(const QString &value)
{
    return NeedsQuotes(value) ? Quote(value) : value;
}

// Empty items are quoted, otherwise a list of one empty item would read back as no items. The
// items a,b and an empty one and c become "a,b", "", c.
QString CIniFile::FormatList(const QStringList &value)
{
    QStringList items;
    for (const QString &item : value)
        items.append(NeedsQuotes(item) || item.isEmpty() ? Quote(item) : item);
    return items.join(QLatin1String(", "));
}

bool CIniFile::SetString(const QString &key, const QString &value)
{
    return SetRaw({ qMakePair(key, FormatString(value)) });
}

bool CIniFile::SetInt(const QString &key, int value)
{
    return SetRaw({ qMakePair(key, QString::number(value)) });
}

bool CIniFile::SetBool(const QString &key, bool value)
{
    return SetRaw({ qMakePair(key, value ? QStringLiteral("true") : QStringLiteral("false")) });
}

bool CIniFile::SetStringList(const QString &key, const QStringList &value)
{
    return SetRaw({ qMakePair(key, FormatList(value)) });
}

bool CIniFile::Remove(const QString &key)
{
    // Removing a key that is absent still goes through the whole locked rewrite and succeeds when
    // that does.
    return Write({}, { key });
}

// Values are written as given, so quoting is the caller's task. Entries apply in order: for a key
// given twice the last value stands.
bool CIniFile::SetRaw(const QList<QPair<QString, QString>> &entries)
{
    return Write(entries, {});
}

// Changes the first line of the key in place and removes its later duplicates; a null value
// removes them all. A key not found is added to its section, or to a new section at the end.
void CIniFile::Apply(QList<Line> &lines, const QString &key, const QString *value)
{
    QString sectionName, name;
    SplitKey(key, &sectionName, &name);
    const QString section = sectionName.toLower();
    const QString lname = name.toLower();

    bool replaced = false;
    // The last header or key line of the section. If a section occurs more than once, a new key
    // goes into its last occurrence.
    int lastOfSection = -1;
    for (int i = 0; i < lines.size(); ++i) {
        Line &line = lines[i];
        if (line.section != section)
            continue;
        if (line.header || !line.key.isEmpty())
            lastOfSection = i;
        if (line.key != lname)
            continue;
        if (value && !replaced) {
            line.text = name + QLatin1Char('=') + *value;
            line.value = *value;
            replaced = true;
        } else {
            // Spellings that differ only in case are one key: keep one line.
            lines.removeAt(i);
            // The next line has moved into this index; stepping back makes the loop look at it
            // instead of skipping it.
            --i;
            lastOfSection = i;
        }
    }
    if (!value || replaced)
        return;

    Line line;
    line.section = section;
    line.key = lname;
    line.value = *value;
    line.text = name + QLatin1Char('=') + *value;
    // Inserting here keeps the blank line between sections: with [A], x=1, a blank and [B], a new
    // y for A goes to index 2, right under x=1. Keys above any header count as a section too, so
    // no [General] header is added for them.
    if (lastOfSection >= 0) {
        lines.insert(lastOfSection + 1, line);
        return;
    }
    if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty()) {
        Line blank;
        blank.section = lines.last().section;
        lines.append(blank);
    }
    Line header;
    header.header = true;
    header.section = section;
    // A new header has the caller's spelling; an existing one is never respelled.
    header.text = QLatin1Char('[') + sectionName + QLatin1Char(']');
    lines.append(header);
    lines.append(line);
}

// The count only rises and covers all objects and threads, so compare two readings rather than
// testing for zero.
quint64 CIniFile::FailedWrites()
{
    return g_failedWrites.load();
}

bool CIniFile::Write(const QList<QPair<QString, QString>> &entries, const QStringList &removals)
{
    // No path (a refused user folder): nothing to write, and no save failed.
    if (m_path.isEmpty())
        return false;
    const bool written = WriteOnce(entries, removals);
    if (!written)
        ++g_failedWrites;
    return written;
}

bool CIniFile::WriteOnce(const QList<QPair<QString, QString>> &entries, const QStringList &removals)
{
    // Every save that fails says so once, naming the file and the reason, as
    // the whole-file writer does for what fails after this.
    const auto fail = [this](const QString &why) {
        qCWarning(lcIni).noquote() << "Cannot save" << m_path << "-" << why;
        return false;
    };
    const QFileInfo info(m_path);
    // Must come before the lock, whose file lies in the same folder.
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("its folder cannot be made"));

    // Held until this function returns, by whichever path, so reading again, changing and saving
    // are one step for all programs that take this lock. It is a file of its own because a save
    // replaces the settings file.
    QLockFile lock(m_path + QLatin1String(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    // Cleared so that a value found after a failed lock comes from that attempt; zero then means
    // no system reason is known, and the message leaves it out.
    errno = 0;
    if (!lock.tryLock(kLockWaitMs)) {
        // A lock that cannot be written (a full disk) fails the save as much as one another program holds.
        const int error = errno;
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            return fail(QStringLiteral("its lock %1.lock is held by another program").arg(info.fileName()));
        case QLockFile::PermissionError:
            return fail(QStringLiteral("its lock %1.lock cannot be made: permission denied").arg(info.fileName()));
        default:
            return fail(
                QStringLiteral("its lock %1.lock cannot be written%2")
                    .arg(info.fileName(),
                        error != 0 ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) : QString()));
        }
    }

    // Another program may have changed the file since we read it.
    const FileText current = ReadFile(m_path);
    // Going on with an unread file would save just the new keys and lose the others. A refused
    // path has been reported by Refuse() already, so it gets no second message.
    if (!current.ok)
        return current.refused ? false : fail(QStringLiteral("it cannot be read again before the change"));
    QList<Line> lines = Parse(current.text);
    for (const auto &entry : entries) {
        // A value never spans lines: a line feed would start a new key.
        QString value = entry.second;
        // Affects raw text from SetRaw(); FormatString() and FormatList() have already escaped
        // their line breaks.
        value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        Apply(lines, entry.first, &value);
    }
    // Removals come after the entries, so a key in both lists ends up removed.
    for (const QString &key : removals)
        Apply(lines, key, nullptr);

    // Every line gets a line feed, the last one too, even if the file had none at its end.
    QString text;
    for (const Line &line : lines) {
        text += line.text;
        text += QLatin1Char('\n');
    }
    // Settings files may hold secrets: a new one is the owner's alone; an
    // existing one keeps its mode.
    if (!CWholeFile::Save(m_path, pathBytes(text), current.exists ? int(current.mode) : int(S_IRUSR | S_IWUSR)))
        return false;
    // Reached only after a successful save: a failed one leaves the object's contents as they
    // were. The new list also brings in what other programs changed meanwhile.
    m_lines = lines;
    return true;
}
