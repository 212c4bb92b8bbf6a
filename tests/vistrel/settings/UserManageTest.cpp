// The users page, its tiles and the rights dialog against the real library.
#include "CNoLinkDisk.h"
#include "SettingsTestSupport.h"
#include "TestPaths.h"
#include "app/CFuncWidgetManager.h"
#include "core/RecordText.h"
#include "settings/CBackupWidget.h"
#include "settings/CBatchUpgradeWidget.h"
#include "settings/CUserAuthorityWidget.h"
#include "settings/CUserInfoWidget.h"
#include "settings/CUserListWidget.h"
#include "settings/CUserManageWidget.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// Drives the users page, its tiles and the rights dialog through their own buttons and edits, then
// checks the outcome in the widgets, the toast text and the client library's user list. Helpers
// turn library records and tiles into plain lists, so a test can hold what the page shows against
// what the library keeps. UserManageTest owns one page at a time; users that must be on it from
// the start are added to the library before ShowPage builds it. A derived fixture puts the users'
// folder on a disk blind to letter case before the same setup runs.
struct LibraryUser
{
    QString name;
    QString password;
    int type = 0;
    int right = 0;
};

// Walks the library's list until a call returns zero or less. The order is the library's own and
// the tests index by it: the administrator is at 0, the first added user at 1.
QList<LibraryUser> LibraryUsers()
{
    QList<LibraryUser> users;
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    // One record serves the whole walk, so each user is copied out before the next call fills it
    // again.
    for (int more = Tesra_Client_GetFirstUser(&user); more > 0; more = Tesra_Client_GetNextUser(&user)) {
        users.append({ RecordText::text(user.Name, sizeof user.Name),
            RecordText::text(user.Password, sizeof user.Password), user.Type, user.Right });
    }
    return users;
}

// Whether the library logs the user in with this password (no page can read
// one back); the administrator is logged in again afterwards.
bool AcceptsPassword(const char *name, const char *password)
{
    const bool accepted = Tesra_Client_UserLogin(name, password, 0, nullptr) == 1;
    // EXPECT and not ASSERT, which returns without a value and would not compile in a function
    // returning bool.
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), 1);
    return accepted;
}

// Takes the names from the edits in tile order, so text typed but not yet confirmed counts as the
// name.
QStringList Names(const QList<CUserInfoWidget *> &tiles)
{
    QStringList names;
    for (CUserInfoWidget *tile : tiles)
        names.append(tile->nameEdit()->text());
    return names;
}

// Builds a record in memory only, for feeding the rights dialog without a user in the library.
// Fields not passed stay zero.
Tesra_UserInfo Record(int id, const char *name, int type, int right)
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    user.ID = id;
    RecordText::copy(user.Name, sizeof user.Name, QByteArray(name));
    user.Type = type;
    user.Right = right;
    return user;
}

class UserManageTest : public SettingsTest
{
protected:
    void TearDown() override
    {
        // The page goes first, so no tile outlives what the base class set up.
        page.reset();
        SettingsTest::TearDown();
    }

    // The returned list belongs to the page and dies with it. The assignment builds the new page
    // before it destroys an old one, so a test that wants a fresh page resets the old one first.
    CUserListWidget *ShowPage()
    {
        page = std::make_unique<CUserManageWidget>();
        page->resize(1100, 400);
        page->show();
        return page->userList();
    }
    // Finds a tile by what its name edit holds now: after a rename only the new name matches.
    CUserInfoWidget *Tile(const QString &name) const
    {
        for (CUserInfoWidget *tile : page->userList()->tiles()) {
            if (tile->nameEdit()->text() == name)
                return tile;
        }
        // ADD_FAILURE marks the test as failed but does not stop it, hence the null return and the
        // ASSERT_NE in tests that go on to use the tile at length.
        ADD_FAILURE() << "no tile " << name.toStdString();
        return nullptr;
    }
    // Reads the message and puts "-" in its place, so a later "-" means that nothing was shown
    // since. Without this an old message could pass for a new one.
    static QString Toast()
    {
        const QString text = ToastText();
        showFancyMessage(QStringLiteral("-"));
        return text;
    }

    std::unique_ptr<CUserManageWidget> page;
};

} // namespace

TEST_F(UserManageTest, AddsNumberedOperatorsReusesFreedNamesAndHidesAddAtFiveTiles)
{
    CUserListWidget *list = ShowPage();
    ASSERT_EQ(Names(list->tiles()), QStringList({ "admin" }));
    CUserInfoWidget *admin = list->tiles().first();
    EXPECT_TRUE(admin->removeButton()->isHidden());
    EXPECT_FALSE(admin->nameEdit()->isEnabled());
    EXPECT_FALSE(admin->userButton()->isEnabled()) << "the administrator's rights are fixed";
    EXPECT_TRUE(admin->editButton()->isEnabled());
    EXPECT_FALSE(admin->currentUserTag()->isHidden()) << "the logged-in user's own tile";

    for (int i = 0; i < 3; ++i)
        list->addButton()->click();
    // The first name carries no number and counting starts at 2.
    EXPECT_EQ(Names(list->tiles()), QStringList({ "admin", "operator", "operator2", "operator3" }));
    const QList<LibraryUser> users = LibraryUsers();
    ASSERT_EQ(users.size(), 4);
    // Starts at 1 because index 0 is the administrator.
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(users[i].password.isEmpty());
        EXPECT_EQ(users[i].type, 1);
        EXPECT_EQ(users[i].right, 0xFFFF);
    }
    CUserInfoWidget *operator1 = Tile("operator");
    EXPECT_FALSE(operator1->removeButton()->isHidden());
    EXPECT_TRUE(operator1->currentUserTag()->isHidden());
    EXPECT_TRUE(operator1->userButton()->isEnabled());

    // No question: the tile goes at once, and its name is free again.
    operator1->removeButton()->click();
    EXPECT_EQ(list->tileCount(), 3);
    EXPECT_EQ(Names(list->tiles()), QStringList({ "admin", "operator2", "operator3" }));
    list->addButton()->click();
    // The freed plain name is taken before a fourth number is tried, but the new tile goes to the
    // end and not to the old place.
    EXPECT_EQ(Names(list->tiles()), QStringList({ "admin", "operator2", "operator3", "operator" }));

    list->addButton()->click();
    EXPECT_EQ(list->tileCount(), 5);
    EXPECT_TRUE(list->addButton()->isHidden());
    Tile("operator2")->removeButton()->click();
    // Back at four tiles, the button returns without the page being rebuilt.
    EXPECT_FALSE(list->addButton()->isHidden());

    // A database of more than five users shows them all, without the add button.
    list->addButton()->click();
    // The sixth user goes straight into the library, as the page offers no button at five tiles.
    ASSERT_GT(Tesra_Client_AddUser("extra", "", 0xFFFF), 0);
    // Destroys the tiles too, so list and every tile pointer taken so far are dead until ShowPage
    // gives a new list.
    page.reset();
    list = ShowPage();
    EXPECT_EQ(list->tileCount(), 6);
    EXPECT_TRUE(list->addButton()->isHidden());
}

// One tile goes through all the rules in turn, and each step starts from the fields and the edit
// mode the step before it left.
TEST_F(UserManageTest, NameAndPasswordRulesOnTheTile)
{
    // Rights of 0x3 and not 0xFFFF, so that an edit which reset them to the full set would show
    // further down.
    ASSERT_GT(Tesra_Client_AddUser("operator", "", 0x3), 0);
    ASSERT_GT(Tesra_Client_AddUser("taken", "", 0xFFFF), 0);
    ShowPage();
    CUserInfoWidget *tile = Tile("operator");
    ASSERT_NE(tile, nullptr);
    QLineEdit *name = tile->nameEdit();
    EXPECT_TRUE(name->isReadOnly());

    // An empty password: edit mode shows the mark and enables OK at once.
    tile->editButton()->click();
    EXPECT_TRUE(tile->isEditing());
    EXPECT_FALSE(tile->confirmMark()->isHidden());
    // Two empty password fields count as equal. The mark and the OK button follow that comparison,
    // and both turn round once only one field is filled.
    EXPECT_TRUE(tile->okButton()->isEnabled());
    EXPECT_FALSE(name->isReadOnly());

    const QString refusedChars = QStringLiteral("User name can not contain <>.[ ] %\"\\ /|:*'?");
    const struct
    {
        const char *what;
        QString start;
        QString typed; // inserted at the end, as typing or pasting does
        QString field;
        QString toast;
    } cases[] = {
        { "63 bytes pass", QString(62, 'n'), "x", QString(62, 'n') + "x", "-" },
        { "a 64th byte", QString(63, 'n'), "x", QString(63, 'n'), "User name cannot be longer than 64 bits" },
        { "a trailing blank goes", "oper", " ", "oper", "-" },
        { "a pasted inner blank", "oper", "a b", "oper", refusedChars },
        { "a leading &", "", "&x", "", "user name an not begin with &" },
        { "a slash", "oper", "/", "oper", refusedChars },
        { "multi-byte text counts bytes", QString(31, QChar(0x00E9)), "ab", QString(31, QChar(0x00E9)),
            "User name cannot be longer than 64 bits" },
    };
    // Each row is a start text, an insertion, and the field and toast expected after it. In the
    // last row 31 letters of two bytes make 62, and "ab" would make 64, over the 63 that pass. The
    // whole insertion is dropped, though "a" alone would have fitted.
    for (const auto &c : cases) {
        name->setText(c.start);
        // Discards a message that setting the start text may have raised, so the toast read below
        // comes from the insertion.
        Toast();
        // Moves the cursor to the end with nothing selected; a selection would be replaced by the
        // insertion.
        name->end(false);
        name->insert(c.typed);
        EXPECT_EQ(name->text(), c.field) << c.what;
        EXPECT_EQ(Toast(), c.toast) << c.what;
    }

    // OK's refusals keep edit mode.
    name->clear();
    // Both password fields are still empty and therefore equal, so the button is enabled and the
    // click reaches the name check.
    tile->okButton()->click();
    EXPECT_EQ(Toast(), "Input username please!");
    EXPECT_TRUE(tile->isEditing());
    name->setText("operator");
    tile->passwordEdit()->setText("abc");
    EXPECT_FALSE(tile->okButton()->isEnabled());
    EXPECT_TRUE(tile->confirmMark()->isHidden());
    // Called directly because a click on the disabled button does nothing. The slot has to refuse
    // unequal passwords by itself.
    tile->onOK();
    EXPECT_EQ(Toast(), "Two input password inconsistency!");
    // 32 characters of two bytes each: more than the record holds, refused
    // rather than cut.
    const QString tooLong(32, QChar(0x00E9));
    // 32 times two bytes is 64, one over the limit. Both fields get the same text, so the length
    // is the only ground left for refusal.
    tile->passwordEdit()->setText(tooLong);
    tile->confirmEdit()->setText(tooLong);
    tile->okButton()->click();
    EXPECT_EQ(Toast(), "Password cannot be longer than 63 bytes");
    EXPECT_TRUE(tile->isEditing());

    // A taken name: the kept record comes back, editing goes on.
    name->setText("taken");
    tile->passwordEdit()->setText("secret");
    tile->confirmEdit()->setText("secret");
    tile->okButton()->click();
    EXPECT_EQ(Toast(), "the user was exist");
    // All three fields fall back, not just the name, so the next attempt has to fill in everything
    // again.
    EXPECT_EQ(name->text(), "operator");
    EXPECT_TRUE(tile->passwordEdit()->text().isEmpty());
    EXPECT_TRUE(tile->confirmEdit()->text().isEmpty());
    EXPECT_TRUE(tile->isEditing());

    // Success: name and password change, the limited rights stay.
    name->setText("renamed");
    tile->passwordEdit()->setText("secret");
    tile->confirmEdit()->setText("secret");
    tile->okButton()->click();
    EXPECT_FALSE(tile->isEditing());
    // The list must still hold three users: a rename changes the record in place and keeps its
    // position, so index 1 is still this user.
    QList<LibraryUser> users = LibraryUsers();
    ASSERT_EQ(users.size(), 3);
    EXPECT_EQ(users[1].name, "renamed");
    EXPECT_TRUE(users[1].password.isEmpty()) << "no password is read back";
    EXPECT_EQ(users[1].right, 0x3);
    // The record gives back an empty password even after one was set, so only a login can show
    // that "secret" arrived.
    EXPECT_TRUE(AcceptsPassword("renamed", "secret"));
    // A wrong password has to fail, or the check above would prove nothing.
    EXPECT_FALSE(AcceptsPassword("renamed", "operator"));

    // The user went behind the page's back: the library's -8 is shown.
    ASSERT_EQ(Tesra_Client_RemoveUser("renamed"), 1);
    // The removal went past the page, so the tile is still there and can be edited.
    tile->editButton()->click();
    EXPECT_TRUE(tile->passwordEdit()->text().isEmpty()) << "the stored password is never shown";
    tile->passwordEdit()->setText("secret");
    tile->confirmEdit()->setText("secret");
    tile->okButton()->click();
    EXPECT_EQ(Toast(), "User edit error!-8");
    // Unlike the refusals above, an error from the library ends edit mode. The name shown stays
    // the last one that was stored.
    EXPECT_FALSE(tile->isEditing());
    EXPECT_EQ(name->text(), "renamed");
}

// The dialog is fed records directly and its answer is caught from the signal, so no user and no
// page are involved.
TEST_F(UserManageTest, RightsDialogShowsTenBitsAndWritesOnlyThose)
{
    CUserAuthorityWidget dialog;
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CUserAuthorityDlg");
    QSignalSpy confirmed(&dialog, &CUserAuthorityWidget::setUserInfo);
    dialog.onShowUserAuthority(Record(7, "operator", 1, 0xFFFF));
    QStandardItemModel *model = dialog.model();
    ASSERT_EQ(model->rowCount(), 10);
    // Row n stands for bit n of the rights, from 0 to 9.
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(model->item(row, 0)->checkState(), Qt::Checked) << row;
    EXPECT_EQ(model->item(0, 0)->text(), "1");
    EXPECT_EQ(model->item(9, 1)->text(), "Record");
    dialog.okButton()->click();
    ASSERT_EQ(confirmed.count(), 1);
    // takeFirst empties the spy again, which lets the later count of zero speak for Cancel alone.
    Tesra_UserInfo out = confirmed.takeFirst().at(0).value<Tesra_UserInfo>();
    // 0xFFFF cut to its low ten bits is 0x3FF, that is 1023.
    EXPECT_EQ(out.Right, 1023) << "bits 10-15 go";
    EXPECT_EQ(out.ID, 7);
    EXPECT_EQ(RecordText::text(out.Name, sizeof out.Name), "operator");

    // Select All, then one row off: the box stays checked, OK writes the rows.
    dialog.onShowUserAuthority(Record(7, "operator", 1, 0x1));
    dialog.selectAllBox()->setChecked(true);
    model->item(2, 0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(dialog.selectAllBox()->isChecked());
    dialog.okButton()->click();
    // Select All sets ten bits, 1023, and unchecking row 2 takes away 4, leaving 1019. The rows
    // decide, not the box that is still checked.
    EXPECT_EQ(confirmed.takeFirst().at(0).value<Tesra_UserInfo>().Right, 1023 & ~4);

    // Cancel emits nothing.
    dialog.onShowUserAuthority(Record(7, "operator", 1, 0x1));
    model->item(5, 0)->setCheckState(Qt::Checked);
    dialog.cancelButton()->click();
    EXPECT_EQ(confirmed.count(), 0);

    // The administrator's record: shown, not editable.
    dialog.onShowUserAuthority(Record(1, "admin", 0, 0xFFFF));
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_FALSE(dialog.selectAllBox()->isEnabled());
    EXPECT_FALSE(dialog.table()->isEnabled());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
}

TEST_F(UserManageTest, RightsChosenOnATileReachTheLibrary)
{
    ASSERT_GT(Tesra_Client_AddUser("operator", "pw", 0xFFFF), 0);
    ShowPage();
    CUserInfoWidget *tile = Tile("operator");
    ASSERT_NE(tile, nullptr);
    // Set up before the click, because the dialog opens and is answered within it: the results are
    // read straight after the click.
    WhenShown<CUserAuthorityWidget>([](CUserAuthorityWidget *dialog) {
        dialog->model()->item(0, 0)->setCheckState(Qt::Unchecked);
        dialog->okButton()->click();
    });
    tile->userButton()->click();
    const QList<LibraryUser> users = LibraryUsers();
    ASSERT_EQ(users.size(), 2);
    // 0xFFFF becomes 1022: bit 0 was unchecked, and bits 10 to 15 are lost because the dialog
    // writes only its ten rows.
    EXPECT_EQ(users[1].right, 1022);
    EXPECT_TRUE(AcceptsPassword("operator", "pw")) << "a change of rights keeps the password";
    // The tile's own record has to follow the library, or the next dialog would open with the old
    // rights.
    EXPECT_EQ(tile->user().Right, 1022);
}

TEST_F(UserManageTest, AnOperatorCanNeitherEditNorAddNorRemoveUsers)
{
    ASSERT_GT(Tesra_Client_AddUser("operator", "op-pw", 0xFFFF), 0);
    ASSERT_GT(Tesra_Client_AddUser("other", "", 0xFFFF), 0);
    // Logged in before ShowPage, so the page is built with the operator as current user.
    ASSERT_EQ(facade->userLogin(QStringLiteral("operator"), QStringLiteral("op-pw"), 0, nullptr), 1);
    CUserListWidget *list = ShowPage();
    ASSERT_EQ(list->tileCount(), 3);
    // This holds for the operator's own tile as well: being the current user gives no right to
    // edit it.
    for (CUserInfoWidget *tile : list->tiles()) {
        EXPECT_FALSE(tile->editButton()->isEnabled());
        EXPECT_FALSE(tile->userButton()->isEnabled());
    }
    EXPECT_FALSE(Tile("operator")->currentUserTag()->isHidden());
    // The remove button is shown to an operator too; the refusal comes only when it is clicked.
    EXPECT_FALSE(Tile("other")->removeButton()->isHidden());

    Toast();
    list->addButton()->click();
    EXPECT_EQ(Toast(), "No Power!");
    Tile("other")->removeButton()->click();
    EXPECT_EQ(Toast(), "No Power!");
    EXPECT_EQ(list->tileCount(), 3);
    // Tiles and library are both counted, since a refusal that changed just one of them would
    // leave the two apart.
    EXPECT_EQ(LibraryUsers().size(), 3);
}

TEST_F(UserManageTest, TheFactoryMakesThePagesOfIds15And46And48)
{
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    // The caller owns what getPage returns.
    std::unique_ptr<QWidget> users(factory->getPage(15));
    std::unique_ptr<QWidget> backup(factory->getPage(46));
    std::unique_ptr<QWidget> upgrade(factory->getPage(48));
    // qobject_cast gives null for a page of another class and for no page at all, so one check
    // covers both.
    EXPECT_NE(qobject_cast<CUserManageWidget *>(users.get()), nullptr);
    EXPECT_NE(qobject_cast<CBackupWidget *>(backup.get()), nullptr);
    EXPECT_NE(qobject_cast<CBatchUpgradeWidget *>(upgrade.get()), nullptr);
    EXPECT_EQ(upgrade->objectName(), "MainWidget_CBatchUpgradeWidget");
    // The upgrade page is deleted before the shared models are released below, so it never
    // outlives them.
    upgrade.reset();
    CFuncWidgetManager::UnInstance();
    // The upgrade page made the shared device models.
    CModelManager::UnInstance();
}

// "+" keeps its quick add, every right and no password, but leaves no account
// that logs in without one: the library refuses it, and the new tile says it
// needs a password until one is set there, after which it logs in.
TEST_F(UserManageTest, AnAddedUserNeedsAPasswordToLogIn)
{
    CUserListWidget *list = ShowPage();
    list->addButton()->click();
    CUserInfoWidget *tile = Tile("operator");
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->passwordNote()->isHidden());
    EXPECT_TRUE(Tile("admin")->passwordNote()->isHidden());
    // The login is refused for the password and not for an unknown name, which shows that the
    // account itself exists.
    EXPECT_EQ(Tesra_Client_UserLogin("operator", "", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);

    tile->editButton()->click();
    tile->passwordEdit()->setText("op-pw");
    tile->confirmEdit()->setText("op-pw");
    tile->okButton()->click();
    EXPECT_FALSE(tile->isEditing());
    EXPECT_TRUE(tile->passwordNote()->isHidden());
    EXPECT_TRUE(AcceptsPassword("operator", "op-pw"));
}

namespace {

// The users page over a users' folder on a disk blind to letter case (exFAT),
// which takes "OPDEV" for "opdev"; in the default skin, to be looked at.
class UserManageOnCaseBlindDisk : public UserManageTest
{
protected:
    // Order matters here: the disk must be linked in as data/users before the base SetUp runs, so
    // that the users' folder is on it from the start.
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        // The disk is made and mounted through QProcess, which ThreadSanitizer cannot follow.
        GTEST_SKIP() << "QProcess under ThreadSanitizer";
#endif
        EnsureTestApplication();
        disk = std::make_unique<CNoLinkDisk>();
        // GTEST_SKIP returns from here with the base class not yet set up.
        if (!disk->Mounted())
            GTEST_SKIP() << "no exFAT disk: " << disk->Why().toStdString();
        // The link needs its parent folder to exist. Only data is made, because users itself has
        // to be the link.
        ASSERT_TRUE(QDir().mkpath(home.FilePath("data")));
        ASSERT_TRUE(QFile::link(disk->Path(), home.FilePath("data/users")));
        QFile::link(TestPaths::AppDir() + QStringLiteral("/skin"), home.FilePath("skin"));
        // Set before the base SetUp and not after it, so that a setup failing halfway is still
        // torn down.
        started = true;
        UserManageTest::SetUp();
        loadSkin();
        qApp->setStyleSheet(skinStyleSheet());
    }
    // googletest calls this after a skipped SetUp as well, and then there is nothing to undo.
    void TearDown() override
    {
        if (!started)
            return;
        UserManageTest::TearDown();
        // The style sheet belongs to the whole application and would otherwise stay on for the
        // tests that follow in the same process.
        qApp->setStyleSheet(QString());
        resetSkin();
    }

    // Released with the fixture object, after TearDown, so the disk stays mounted while the page
    // and the library are closed.
    std::unique_ptr<CNoLinkDisk> disk;
    bool started = false;
};

} // namespace

// A new name the disk takes for another user's is refused with -38, and the
// tile says why with that answer's own text; "the user was exist" stays for a
// user of that very name. The toast over the page is looked at as a picture.
TEST_F(UserManageOnCaseBlindDisk, ANameTheDiskTakesForAnothersShowsItsOwnText)
{
    ASSERT_GT(Tesra_Client_AddUser("opdev", "pw", TESRA_RIGHT_MONITOR), 0);
    ASSERT_GT(Tesra_Client_AddUser("bob", "pb", TESRA_RIGHT_MONITOR), 0);
    ShowPage();
    CUserInfoWidget *tile = Tile("bob");
    ASSERT_NE(tile, nullptr);
    // Each attempt also carries the new password "pb2", so the login at the end can tell whether a
    // refused rename wrote anything.
    const auto rename = [tile](const QString &name) {
        tile->editButton()->click();
        tile->nameEdit()->setText(name);
        tile->passwordEdit()->setText("pb2");
        tile->confirmEdit()->setText("pb2");
        tile->okButton()->click();
    };
    rename("OPDEV");
    // ToastText and not Toast, which would replace the message with "-" before the picture is
    // taken.
    const QString text = ToastText();
    EXPECT_EQ(text, CGlobalLogic::errorText(TESRA_CLIENT_ERROR_USER_NAMEHASEXIST));
    EXPECT_TRUE(text.contains("letter case")) << text.toStdString();
    EXPECT_EQ(tile->nameEdit()->text(), "bob");
    EXPECT_TRUE(tile->isEditing());

    // The page with the toast over it (at full opacity, past its fade-in),
    // as the operator sees them.
    FancyMessageBox *toast = FancyMessageBox::instance();
    toast->setOpacity(1.0);
    // Grabbed apart from the page, since grabbing a widget renders only that widget and its
    // children.
    const QImage message = toast->grab().toImage();
    QImage shot = page->grab().toImage();
    QPoint at = page->mapFromGlobal(toast->mapToGlobal(QPoint(0, 0)));
    // If the toast does not lie wholly within the page, it is drawn centred, 20 pixels above the
    // lower edge, so the picture always shows it.
    if (!shot.rect().contains(QRect(at, message.size())))
        at = QPoint((shot.width() - message.width()) / 2, shot.height() - message.height() - 20);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&shot);
        painter.drawImage(at, message);
    }
    const QString file = TestPaths::BuildFile("tests/vistrel/shots/users_page_name_of_another_on_disk.png");
    // save does not create missing folders.
    QDir().mkpath(QFileInfo(file).path());
    EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();

    // The refusal left the tile in edit mode; cancelling lets rename begin with its edit click
    // again.
    tile->onCancel();
    Toast();
    rename("opdev");
    EXPECT_EQ(Toast(), "the user was exist");
    // The old password still works, so neither refused rename stored "pb2".
    EXPECT_TRUE(AcceptsPassword("bob", "pb"));
}
