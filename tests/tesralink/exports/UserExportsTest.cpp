#include "CExportsFixture.h"
#include "TestPaths.h"
#include "stores/CUserInfoManager.h"
#include "util/DevicePassword.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct UserExports : CExportsFixture
{
    static Tesra_UserInfo LoggedIn()
    {
        Tesra_UserInfo user;
        EXPECT_EQ(Tesra_Client_GetLoginedUser(&user), 1);
        return user;
    }

    void SetUp() override
    {
        CExportsFixture::SetUp();
        events.SetReaction([this](const TestEvent &e) {
            if (e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_FOR_OPERATOR && e.v[3] != 0) {
                std::lock_guard<std::mutex> lock(toldMutex);
                told.emplace_back(reinterpret_cast<const char *>(e.v[3]));
            }
        });
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        events.SetReaction(nullptr);
    }
    // The texts of the events (7, 1) told since the last call.
    std::vector<std::string> Told()
    {
        std::lock_guard<std::mutex> lock(toldMutex);
        return std::exchange(told, {});
    }
    std::mutex toldMutex;
    std::vector<std::string> told;
};

} // namespace

TEST_F(UserExports, LocalLogInAndItsRefusals)
{
    EXPECT_EQ(LoggedIn().Name[0], 0);
    EXPECT_EQ(Tesra_Client_UserLogin("nobody", "x", 0, nullptr), TESRA_CLIENT_ERROR_USER_NOTEXIST);
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "wrong", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 2, nullptr), TESRA_CLIENT_ERROR_NOT_SUPPORT);
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 7, nullptr), 0);
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 1, nullptr), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(LoggedIn().Name[0], 0);

    LogIn("admin", "quast");
    const Tesra_UserInfo admin = LoggedIn();
    EXPECT_EQ(Name(admin.Name), "admin");
    EXPECT_EQ(admin.AccountType, 0);
    EXPECT_EQ(admin.Type, 0);
    EXPECT_TRUE(QDir(home.FilePath(QStringLiteral("data/users/admin"))).exists());
    EXPECT_EQ(Tesra_Client_GetUserPower(15), 1);
    EXPECT_EQ(Tesra_Client_GetUserPower(31), 0);

    // The same user again: nothing loads a second time.
    events.Clear();
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), 1);
    // Grace for the end (3, 21) of a second load, were one started.
    EXPECT_FALSE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, 200ms));
    // A wrong password leaves the logged-in user as he was.
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "nope", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(Name(LoggedIn().Name), "admin");
}

TEST_F(UserExports, UsersAreAddedEditedAndRemoved)
{
    LogIn("admin", "quast");
    const int ann = Tesra_Client_AddUser("ann", "pa", TESRA_RIGHT_MONITOR);
    const int bob = Tesra_Client_AddUser("bob", "pb", TESRA_RIGHT_MONITOR | TESRA_RIGHT_CLIENT_CONFIG);
    ASSERT_GT(ann, 0);
    ASSERT_GT(bob, ann);
    EXPECT_EQ(Tesra_Client_AddUser("ann", "x", 0), TESRA_CLIENT_ERROR_USER_NAMEHASEXIST);
    EXPECT_EQ(Tesra_Client_AddUser(nullptr, "x", 0), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_TRUE(Tesra_Client_CheckUserExist("ann"));
    EXPECT_FALSE(Tesra_Client_CheckUserExist("carl"));

    int seen = 0;
    Tesra_UserInfo user;
    for (int r = Tesra_Client_GetFirstUser(&user); r == 1; r = Tesra_Client_GetNextUser(&user)) {
        ++seen;
        if (user.ID == ann) {
            EXPECT_EQ(Name(user.Password), "") << "no password is handed out";
            EXPECT_EQ(user.Type, 1);
            EXPECT_EQ(user.Right, TESRA_RIGHT_MONITOR);
        }
    }
    EXPECT_EQ(seen, 3);

    EXPECT_EQ(Tesra_Client_EditUser("ann", "ann", "new", TESRA_RIGHT_PLAYBACK), 1);
    EXPECT_EQ(Tesra_Client_EditUser("ann", "bob", "new", 0), TESRA_CLIENT_ERROR_USER_NAMEHASEXIST);
    EXPECT_EQ(Tesra_Client_EditUser("carl", "carl", "x", 0), TESRA_CLIENT_ERROR_USER_NOTEXIST);
    EXPECT_EQ(Tesra_Client_UserLogin("ann", "pa", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);

    LogIn("ann", "new");
    EXPECT_EQ(Tesra_Client_GetUserPower(1), 1);
    EXPECT_EQ(Tesra_Client_GetUserPower(0), 0);
    // Without the client-configuration right no user changes.
    EXPECT_EQ(Tesra_Client_AddUser("carl", "x", 0), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_EQ(Tesra_Client_EditUser("ann", "ann", "y", 65535), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_EQ(Tesra_Client_RemoveUser("bob"), TESRA_CLIENT_ERROR_NO_RIGHT);

    LogIn("bob", "pb");
    EXPECT_EQ(Tesra_Client_RemoveUser("bob"), TESRA_CLIENT_ERROR_USER_LOGGED_IN);
    EXPECT_EQ(Tesra_Client_RemoveUser("carl"), TESRA_CLIENT_ERROR_USER_NOTEXIST);
    ASSERT_TRUE(QDir(home.FilePath(QStringLiteral("data/users/ann"))).exists());
    EXPECT_EQ(Tesra_Client_RemoveUser("ann"), 1);
    EXPECT_FALSE(QDir(home.FilePath(QStringLiteral("data/users/ann"))).exists());
    EXPECT_FALSE(Tesra_Client_CheckUserExist("ann"));

    Restart();
    EXPECT_FALSE(Tesra_Client_CheckUserExist("ann"));
    EXPECT_TRUE(Tesra_Client_CheckUserExist("bob"));
}

TEST_F(UserExports, TheLastAdministratorStays)
{
    LogIn("admin", "quast");
    // admin alone can manage users: he keeps that right.
    EXPECT_EQ(Tesra_Client_EditUser("admin", "admin", "quast", TESRA_RIGHT_MONITOR), TESRA_CLIENT_ERROR_LAST_ADMIN);
    ASSERT_GT(Tesra_Client_AddUser("deputy", "d", TESRA_RIGHT_CLIENT_CONFIG), 0);
    EXPECT_EQ(Tesra_Client_EditUser("admin", "admin", "quast", TESRA_RIGHT_MONITOR), 1);
    LogIn("deputy", "d");
    EXPECT_EQ(Tesra_Client_EditUser("deputy", "deputy", "d", 0), TESRA_CLIENT_ERROR_LAST_ADMIN);
    EXPECT_EQ(Tesra_Client_RemoveUser("admin"), 1);
    EXPECT_EQ(Tesra_Client_RemoveUser("deputy"), TESRA_CLIENT_ERROR_USER_LOGGED_IN);
}

// Two administrators, each in a program of his own (the main program and the
// record program), take the right over the users from each other at the same
// moment, each also giving the other a new password (whose hash takes a
// while): one edit is made, the other is refused, and one of them keeps the
// right.
TEST_F(UserExports, TwoProgramsTakingTheRightFromEachOtherLeaveOneAdministrator)
{
    LogIn("admin", "quast");
    const int administrator = TESRA_RIGHT_MONITOR | TESRA_RIGHT_CLIENT_CONFIG;
    ASSERT_GT(Tesra_Client_AddUser("ada", "pa", administrator), 0);
    ASSERT_GT(Tesra_Client_AddUser("bo", "pb", administrator), 0);
    // ada and bo alone can manage the users.
    ASSERT_EQ(Tesra_Client_EditUser("admin", "admin", "", TESRA_RIGHT_MONITOR), 1);
    const QString start = home.FilePath(QStringLiteral("start"));
    const QString host = TestPaths::BuildFile(USER_EDIT_HOST_PATH);
    const QString cut = QString::number(TESRA_RIGHT_MONITOR);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(::mkfifo(QFile::encodeName(start).constData(), 0600), 0);
        CChildProgram ada;
        CChildProgram bo;
        ASSERT_TRUE(ada.Start(host, { "0", "ada", "pa", start, "bo", "pb-new", cut }));
        ASSERT_TRUE(bo.Start(host, { "1", "bo", "pb", start, "ada", "pa-new", cut }));
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (CChildProgram *program : { &ada, &bo }) {
            while (program->Output().find("ready") == std::string::npos && std::chrono::steady_clock::now() < deadline
                && !program->Wait(20ms)) { }
            ASSERT_NE(program->Output().find("ready"), std::string::npos) << program->Errors();
        }
        // Opening the FIFO starts both at once; it stays open until both are done.
        const int go = ::open(QFile::encodeName(start).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(go, 0);
        int adaStatus = -1;
        int boStatus = -1;
        const bool adaEnded = ada.Wait(60s, &adaStatus);
        const bool boEnded = bo.Wait(60s, &boStatus);
        ::close(go);
        ASSERT_TRUE(adaEnded && boEnded) << ada.Errors() << bo.Errors();
        EXPECT_TRUE(WIFEXITED(adaStatus) && WEXITSTATUS(adaStatus) == 0) << ada.Errors();
        EXPECT_TRUE(WIFEXITED(boStatus) && WEXITSTATUS(boStatus) == 0) << bo.Errors();
        ASSERT_TRUE(QFile::remove(start));
        int adaResult = 0;
        int boResult = 0;
        ASSERT_EQ(std::sscanf(ada.Output().c_str(), "ready\nresult %d", &adaResult), 1) << ada.Output();
        ASSERT_EQ(std::sscanf(bo.Output().c_str(), "ready\nresult %d", &boResult), 1) << bo.Output();

        // The loser is told he would leave nobody to manage the users, or,
        // when his call came after the other's edit, that he no longer may.
        const std::set<int> refusals { TESRA_CLIENT_ERROR_LAST_ADMIN, TESRA_CLIENT_ERROR_NO_RIGHT };
        ASSERT_TRUE((adaResult == 1 && refusals.count(boResult)) || (boResult == 1 && refusals.count(adaResult)))
            << "ada " << adaResult << ", bo " << boResult;
        const char *keeper = adaResult == 1 ? "ada" : "bo";
        std::vector<std::string> holders;
        Tesra_UserInfo user;
        for (int r = Tesra_Client_GetFirstUser(&user); r == 1; r = Tesra_Client_GetNextUser(&user)) {
            if (user.Right & TESRA_RIGHT_CLIENT_CONFIG)
                holders.push_back(user.Name);
        }
        EXPECT_EQ(holders, std::vector<std::string>({ keeper }));
        // Only the edit that was made changed a password.
        const auto users = CUserInfoManager::Instance();
        EXPECT_EQ(users->checkUserPassword("ada", adaResult == 1 ? "pa" : "pa-new"), 1);
        EXPECT_EQ(users->checkUserPassword("bo", boResult == 1 ? "pb" : "pb-new"), 1);

        // Both are administrators with their passwords again.
        for (const auto &account : { std::make_pair("ada", "pa"), std::make_pair("bo", "pb") }) {
            ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Password=?, Right=? WHERE Name=?"),
                { QString::fromLatin1(hashUserPassword(account.second)), administrator,
                    QString::fromLatin1(account.first) }));
        }
    }
}

// Another process of the installation changes and removes accounts while
// this one runs: every later log-in here reads the accounts as they are now.
TEST_F(UserExports, ALogInReadsTheAccountsAsAnotherProcessLeftThem)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("op", "old-pw", TESRA_RIGHT_MONITOR), 0);
    ASSERT_GT(Tesra_Client_AddUser("ann", "ann-pw", TESRA_RIGHT_MONITOR | TESRA_RIGHT_CLIENT_CONFIG), 0);
    ASSERT_GT(Tesra_Client_AddUser("gone", "gone-pw", TESRA_RIGHT_MONITOR), 0);
    LogIn("gone", "gone-pw");
    LogIn("admin", "quast");

    ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Password=? WHERE Name='op'"),
        { QString::fromLatin1(hashUserPassword("new-pw")) }));
    ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Right=1 WHERE Name='ann'")));
    ASSERT_TRUE(OtherProcess(QStringLiteral("DELETE FROM Users WHERE Name='gone'")));
    ASSERT_TRUE(QDir(home.FilePath(QStringLiteral("data/users/gone"))).removeRecursively());

    EXPECT_EQ(Tesra_Client_UserLogin("op", "old-pw", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(Tesra_Client_UserLogin("gone", "gone-pw", 0, nullptr), TESRA_CLIENT_ERROR_USER_NOTEXIST);
    EXPECT_FALSE(Tesra_Client_CheckUserExist("gone"));
    EXPECT_FALSE(QDir(home.FilePath(QStringLiteral("data/users/gone"))).exists());
    int listed = 0;
    Tesra_UserInfo user;
    for (int r = Tesra_Client_GetFirstUser(&user); r == 1; r = Tesra_Client_GetNextUser(&user))
        ++listed;
    EXPECT_EQ(listed, 3) << "admin, op and ann";
    EXPECT_EQ(Name(LoggedIn().Name), "admin");
    LogIn("op", "new-pw");
    LogIn("ann", "ann-pw");
    EXPECT_EQ(Tesra_Client_GetUserPower(8), 0);
    EXPECT_EQ(Tesra_Client_AddUser("late", "x", 65535), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_FALSE(Tesra_Client_CheckUserExist("late"));
}

// A session is held to what becomes of its account, at its next guarded
// call at the latest, and the host is told: rights cut here or elsewhere,
// the account given another password or removed elsewhere.
TEST_F(UserExports, ASessionIsHeldToTheChangesOfItsAccount)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("deputy", "d", TESRA_RIGHT_MONITOR | TESRA_RIGHT_CLIENT_CONFIG), 0);
    ASSERT_GT(Tesra_Client_AddUser("op", "op-pw", TESRA_RIGHT_MONITOR | TESRA_RIGHT_DEVICE_MANAGE), 0);

    // The session takes its own right over the users away.
    LogIn("deputy", "d");
    EXPECT_EQ(Tesra_Client_EditUser("deputy", "deputy", "", TESRA_RIGHT_MONITOR), 1);
    EXPECT_EQ(Tesra_Client_GetUserPower(8), 0);
    EXPECT_EQ(Tesra_Client_AddUser("late", "x", 65535), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_EQ(Tesra_Client_GetUserPower(0), 1);

    // Cut elsewhere.
    LogIn("op", "op-pw");
    Told();
    ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Right=1 WHERE Name='op'")));
    EXPECT_EQ(
        Tesra_Client_AddDeviceByIP("127.0.0.9", 34567, "admin", "", 0, "Cam", 0, 0, 2, 1), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_EQ(Tesra_Client_GetUserPower(4), 0);
    EXPECT_EQ(Tesra_Client_GetUserPower(0), 1);
    std::vector<std::string> texts = Told();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("rights of the account \"op\""), std::string::npos) << texts[0];

    // Another password elsewhere: the session has no rights until a log-in
    // with the new one, which takes the account as it is.
    ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Password=?, Right=3 WHERE Name='op'"),
        { QString::fromLatin1(hashUserPassword("other-pw")) }));
    EXPECT_EQ(Tesra_Client_GetUserPower(0), 0);
    EXPECT_EQ(Tesra_Client_GetUserPower(1), 0);
    texts = Told();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("password of the account \"op\""), std::string::npos) << texts[0];
    EXPECT_EQ(Tesra_Client_UserLogin("op", "op-pw", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(Tesra_Client_UserLogin("op", "other-pw", 0, nullptr), 1);
    EXPECT_EQ(Tesra_Client_GetUserPower(1), 1);

    // Removed elsewhere.
    Told();
    ASSERT_TRUE(OtherProcess(QStringLiteral("DELETE FROM Users WHERE Name='op'")));
    EXPECT_EQ(LoggedIn().Right, 0);
    EXPECT_EQ(Tesra_Client_GetUserPower(0), 0);
    texts = Told();
    ASSERT_EQ(texts.size(), 1u) << "told once";
    EXPECT_NE(texts[0].find("\"op\" was removed"), std::string::npos) << texts[0];
}

// A password is kept whole or refused: the user record holds 63 bytes, so a
// longer one is refused with its own error, never cut.
TEST_F(UserExports, APasswordTooLongIsRefusedNeverCut)
{
    LogIn("admin", "quast");
    const std::string longest(TESRA_USER_PASSWORD_MAX, 'p');
    const std::string tooLong = std::string(70, 'q');
    // A multi-byte character that would end past the limit counts whole.
    const std::string wide = std::string(TESRA_USER_PASSWORD_MAX - 1, 'w') + "\xc3\xa9";
    EXPECT_EQ(Tesra_Client_AddUser("cut", tooLong.c_str(), TESRA_RIGHT_MONITOR), TESRA_CLIENT_ERROR_PASSWORD_TOO_LONG);
    EXPECT_EQ(Tesra_Client_AddUser("cut", wide.c_str(), TESRA_RIGHT_MONITOR), TESRA_CLIENT_ERROR_PASSWORD_TOO_LONG);
    EXPECT_FALSE(Tesra_Client_CheckUserExist("cut"));
    ASSERT_GT(Tesra_Client_AddUser("whole", longest.c_str(), TESRA_RIGHT_MONITOR | TESRA_RIGHT_CLIENT_CONFIG), 0);
    EXPECT_EQ(Tesra_Client_EditUser("admin", "admin", tooLong.c_str(), 65535), TESRA_CLIENT_ERROR_PASSWORD_TOO_LONG);
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), 1) << "the password stays as it was";

    LogIn("whole", longest.c_str());
    EXPECT_EQ(Tesra_Client_UserLogin("whole", longest.substr(0, 62).c_str(), 0, nullptr),
        TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    // One that an earlier version cut to 63 bytes opens with what was given.
    EXPECT_EQ(Tesra_Client_UserLogin("whole", (longest + "zzzzzzz").c_str(), 0, nullptr), 1);
}

// An account that may configure the client logs in with a password only: one
// added with an empty password and every right, as the users page's "+" adds
// it, is refused and told why until an administrator gives it a password;
// and a session opened without a password never holds that right, also when
// it is granted elsewhere meanwhile.
TEST_F(UserExports, AnAccountThatMayConfigureTheClientLogsInWithAPasswordOnly)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("operator", "", 0xFFFF), 0);
    ASSERT_GT(Tesra_Client_AddUser("viewer", "", TESRA_RIGHT_MONITOR), 0);
    Told();
    EXPECT_EQ(Tesra_Client_UserLogin("operator", "", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(Name(LoggedIn().Name), "admin");
    std::vector<std::string> texts = Told();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"operator\" may configure the client but has no password"), std::string::npos)
        << texts[0];
    EXPECT_EQ(texts[0].find("built-in"), std::string::npos) << "the administrator has a password: " << texts[0];

    LogIn("viewer", "");
    ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Right=65535 WHERE Name='viewer'")));
    EXPECT_EQ(Tesra_Client_GetUserPower(8), 0);
    EXPECT_EQ(Tesra_Client_GetUserPower(4), 1);
    EXPECT_EQ(Tesra_Client_AddUser("late", "x", TESRA_RIGHT_MONITOR), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_FALSE(Tesra_Client_CheckUserExist("late"));

    LogIn("admin", "quast");
    ASSERT_EQ(Tesra_Client_EditUser("operator", "operator", "op-pw", 0xFFFF), 1);
    LogIn("operator", "op-pw");
    EXPECT_EQ(Tesra_Client_GetUserPower(8), 1);
}

// Where no account that may configure the client has a password (an earlier
// version let "+" make one and the administrator lose the right), such a
// log-in is still refused, and the built-in administrator gets every right and
// the built-in password again, as the first run makes him: the way in, whose
// password Vistrel has him change at once. Made anew where he was removed.
TEST_F(UserExports, WithoutAnAdministratorWithAPasswordTheBuiltInOneIsTheWayIn)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("operator", "", 0xFFFF), 0);
    ASSERT_EQ(Tesra_Client_EditUser("admin", "admin", "own-pw", 0xFFFF), 1);
    ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Right=1 WHERE Name='admin'")));
    Told();
    EXPECT_EQ(Tesra_Client_UserLogin("operator", "", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    std::vector<std::string> texts = Told();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("built-in administrator \"admin\" has every right and the built-in password again"),
        std::string::npos)
        << texts[0];
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "own-pw", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), 1);
    EXPECT_EQ(Tesra_Client_GetUserPower(8), 1);

    // Once one of them has a password, nothing is given again.
    ASSERT_EQ(Tesra_Client_EditUser("admin", "admin", "new-pw", 0xFFFF), 1);
    Told();
    EXPECT_EQ(Tesra_Client_UserLogin("operator", "", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    texts = Told();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find("built-in"), std::string::npos) << texts[0];
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "new-pw", 0, nullptr), 1);

    ASSERT_TRUE(OtherProcess(QStringLiteral("DELETE FROM Users WHERE Name='admin'")));
    EXPECT_EQ(Tesra_Client_UserLogin("operator", "", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), 1);
    Tesra_UserInfo admin = LoggedIn();
    EXPECT_EQ(admin.Type, 0);
    EXPECT_EQ(admin.Right, 65535);
}

// Another program cuts the caller's right while his change is under way (its
// password hashed, users.db not yet taken for it): the right is checked again
// inside the write, so the change is refused and nothing of it is written.
TEST_F(UserExports, AChangeWhoseCallerLosesTheRightMeanwhileIsRefused)
{
    LogIn("admin", "quast");
    const int administrator = TESRA_RIGHT_MONITOR | TESRA_RIGHT_CLIENT_CONFIG;
    ASSERT_GT(Tesra_Client_AddUser("deputy", "d", administrator), 0);
    ASSERT_GT(Tesra_Client_AddUser("op", "op-pw", TESRA_RIGHT_MONITOR), 0);
    LogIn("deputy", "d");
    const auto users = CUserInfoManager::Instance();
    const struct
    {
        const char *what;
        std::function<int()> change;
        std::function<bool()> unchanged;
    } cases[] = {
        { "an account with every right", [] { return Tesra_Client_AddUser("late", "late-pw", 0xFFFF); },
            [] { return !Tesra_Client_CheckUserExist("late"); } },
        { "the administrator's password", [] { return Tesra_Client_EditUser("admin", "admin", "taken-over", 0xFFFF); },
            [&] { return users->readAllUsers() && users->checkUserPassword("admin", "quast") == 1; } },
        { "another account removed", [] { return Tesra_Client_RemoveUser("op"); },
            [] { return Tesra_Client_CheckUserExist("op"); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The other program's transaction lets this one read users.db (so the
        // check at the call passes) but not write it until the cut is
        // committed, a moment later.
        auto holder = HoldUsers(
            { "--immediate", "--sql", "UPDATE Users SET Right=1 WHERE Name='deputy'", "--for-ms", "1500", "--commit" });
        ASSERT_TRUE(holder);
        EXPECT_EQ(c.change(), TESRA_CLIENT_ERROR_NO_RIGHT);
        EXPECT_TRUE(holder->Wait(30s));
        EXPECT_TRUE(c.unchanged());
        ASSERT_TRUE(OtherProcess(QStringLiteral("UPDATE Users SET Right=? WHERE Name='deputy'"), { administrator }));
    }
}

// Another program holds users.db for a write of its own past the library's
// wait: a change of users answers -49, whatever it is, and nothing changes.
TEST_F(UserExports, AChangeThatCannotTakeUsersDbAnswersBusy)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("op", "op-pw", TESRA_RIGHT_MONITOR), 0);
    auto holder = HoldUsers({ "--immediate" });
    ASSERT_TRUE(holder);
    EXPECT_EQ(Tesra_Client_AddUser("late", "x", TESRA_RIGHT_MONITOR), TESRA_CLIENT_ERROR_STORE_BUSY);
    EXPECT_EQ(Tesra_Client_EditUser("op", "op", "new-pw", 3), TESRA_CLIENT_ERROR_STORE_BUSY);
    EXPECT_EQ(Tesra_Client_RemoveUser("op"), TESRA_CLIENT_ERROR_STORE_BUSY);
    holder->Kill();
    ASSERT_TRUE(holder->Wait(30s));
    EXPECT_FALSE(Tesra_Client_CheckUserExist("late"));
    EXPECT_EQ(Tesra_Client_UserLogin("op", "op-pw", 0, nullptr), 1);
    EXPECT_EQ(Tesra_Client_GetUserPower(1), 0) << "the rights stay as they were";
}

// A user name is kept whole or refused, as a password is: longer than the
// record holds, it would be stored cut and never log in.
TEST_F(UserExports, ANameTooLongIsRefusedNeverCut)
{
    LogIn("admin", "quast");
    const std::string longest(63, 'n');
    const std::string tooLong(70, 'n');
    // A multi-byte character that would end past the limit counts whole.
    const std::string wide = std::string(62, 'w') + "\xc3\xa9";
    EXPECT_EQ(Tesra_Client_AddUser(tooLong.c_str(), "pw", TESRA_RIGHT_MONITOR), TESRA_CLIENT_ERROR_USER_NAME_INVALID);
    EXPECT_EQ(Tesra_Client_AddUser(wide.c_str(), "pw", TESRA_RIGHT_MONITOR), TESRA_CLIENT_ERROR_USER_NAME_INVALID);
    EXPECT_FALSE(Tesra_Client_CheckUserExist(longest.c_str()));
    EXPECT_FALSE(Tesra_Client_CheckUserExist(std::string(62, 'w').c_str()));
    ASSERT_GT(Tesra_Client_AddUser(longest.c_str(), "pw", TESRA_RIGHT_MONITOR), 0);
    EXPECT_EQ(Tesra_Client_EditUser(longest.c_str(), tooLong.c_str(), "", TESRA_RIGHT_MONITOR),
        TESRA_CLIENT_ERROR_USER_NAME_INVALID);
    EXPECT_TRUE(Tesra_Client_CheckUserExist(longest.c_str()));
    LogIn(longest.c_str(), "pw");
}
