// The device user manager page and its dialogs in the configuration window,
// against the recording stand-in: the user list (54) as the window hands it
// over, the commands 55 to 61 the dialogs send (their bytes compared with
// records built field by field), the answers served from another thread and
// relayed by the window, and the security questions page (75).
#include "ConfigFrameTestSupport.h"

#include "core/CMainIni.h"

#include "devconfig/maintenance/CUserManagerAddGroup.h"
#include "devconfig/maintenance/CUserManagerAddUser.h"
#include "devconfig/maintenance/CUserManagerConfig.h"
#include "devconfig/maintenance/CUserManagerDeleteGroup.h"
#include "devconfig/maintenance/CUserManagerModifyPassword.h"
#include "devconfig/maintenance/CUserManagerModifyUser.h"
#include "devconfig/maintenance/CUserManagerSafeQuestion.h"
#include "devconfig/maintenance/UserManagerRecords.h"
#include "setvane_records.h"
#include "ui/CMessageBox.h"
#include "ui/WhenShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

// The page's layouts are the configuration library's.
static_assert(offsetof(_USER_MANAGE_INFO, GroupCount) == SETVANE_UM_GROUP_COUNT_OFFSET, "group count");
// The tests read and write these records by raw offset, so a field that moves must stop the build
// here rather than shift the bytes that are compared.
static_assert(offsetof(_USER_MANAGE_INFO, Groups) == SETVANE_UM_GROUPS_OFFSET, "groups");
static_assert(offsetof(_USER_MANAGE_INFO, UserCount) == SETVANE_UM_USER_COUNT_OFFSET, "user count");
static_assert(offsetof(_USER_MANAGE_INFO, Users) == SETVANE_UM_USERS_OFFSET, "users");
// The size is checked as well as the offsets, because a change after the last checked field would
// move none of them.
static_assert(sizeof(_USER_MANAGE_INFO) == SETVANE_USER_MANAGE_SIZE, "user list");
static_assert(sizeof(_USER_INFO) == SETVANE_USER_INFO_SIZE, "user");
static_assert(offsetof(_USER_INFO, Name) == SETVANE_USER_NAME_OFFSET, "user name");
static_assert(offsetof(_USER_INFO, Password) == SETVANE_USER_PASSWORD_OFFSET, "user password");
static_assert(offsetof(_USER_INFO, Reserved) == SETVANE_USER_RESERVED_OFFSET, "reserved byte");
static_assert(sizeof(_USER_GROUP_INFO) == SETVANE_USER_GROUP_SIZE, "group");
static_assert(offsetof(_USER_GROUP_INFO, Name) == SETVANE_GROUP_NAME_OFFSET, "group name");
static_assert(sizeof(_CONF_MODIFYUSER) == SETVANE_MODIFY_USER_SIZE, "modify user");
static_assert(sizeof(_CONF_MODIFYGROUP) == SETVANE_MODIFY_GROUP_SIZE, "modify group");
static_assert(sizeof(_CONF_MODIFY_PSW) == SETVANE_MODIFY_PASSWORD_SIZE, "modify password");
static_assert(offsetof(_CONF_MODIFY_PSW, NewPassword) == SETVANE_PSW_NEW_OFFSET, "new password");
static_assert(sizeof(SAFE_QUESTION_INFO) == SETVANE_SAFE_QUESTION_SIZE, "security questions");
static_assert(offsetof(SAFE_QUESTION_INFO, Answer2) == SETVANE_SQ_ANSWER2_OFFSET, "answer 2");
static_assert(offsetof(SAFE_QUESTION_INFO, PhoneNumber) == SETVANE_SQ_PHONE_OFFSET, "phone number");

namespace {

// Describes one user for userList. It holds only pointers, so the texts have to live until
// userList has copied them. The reserved byte can be set to check that it is sent back unchanged.
struct UserSpec
{
    const char *name;
    const char *group;
    std::vector<const char *> authorities;
    uint8_t reserved = 0;
};

struct GroupSpec
{
    const char *name;
    std::vector<const char *> authorities;
    const char *memo = "";
};

// A user list with the device's authorities, groups and users.
std::unique_ptr<_USER_MANAGE_INFO> userList(const std::vector<const char *> &authorities,
    const std::vector<GroupSpec> &groups, const std::vector<UserSpec> &users)
{
    auto info = std::make_unique<_USER_MANAGE_INFO>();
    // Tests compare whole entries byte by byte, so everything that is not filled in below has to
    // be zero.
    std::memset(info.get(), 0, sizeof(_USER_MANAGE_INFO));
    // Copies at most USER_NAME_BYTES - 1 characters into a field that is already zero, so the last
    // byte stays as the terminator even for a text that is too long.
    auto put = [](char *field, const char *text) { std::strncpy(field, text, USER_NAME_BYTES - 1); };
    // The counts come from the lists given, and every entry is copied, so callers have to pass no
    // more entries than the arrays hold. Tests that need a count which does not match the contents
    // overwrite it afterwards.
    info->AuthorityCount = int32_t(authorities.size());
    for (size_t i = 0; i < authorities.size(); ++i)
        put(info->Authorities[i], authorities[i]);
    info->GroupCount = int32_t(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        put(info->Groups[g].Name, groups[g].name);
        put(info->Groups[g].Memo, groups[g].memo);
        info->Groups[g].AuthorityCount = int32_t(groups[g].authorities.size());
        for (size_t k = 0; k < groups[g].authorities.size(); ++k)
            put(info->Groups[g].Authorities[k], groups[g].authorities[k]);
    }
    info->UserCount = int32_t(users.size());
    for (size_t u = 0; u < users.size(); ++u) {
        put(info->Users[u].Name, users[u].name);
        put(info->Users[u].GroupName, users[u].group);
        info->Users[u].Reserved = users[u].reserved;
        info->Users[u].AuthorityCount = int32_t(users[u].authorities.size());
        for (size_t k = 0; k < users[u].authorities.size(); ++k)
            put(info->Users[u].Authorities[k], users[u].authorities[k]);
    }
    return info;
}

QByteArray bytesOf(const void *data, size_t size)
{
    // Makes a copy, so the result stays valid after the record it came from is changed or freed.
    return QByteArray(static_cast<const char *>(data), qsizetype(size));
}

// Several tests rely on the details here. The "user" group names its authorities in another order
// than the device does, "default" stands between "admin" and "op1" so that hiding it shifts the
// rows, and "op1" carries reserved byte 7. "Vendor_Extra" is a key the page has no text for.
std::unique_ptr<_USER_MANAGE_INFO> standardList()
{
    return userList({ "Account", "Monitor_01", "Replay_01", "Vendor_Extra" },
        { { "admin", { "Account", "Monitor_01", "Replay_01" }, "Administrators" },
            { "user", { "Replay_01", "Monitor_01", "Vendor_Extra" }, "Operators" } },
        { { "admin", "admin", { "Account", "Monitor_01", "Replay_01" }, 1 }, { "default", "user", { "Monitor_01" } },
            { "op1", "user", { "Replay_01", "Vendor_Extra" }, 7 } });
}

class UserManagerTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    void TearDown() override
    {
        // Answers are served from another thread. It has to finish before the base fixture takes
        // down what those answers are delivered to.
        CExportRecorder::WaitServed();
        ConfigFrameTest::TearDown();
    }

    // An IP camera (its channel may be bound) logged in as `loginUser`,
    // bound at `channel`, with ability byte 177 as given, and its page shown
    // with the list answered.
    void open(const _USER_MANAGE_INFO &list, int channel = -1, bool safeQuestions = false,
        const char *loginUser = "admin", bool resetCodes = false)
    {
        // The device is registered, then given the login name and registered again with it. The
        // name field is cleared first, so nothing of a longer name can remain behind a shorter
        // one.
        Tesra_DeviceInfo info = device(int(kLogin), 2, 0, 1);
        std::memset(info.UserName, 0, sizeof info.UserName);
        std::strncpy(info.UserName, loginUser, sizeof info.UserName - 1);
        CExportRecorder::AddDevice(info);
        pick(kLogin, channel);
        // Abilities are off except the two asked for: byte 177 for the security questions and byte
        // 200 for the reset codes. They are answered before the page is opened.
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        ability[177] = safeQuestions ? 1 : 0;
        ability[200] = resetCodes ? 1 : 0;
        ASSERT_TRUE(answerLast(0, ability));
        // From the panel, so that the page is shown anew and reads its list.
        window->onReturnMainPanel();
        window->onFunctionSelected(36);
        page = qobject_cast<CUserManagerConfig *>(window->pageOf(36));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
        // Hands over the whole list as the answer to command 54. The page must be enabled
        // afterwards, so a test that calls open starts with a filled table.
        ASSERT_TRUE(answerLast(54, bytesOf(&list, sizeof list)));
        ASSERT_TRUE(page->isEnabled());
    }

    // The item has to exist, so tests check the row count with an ASSERT before they read a cell.
    QString cell(int row, int column) const { return page->model()->item(row, column)->text(); }

    // The body of the last save of a command; empty when none.
    static QByteArray lastSave(int cmd)
    {
        const std::vector<ExportCall> all = saves();
        // Searches from the newest save back, because one test may send the same command several
        // times, and saves of other commands may lie in between.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->args.at(2) == cmd)
                return QByteArray(reinterpret_cast<const char *>(it->bytes.data()), qsizetype(it->bytes.size()));
        }
        return QByteArray();
    }
    static int countOf(int cmd, const std::vector<ExportCall> &calls)
    {
        int n = 0;
        for (const ExportCall &c : calls)
            n += c.args.at(2) == cmd ? 1 : 0;
        return n;
    }

    // The device's answer to a command, served from another thread through
    // the window's relay.
    void serveResult(int cmd, int result) { CExportRecorder::Serve("Tesra_Client_SetDeviceConfig", cmd, {}, result); }
    void waitAnswers()
    {
        // First the serving thread has to end, then the event loop has to run, since the answers
        // reach the page through queued events. The second pass handles what the first one left in
        // the queue.
        CExportRecorder::WaitServed();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static constexpr long kLogin = 9;
    CUserManagerConfig *page = nullptr;
};

TEST_F(UserManagerTest, DefaultIsHiddenWhileAChannelIsBoundAndRowsStayNumbered)
{
    const auto list = standardList();
    // With channel 0 bound, "default" gets no row. "op1" is entry 2 of the list but stands in row
    // 1 and is numbered 2, so the row number must not be used as an index into the list.
    open(*list, 0);
    ASSERT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(1, 0), "2");
    EXPECT_EQ(cell(1, 1), "op1");
    EXPECT_EQ(cell(1, 2), "user");
    EXPECT_EQ(page->model()->item(1, 0)->data(Qt::ToolTipRole).toString(), "op1");
    EXPECT_EQ(page->model()->item(1, 0)->data(Qt::StatusTipRole).toString(), "user");

    open(*list, -1);
    ASSERT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(cell(1, 1), "default");
    EXPECT_EQ(cell(2, 0), "3");

    // Another device's or channel's answer, or another command, changes nothing.
    const auto other = userList({}, {}, { { "x", "y", {} } });
    // Each call differs from what the page waits for in one respect: the login, the channel or the
    // command. The data pointer is null, so the page also has to turn the answer away before it
    // looks at any list.
    page->onUpdateConfig(54, kLogin + 1, -1, nullptr, 1);
    page->onUpdateConfig(54, kLogin, 3, nullptr, 1);
    page->onUpdateConfig(62, kLogin, -1, nullptr, 1);
    EXPECT_EQ(page->model()->rowCount(), 3);
}

TEST_F(UserManagerTest, SecurityButtonFollowsAbilityAdminAndTheLoginUsersRight)
{
    const auto withAdmin = standardList();
    // There is no "admin" here, so the right of the user logged in decides. "keeper" has "Account"
    // as the second authority, which means the search has to go past the first one.
    const auto withoutAdmin = userList({ "Account" }, { { "user", { "Account" } } },
        { { "keeper", "user", { "Monitor_01", "Account" } }, { "viewer", "user", { "Monitor_01" } } });
    struct Row
    {
        bool ability;
        const _USER_MANAGE_INFO *list;
        const char *login;
        bool shown;
    };
    // The button needs the ability in every case. If the list has an "admin", only that login sees
    // it; if not, the login has to be listed and hold "Account". "stranger" is in neither list and
    // gets no button.
    const Row rows[] = {
        { false, withAdmin.get(), "admin", false },
        { false, withoutAdmin.get(), "keeper", false },
        { true, withAdmin.get(), "admin", true },
        { true, withAdmin.get(), "op1", false }, // "admin" listed: only "admin" logged in
        { true, withoutAdmin.get(), "keeper", true }, // holds "Account"
        { true, withoutAdmin.get(), "viewer", false },
        { true, withoutAdmin.get(), "stranger", false },
    };
    for (const Row &row : rows) {
        open(*row.list, -1, row.ability, row.login);
        // isHidden tells whether the button itself was hidden, whatever the state of its parents,
        // so the check does not depend on the window being on screen.
        EXPECT_EQ(!page->safeQuestionButton()->isHidden(), row.shown) << row.ability << " " << row.login;
    }
}

TEST_F(UserManagerTest, UserAndGroupLimitsRefuseAtFiftyNineAndFortyNine)
{
    auto list = standardList();
    // One count on each side of the limit: with 58 users the dialog still opens, with 59 the page
    // shows the message instead.
    for (int count : { 58, 59 }) {
        list->UserCount = count;
        // The first three entries come from standardList, so the names made up here start at index
        // 3.
        for (int i = 3; i < count; ++i)
            std::snprintf(list->Users[i].Name, USER_NAME_BYTES, "u%d", i);
        open(*list);
        // Empties the message left by an earlier step, so the text checked below must come from
        // this call.
        FancyMessageBox::instance()->slot_message(QString());
        bool opened = false;
        // Has to be set up before onAddUser. The dialog is modal, so onAddUser does not return
        // until this callback has closed it.
        WhenShown<CUserManagerAddUser>([&](CUserManagerAddUser *dialog) {
            opened = true;
            dialog->reject();
        });
        page->onAddUser();
        if (count == 58) {
            EXPECT_TRUE(opened);
        } else {
            EXPECT_EQ(toast(), CUserManagerConfig::tr("The number of users isn't more than 60 !"));
            EXPECT_FALSE(opened);
            QTest::qWait(20);
        }
    }
    for (int count : { 48, 49 }) {
        // The list still has 59 users from the loop above. The group dialog opening at 48 shows
        // that the user limit does not block adding groups.
        list->GroupCount = count;
        open(*list);
        FancyMessageBox::instance()->slot_message(QString());
        bool opened = false;
        WhenShown<CUserManagerAddGroup>([&](CUserManagerAddGroup *dialog) {
            opened = true;
            dialog->reject();
        });
        page->onAddGroup();
        if (count == 48) {
            EXPECT_TRUE(opened);
        } else {
            EXPECT_EQ(toast(), CUserManagerConfig::tr("The number of groups isn't more than 50 !"));
            EXPECT_FALSE(opened);
            QTest::qWait(20);
        }
    }
}

TEST_F(UserManagerTest, DeletingAUserSendsItsStoredEntryAndReReadsOnlyOnSuccess)
{
    const auto list = standardList();
    open(*list, 0); // "default" hidden: row 1 is op1, entry 2

    page->onDeleteUser();
    EXPECT_EQ(toast(), CUserManagerConfig::tr("Please Select One User!"));
    page->table()->selectRow(0);
    page->onDeleteUser();
    EXPECT_EQ(toast(), CUserManagerConfig::tr("Admin are not allowed to delete!"));
    page->table()->selectRow(1);
    // Button 1 of the question is No and button 0 is Yes. As with the other dialogs, the click has
    // to be arranged before the call that opens the box.
    WhenShown<CMessageBox>([](CMessageBox *box) { box->buttons().at(1)->click(); });
    page->onDeleteUser();
    EXPECT_EQ(countOf(60, saves()), 0) << "answered No";

    // The answer is prepared before the delete is sent. Each serveResult covers the next command
    // 60, so the second attempt below needs its own.
    serveResult(60, -1008);
    WhenShown<CMessageBox>([](CMessageBox *box) { box->buttons().at(0)->click(); });
    page->onDeleteUser();
    ASSERT_EQ(countOf(60, saves()), 1);
    // Row 1 must lead to Users[2], past the hidden "default". Comparing the whole entry shows that
    // its authorities and reserved byte 7 are sent too, not just the name.
    EXPECT_EQ(lastSave(60), bytesOf(&list->Users[2], sizeof(_USER_INFO)));
    // Counted before the answer is delivered, so a re-read, command 62, wrongly sent after the
    // failure would show up as a difference.
    const int readsBefore = countOf(62, reads());
    waitAnswers();
    EXPECT_EQ(toast(), CUserManagerConfig::tr("Delete User Failed!"));
    EXPECT_EQ(countOf(62, reads()), readsBefore);

    serveResult(60, 1);
    WhenShown<CMessageBox>([](CMessageBox *box) { box->buttons().at(0)->click(); });
    // No row is selected again. The selection has to survive the failed delete for this second
    // attempt to find "op1".
    page->onDeleteUser();
    waitAnswers();
    EXPECT_EQ(toast(), CUserManagerConfig::tr("Delete User Success!"));
    ASSERT_EQ(countOf(62, reads()), readsBefore + 1);

    // The re-read's answer replaces the table and hands its buffer back.
    const auto after = userList({ "Account" }, { { "admin", { "Account" } } }, { { "admin", "admin", { "Account" } } });
    ASSERT_TRUE(answerLast(62, bytesOf(after.get(), sizeof(_USER_MANAGE_INFO))));
    EXPECT_EQ(page->model()->rowCount(), 1);
    // Counts the requests whose buffers are still out. Zero means that the deletes and the re-read
    // have all been given back.
    EXPECT_EQ(page->requestsOut(), 0);
}

TEST_F(UserManagerTest, GroupDialogModesTicksAndTheBytesItSends)
{
    const auto list = standardList();
    open(*list);
    CUserManagerAddGroup *dialog = page->groupDialog();

    // Command 56 puts the dialog in its add mode: no group to choose, an empty name, and every
    // authority the device knows ticked.
    ASSERT_EQ(dialog->initData(kLogin, -1, 56, reinterpret_cast<const char *>(list.get()), page->authorityNames()), 1);
    EXPECT_TRUE(dialog->groupCombo()->isHidden());
    EXPECT_TRUE(dialog->nameEdit()->text().isEmpty());
    ASSERT_EQ(dialog->model()->rowCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(dialog->model()->item(k, 0)->checkState(), Qt::Checked) << k;
    // A key the table does not know shows as the device names it.
    EXPECT_EQ(dialog->model()->item(3, 1)->text(), "Vendor_Extra");

    // Command 58 puts the same dialog in its modify mode, so everything the add mode left behind
    // has to be replaced.
    ASSERT_EQ(dialog->initData(kLogin, -1, 58, reinterpret_cast<const char *>(list.get()), page->authorityNames()), 1);
    EXPECT_EQ(dialog->okButton()->text(), CUserManagerAddGroup::tr("Modify"));
    dialog->groupCombo()->setCurrentIndex(1);
    EXPECT_EQ(dialog->nameEdit()->text(), "user");
    EXPECT_EQ(dialog->memoEdit()->text(), "Operators");
    // Rows follow the device's order, Account, Monitor_01, Replay_01, Vendor_Extra, and not the
    // group's own. The group lacks only "Account", so row 0 alone is clear.
    const std::vector<Qt::CheckState> expected = { Qt::Unchecked, Qt::Checked, Qt::Checked, Qt::Checked };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(dialog->model()->item(k, 0)->checkState(), expected[size_t(k)]) << k;

    // Renamed, one authority dropped: the old name from the list, the new
    // one as typed, the ticked names in table order.
    dialog->nameEdit()->setText("staff");
    dialog->model()->item(2, 0)->setCheckState(Qt::Unchecked);
    dialog->onbtnOK();
    // The old name takes the first 32 bytes and a group record follows. Its count is at 32, memo
    // at 36, new name at 32 + 36 = 68 and authorities from 32 + 68 = 100, 32 bytes each. Row 2,
    // Replay_01, was cleared, so two names remain and move up without a gap.
    const QByteArray want = RecordBuilder(int(sizeof(_CONF_MODIFYGROUP)))
                                .text(0, "user", 32)
                                .i32(32, 2)
                                .text(36, "Operators", 32)
                                .text(68, "staff", 32)
                                .text(100, "Monitor_01", 32)
                                .text(132, "Vendor_Extra", 32)
                                .bytes();
    EXPECT_EQ(changedOffsets(want, lastSave(58)), std::vector<int> {});

    // With every tick gone there is nothing to grant. The dialog has to refuse before it sends, so
    // the number of saves must not move.
    dialog->onIsSelectAll(Qt::Unchecked);
    const size_t before = saves().size();
    dialog->onbtnOK();
    EXPECT_EQ(toast(), CUserManagerAddGroup::tr("Empty Authority"));
    EXPECT_EQ(saves().size(), before);
}

TEST_F(UserManagerTest, GroupNamesTheDeviceRefuses)
{
    const auto list = standardList();
    open(*list);
    CUserManagerAddGroup *dialog = page->groupDialog();
    const QString refused = CUserDialogBase::refusedNameText("CUserManagerAddGroup", "Group");
    // An empty or blank name is refused, and so are names with a dot, bracket, percent sign, quote
    // or backslash. An ampersand is refused in front but accepted inside, as "&a" and "a&b" show.
    // Spaces around a real name are accepted.
    const struct
    {
        const char *name;
        bool sent;
    } rows[] = { { "", false }, { "   ", false }, { "&a", false }, { "a.b", false }, { "a[", false }, { "]", false },
        { "50%", false }, { "say\"", false }, { "back\\", false }, { "a&b", true }, { " ops ", true } };
    for (const auto &row : rows) {
        // Starts the dialog afresh for every name, so that no row depends on what the row before
        // it left behind.
        ASSERT_EQ(
            dialog->initData(kLogin, -1, 56, reinterpret_cast<const char *>(list.get()), page->authorityNames()), 1);
        FancyMessageBox::instance()->slot_message(QString());
        const size_t before = saves().size();
        dialog->nameEdit()->setText(QString::fromUtf8(row.name));
        dialog->onbtnOK();
        EXPECT_EQ(saves().size(), before + (row.sent ? 1 : 0)) << row.name;
        // Checks both directions: a refused name must give the message, and a name that was sent
        // must not.
        EXPECT_EQ(toast() == refused, !row.sent) << row.name;
    }
    // Sent as typed, spaces included.
    EXPECT_EQ(QByteArray(lastSave(56).constData() + 36), QByteArray(" ops "));
}

TEST_F(UserManagerTest, DeletingGroupThirtyOfFortyTwiceSendsTheFollowingGroup)
{
    std::vector<GroupSpec> groups;
    // GroupSpec keeps pointers only, so the names need storage that lasts until userList has
    // copied them.
    static char names[40][8];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(names[i], sizeof names[i], "g%02d", i);
        groups.push_back({ names[i], { "Account" } });
    }
    groups[32].authorities.clear(); // one group without authorities among them
    const auto list = userList({ "Account" }, groups, { { "admin", "g00", { "Account" } } });
    open(*list);
    CUserManagerDeleteGroup *dialog = page->deleteGroupDialog();
    ASSERT_EQ(dialog->initData(kLogin, -1, 61, reinterpret_cast<const char *>(list.get())), 1);
    // Each success takes the group out of the dialog's list, so the next one moves up to index 30:
    // g30, then g31, g32 and g33. g32 has no authorities and must still be found and removed like
    // the others.
    for (const char *expected : { "g30", "g31", "g32", "g33" }) {
        // A successful delete sets the box back to entry 0, so the group has to be chosen again in
        // every round.
        dialog->groupCombo()->setCurrentIndex(30);
        dialog->nameEdit()->setText("typed"); // not what is deleted
        serveResult(61, 1);
        dialog->onbtnOK();
        EXPECT_EQ(QByteArray(lastSave(61).constData() + 36), QByteArray(expected));
        waitAnswers();
        EXPECT_EQ(toast(), CUserManagerDeleteGroup::tr("Delete Group Success!"));
        EXPECT_EQ(dialog->groupCombo()->currentIndex(), 0);
    }
    // 40 groups less the 4 deleted leave 36, and index 30 now holds g34.
    EXPECT_EQ(dialog->groupCombo()->count(), 36);
    EXPECT_EQ(dialog->groupCombo()->itemText(30), "g34");

    // For this code the dialog has its own message, and the group stays in the list, so the count
    // is still 36.
    serveResult(61, -1013);
    dialog->groupCombo()->setCurrentIndex(0);
    dialog->onbtnOK();
    waitAnswers();
    EXPECT_EQ(toast(), CUserManagerDeleteGroup::tr("It exists Users in this Group!"));
    EXPECT_EQ(dialog->groupCombo()->count(), 36);
}

TEST_F(UserManagerTest, PasswordConfirmationIsExactAndAdminChangedByAdminOpensTheQuestions)
{
    const auto list = standardList();
    open(*list); // ability byte 177 off: the questions still follow a change of "admin"
    CUserManagerModifyPassword *dialog = page->passwordDialog();
    ASSERT_EQ(dialog->initData(kLogin, -1, 59, reinterpret_cast<const char *>(list.get())), 1);
    // The two texts differ only in case, so a comparison that ignores case would let them through
    // and send a command 59.
    dialog->newPasswordEdit()->setText("Secret");
    dialog->confirmPasswordEdit()->setText("secret");
    dialog->onbtnOK();
    EXPECT_EQ(toast(), CUserManagerModifyPassword::tr("The New Password is not the same with the Confirm Password !"));
    EXPECT_EQ(countOf(59, saves()), 0);

    // A wrong old password keeps the dialog open; the right one closes it.
    serveResult(59, -1009);
    bool refused = false;
    // Runs while onModifyPassword below is still inside the modal dialog. That is why the local
    // variables captured by reference are still alive, in the timer's callback too.
    WhenShown<CUserManagerModifyPassword>([&](CUserManagerModifyPassword *open) {
        open->oldPasswordEdit()->setText("wrong");
        open->newPasswordEdit()->setText("N3w!");
        open->confirmPasswordEdit()->setText("N3w!");
        open->onbtnOK();
        CExportRecorder::WaitServed();
        // WaitServed only ends the serving thread. The delay lets the dialog's own event loop
        // deliver the answer before the message is checked.
        QTimer::singleShot(50, open, [&, open] {
            refused = toast() == CUserManagerModifyPassword::tr("The Password is Error!") && open->isVisible();
            // The fields are not changed for the second try, so "wrong" is sent again. The
            // prepared result alone decides, and the success closes the dialog and lets
            // onModifyPassword return.
            serveResult(59, 1);
            open->onbtnOK();
        });
    });
    page->onModifyPassword();
    EXPECT_TRUE(refused);
    const QByteArray sent = lastSave(59);
    // A 32-byte name is followed by two password fields of 128 bytes, the old one at 32 and the
    // new one at 160: 160 + 128 = 288.
    ASSERT_EQ(sent.size(), 288);
    EXPECT_EQ(QByteArray(sent.constData()), "admin");
    EXPECT_EQ(QByteArray(sent.constData() + 32), "wrong");
    EXPECT_EQ(QByteArray(sent.constData() + 160), "N3w!");
    EXPECT_TRUE(dialog->adminChanged());
    ASSERT_NE(page->safeQuestionPage(), nullptr);
    EXPECT_TRUE(page->safeQuestionPage()->isVisible());
    // The questions page is a window of its own that the password change opened, so the test
    // closes it.
    page->safeQuestionPage()->close();
}

TEST_F(UserManagerTest, AddUserSendsTheTickedAuthoritiesOfItsGroupInTableOrder)
{
    const auto list = standardList();
    open(*list);
    CUserManagerAddUser *dialog = page->addUserDialog();
    ASSERT_EQ(dialog->initData(kLogin, -1, 55, reinterpret_cast<const char *>(list.get()), page->authorityNames()), 1);
    EXPECT_TRUE(dialog->sharableBox()->isChecked());
    EXPECT_FALSE(dialog->selectAllBox()->isChecked());
    dialog->groupCombo()->setCurrentIndex(1); // "user": Replay_01, Monitor_01, Vendor_Extra
    // The table lists the three authorities of the chosen group, in the group's order, and not the
    // four the device knows.
    ASSERT_EQ(dialog->model()->rowCount(), 3);
    EXPECT_EQ(dialog->model()->item(2, 1)->text(), "Vendor_Extra");
    dialog->nameEdit()->setText("op2");
    dialog->passwordEdit()->setText("pw");
    dialog->confirmEdit()->setText("pw");
    dialog->sharableBox()->setChecked(false);
    // Row 1 is Monitor_01. The record should then hold Replay_01 and Vendor_Extra next to each
    // other with a count of 2.
    dialog->model()->item(1, 0)->setCheckState(Qt::Unchecked);
    dialog->onbtnOK();
    // Fields that are not set stay zero, so the comparison also expects an empty memo, no further
    // authorities and, with the sharable box cleared, a reserved byte of 0.
    _USER_INFO want {};
    want.AuthorityCount = 2;
    std::strcpy(want.Authorities[0], "Replay_01");
    std::strcpy(want.Authorities[1], "Vendor_Extra");
    std::strcpy(want.GroupName, "user");
    std::strcpy(want.Name, "op2");
    std::strcpy(want.Password, "pw");
    EXPECT_EQ(changedOffsets(bytesOf(&want, sizeof want), lastSave(55)), std::vector<int> {});

    // The same filled dialog is sent again for each code. -1006 has its own text, while -1010 gets
    // the general failure message.
    serveResult(55, -1006);
    dialog->onbtnOK();
    waitAnswers();
    EXPECT_EQ(toast(), CUserManagerAddUser::tr("The User is Existing!"));
    serveResult(55, -1010);
    dialog->onbtnOK();
    waitAnswers();
    EXPECT_EQ(toast(), CUserManagerAddUser::tr("Add User Failed!"));
}

TEST_F(UserManagerTest, ModifyUserFindsUsersByItemDataAndLocksAdmin)
{
    const auto list = standardList();
    open(*list, 0);
    CUserManagerModifyUser *dialog = page->modifyUserDialog();
    ASSERT_EQ(dialog->initData(kLogin, 0, 57, reinterpret_cast<const char *>(list.get()), page->authorityNames()), 1);
    ASSERT_EQ(dialog->userCombo()->count(), 2); // "default" hidden
    // The first entry is "admin". Its name, its group and the Modify button are locked, but the
    // memo and Cancel stay usable.
    EXPECT_FALSE(dialog->nameEdit()->isEnabled());
    EXPECT_FALSE(dialog->modifyButton()->isEnabled());
    EXPECT_FALSE(dialog->groupCombo()->isEnabled());
    EXPECT_TRUE(dialog->memoEdit()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());

    dialog->userCombo()->setCurrentIndex(1);
    // The box has "op1" at index 1, but its item data is 2, the position in the device's list.
    // Using the box index would pick the hidden "default" instead.
    EXPECT_EQ(dialog->userCombo()->currentData().toInt(), 2);
    EXPECT_TRUE(dialog->modifyButton()->isEnabled());
    EXPECT_EQ(dialog->groupCombo()->currentText(), "user");
    // The table follows the group "user": Replay_01, Monitor_01, Vendor_Extra. "op1" holds the
    // first and the last of them.
    const std::vector<Qt::CheckState> ticks = { Qt::Checked, Qt::Unchecked, Qt::Checked };
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(dialog->model()->item(k, 0)->checkState(), ticks[size_t(k)]) << k;
    dialog->nameEdit()->setText("op9");
    dialog->onbtnOK();
    const QByteArray sent = lastSave(57);
    // The old name fills the first 32 bytes and the user record follows: authorities from 36, the
    // new name at 6500, the password at 6532 and the reserved byte at 6532 + 128 = 6660.
    ASSERT_EQ(sent.size(), 6664);
    EXPECT_EQ(QByteArray(sent.constData()), "op1");
    EXPECT_EQ(QByteArray(sent.constData() + 6500), "op9");
    EXPECT_EQ(uint8_t(sent.at(6660)), 7); // the stored reserved byte
    EXPECT_EQ(QByteArray(sent.constData() + 36), "Replay_01");
    EXPECT_EQ(QByteArray(sent.constData() + 68), "Vendor_Extra");
    // Changing a user sends no password: all 128 bytes of the field have to be zero.
    EXPECT_EQ(sent.mid(6532, 128), QByteArray(128, '\0'));
}

TEST_F(UserManagerTest, ADialogCancelledBeforeItsAnswerStillTakesItBack)
{
    const auto list = standardList();
    open(*list);
    CUserManagerAddUser *dialog = page->addUserDialog();
    ASSERT_EQ(dialog->initData(kLogin, -1, 55, reinterpret_cast<const char *>(list.get()), page->authorityNames()), 1);
    dialog->nameEdit()->setText("late");
    serveResult(55, 1);
    dialog->onbtnOK();
    // The answer arrives through the event loop, which has not run since the command was sent. The
    // dialog is therefore cancelled while its request is still out.
    dialog->onbtnCancel();
    EXPECT_EQ(dialog->recordCopy(), nullptr);
    waitAnswers();
    // The dialog has dropped its record, yet the answer must still be handled: the message appears
    // and the list is read again.
    EXPECT_EQ(toast(), CUserManagerAddUser::tr("Add User Success!"));
    // The body went back with its answer; the re-read's buffer is out.
    ASSERT_TRUE(answerLast(62, bytesOf(list.get(), sizeof(_USER_MANAGE_INFO))));
    EXPECT_EQ(page->requestsOut(), 0);
}

TEST_F(UserManagerTest, CountsBeyondTheArraysAndLongTextsStayInsideTheirFields)
{
    auto list = standardList();
    for (int i = 3; i < USER_MAX; ++i)
        std::snprintf(list->Users[i].Name, USER_NAME_BYTES, "u%d", i);
    // These counts claim more entries than the arrays hold, and the group's count is negative. The
    // page and the dialog have to limit each count before they loop over it, so the tables end at
    // the array sizes.
    list->UserCount = 100000;
    list->GroupCount = 51;
    list->AuthorityCount = 201;
    list->Groups[1].AuthorityCount = -5;
    open(*list);
    EXPECT_EQ(page->model()->rowCount(), USER_MAX);
    CUserManagerAddGroup *group = page->groupDialog();
    ASSERT_EQ(group->initData(kLogin, -1, 58, reinterpret_cast<const char *>(list.get()), page->authorityNames()), 1);
    EXPECT_EQ(group->groupCombo()->count(), USER_GROUP_MAX);
    EXPECT_EQ(group->model()->rowCount(), USER_AUTHORITY_MAX);

    // Fifteen characters of three bytes: cut before the character that
    // would not fit, and terminated.
    CUserManagerAddUser *add = page->addUserDialog();
    ASSERT_EQ(add->initData(kLogin, -1, 55, reinterpret_cast<const char *>(list.get()), page->authorityNames()), 1);
    add->groupCombo()->setCurrentIndex(0);
    // U+6F22 takes three bytes in UTF-8, so the text needs 45. The 32-byte field leaves 31 beside
    // the terminator: ten characters make 30, and an eleventh would end at 33.
    add->nameEdit()->setText(QString(15, QChar(0x6F22)));
    add->onbtnOK();
    const QByteArray sent = lastSave(55);
    ASSERT_EQ(sent.size(), int(sizeof(_USER_INFO)));
    const QByteArray name = sent.mid(int(offsetof(_USER_INFO, Name)), USER_NAME_BYTES);
    // Building the array from a plain pointer stops at the first NUL, so the comparison also
    // proves that the cut name is terminated.
    EXPECT_EQ(QByteArray(name.constData()), QString(10, QChar(0x6F22)).toUtf8());
}

// --- security questions ----------------------------------------------------

class SafeQuestionTest : public UserManagerTest
{
protected:
    void openQuestions(const SAFE_QUESTION_INFO &record, bool verify)
    {
        // A test may open the page several times. The earlier one is closed first, so that showing
        // it again sends a new read of command 75 for the answer below.
        if (questions)
            questions->close();
        const auto list = standardList();
        // The questions ability is on and "admin" is logged in, otherwise the button would be
        // hidden. The verify flag sets ability byte 200, which offers the reset codes.
        open(*list, -1, true, "admin", verify);
        page->on_btnSafeQuestion_clicked();
        questions = page->safeQuestionPage();
        ASSERT_NE(questions, nullptr);
        ASSERT_TRUE(answerLast(75, bytesOf(&record, sizeof record)));
        ASSERT_TRUE(questions->isEnabled());
    }

    // A record as a device would return it. Entry 0 of the questions means none is chosen, the two
    // question numbers are indexes into the list, and the answers are texts of 8 characters as
    // digest8Text makes them.
    static SAFE_QUESTION_INFO questionRecord()
    {
        SAFE_QUESTION_INFO r {};
        r.QuestionCount = 4;
        std::strcpy(r.Questions[0], "(none)");
        std::strcpy(r.Questions[1], "First pet?");
        std::strcpy(r.Questions[2], "Home town?");
        std::strcpy(r.Questions[3], "First car?");
        r.Question1 = 1;
        std::strcpy(r.Answer1, "Ab3dEf9h");
        r.Question2 = 2;
        std::strcpy(r.Answer2, "Zz8yXw7v");
        std::strcpy(r.Email, "me@example.org");
        r.VerifyType = 1;
        r.Reserved2580[5] = 0x5a; // the device's own bytes
        return r;
    }

    void TearDown() override
    {
        // The questions page is closed while the window and the device behind it are still there.
        if (questions)
            questions->close();
        UserManagerTest::TearDown();
    }

    CUserManagerSafeQuestion *questions = nullptr;
};

TEST_F(SafeQuestionTest, UntouchedAnswersGoBackAsReadAndChangedOnesAsTheirDigest)
{
    const SAFE_QUESTION_INFO record = questionRecord();
    openQuestions(record, false);
    EXPECT_EQ(questions->answer1()->text(), "Ab3dEf9h");
    EXPECT_FALSE(questions->verifyBox()->isVisibleTo(questions));
    questions->onSaveConfig();
    // The answer fields show the stored digests. Saving them untouched must not digest them a
    // second time, so every byte has to match what was read.
    EXPECT_EQ(changedOffsets(bytesOf(&record, sizeof record), lastSave(75)), std::vector<int> {});

    openQuestions(record, false);
    // Another question empties the fields; the stored one brings its digest back.
    questions->question2()->setCurrentIndex(3);
    EXPECT_TRUE(questions->answer2()->text().isEmpty());
    questions->question2()->setCurrentIndex(2);
    EXPECT_EQ(questions->answer2()->text(), "Zz8yXw7v");
    questions->question2()->setCurrentIndex(3);
    questions->answer2()->setText("abc");
    questions->confirm2()->setText("abc");
    questions->onSaveConfig();
    const QByteArray sent = lastSave(75);
    SAFE_QUESTION_INFO want = record;
    want.Question2 = 3;
    std::memset(want.Answer2, 0, sizeof want.Answer2);
    // "LkM7s2Ht" is the digest text of "abc". The field is cleared first, because the eight
    // characters are written without a terminator.
    std::memcpy(want.Answer2, "LkM7s2Ht", 8);
    EXPECT_EQ(changedOffsets(bytesOf(&want, sizeof want), sent), std::vector<int> {});
    // The page closes on saving; no answer has been sent at this point.
    EXPECT_FALSE(questions->isVisible());
}

TEST_F(SafeQuestionTest, ChecksComeInTheirOrder)
{
    const SAFE_QUESTION_INFO record = questionRecord();
    struct Row
    {
        int q1, q2;
        const char *a1, *c1, *a2, *c2;
        const char *message;
    };
    // Each row fails one check and shows which comes first. Two unset questions count as equal, so
    // the first row gets that message and not "must be set". In the last row two empty texts
    // match, so only the check for emptiness can stop it.
    const Row rows[] = {
        { 0, 0, "", "", "", "", "Security issues cannot be the same!" },
        { 2, 2, "x", "x", "y", "y", "Security issues cannot be the same!" },
        { 0, 2, "", "", "y", "y", "Security issues must be set!" },
        { 1, 2, "x", "X", "y", "y", "Answer do not match!" },
        { 1, 3, "x", "x", "", "", "Answer cannot be empty!" },
    };
    for (const Row &row : rows) {
        openQuestions(record, false);
        // The questions are chosen before the answers are typed, because choosing another question
        // empties its answer fields.
        questions->question1()->setCurrentIndex(row.q1);
        questions->question2()->setCurrentIndex(row.q2);
        questions->answer1()->setText(row.a1);
        questions->confirm1()->setText(row.c1);
        questions->answer2()->setText(row.a2);
        questions->confirm2()->setText(row.c2);
        const size_t before = saves().size();
        questions->onSaveConfig();
        EXPECT_EQ(toast(), CUserManagerSafeQuestion::tr(row.message)) << row.q1 << "," << row.q2;
        EXPECT_EQ(saves().size(), before);
    }

    // With reset codes offered and the contact chosen, the contact is checked.
    openQuestions(record, true);
    EXPECT_TRUE(questions->cancelButton()->isHidden());
    EXPECT_TRUE(questions->contactButton()->isChecked());
    EXPECT_EQ(questions->contactEdit()->text(), "me@example.org");
    // The questions and answers are still as read and pass their checks, so the contact is the
    // only thing left to refuse.
    questions->contactEdit()->setText("bad@");
    questions->onSaveConfig();
    EXPECT_EQ(toast(), CUserManagerSafeQuestion::tr("Email Format Error!"));
    questions->contactEdit()->clear();
    questions->onSaveConfig();
    EXPECT_EQ(toast(), CUserManagerSafeQuestion::tr("Contact cannot be empty!"));
    // The app option: no check, and the empty field replaces the contact.
    questions->appButton()->click();
    questions->onSaveConfig();
    const QByteArray sent = lastSave(75);
    ASSERT_EQ(sent.size(), 4016);
    EXPECT_EQ(sent.mid(3868, 64), QByteArray(64, '\0'));
    int32_t verifyType = -1;
    std::memcpy(&verifyType, sent.constData() + 1800, 4);
    EXPECT_EQ(verifyType, 0);
}

TEST_F(SafeQuestionTest, WithChineseTheContactMayBeAPhoneNumber)
{
    CMainIni::setLanguage(QStringLiteral("SimpChinese"));
    SAFE_QUESTION_INFO record = questionRecord();
    openQuestions(record, true);
    // The language is a global setting. It is put back as soon as the page is open and before the
    // next ASSERT, so a failure below cannot leave it changed for other tests.
    CMainIni::setLanguage(QStringLiteral("English"));
    ASSERT_EQ(questions->contactCombo()->count(), 2);
    // No number kept: the e-mail address shows.
    EXPECT_EQ(questions->contactCombo()->currentIndex(), 1);
    EXPECT_EQ(questions->contactEdit()->text(), "me@example.org");
    // Entry 0 is the phone number. None is stored, so the field has to be emptied rather than keep
    // the e-mail address.
    questions->contactCombo()->setCurrentIndex(0);
    EXPECT_TRUE(questions->contactEdit()->text().isEmpty());
    // Ten digits, one short, so the page has to refuse it. The number typed next has eleven.
    questions->contactEdit()->setText("1380013800");
    questions->onSaveConfig();
    EXPECT_EQ(toast(), CUserManagerSafeQuestion::tr("Phone Number Error!"));
    questions->contactEdit()->setText("13800138000");
    questions->onSaveConfig();
    const QByteArray sent = lastSave(75);
    ASSERT_EQ(sent.size(), 4016);
    EXPECT_EQ(QByteArray(sent.constData() + 3932), "13800138000");
    // Only the chosen contact is kept: with the number at 3932, the e-mail field in front of it,
    // 3868 to 3931, is cleared.
    EXPECT_EQ(sent.mid(3868, 64), QByteArray(64, '\0'));
}

TEST(SafeQuestionRules, PhoneAndEmail)
{
    // Exactly eleven digits are accepted. The entries with a space and a dash are eleven
    // characters long too, so checking the length alone would not be enough.
    const struct
    {
        const char *text;
        bool ok;
    } phones[] = { { "13800138000", true }, { "1380013800", false }, { "138001380001", false },
        { "1380013 800", false }, { "138-0013800", false }, { "", false } };
    for (const auto &p : phones)
        EXPECT_EQ(CUserManagerSafeQuestion::isPhoneNumber(QString::fromUtf8(p.text)), p.ok) << p.text;
    // An address needs a single "@" and at least one dot, neither of them first or last. The dot
    // may come before the "@", so "a.b@cd" passes while "ab@cde" has none. A quote or backslash is
    // refused.
    const struct
    {
        const char *text;
        bool ok;
    } mails[] = { { "a@b.c", true }, { "a.b@cd", true }, { "a@bc", false }, { "@ab.c", false }, { "ab.c@", false },
        { "a@b@c.d", false }, { "ab@cde", false }, { ".a@bc", false }, { "a@bc.", false }, { "a\\b@c.d", false },
        { "a\"b@c.d", false }, { "a@b.", false } };
    for (const auto &m : mails)
        EXPECT_EQ(CUserManagerSafeQuestion::isEmailAddress(QString::fromUtf8(m.text)), m.ok) << m.text;
}

} // namespace
