/*
 * Checks how passwords rest on disk: which modes the files get, that user passwords are kept only
 * as hashes, and that device passwords can be read back by the library alone. The tests store data
 * through the managers, drop the instances so that nothing is answered from memory, then read the
 * rows directly or load them again. Rows in the older forms are made by overwriting what the
 * library wrote, and must be converted on use. The last two tests repeat the device round trip
 * with the application folder in unusual places.
 */
#include "CNoLinkDisk.h"
#include "StoreFixture.h"
#include "platform/CIniFile.h"
#include "platform/CPasswordCipher.h"
#include "platform/CSecretCipher.h"
#include "stores/CUserInfoManager.h"
#include "util/CLibSettings.h"
#include "util/DevicePassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// Masks off the file type bits and keeps the nine permission bits. A missing file gives -1, which
// equals no expected mode, so it fails the comparison instead of passing unnoticed.
int ModeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

struct StoredSecrets : StoreTest
{
    // Files made while the umask would leave them readable by everyone.
    mode_t previousUmask = ::umask(022);
    // The umask belongs to the whole process, so it is put back for the tests that follow. With
    // 022 a plainly created file would be 0644 and a folder 0755; the 0600 and 0700 expected below
    // must therefore come from the library.
    ~StoredSecrets() override { ::umask(previousUmask); }

    QString UsersDb() const { return home.FilePath("data/users/users.db"); }
    QString DevicesDb() const { return home.FilePath("data/users/alice/devices.db"); }
    // The data center is asked for first because making it is what creates and reads the user
    // store.
    static std::shared_ptr<CUserInfoManager> Users()
    {
        CDataCenter::Instance();
        return CUserInfoManager::Instance();
    }
    // The user passwords as earlier versions stored them.
    static QByteArray OldUserForm(const QByteArray &plain)
    {
        return CPasswordCipher(CLibSettings::Key(CLibSettings::UserPasswordKey)).Encipher(plain);
    }
    // Nothing is escaped, so the text must contain no single quote.
    static QString Quoted(const QByteArray &text) { return QStringLiteral("'%1'").arg(QString::fromLatin1(text)); }

    // With the application folder at `folder`: a device added with its
    // password reads back with it from the store.
    void ExpectADevicesPasswordKeptIn(const QString &folder)
    {
        const QByteArray previous = qgetenv("TESRA_HOME");
        qputenv("TESRA_HOME", QFile::encodeName(folder));
        // Puts the variable back on every way out, also when an ASSERT returns early from the
        // function. It is changed before LogIn, so that the data center made there works in the
        // given folder.
        struct Restore
        {
            QByteArray value;
            ~Restore() { qputenv("TESRA_HOME", value); }
        } restore { previous };
        LogIn("alice");
        Tesra_DeviceInfo d = Device("Gate");
        copyTextField(d.Password, sizeof(d.Password), QByteArray("devpw"));
        ASSERT_TRUE(Devices()->insertDevice(&d, true));
        // Without this the password could come from the record still in memory; the new instance
        // has to read it from the file.
        CDeviceInfoManager::UnInstance();
        ASSERT_TRUE(Devices()->readAllDevices());
        const auto back = Devices()->getDeviceById(d.DeviceID);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->Password, "devpw");
    }
};

} // namespace

TEST_F(StoredSecrets, TheFilesOfAFirstStartAreTheOwnersAlone)
{
    LogIn("alice");
    Tesra_DeviceInfo d = Device("Gate");
    copyTextField(d.Password, sizeof(d.Password), QByteArray("devpw"));
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    // Writes any setting at all, so that config.ini exists for the table below.
    ASSERT_TRUE(CIniFile(CLibSettings::AppConfigPath()).SetInt(QStringLiteral("Local/RecordFormat"), 0));
    const struct
    {
        const char *path;
        int mode;
    } table[] = {
        { "data", 0700 },
        { "data/users", 0700 },
        { "data/users/users.db", 0600 },
        { "data/users/alice", 0700 },
        { "data/users/alice/devices.db", 0600 },
        { "config.ini", 0600 },
        { "secret.key", 0600 },
    };
    for (const auto &entry : table)
        EXPECT_EQ(ModeOf(home.FilePath(entry.path)), entry.mode) << entry.path;

    // Files an earlier version left readable are tightened when opened again.
    for (const QString &path : { UsersDb(), DevicesDb(), CLibSettings::AppConfigPath() })
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // Both databases have to be closed and opened again, since the modes are tightened on opening.
    // The files stand at 0604 at this point.
    CDataCenter::UnInstance();
    LogIn("alice");
    ASSERT_TRUE(Devices()->readAllDevices());
    // The result is not used; the call is made so that the settings file is read again.
    CLibSettings::AutoConnectDevice();
    for (const QString &path : { UsersDb(), DevicesDb(), CLibSettings::AppConfigPath() })
        EXPECT_EQ(ModeOf(path), 0600) << path.toStdString();
}

TEST_F(StoredSecrets, AUserRowCannotBeTurnedBackIntoThePassword)
{
    Tesra_UserInfo user = User("ann");
    copyTextField(user.Password, sizeof(user.Password), QByteArray("Geheim-123"));
    ASSERT_GT(Users()->insertUser(&user), 0);
    // Covers both ways a user comes to be: the administrator made at the first start and one added
    // by insertUser.
    for (const char *name : { "admin", "ann" }) {
        const QByteArray password = QByteArray(name) == "admin" ? "quast" : "Geheim-123";
        const auto rows = Rows(UsersDb(), QStringLiteral("SELECT Password FROM Users WHERE Name='%1'").arg(name));
        ASSERT_EQ(rows.size(), 1);
        const QByteArray stored = rows[0][0].toLatin1();
        // Four fields parted by dollar signs: the scheme, the number of rounds, 32 hex digits (16
        // bytes) and 64 hex digits (32 bytes, the length of a SHA-256 result).
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$\\d+\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"))
                        .match(rows[0][0])
                        .hasMatch())
            << name;
        EXPECT_FALSE(stored.contains(password)) << name;
        // The stored text is put in upper case, so the password's hex digits are found in either
        // case.
        EXPECT_FALSE(stored.toUpper().contains(password.toHex().toUpper())) << name;
        EXPECT_FALSE(stored.toUpper().contains(OldUserForm(password))) << name;
        QByteArray plain;
        EXPECT_FALSE(CPasswordCipher(CLibSettings::Key(CLibSettings::UserPasswordKey)).Decipher(stored, &plain))
            << "the old key reads nothing of it";
    }
    // Nothing in memory has the password either, also after the next start.
    EXPECT_STREQ(Users()->getUserByName("ann")->Password, "");
    CUserInfoManager::UnInstance();
    ASSERT_TRUE(Users()->readAllUsers());
    EXPECT_STREQ(Users()->getUserByName("ann")->Password, "");
    EXPECT_STREQ(Users()->getUserByName("admin")->Password, "");
    EXPECT_EQ(Users()->checkUserPassword("ann", "Geheim-123"), 1);
    // Differs from the right password only in the case of its first letter, so the check must tell
    // cases apart. -7 is the answer for a wrong password.
    EXPECT_EQ(Users()->checkUserPassword("ann", "geheim-123"), -7);
}

TEST_F(StoredSecrets, AnOldFormDatabaseLogsInAndIsRewritten)
{
    // Users and devices as an earlier version wrote them.
    LogIn("alice");
    Tesra_DeviceInfo d = Device("Gate");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    QByteArray oldDevice;
    // The device was added without a password; the row is given this older form by hand below, as
    // the store itself writes the current one.
    ASSERT_TRUE(blowfishEncryptHex("devpw", &oldDevice, true));
    Rows(
        UsersDb(), QStringLiteral("UPDATE Users SET Password=%1 WHERE Name='admin'").arg(Quoted(OldUserForm("quast"))));
    Rows(DevicesDb(), QStringLiteral("UPDATE Devices SET Password=%1").arg(Quoted(oldDevice)));
    CDataCenter::UnInstance();

    LogIn("alice");
    EXPECT_EQ(Users()->checkUserPassword("admin", "wrong"), -7);
    EXPECT_EQ(Rows(UsersDb(), "SELECT Password FROM Users WHERE Name='admin'")[0][0].toLatin1(), OldUserForm("quast"))
        << "a failed log-in changes nothing";
    // Only a successful check has the plain password at hand, so this is the moment when the old
    // form can be replaced by a hash.
    EXPECT_EQ(Users()->checkUserPassword("admin", "quast"), 1);
    const QString hashed = Rows(UsersDb(), "SELECT Password FROM Users WHERE Name='admin'")[0][0];
    EXPECT_TRUE(hashed.startsWith(QStringLiteral("pbkdf2-sha256$"))) << hashed.toStdString();
    // Now checked against the new hash, which shows that the rewrite kept the same password.
    EXPECT_EQ(Users()->checkUserPassword("admin", "quast"), 1);
    EXPECT_EQ(Users()->checkUserPassword("admin", "wrong"), -7);

    // The device password is read, and written again in the new form right after the load.
    ASSERT_TRUE(Devices()->readAllDevices());
    EXPECT_STREQ(Devices()->getDeviceById(d.DeviceID)->Password, "devpw");
    const QByteArray rewritten = Rows(DevicesDb(), "SELECT Password FROM Devices")[0][0].toLatin1();
    EXPECT_TRUE(isCurrentSecretForm(rewritten)) << rewritten.constData();
    char plain[64] = {};
    ASSERT_TRUE(decryptDevicePassword(rewritten.constData(), plain, sizeof(plain), true));
    EXPECT_STREQ(plain, "devpw");
}

TEST_F(StoredSecrets, AnAlteredDevicePasswordLoadsAsNone)
{
    LogIn("alice");
    Tesra_DeviceInfo d = Device("Gate");
    copyTextField(d.Password, sizeof(d.Password), QByteArray("devpw"));
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    QByteArray stored = Rows(DevicesDb(), "SELECT Password FROM Devices")[0][0].toLatin1();
    ASSERT_TRUE(isCurrentSecretForm(stored));
    // Swaps one character for a different one whatever was there: 'A' becomes 'B', anything else
    // becomes 'A'. The length stays the same, so the damage lies in the content alone.
    stored[40] = stored[40] == 'A' ? 'B' : 'A';
    Rows(DevicesDb(), QStringLiteral("UPDATE Devices SET Password=%1").arg(Quoted(stored)));
    CDeviceInfoManager::UnInstance();
    ASSERT_TRUE(Devices()->readAllDevices());
    const auto back = Devices()->getDeviceById(d.DeviceID);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->Password, "");
    EXPECT_STREQ(back->Name, "Gate");
    // Unlike a password in the old form, one that cannot be read is not written back; storing the
    // empty one would destroy what is left of it.
    EXPECT_EQ(Rows(DevicesDb(), "SELECT Password FROM Devices")[0][0].toLatin1(), stored) << "left for a repair";
}

TEST_F(StoredSecrets, AnApplicationFolderThatIsALinkTakesDevicesWithTheirPasswords)
{
    // The application folder kept on another disk and linked where the program looks.
    const QString target = home.FilePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    const QString linked = home.FilePath("linked");
    ASSERT_TRUE(QFile::link(target, linked));
    ExpectADevicesPasswordKeptIn(linked);
    // The key must land in the folder the link points to, with the owner's mode there as well.
    EXPECT_EQ(ModeOf(target + QStringLiteral("/secret.key")), 0600);
}

TEST_F(StoredSecrets, AnApplicationFolderOnADiskWithoutLinksTakesDevicesWithTheirPasswords)
{
    // exFAT, FAT and many SMB mounts have no hard links.
    CNoLinkDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system without links: " << disk.Why().toStdString();
    ExpectADevicesPasswordKeptIn(disk.Path());
    // The key file must hold the full number of bytes; an empty or partly written file would fail
    // here.
    EXPECT_EQ(QFileInfo(disk.FilePath("secret.key")).size(), CSecretCipher::kKeyBytes);
}
