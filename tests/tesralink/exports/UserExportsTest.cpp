#include "CExportsFixture.h"

#include <QDir>

#include <chrono>
#include <cstring>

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
