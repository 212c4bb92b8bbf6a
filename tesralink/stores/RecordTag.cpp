#include "RecordTag.h"

#include "AccountMark.h"
#include "CStoreSession.h"
#include "platform/CAppFolder.h"
#include "platform/PathBytes.h"
#include "util/CLibSettings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMessageAuthenticationCode>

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

bool Write(const QString &recording, const Tag &tag)
{
    if (recording.isEmpty())
        return false;
    const QString installation = tag.installation.isEmpty() ? CLibSettings::InstallationId() : tag.installation;
    const QString machine = tag.machine.isEmpty() ? MachineName() : tag.machine;
    const QString folder = CStoreSession::Current()->UserFolder();
    const QString account = tag.account.isEmpty() ? AccountOf(folder) : tag.account;
    const QString accountId = tag.account.isEmpty() ? AccountIdOf(folder) : tag.accountId;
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
    text += "device=" + QByteArray::number(tag.deviceId) + '\n';
    text += "channel=" + QByteArray::number(tag.channel) + '\n';
    text += "window=" + QByteArray::number(tag.window) + '\n';
    text += "type=" + QByteArray::number(tag.recordType) + '\n';
    text += "vendor=" + QByteArray::number(tag.vendorType) + '\n';
    return writeWhole(PathOf(recording), text);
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
    if (!tag.machine.isEmpty())
        return tag.machine == MachineName();
    // Written where the machine had no id: only the installation tells.
    return ofThisInstallation();
}

} // namespace RecordTag
