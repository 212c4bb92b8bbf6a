// An account is known by an identity that outlives its rename and is never
// another account's: its folder, devices, settings and recordings follow a
// rename, and an account made later under a former name gets none of them.
#include "CExportsFixture.h"
#include "CNoLinkDisk.h"
#include "core/CDataCenter.h"
#include "platform/CIniFile.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CStorageManager.h"
#include "stores/RecordTag.h"
#include "util/CLibSettings.h"
#include "util/DevicePassword.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <climits>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct AccountIdentity : CExportsFixture
{
    QTemporaryDir disk;

    // Logs the account in with a camera of its own and the test's disk among
    // its record disks; the camera's id.
    int LogInWithCamera(const char *name, const char *password)
    {
        LogIn(name, password);
        return AddCameraWithDisk();
    }
    // The same for the account logged in.
    int AddCameraWithDisk()
    {
        EXPECT_TRUE(CIniFile(CLibSettings::ConfigPathIn(CDataCenter::UserFolder()))
                        .SetStringList("Record/Disks", { disk.path() }));
        const int camera = Tesra_Client_AddDeviceByIP("127.0.0.9", 34567, "admin", "cam-pw", 0, "Cam", 0, 0, 2, 1);
        EXPECT_GT(camera, 0);
        return camera;
    }
    // A recording of the logged-in account, tagged as the library tags it
    // (or, with `olderAccount`, as versions before account identities did).
    QString Record(const char *time, int deviceId, const QString &olderAccount = QString())
    {
        const QString path = disk.path() + "/Records/Local Records/Ch1_Cam/" + time + ".avi";
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(QByteArray(5000, 'f')) == 5000);
        RecordTag::Tag tag;
        tag.deviceId = deviceId;
        tag.recordType = 4;
        tag.account = olderAccount;
        EXPECT_TRUE(RecordTag::Write(path, tag));
        // Finished a while ago: a file written within the last minute is being recorded.
        EXPECT_TRUE(
            f.flush() && f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        return path;
    }
    // The recordings of the device's channel 0 a search of the logged-in
    // account lists, once its index has filed what it found.
    static std::string Found(int deviceId)
    {
        const auto storage = CStorageManager::Instance();
        CRecordIndexRebuild::Wait();
        std::list<RecordFileEntry> found;
        std::list<QString> paths;
        storage->queryRecordsOfChannel(deviceId, 0, 0, INT32_MAX, &found, 0, &paths);
        return QStringList(paths.begin(), paths.end()).join('\n').toStdString();
    }
    static std::string Lines(const QStringList &paths) { return paths.join('\n').toStdString(); }
    static std::vector<std::string> Devices()
    {
        std::vector<Tesra_DeviceInfo> devices(8);
        int count = 8;
        Tesra_Client_GetLocalDeviceList(0, devices.data(), &count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(
                std::string(devices[static_cast<size_t>(i)].Name) + "/" + devices[static_cast<size_t>(i)].Password);
        return names;
    }
    static Tesra_UserInfo LoggedIn()
    {
        Tesra_UserInfo user;
        Tesra_Client_GetLoginedUser(&user);
        return user;
    }
    static const int kOperator = TESRA_RIGHT_MONITOR | TESRA_RIGHT_DEVICE_MANAGE | TESRA_RIGHT_RECORD;

    // The library started anew on the application folder `folder` (with the
    // test's config.ini) while the object lives, and on the test's own after.
    struct AppFolderAt
    {
        AppFolderAt(AccountIdentity &test, const QString &folder)
            : test(test)
            , previous(qgetenv("TESRA_HOME"))
        {
            Tesra_Client_UnInit();
            QDir().mkpath(folder);
            QFile::copy(test.home.FilePath("config.ini"), folder + "/config.ini");
            qputenv("TESRA_HOME", QFile::encodeName(folder));
            test.events.Clear();
            Tesra_Client_Init(0, &CEventRecorder::Callback, test.events.UserValue(), 0);
        }
        ~AppFolderAt()
        {
            Tesra_Client_UnInit();
            qputenv("TESRA_HOME", previous);
            Tesra_Client_Init(0, &CEventRecorder::Callback, test.events.UserValue(), 0);
        }
        AccountIdentity &test;
        QByteArray previous;
    };
    // An account as a version that let names differing only in letter case
    // share a disk blind to it left it: a row of its own, no identity yet.
    static bool AddedEarlier(const QString &users, const char *name, const char *password)
    {
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "earlier-version");
            db.setDatabaseName(users);
            QSqlQuery q(db);
            done = db.open() && q.prepare("INSERT INTO Users (Name, Password, Type, Right) VALUES (?,?,1,?)");
            q.addBindValue(QString::fromUtf8(name));
            q.addBindValue(QString::fromLatin1(hashUserPassword(password)));
            q.addBindValue(kOperator);
            done = done && q.exec();
        }
        QSqlDatabase::removeDatabase("earlier-version");
        return done;
    }
    // The folders of former accounts set aside in data/users of `app`.
    static QStringList SetAside(const QString &app)
    {
        return QDir(app + "/data/users").entryList({ ".former-*" }, QDir::AllEntries | QDir::Hidden);
    }
    static int AddCamera(const char *name)
    {
        return Tesra_Client_AddDeviceByIP("127.0.0.9", 34567, "admin", "cam-pw", 0, name, 0, 0, 2, 1);
    }
};

// The library on an application folder ("app") on an exFAT disk, which is
// blind to letter case and refuses : ? " < > | * in a name; skipped where no
// such disk can be made.
struct AccountIdentityOnExfat : AccountIdentity
{
    void SetUp() override
    {
        AccountIdentity::SetUp();
#if defined(__SANITIZE_THREAD__)
        // The disk is made and mounted through QProcess, which ThreadSanitizer cannot follow.
        GTEST_SKIP() << "QProcess under ThreadSanitizer";
#endif
        exfat = std::make_unique<CNoLinkDisk>();
        if (!exfat->Mounted())
            GTEST_SKIP() << "no exFAT disk: " << exfat->Why().toStdString();
        app = exfat->FilePath("app");
        at = std::make_unique<AppFolderAt>(*this, app);
    }
    void TearDown() override
    {
        at.reset();
        AccountIdentity::TearDown();
    }

    std::unique_ptr<CNoLinkDisk> exfat;
    QString app;
    std::unique_ptr<AppFolderAt> at;
};

} // namespace

TEST_F(AccountIdentity, ARenamedAccountKeepsItsOwnAndTheFormerNameGetsNothing)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("op2", "pw2", kOperator | TESRA_RIGHT_CLIENT_CONFIG), 0);
    const int camera = LogInWithCamera("op2", "pw2");
    const QString first = Record("20240301100000000", camera);
    const QString second = Record("20240301110000000", camera);
    // op2's own session cannot move the folder its stores have open.
    EXPECT_EQ(Tesra_Client_EditUser("op2", "op3", "", kOperator | TESRA_RIGHT_CLIENT_CONFIG),
        TESRA_CLIENT_ERROR_USER_LOGGED_IN);
    EXPECT_EQ(Name(LoggedIn().Name), "op2");

    LogIn("admin", "quast");
    ASSERT_EQ(Tesra_Client_EditUser("op2", "op3", "", kOperator), 1);
    EXPECT_FALSE(QDir(home.FilePath("data/users/op2")).exists());
    LogIn("op3", "pw2");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Cam/cam-pw" }));
    EXPECT_EQ(Found(camera), Lines({ first, second }));

    // Another person under the former name.
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("op2", "pw-new", kOperator), 0);
    LogIn("op2", "pw-new");
    EXPECT_TRUE(Devices().empty());
    EXPECT_EQ(Found(camera), "");
    EXPECT_TRUE(QFile::exists(first) && QFile::exists(second));

    // Removed: its recordings are nobody's here, never the next op3's.
    LogIn("admin", "quast");
    ASSERT_EQ(Tesra_Client_RemoveUser("op3"), 1);
    ASSERT_GT(Tesra_Client_AddUser("op3", "pw-3", kOperator), 0);
    LogIn("op3", "pw-3");
    EXPECT_TRUE(Devices().empty());
    EXPECT_EQ(Found(camera), "");
}

// An installation of before account identities: the folder by name and the
// recordings tagged with the account's name stay the account's, also once
// it is renamed; a new account of that name gets none of them.
TEST_F(AccountIdentity, AnEarlierInstallationsAccountKeepsItsFolderAndRecordings)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("op", "pw", kOperator), 0);
    const int camera = LogInWithCamera("op", "pw");
    const QString first = Record("20240301100000000", camera, "users/op");
    const QString second = Record("20240301110000000", camera, "users/op");
    LogIn("admin", "quast");
    Tesra_Client_UnInit();
    // What the earlier version left: no identities, no marks.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "earlier");
        db.setDatabaseName(home.FilePath("data/users/users.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec("DROP TABLE Accounts"));
    }
    QSqlDatabase::removeDatabase("earlier");
    for (const char *name : { "admin", "op" })
        ASSERT_TRUE(QFile::remove(home.FilePath(QStringLiteral("data/users/%1/.account").arg(name))));
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);

    LogIn("op", "pw");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Cam/cam-pw" }));
    EXPECT_EQ(Found(camera), Lines({ first, second }));

    LogIn("admin", "quast");
    ASSERT_EQ(Tesra_Client_EditUser("op", "op9", "", kOperator), 1);
    ASSERT_GT(Tesra_Client_AddUser("op", "pw-new", kOperator), 0);
    LogIn("op", "pw-new");
    EXPECT_TRUE(Devices().empty());
    EXPECT_EQ(Found(camera), "");
    LogIn("op9", "pw");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Cam/cam-pw" }));
    EXPECT_EQ(Found(camera), Lines({ first, second }));
}

// A disk blind to letter case (exFAT, FAT) takes "OPDEV" for "opdev": no
// account gets a name whose folder there is another account's, by an add or
// a rename, and two such accounts an earlier version made never set each
// other's folder aside.
TEST_F(AccountIdentityOnExfat, OnADiskBlindToLetterCaseNoAccountTakesAnothersFolder)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("opdev", "pw", kOperator), 0);
    ASSERT_GT(Tesra_Client_AddUser("bob", "pb", kOperator), 0);
    for (const char *name : { "OPDEV", "OpDev", "ADMIN" })
        EXPECT_EQ(Tesra_Client_AddUser(name, "pw2", kOperator), TESRA_CLIENT_ERROR_USER_NAMEHASEXIST) << name;
    EXPECT_EQ(Tesra_Client_EditUser("bob", "OPDEV", "", kOperator), TESRA_CLIENT_ERROR_USER_NAMEHASEXIST);
    EXPECT_FALSE(Tesra_Client_CheckUserExist("OPDEV"));

    LogIn("opdev", "pw");
    ASSERT_GT(AddCamera("Cam"), 0);
    LogIn("bob", "pb");
    EXPECT_TRUE(Devices().empty());
    LogIn("opdev", "pw");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Cam/cam-pw" }));

    // Its own name spelt anew: the folder is still its own.
    LogIn("admin", "quast");
    ASSERT_EQ(Tesra_Client_EditUser("opdev", "OpDev", "", kOperator), 1);
    EXPECT_TRUE(QDir(app + "/data/users").entryList().contains("OpDev"));
    LogIn("OpDev", "pw");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Cam/cam-pw" }));

    // Two accounts of one folder from an earlier version: the second log-in
    // is refused rather than take the folder, and the first keeps it.
    ASSERT_TRUE(AddedEarlier(app + "/data/users/users.db", "OPDEV", "pw3"));
    EXPECT_EQ(Tesra_Client_UserLogin("OPDEV", "pw3", 0, nullptr), TESRA_CLIENT_ERROR_USER_NAMEHASEXIST);
    EXPECT_EQ(Name(LoggedIn().Name), "OpDev");
    LogIn("admin", "quast");
    LogIn("OpDev", "pw");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Cam/cam-pw" }));
    // Renamed apart, it gets a folder of its own.
    LogIn("admin", "quast");
    ASSERT_EQ(Tesra_Client_EditUser("OPDEV", "opdev2", "", kOperator), 1);
    LogIn("opdev2", "pw3");
    EXPECT_TRUE(Devices().empty());
    LogIn("OpDev", "pw");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Cam/cam-pw" }));
    EXPECT_EQ(SetAside(app), QStringList());
}

// Where the disk tells letter case apart, names that differ only in it are
// two accounts, each with a folder of its own.
TEST_F(AccountIdentity, OnADiskTellingLetterCaseApartSuchNamesAreTwoAccounts)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("opdev", "pw", kOperator), 0);
    ASSERT_GT(Tesra_Client_AddUser("OPDEV", "pw2", kOperator), 0);
    ASSERT_GT(Tesra_Client_AddUser("bob", "pb", kOperator), 0);
    ASSERT_EQ(Tesra_Client_EditUser("bob", "OpDev", "", kOperator), 1);
    LogIn("opdev", "pw");
    ASSERT_GT(AddCamera("Cam"), 0);
    LogIn("OPDEV", "pw2");
    EXPECT_TRUE(Devices().empty());
    ASSERT_GT(AddCamera("Gate"), 0);
    LogIn("OpDev", "pb");
    EXPECT_TRUE(Devices().empty());
    LogIn("opdev", "pw");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Cam/cam-pw" }));
    LogIn("OPDEV", "pw2");
    EXPECT_EQ(Devices(), std::vector<std::string>({ "Gate/cam-pw" }));
    EXPECT_EQ(SetAside(home.Path()), QStringList());
}

// The administrator takes a colleague's recordings: the colleague's index
// loses their rows at once, so its search lists none of them (nor does its
// next start file or close them), while the administrator's lists them.
TEST_F(AccountIdentity, AfterATakeTheFormerOwnerListsNoneOfTheRecordings)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("op", "pw-o", kOperator), 0);
    const int camera = LogInWithCamera("op", "pw-o");
    const QStringList taken = { Record("20240301100000000", camera), Record("20240301110000000", camera) };
    // Filed at op's next start.
    LogIn("admin", "quast");
    LogIn("op", "pw-o");
    EXPECT_EQ(Found(camera), Lines(taken));
    const QString opsIndex = CDataCenter::UserFolder() + "/storage.db";
    const auto rowsOfOp = [&] {
        int rows = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "op-index");
            db.setDatabaseName(opsIndex);
            QSqlQuery q(db);
            if (db.open() && q.exec("SELECT count(*) FROM ManualRecord") && q.next())
                rows = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("op-index");
        return rows;
    };
    ASSERT_EQ(rowsOfOp(), 2);

    LogIn("admin", "quast");
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(QFile::encodeName(disk.path()).constData(), 0), 2);
    EXPECT_EQ(rowsOfOp(), 0);
    EXPECT_EQ(Found(camera), Lines(taken));
    LogIn("op", "pw-o");
    EXPECT_EQ(Found(camera), "");
    EXPECT_EQ(rowsOfOp(), 0);
}

// Other accounts' recordings on a disk (the administrator's, a colleague's
// of this installation) are taken or deleted only by an account that may
// configure the client: one with live view only, or an operator of live view
// and devices, gets -15 and every recording stays as it was, tag and all;
// the administrator takes and deletes them.
TEST_F(AccountIdentity, OnlyAnAccountThatMayConfigureTakesOrDeletesOthersRecordings)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("viewer", "pw-v", TESRA_RIGHT_MONITOR), 0);
    ASSERT_GT(Tesra_Client_AddUser("op", "pw-o", kOperator), 0);
    const QString admins = Record("20240301100000000", AddCameraWithDisk());
    const int opCamera = LogInWithCamera("op", "pw-o");
    const QString colleagues = Record("20240301110000000", opCamera);
    const QByteArray folder = QFile::encodeName(disk.path());
    const auto tag = [](const QString &recording) {
        QFile file(RecordTag::PathOf(recording));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray adminsTag = tag(admins);
    const QByteArray colleaguesTag = tag(colleagues);
    ASSERT_FALSE(adminsTag.isEmpty() || colleaguesTag.isEmpty());

    for (const auto &[name, password] : { std::pair("viewer", "pw-v"), std::pair("op", "pw-o") }) {
        SCOPED_TRACE(name);
        LogIn(name, password);
        for (int action : { 0, 1 })
            EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), action), TESRA_CLIENT_ERROR_NO_RIGHT);
        EXPECT_TRUE(QFile::exists(admins) && QFile::exists(colleagues));
        EXPECT_EQ(tag(admins), adminsTag);
        EXPECT_EQ(tag(colleagues), colleaguesTag);
    }

    LogIn("admin", "quast");
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 0), 1);
    EXPECT_TRUE(tag(colleagues).contains("account=users/admin\n")) << tag(colleagues).constData();
    LogIn("op", "pw-o");
    const QString later = Record("20240301120000000", opCamera);
    LogIn("admin", "quast");
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 1), 1);
    EXPECT_FALSE(QFile::exists(later));
    EXPECT_TRUE(QFile::exists(admins) && QFile::exists(colleagues));
}

// While another program holds users.db past the library's wait, no call
// guarded by a right answers from the rights read earlier: an account whose
// right to configure the client was cut elsewhere (its session not told yet)
// neither deletes the administrator's recordings nor changes devices or
// users: -49, and nothing changes. Once the program lets go, the cut counts.
TEST_F(AccountIdentity, WhileUsersDbCannotBeReadAGuardedCallAnswersBusy)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("deputy", "pw-d", kOperator | TESRA_RIGHT_CLIENT_CONFIG), 0);
    const QString admins = Record("20240301100000000", AddCameraWithDisk());
    LogIn("deputy", "pw-d");
    ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Right=? WHERE Name='deputy'"), { TESRA_RIGHT_MONITOR }));
    auto holder = HoldUsers({});
    ASSERT_TRUE(holder);
    const QByteArray folder = QFile::encodeName(disk.path());
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 1), TESRA_CLIENT_ERROR_STORE_BUSY);
    EXPECT_EQ(AddCamera("Gate"), TESRA_CLIENT_ERROR_STORE_BUSY);
    EXPECT_EQ(Tesra_Client_AddUser("late", "x", 0xFFFF), TESRA_CLIENT_ERROR_STORE_BUSY);
    EXPECT_TRUE(QFile::exists(admins));
    EXPECT_TRUE(Devices().empty());
    holder->Kill();
    ASSERT_TRUE(holder->Wait(30s));

    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 1), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_TRUE(QFile::exists(admins));
    EXPECT_FALSE(Tesra_Client_CheckUserExist("late"));
}

// Whose a recording is, as the operator is told: one tagged by another
// installation's account of this account's name is called so, also one
// tagged before accounts had identities (which goes by the name alone, as
// this account had it then); one this installation's earlier account of the
// name tagged is called that, and its own is neither.
TEST_F(AccountIdentity, AnotherInstallationsAccountOfTheSameNameIsCalledSo)
{
    LogIn("admin", "quast");
    ASSERT_FALSE(CLibSettings::InstallationId(true).isEmpty());
    const QString elsewhere = QStringLiteral("another installation's account of that name");
    RecordTag::Tag other;
    other.account = QStringLiteral("users/admin");
    other.machine = QStringLiteral("0123456789abcdef0123456789abcdef");
    other.host = QStringLiteral("elsewhere");
    other.installation = QStringLiteral("9f3e2c1a-0000-4000-8000-00000000abcd");
    EXPECT_TRUE(RecordTag::OwnerText(other).contains(elsewhere)) << RecordTag::OwnerText(other).toStdString();
    other.accountId = QStringLiteral("an-identity-of-there");
    EXPECT_TRUE(RecordTag::OwnerText(other).contains(elsewhere)) << RecordTag::OwnerText(other).toStdString();

    RecordTag::Tag here;
    here.account = QStringLiteral("users/admin");
    here.machine = RecordTag::MachineName();
    here.installation = CLibSettings::InstallationId(false);
    EXPECT_FALSE(RecordTag::OwnerText(here).contains(QStringLiteral("of that name")))
        << RecordTag::OwnerText(here).toStdString();
    here.accountId = QStringLiteral("a-former-identity");
    EXPECT_TRUE(RecordTag::OwnerText(here).contains(QStringLiteral("an earlier account of that name")))
        << RecordTag::OwnerText(here).toStdString();
}

// A disk that cannot hold some characters in a folder name (exFAT and FAT
// refuse : ? " < > | *): a name with one of them is refused with its own
// answer, by an add and by a rename, and nothing is stored, since its folder
// could never be made.
TEST_F(AccountIdentityOnExfat, OnADiskRefusingSomeCharactersNoNameHoldsThem)
{
    LogIn("admin", "quast");
    for (const char *name : { "op:1", "op?", "a\"b", "a<b", "a>b", "a|b", "a*b" }) {
        EXPECT_EQ(Tesra_Client_AddUser(name, "pw", kOperator), TESRA_CLIENT_ERROR_USER_NAME_INVALID) << name;
        EXPECT_FALSE(Tesra_Client_CheckUserExist(name)) << name;
    }
    ASSERT_GT(Tesra_Client_AddUser("bob", "pb", kOperator), 0);
    EXPECT_EQ(Tesra_Client_EditUser("bob", "bo:b", "", kOperator), TESRA_CLIENT_ERROR_USER_NAME_INVALID);
    LogIn("bob", "pb");
}
