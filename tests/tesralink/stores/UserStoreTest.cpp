/*
 * Checks the store of users from its first creation through adding, renaming, checking passwords
 * and deleting. Most tests change the store, then call Restart, which drops the manager and reads
 * the file again, to tell what was saved from what was only in memory. Results are numbers:
 * insertUser gives the new ID or 0, updateUser gives 1 or a negative reason, and checkUserPassword
 * gives 1, -7 for a wrong password or -8 for an unknown name. Each user's folder bears his name,
 * which is why names are restricted and why deletion touches the disk.
 */
#include "StoreFixture.h"
#include "platform/CIniFile.h"
#include "platform/CPasswordHash.h"
#include "stores/CUserInfoManager.h"
#include "util/DevicePassword.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

struct UserStore : StoreTest
{
    QString DbFile() const { return home.FilePath("data/users/users.db"); }
    // The store as the library has it: made and read by CDataCenter.
    static std::shared_ptr<CUserInfoManager> Users()
    {
        CDataCenter::Instance();
        return CUserInfoManager::Instance();
    }

    // Starts from User, so Type is 1, and replaces its full rights with the given ones.
    static Tesra_UserInfo NewUser(const QByteArray &name, const QByteArray &password, int right = 3)
    {
        Tesra_UserInfo user = User(name);
        copyTextField(user.Password, sizeof(user.Password), password);
        user.Right = right;
        return user;
    }
    // A new store on the same file, as in the next run of the program.
    static void Restart()
    {
        // Only the user store is dropped; the data center stays, so the rows are read here by an
        // explicit call.
        CUserInfoManager::UnInstance();
        ASSERT_TRUE(Users()->readAllUsers());
    }
    static void Touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

} // namespace

TEST_F(UserStore, FirstRunCreatesTheAdministrator)
{
    // Shows that the folder and the database come from the call below and not from the fixture.
    ASSERT_FALSE(QDir(home.FilePath("data")).exists());
    CDataCenter::Instance();
    const auto schema = Rows(DbFile(), "SELECT sql FROM sqlite_master WHERE name='Users'");
    ASSERT_EQ(schema.size(), 1);
    // SQLite keeps the column list as it was written, so even a changed space in the statement
    // fails here. The text matters because existing files carry it.
    EXPECT_EQ(schema[0][0],
        "CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL "
        "UNIQUE,Password VARCHAR(64),Type INTEGER NOT NULL,Right INTEGER NOT NULL)");
    const auto rows = Rows(DbFile(), "SELECT ID, Name, Password, Type, Right FROM Users");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], "admin");
    EXPECT_TRUE(rows[0][2].startsWith("pbkdf2-sha256$")) << rows[0][2].toStdString();
    // 0 marks the administrator; the users these tests add have 1.
    EXPECT_EQ(rows[0][3], "0");
    EXPECT_EQ(rows[0][4], "65535");
    const auto admin = CDataCenter::Instance()->GetUserByName("admin");
    ASSERT_NE(admin, nullptr);
    EXPECT_STREQ(admin->Password, "") << "no password is read back";
    EXPECT_EQ(Users()->checkUserPassword("admin", "quast"), 1);
    EXPECT_EQ(admin->Type, 0);
    EXPECT_EQ(admin->AccountType, 0);

    // A later run adds no second administrator, also once "admin" is gone.
    ASSERT_TRUE(Users()->deleteUserByName("admin"));
    Restart();
    EXPECT_EQ(Users()->userCount(), 0);
    EXPECT_TRUE(Rows(DbFile(), "SELECT * FROM Users").isEmpty());
}

TEST_F(UserStore, AHashOfFewerRoundsIsMadeAgainAtTheNextLogIn)
{
    CDataCenter::Instance();
    // A row as the former default of 210,000 rounds wrote it.
    const QString weak = QString::fromLatin1(CPasswordHash::Make("operator-pw", 210000));
    ASSERT_FALSE(weak.isEmpty());
    // Written past the manager, which would hash with the current number of rounds. The Restart
    // below makes the manager see the row.
    Rows(DbFile(), QStringLiteral("UPDATE Users SET Password='%1' WHERE Name='admin'").arg(weak));
    Restart();
    // Reads the file anew at each call, so it shows what is saved and not what the manager holds.
    const auto stored = [this] { return Rows(DbFile(), "SELECT Password FROM Users WHERE Name='admin'")[0][0]; };

    EXPECT_EQ(Users()->checkUserPassword("admin", "wrong"), -7);
    EXPECT_EQ(stored(), weak) << "a failed log-in changes nothing";
    EXPECT_EQ(Users()->checkUserPassword("admin", "operator-pw"), 1);
    const QString rehashed = stored();
    // The row goes from 210000 to 600000 rounds. That needs the plain password, so it can happen
    // only in a check that succeeds.
    EXPECT_TRUE(rehashed.startsWith(QStringLiteral("pbkdf2-sha256$600000$"))) << rehashed.toStdString();
    EXPECT_EQ(Users()->checkUserPassword("admin", "operator-pw"), 1);
    EXPECT_EQ(stored(), rehashed) << "a current hash stays";
    Restart();
    EXPECT_EQ(Users()->checkUserPassword("admin", "operator-pw"), 1);
    EXPECT_EQ(Users()->checkUserPassword("admin", "wrong"), -7);
}

TEST_F(UserStore, TheDefaultPasswordIsASetting)
{
    // The setting must be in place before the first call of Users(), since that call creates the
    // administrator.
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetString("Security/DefaultAdminPassword", "s3cret"));
    ASSERT_NE(Users()->getUserByName("admin"), nullptr);
    EXPECT_EQ(Users()->checkUserPassword("admin", "s3cret"), 1);
    // The setting makes only the first administrator.
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetString("Security/DefaultAdminPassword", "other"));
    Restart();
    EXPECT_EQ(Users()->checkUserPassword("admin", "s3cret"), 1);
}

TEST_F(UserStore, UsersRoundTrip)
{
    const QByteArray longPassword(40, 'p');
    // The quote mark would break a statement put together from plain text, and the Ü takes two
    // bytes in UTF-8, so the name tests both quoting and encoding.
    Tesra_UserInfo user = NewUser("O'Brien Überwacher", longPassword, 0x2F);
    // The given ID is ignored: the administrator has 1, so the database hands out 2.
    user.ID = 77;
    user.AccountType = 1;
    const int id = Users()->insertUser(&user);
    ASSERT_EQ(id, 2);
    EXPECT_EQ(user.ID, 77) << "the caller's record is not changed";
    EXPECT_EQ(Users()->insertUser(&user), 0) << "a name in use";

    const auto rows = Rows(DbFile(), "SELECT Name, Password, Type, Right FROM Users WHERE ID=2");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], QString::fromUtf8("O'Brien Überwacher"));
    EXPECT_TRUE(rows[0][1].startsWith("pbkdf2-sha256$"));
    EXPECT_EQ(rows[0][2], "1");
    EXPECT_EQ(rows[0][3], QString::number(0x2F));

    Restart();
    const auto back = Users()->getUserByName("O'Brien Überwacher");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ID, 2);
    EXPECT_STREQ(back->Password, "") << "a password never comes back";
    // AccountType was 1 in the inserted record, but the table has no column for it, so it is 0
    // after reading.
    EXPECT_EQ(back->AccountType, 0);
    EXPECT_EQ(back->Right, 0x2F);
    EXPECT_EQ(Users()->checkUserPassword("O'Brien Überwacher", longPassword), 1);
    EXPECT_EQ(Users()->checkUserPassword("O'Brien Überwacher", "x"), -7);
    EXPECT_EQ(Users()->checkUserPassword("nobody", "x"), -8);
    // 0x2F is 101111 in binary and contains all four bits of 0x0F, so the whole of what was asked
    // for comes back.
    EXPECT_EQ(Users()->checkUserRight("O'Brien Überwacher", 0x0F), 0x0F);
    EXPECT_EQ(Users()->getUserByName("o'brien überwacher"), nullptr) << "names compare byte for byte";

    // The manager remembers the position between these calls: getFirstUser starts at ID 1,
    // getNextUser gives ID 2 and then null at the end.
    ASSERT_EQ(Users()->getFirstUser()->ID, 1);
    EXPECT_EQ(Users()->getNextUser()->ID, 2);
    EXPECT_EQ(Users()->getNextUser(), nullptr);
}

TEST_F(UserStore, Renames)
{
    Tesra_UserInfo a = NewUser("anna", "pa");
    Tesra_UserInfo b = NewUser("bert", "pb");
    const int idA = Users()->insertUser(&a);
    const int idB = Users()->insertUser(&b);
    ASSERT_GT(idB, idA);

    Tesra_UserInfo change = NewUser("bert", "new", 1);
    // The name belongs to the other user, so the answer is -2 and nothing of the change is
    // applied; the old name and the old password still hold below.
    EXPECT_EQ(Users()->updateUser(idA, &change), -2);
    EXPECT_STREQ(Users()->getUserById(idA)->Name, "anna");
    EXPECT_EQ(Users()->checkUserPassword("anna", "pa"), 1);

    change = NewUser("anna", "new", 1);
    // The search for a name in use must leave out the user being changed, or nobody could change
    // his password while keeping his name.
    EXPECT_EQ(Users()->updateUser(idA, &change), 1) << "renaming a user to his own name";
    change = NewUser("anne", "newer", 7);
    EXPECT_EQ(Users()->updateUser(idA, &change), 1);
    Tesra_UserInfo ghost = NewUser("zed", "z");
    // The name is valid and free here, so -1 can only be about the ID.
    EXPECT_EQ(Users()->updateUser(999, &ghost), -1) << "no user has the id";
    Restart();
    const auto renamed = Users()->getUserById(idA);
    ASSERT_NE(renamed, nullptr);
    EXPECT_STREQ(renamed->Name, "anne");
    EXPECT_EQ(Users()->checkUserPassword("anne", "newer"), 1);
    // An empty password keeps the user's own.
    change = NewUser("anne", "", 3);
    // Name and rights are still taken from the record; only the password is left alone. The same
    // check after Restart shows that the saved hash was kept too.
    EXPECT_EQ(Users()->updateUser(idA, &change), 1);
    EXPECT_EQ(Users()->checkUserPassword("anne", "newer"), 1);
    Restart();
    EXPECT_EQ(Users()->checkUserPassword("anne", "newer"), 1);
    EXPECT_EQ(Users()->getUserById(idA)->Right, 3);
    // This record was fetched before the rights changed from 7 to 3. It keeps its values through
    // the update and the restart, so a caller's copy is a snapshot and must be fetched again to
    // see changes.
    EXPECT_EQ(renamed->Right, 7);
    EXPECT_EQ(renamed->Type, 1);
}

TEST_F(UserStore, NamesThatAreNoFolderNamesAreRefused)
{
    // The name becomes a folder under data/users, so separators of either kind, a leading dot, two
    // dots in a row, control characters and the empty name are refused, by insertUser with 0 and
    // by updateUser with -1.
    for (const QByteArray &name : { QByteArray("../../etc"), QByteArray("a/b"), QByteArray("a\\b"), QByteArray(".x"),
             QByteArray("x..y"), QByteArray("bell\a"), QByteArray("") }) {
        Tesra_UserInfo user = NewUser(name, "pw");
        EXPECT_EQ(Users()->insertUser(&user), 0) << name.constData();
        EXPECT_EQ(Users()->updateUser(1, &user), -1) << name.constData();
    }
    // ID 1 was the target of each refused update and must still have its name.
    EXPECT_STREQ(Users()->getUserById(1)->Name, "admin");
}

TEST_F(UserStore, DeletingAUserRemovesOnlyHisFolder)
{
    Tesra_UserInfo a = NewUser("anna", "pa");
    Tesra_UserInfo b = NewUser("bert", "pb");
    ASSERT_GT(Users()->insertUser(&a), 0);
    ASSERT_GT(Users()->insertUser(&b), 0);
    const QString annaDir = home.FilePath("data/users/anna");
    ASSERT_TRUE(QDir().mkpath(annaDir + "/pictures/2024"));
    Touch(annaDir + "/config.ini");
    // Directory listings in Qt leave out hidden files unless asked for them; one left behind would
    // keep the folder from being removed.
    Touch(annaDir + "/.hidden");
    Touch(annaDir + "/pictures/2024/a.jpg");
    ASSERT_TRUE(QDir().mkpath(home.FilePath("data/users/bert")));
    // The name of the other user's file shows that his data stays when the first user goes.
    Touch(home.FilePath("data/users/bert/devices.db"));
    // A link inside the folder must not lead the removal outside it.
    ASSERT_TRUE(QDir().mkpath(home.FilePath("outside")));
    Touch(home.FilePath("outside/precious"));
    ASSERT_TRUE(QFile::link(home.FilePath("outside"), annaDir + "/link"));

    ASSERT_TRUE(Users()->deleteUserByName("anna"));
    EXPECT_FALSE(QFile::exists(annaDir));
    EXPECT_EQ(Users()->getUserByName("anna"), nullptr);
    EXPECT_TRUE(QFile::exists(home.FilePath("data/users/bert/devices.db")));
    EXPECT_TRUE(QFile::exists(home.FilePath("outside/precious")));
    EXPECT_TRUE(Rows(DbFile(), "SELECT * FROM Users WHERE Name='anna'").isEmpty());

    // A user whose folder is a link: only the link goes.
    ASSERT_TRUE(QFile::link(home.FilePath("outside"), home.FilePath("data/users/bert2")));
    Tesra_UserInfo c = NewUser("bert2", "pc");
    ASSERT_GT(Users()->insertUser(&c), 0);
    ASSERT_TRUE(Users()->deleteUserByName("bert2"));
    EXPECT_TRUE(QFile::exists(home.FilePath("outside/precious")));

    // A user without a folder is deleted all the same.
    ASSERT_TRUE(Users()->deleteUserByName("bert"));
    EXPECT_EQ(Users()->getUserByName("bert"), nullptr);
    EXPECT_FALSE(QFile::exists(home.FilePath("data/users/bert")));
}
