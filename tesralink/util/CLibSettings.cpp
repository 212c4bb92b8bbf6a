/*
 * Turns entries of config.ini into typed answers, with a default where an entry is missing or, for
 * keys and cloud identities, malformed. Most getters go through AppConfig(), which keeps one
 * parsed copy for the process and renews it when the file's path, size or time changes.
 * InstallationId() opens the file itself, since it may also write to it, and keeps its answer
 * under a mutex of its own. MachineId() reads the environment and system files instead.
 */
#include "CLibSettings.h"

#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CPrivateFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

#include <cstdint>
#include <cstring>

namespace {

struct KeySetting
{
    const char *name;
    const char *defaultHex;
};

// Key() indexes this table with a CipherKey, so the rows must stay in the order of that enum.
const KeySetting kKeys[] = {
    { "Security/DevicePasswordKey", "5465737261446576" },
    { "Security/SecondPasswordKey", "5465737261416C74" },
    { "Security/UserPasswordKey", "5465737261557372" },
};

// Names and defaults share one index, 0 to 2, which is also the order of the texts in
// AppInfoBlock().
const char *const kCloudKeys[3] = { "Cloud/AppId", "Cloud/AppKey", "Cloud/AppSecret" };
const char *const kCloudDefaults[3] = {
    "6f1c2a9d4b7e4c01a3d58e7b92c4f610",
    "b83e51d07a2c4e9f8d16c3a5e0f7294b",
    "2d9a7c4e1f6b48a3905ce8d1b7a3f562",
};

// The pattern alone would accept an empty text; the length comparison is what demands the digits.
bool IsHex(const QString &text, int digits)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    return text.size() == digits && hex.match(text).hasMatch();
}

QMutex g_cacheMutex;

} // namespace

QString CLibSettings::AppConfigPath()
{
    return CAppFolder::FilePath(QStringLiteral("config.ini"));
}

QString CLibSettings::ConfigPathIn(const QString &folder)
{
    return folder + QStringLiteral("/config.ini");
}

QStringList CLibSettings::WholeFileNames()
{
    return { QStringLiteral("*.ini"), QStringLiteral("*.key"), QStringLiteral("*.xml") };
}

CIniFile CLibSettings::AppConfig()
{
    // Password keys are read for every stored password: keep the parsed file
    // while its path, size and time stay the same.
    static QString s_path;
    // Differs from every real size and from the -1 that stands for a missing file.
    static qint64 s_size = -2;
    static QDateTime s_modified;
    static CIniFile *s_file = nullptr;

    const QString path = AppConfigPath();
    // Looked at before the file is parsed: a change that lands in between leaves the older size or
    // time remembered, so the next call sees a difference and reads again.
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    QMutexLocker lock(&g_cacheMutex);
    if (!s_file || s_path != path || s_size != size || s_modified != modified) {
        if (size >= 0)
            CPrivateFile::Tighten(path);
        delete s_file;
        s_file = new CIniFile(path);
        s_path = path;
        s_size = size;
        s_modified = modified;
    }
    // The copy for the caller is made before the lock is released, so a reload on another thread
    // cannot delete the object while it is being copied.
    return *s_file;
}

bool CLibSettings::AutoConnectDevice()
{
    return AppConfig().Bool(QStringLiteral("Local/autoConnectDevice"), true);
}

bool CLibSettings::CloseAllTourVideo()
{
    return AppConfig().Bool(QStringLiteral("GUI/CloseAllTourVideo"), true);
}

bool CLibSettings::AutoSyncSystemTime()
{
    return AppConfig().Bool(QStringLiteral("Local/AutoSyncSystemTime"), true);
}

int CLibSettings::RecordFormat()
{
    return AppConfig().Int(QStringLiteral("Local/RecordFormat"), 0);
}

QString CLibSettings::Language()
{
    return AppConfig().String(QStringLiteral("Local/language"), QLocale::system().name());
}

QString CLibSettings::InstallationId(bool make)
{
    static const QString key = QStringLiteral("Local/InstallationId");
    static QMutex mutex;
    static QString s_path;
    static QString s_id;
    // fromString() gives a null UUID for text it cannot parse, so a missing, damaged or null id is
    // treated alike.
    const auto usable = [](const QString &id) { return !QUuid::fromString(id).isNull(); };
    const QString path = AppConfigPath();
    // Held from the first look to the stored result, so two threads of this process cannot each
    // make an id.
    QMutexLocker lock(&mutex);
    // Only a usable id is ever kept here; after a failure the next call goes to the file again, as
    // it does when the path has changed.
    if (s_path == path && !s_id.isEmpty())
        return s_id;
    CIniFile ini(path);
    QString id = ini.String(key).trimmed();
    if (!usable(id)) {
        if (!make)
            return QString();
        // Only what the file holds once it is read back is used: another
        // program of the installation may have stored one meanwhile, and an
        // id the file did not take is no id.
        ini.SetString(key, QUuid::createUuid().toString(QUuid::WithoutBraces));
        id = ini.Reload() ? ini.String(key).trimmed() : QString();
        if (!usable(id))
            return QString();
    }
    s_path = path;
    s_id = id;
    return id;
}

QString CLibSettings::MachineId()
{
    const QByteArray given = qgetenv("TESRA_MACHINE_ID").trimmed();
    if (!given.isEmpty())
        return QString::fromUtf8(given);
    // The files are searched once per process and the result is kept, even an empty one, while the
    // environment variable above is asked at every call.
    static const QString machine = [] {
        for (const char *name : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
            QFile file(QString::fromLatin1(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // 32 hexadecimal digits; "uninitialized" early in a boot.
            const QString id = QString::fromLatin1(file.read(64).trimmed()).toLower();
            // A text that fails this test does not end the search; the next path is tried.
            if (IsHex(id, 32) && id != QString(32, QLatin1Char('0')))
                return id;
        }
        return QString();
    }();
    return machine;
}

QString CLibSettings::P2PServer()
{
    return AppConfig().String(QStringLiteral("SeverSet/SeverIp"));
}

bool CLibSettings::SkipP2P()
{
    return AppConfig().Bool(QStringLiteral("SeverSet/SkipP2P"), false);
}

bool CLibSettings::Encrypt()
{
    return AppConfig().Int(QStringLiteral("SeverSet/Encrypt"), 1) != 0;
}

QString CLibSettings::DiscoveryAddresses()
{
    return AppConfig().String(QStringLiteral("LanSearch/DiscoveryAddresses"));
}

QByteArray CLibSettings::Key(CipherKey which)
{
    const KeySetting &setting = kKeys[which];
    QString hex = AppConfig().String(QString::fromLatin1(setting.name));
    // Checked before decoding because fromHex() skips characters that are not digits and would
    // return a key of another length. Sixteen digits give exactly 8 bytes.
    if (!IsHex(hex, 16))
        hex = QString::fromLatin1(setting.defaultHex);
    return QByteArray::fromHex(hex.toLatin1());
}

QString CLibSettings::DefaultAdminPassword()
{
    const QString built = QStringLiteral("quast");
    // Empty counts as unset: no administrator is made without a password.
    const QString set = AppConfig().String(QStringLiteral("Security/DefaultAdminPassword"), built);
    return set.isEmpty() ? built : set;
}

bool CLibSettings::CloudAdministersLocalUsers()
{
    return AppConfig().Bool(QStringLiteral("Cloud/AdministerLocalUsers"), false);
}

QByteArray CLibSettings::CloudServer()
{
    return AppConfig().String(QStringLiteral("Cloud/Url"), QStringLiteral("127.0.0.1")).toUtf8();
}

QByteArray CLibSettings::CloudIdentity(int index)
{
    if (index < 0 || index > 2)
        return QByteArray();
    const QString value = AppConfig().String(QString::fromLatin1(kCloudKeys[index]));
    // Lower-cased, so the case used in the file does not change the identity; a value of any other
    // form gives way to the default.
    if (IsHex(value, 32))
        return value.toLower().toLatin1();
    return QByteArray(kCloudDefaults[index]);
}

void CLibSettings::AppInfoBlock(unsigned char out[kAppInfoSize])
{
    // The zeros supply the padding and the terminators, as the copies below write text only.
    std::memset(out, 0, kAppInfoSize);
    for (int i = 0; i < 3; ++i) {
        const QByteArray text = CloudIdentity(i);
        // At most 63 bytes go into each 64-byte field, which leaves a final NUL. An identity of 32
        // digits fills bytes 0 to 31 of its field, and the fields start at 0, 64 and 128.
        std::memcpy(out + 64 * i, text.constData(), static_cast<size_t>(qMin(text.size(), 63)));
    }
    const int32_t one = 1;
    // Copied bytewise because the buffer need not be aligned for an integer; it takes bytes 192 to
    // 195 in the machine's own byte order.
    std::memcpy(out + 192, &one, sizeof(one));
}
