#include "RecordTag.h"

#include "AccountMark.h"
#include "CStoreSession.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CPrivateFile.h"
#include "platform/CWholeFile.h"
#include "platform/PathBytes.h"
#include "util/CLibSettings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QSysInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace RecordTag {

namespace {

// A tag is a few short lines: anything longer is no tag of ours.
const qint64 kLargestTag = 4096;

} // namespace

QString PathOf(const QString &recording)
{
    // Hidden beside the recording: folder listings of recordings skip it.
    const int slash = recording.lastIndexOf(QLatin1Char('/'));
    return recording.left(slash + 1) + QLatin1Char('.') + recording.mid(slash + 1) + QStringLiteral(".tag");
}

bool Write(const QString &recording, const Tag &tag, QString *error)
{
    if (recording.isEmpty())
        return false;
    const QString installation = tag.installation.isEmpty() ? CLibSettings::InstallationId() : tag.installation;
    const QString machine = tag.machine.isEmpty() ? MachineName() : tag.machine;
    const QString folder = CStoreSession::Current()->UserFolder();
    const QString account = tag.account.isEmpty() ? AccountOf(folder) : tag.account;
    const QString accountId = tag.account.isEmpty() ? AccountIdOf(folder) : tag.accountId;
    const QString seat = tag.seat.isEmpty() && tag.machine.isEmpty() ? TagSeat() : tag.seat;
    const QString host = tag.host.isEmpty() && tag.machine.isEmpty() ? QSysInfo::machineHostName() : tag.host;
    QByteArray text;
    // No installation while none is stored: the machine and the account tell.
    if (!installation.isEmpty())
        text += "installation=" + installation.toUtf8() + '\n';
    if (!machine.isEmpty())
        text += "machine=" + machine.toUtf8() + '\n';
    if (!account.isEmpty())
        text += "account=" + account.toUtf8() + '\n';
    if (!accountId.isEmpty())
        text += "accountid=" + accountId.toUtf8() + '\n';
    if (!seat.isEmpty())
        text += "seat=" + seat.toUtf8() + '\n';
    // One line of text, whatever the system calls itself.
    const QByteArray hostLine = host.simplified().toUtf8().left(255);
    if (!hostLine.isEmpty())
        text += "host=" + hostLine + '\n';
    text += "device=" + QByteArray::number(tag.deviceId) + '\n';
    text += "channel=" + QByteArray::number(tag.channel) + '\n';
    text += "window=" + QByteArray::number(tag.window) + '\n';
    text += "type=" + QByteArray::number(tag.recordType) + '\n';
    text += "vendor=" + QByteArray::number(tag.vendorType) + '\n';
    return CWholeFile::Save(PathOf(recording), text, int(0644 & ~CWholeFile::Umask()), error);
}

bool Read(const QString &recording, Tag *tag)
{
    const QString path = PathOf(recording);
    const PathState state = pathState(path);
    // Never through a link: the tag lies beside its recording.
    if (!state.file || state.size > kLargestTag)
        return false;
    QFile file;
    if (!openPath(file, path, QIODevice::ReadOnly))
        return false;
    Tag read;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        bool ok = true;
        if (key == "installation") {
            read.installation = QString::fromUtf8(value);
        } else if (key == "machine") {
            read.machine = QString::fromUtf8(value);
        } else if (key == "account") {
            read.account = QString::fromUtf8(value);
        } else if (key == "accountid") {
            read.accountId = QString::fromUtf8(value);
        } else if (key == "seat") {
            read.seat = QString::fromUtf8(value);
        } else if (key == "host") {
            read.host = QString::fromUtf8(value);
        } else if (key == "device") {
            read.deviceId = value.toInt(&ok);
        } else if (key == "channel") {
            read.channel = value.toInt(&ok);
        } else if (key == "window") {
            read.window = value.toInt(&ok);
        } else if (key == "type") {
            read.recordType = value.toInt(&ok);
        } else if (key == "vendor") {
            read.vendorType = value.toInt(&ok);
        }
        if (!ok)
            return false;
    }
    const bool named = !read.installation.isEmpty() || !read.machine.isEmpty();
    if (!named || read.channel < 0 || read.channel > 255 || read.window < 0 || read.window > 255)
        return false;
    if (tag)
        *tag = read;
    return true;
}

void Remove(const QString &recording)
{
    const QString path = PathOf(recording);
    const PathState state = pathState(path);
    if (state.file || state.link)
        removePath(path);
}

QString AccountOf(const QString &userFolder)
{
    if (userFolder.isEmpty())
        return QString();
    const QFileInfo folder(QDir::cleanPath(userFolder));
    return QFileInfo(folder.path()).fileName() + QLatin1Char('/') + folder.fileName();
}

QString AccountIdOf(const QString &userFolder)
{
    AccountMark::Mark mark;
    if (userFolder.isEmpty() || !AccountOf(userFolder).startsWith(QLatin1String("users/"))
        || !AccountMark::Read(userFolder, &mark))
        return QString();
    return mark.id;
}

namespace {

// Whether the tag names the account of the folder: by its identity where
// either has one, else by name.
bool IsOfAccount(const Tag &tag, const QString &folder)
{
    const QString account = AccountOf(folder);
    if (tag.account.isEmpty() || account.isEmpty())
        return false;
    if (!account.startsWith(QLatin1String("users/")))
        return tag.account == account && tag.accountId.isEmpty();
    AccountMark::Mark mark;
    if (!AccountMark::Read(folder, &mark)) {
        // A folder no account marked (the stores used on their own).
        return tag.accountId.isEmpty() && tag.account == account;
    }
    if (!tag.accountId.isEmpty())
        return tag.accountId == mark.id;
    // Written before identities: the account that had the name then.
    return !mark.named.isEmpty() && tag.account == QStringLiteral("users/") + mark.named;
}

} // namespace

QString MachineName()
{
    const QString id = CLibSettings::MachineId();
    if (id.isEmpty())
        return QString();
    // The installation's place on the machine: its application folder as the
    // system resolves it, so a link to it or a path spelled otherwise is the
    // same place, and a second installation in another folder is another.
    const QString home = CAppFolder::Path();
    QString place = QFileInfo(home).canonicalFilePath();
    if (place.isEmpty())
        place = QDir::cleanPath(QFileInfo(home).absoluteFilePath());
    // As the system advises for ids an application shows: keyed by the
    // machine's id, so the name tells installations apart and gives neither
    // the id nor the folder away to anyone who reads a tag.
    const QByteArray named = "tesralink recordings\n" + QFile::encodeName(place);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(named, id.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

namespace {

const QString kSeatsFile = QStringLiteral("data/seats.ini");
const QString kLatestKey = QStringLiteral("Seats/Latest");

QString SeatPath()
{
    QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (!state.startsWith(QLatin1Char('/'))) {
        const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
        if (!home.startsWith(QLatin1Char('/')))
            return QString();
        state = home + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/tesralink/seat");
}

// The seat a seat file holds; empty for none that reads (an emptied file).
QString StoredSeat(const QString &path)
{
    QFile file;
    if (!pathState(path).file || !openPath(file, path, QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromLatin1(file.read(64).trimmed());
    return QUuid::fromString(text).isNull() ? QString() : text;
}

// Whether the file system numbers its files anew at each mount: FUSE (an
// exFAT or NTFS disk, sshfs), FAT and the kernel's exFAT. The number of a
// folder there tells nothing once the disk is mounted again.
bool NumbersFilesPerMount(const QByteArray &path)
{
    constexpr unsigned long kFuse = 0x65735546;
    constexpr unsigned long kFat = 0x4d44;
    constexpr unsigned long kExFat = 0x2011BAB0;
    struct statfs info
    {
    };
    if (::statfs(path.constData(), &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == kFuse || type == kFat || type == kExFat;
}

// Where the application folder lies on its disk: its inode and, where the
// file system keeps it, its birth. The folder renamed, moved within its
// disk or reached through a link is the same place; a copy of it (onto
// another system, or made beside it) is another. On a file system that
// numbers its files anew at each mount, its kind and the birth, where kept,
// stand for the inode: what a new mount of the disk keeps (a copy onto such
// a disk at the same path of a cloned system is then not told apart by its
// place). Empty when unknown.
QString FolderPlace()
{
    const QByteArray path = pathBytes(CAppFolder::Path());
    struct statx info
    {
    };
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_INO | STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_INO))
        return QString();
    QString place = NumbersFilesPerMount(path) ? QStringLiteral("per-mount") : QString::number(info.stx_ino);
    if (info.stx_mask & STATX_BTIME)
        place += QStringLiteral(":%1.%2").arg(info.stx_btime.tv_sec).arg(info.stx_btime.tv_nsec);
    return place;
}

// The seats this application folder was used on, in "data/seats.ini": each
// seat's key holds the folder's place when it was noted, so a copy of the
// folder knows none of them (its place is another) and a seat noted here is
// never taken for this system's elsewhere.
struct KnownSeats
{
    QString place;
    QString latest;
    CIniFile file { QString() };
    bool Knows(const QString &seat) const
    {
        return !seat.isEmpty() && !place.isEmpty() && file.String(QStringLiteral("Seats/") + seat) == place;
    }
};

KnownSeats ReadKnown()
{
    KnownSeats known;
    known.place = FolderPlace();
    known.file = CIniFile(CAppFolder::FilePath(kSeatsFile));
    const QString latest = known.file.String(kLatestKey);
    if (known.Knows(latest))
        known.latest = latest;
    return known;
}

QMutex g_seatMutex;

// Notes the seat as one this folder is used on, unless it is noted. Under
// g_seatMutex.
void NoteSeat(const QString &seat)
{
    if (seat.isEmpty())
        return;
    static QString s_noted;
    static QString s_notedPlace;
    const QString place = FolderPlace();
    const QString file = CAppFolder::FilePath(kSeatsFile);
    if (place.isEmpty() || (s_noted == seat + QLatin1Char('\n') + file && s_notedPlace == place))
        return;
    KnownSeats known = ReadKnown();
    bool noted = known.Knows(seat) && known.latest == seat;
    if (!noted && CPrivateFile::MakeFolder(QFileInfo(file).path())) {
        // One key each: programs noting their seats at once lose none.
        noted = known.file.SetRaw({ { QStringLiteral("Seats/") + seat, CIniFile::FormatString(place) },
            { kLatestKey, CIniFile::FormatString(seat) } });
    }
    if (noted) {
        s_noted = seat + QLatin1Char('\n') + file;
        s_notedPlace = place;
    }
}

} // namespace

QString Seat()
{
    const QString path = SeatPath();
    if (path.isEmpty())
        return QString();
    QMutexLocker lock(&g_seatMutex);
    // Read at every call: a seat removed or emptied meanwhile (a cleaner, a
    // profile reset) is made anew, not kept to the end of the run.
    QString seat = StoredSeat(path);
    if (seat.isEmpty() && QDir().mkpath(QFileInfo(path).path())) {
        // Another program of this system may make it at the same moment:
        // whichever was made first stands, and only what the file holds is
        // used. An emptied file (or one holding no seat) is replaced.
        const QByteArray made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '\n';
        if (pathState(path).exists)
            CWholeFile::Save(path, made, 0644);
        else
            CWholeFile::Create(path, made, 0644);
        seat = StoredSeat(path);
    }
    NoteSeat(seat);
    return seat;
}

QString TagSeat()
{
    const QString seat = Seat();
    if (!seat.isEmpty())
        return seat;
    // No seat can be kept (no home, a read-only one): the one this folder was
    // last used on, so the recording still tells a copy apart.
    QMutexLocker lock(&g_seatMutex);
    return ReadKnown().latest;
}

bool IsThisSystemsSeat(const QString &seat)
{
    if (seat.isEmpty())
        return true;
    const QString current = Seat();
    if (seat == current)
        return true;
    QMutexLocker lock(&g_seatMutex);
    const KnownSeats known = ReadKnown();
    if (known.Knows(seat))
        return true;
    // Nothing here tells this system's seat: no seat can be kept, and this
    // folder noted none. A seat then tells no copy apart.
    return current.isEmpty() && known.latest.isEmpty();
}

bool IsOwn(const Tag &tag, const QString &userFolder)
{
    const auto ofThisInstallation = [&] {
        // Read only: a tag's installation is stored, or it is none of ours.
        return !tag.installation.isEmpty() && tag.installation == CLibSettings::InstallationId(false);
    };
    // Written before tags named the account and the machine.
    if (tag.account.isEmpty() && tag.machine.isEmpty())
        return ofThisInstallation();
    const QString folder = userFolder.isEmpty() ? CStoreSession::Current()->UserFolder() : userFolder;
    if (!IsOfAccount(tag, folder))
        return false;
    if (!tag.machine.isEmpty()) {
        if (tag.machine != MachineName())
            return false;
        // The same machine and folder on another system (a copy of the
        // folder where the machine's id was cloned): another seat.
        return IsThisSystemsSeat(tag.seat);
    }
    // Written where the machine had no id: only the installation tells, on
    // this system's seat.
    return ofThisInstallation() && IsThisSystemsSeat(tag.seat);
}

QString OwnerText(const Tag &tag)
{
    QStringList parts;
    QString account = tag.account.isEmpty() ? QStringLiteral("every account of its installation")
                                            : QStringLiteral("account %1").arg(tag.account);
    const QString folder = CStoreSession::Current()->UserFolder();
    if (!tag.account.isEmpty() && tag.account == AccountOf(folder)) {
        if (!IsOfAccount(tag, folder)) {
            // Of this installation (this machine and folder, or its id where
            // the machine had none): an account since removed that had the
            // name; elsewhere, another installation's own account of that name.
            const bool here = !tag.machine.isEmpty()
                ? tag.machine == MachineName() && IsThisSystemsSeat(tag.seat)
                : !tag.installation.isEmpty() && tag.installation == CLibSettings::InstallationId(false);
            account += here ? QStringLiteral(" (an earlier account of that name)")
                            : QStringLiteral(" (another installation's account of that name)");
        } else if (tag.accountId.isEmpty() && !tag.installation.isEmpty()) {
            // Tagged before accounts had identities, it goes by the name
            // alone: one of another installation (its id tells) is that
            // installation's account of the name.
            const QString ours = CLibSettings::InstallationId(false);
            if (!ours.isEmpty() && tag.installation != ours)
                account += QStringLiteral(" (another installation's account of that name)");
        }
    }
    parts.append(account);
    QString machine = !tag.host.isEmpty() ? QStringLiteral("machine %1").arg(tag.host)
        : !tag.machine.isEmpty()          ? QStringLiteral("machine %1").arg(tag.machine.left(8))
                                          : QStringLiteral("a machine without an id");
    if (!tag.machine.isEmpty() && tag.machine != MachineName())
        machine += QStringLiteral(" (another machine id or application folder)");
    else if (!tag.machine.isEmpty() && !IsThisSystemsSeat(tag.seat))
        machine += QStringLiteral(" (a copy of this application folder on another system)");
    parts.append(machine);
    if (!tag.installation.isEmpty())
        parts.append(QStringLiteral("installation %1").arg(tag.installation.left(8)));
    return parts.join(QLatin1String(", "));
}

} // namespace RecordTag
