// Shows the device "User Manager" page with a recorder's users, its group,
// delete group, password, add user and modify user dialogs, and the security
// questions window with reset codes offered, in the default skin at one
// interface scale, and saves screenshots. Fails when a picture of the style
// sheet is missing, or a shot is empty or not of the widget's size. Run under
// Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_user_manager_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/maintenance/CUserManagerAddGroup.h"
#include "devconfig/maintenance/CUserManagerAddUser.h"
#include "devconfig/maintenance/CUserManagerConfig.h"
#include "devconfig/maintenance/CUserManagerDeleteGroup.h"
#include "devconfig/maintenance/CUserManagerModifyPassword.h"
#include "devconfig/maintenance/CUserManagerModifyUser.h"
#include "devconfig/maintenance/CUserManagerSafeQuestion.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Builds one user record in memory, copies it into the configuration page and passes it to the
// page's dialogs, so every shot shows the same users. main sets up the settings home, the
// application, the skin and the global login, channel and ability, which have to be in place
// before shoot creates its first widget. shoot then fills, shows, saves and hides one window after
// another. A single failure count travels through all steps by pointer and decides the exit code.
void put(char *field, const char *text)
{
    // At most USER_NAME_BYTES - 1 characters are copied and the rest of that range is zeroed. The
    // byte after it is never written, so a long text ends properly only because the record was
    // cleared beforehand.
    std::strncpy(field, text, USER_NAME_BYTES - 1);
}

// A recorder's users: three groups, five users, rights of its own.
std::unique_ptr<_USER_MANAGE_INFO> userList()
{
    auto info = std::make_unique<_USER_MANAGE_INFO>();
    // The zeros end the texts that put cuts short and leave the unused group, user and right slots
    // empty.
    std::memset(info.get(), 0, sizeof(_USER_MANAGE_INFO));
    const char *rights[] = { "Account", "AlarmConfig", "Backup", "ChannelTitle", "Monitor_01", "Monitor_02",
        "Replay_01", "Replay_02", "PTZControl", "SysInfo", "ShutDown", "VendorRight" };
    // This count, the loop bound and the first entry of held all have to follow the length of
    // rights.
    info->AuthorityCount = 12;
    for (int i = 0; i < 12; ++i)
        put(info->Authorities[i], rights[i]);
    const char *groups[] = { "admin", "user", "night" };
    const char *memos[] = { "administrator group", "user group", "night shift" };
    const int held[] = { 12, 6, 3 };
    info->GroupCount = 3;
    for (int g = 0; g < 3; ++g) {
        put(info->Groups[g].Name, groups[g]);
        put(info->Groups[g].Memo, memos[g]);
        info->Groups[g].AuthorityCount = held[g];
        // Each group takes the last held[g] rights of the list. With 6 held, k runs over rights[6]
        // to rights[11], Replay_01 to VendorRight; with 3 it is SysInfo, ShutDown and VendorRight;
        // with 12 the whole list.
        for (int k = 0; k < held[g]; ++k)
            put(info->Groups[g].Authorities[k], rights[12 - held[g] + k]);
    }
    const char *users[][2] = { { "admin", "admin" }, { "default", "user" }, { "guard", "night" },
        { "operator", "user" }, { "viewer", "user" } };
    info->UserCount = 5;
    for (int u = 0; u < 5; ++u) {
        put(info->Users[u].Name, users[u][0]);
        // A user refers to the group by name, so the text has to match one of the three group
        // names above.
        put(info->Users[u].GroupName, users[u][1]);
        info->Users[u].AuthorityCount = 2;
        // These rights are the user's own and do not follow from the group: Monitor_01 is in
        // neither the user nor the night group.
        put(info->Users[u].Authorities[0], "Monitor_01");
        put(info->Users[u].Authorities[1], "Replay_01");
        info->Users[u].Sharable = 1;
    }
    return info;
}

// Every dialog goes through the same steps: initData with the record, then the title and sample
// input, then show, settle, save and hide. A failed shot only raises the count, so the remaining
// windows are still saved.
void shoot(const QString &out, int *failures)
{
    // The list lives until the end of shoot, so the raw record pointer given to the dialogs stays
    // valid for all of them.
    const auto list = userList();
    const char *record = reinterpret_cast<const char *>(list.get());
    CUserManagerConfig page;
    page.resize(px(786), px(609));
    page.show();
    settle(200);
    // The update below passes a null data pointer, so the users reach the page only through this
    // copy into its own record.
    std::memcpy(const_cast<_USER_MANAGE_INFO *>(page.record()), list.get(), sizeof(_USER_MANAGE_INFO));
    page.onUpdateConfig(CUserManagerConfig::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    settle(300);
    saveShot(&page, out, QStringLiteral("user_manager"), failures);

    CUserManagerAddGroup *group = page.groupDialog();
    group->initData(g_configLogin, -1, 58, record, page.authorityNames());
    group->setWindowTitle(CUserManagerConfig::tr("Modify Group Dlg"));
    // The selection has to follow initData, because a combo box can only select an entry it
    // already has.
    group->groupCombo()->setCurrentIndex(1);
    group->show();
    settle(300);
    saveMaskedShot(group, out, QStringLiteral("group_dialog"), failures);
    // Hidden and not deleted: the pointer was borrowed from the page, and the next dialog should
    // come up alone.
    group->hide();

    CUserManagerDeleteGroup *remove = page.deleteGroupDialog();
    remove->initData(g_configLogin, -1, 61, record);
    remove->setWindowTitle(CUserManagerConfig::tr("Delete Group Dlg"));
    remove->show();
    settle(300);
    saveMaskedShot(remove, out, QStringLiteral("delete_group_dialog"), failures);
    remove->hide();

    CUserManagerModifyPassword *password = page.passwordDialog();
    password->initData(g_configLogin, -1, 59, record);
    password->setWindowTitle(CUserManagerConfig::tr("Modify Password Dlg"));
    // Set after initData, so that filling the dialog cannot replace the sample text.
    password->oldPasswordEdit()->setText(QStringLiteral("old-secret"));
    password->show();
    settle(300);
    saveMaskedShot(password, out, QStringLiteral("password_dialog"), failures);
    password->hide();

    CUserManagerAddUser *add = page.addUserDialog();
    add->initData(g_configLogin, -1, 55, record, page.authorityNames());
    add->setWindowTitle(CUserManagerConfig::tr("Add User Dlg"));
    add->nameEdit()->setText(QStringLiteral("op1"));
    add->groupCombo()->setCurrentIndex(1);
    add->show();
    settle(300);
    saveMaskedShot(add, out, QStringLiteral("add_user_dialog"), failures);
    add->hide();

    CUserManagerModifyUser *modify = page.modifyUserDialog();
    modify->initData(g_configLogin, -1, 57, record, page.authorityNames());
    modify->setWindowTitle(CUserManagerConfig::tr("Modify User Dlg"));
    // Index 3 needs at least four entries; the record brings five users.
    modify->userCombo()->setCurrentIndex(3);
    modify->show();
    settle(300);
    saveMaskedShot(modify, out, QStringLiteral("modify_user_dialog"), failures);
    modify->hide();

    // Raised only now, before the questions window is constructed, so the earlier shots are taken
    // without this flag. It writes through the global pointer into main's ability.
    g_deviceAbility->Flags[200] = 1;
    CUserManagerSafeQuestion questions;
    questions.show();
    settle(200);
    SAFE_QUESTION_INFO safe {};
    // The four entries include the prompt at index 0, so the choices 1 and 2 below stand for the
    // pet and the town question.
    safe.QuestionCount = 4;
    std::strcpy(safe.Questions[0], "Please choose a question");
    std::strcpy(safe.Questions[1], "What is the name of your first pet?");
    std::strcpy(safe.Questions[2], "In which town were you born?");
    std::strcpy(safe.Questions[3], "What was your first car?");
    safe.Question1 = 1;
    std::strcpy(safe.Answer1, "Ab3dEf9h");
    safe.Question2 = 2;
    std::strcpy(safe.Answer2, "Zz8yXw7v");
    std::strcpy(safe.Email, "guard@example.org");
    safe.VerifyType = 1;
    // As with the page, the update carries no data, so the window's own record is filled first.
    std::memcpy(const_cast<SAFE_QUESTION_INFO *>(questions.record()), &safe, sizeof safe);
    questions.onUpdateConfig(CUserManagerSafeQuestion::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    settle(300);
    saveMaskedShot(&questions, out, QStringLiteral("security_questions"), failures);
    questions.hide();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    // Created before the application, so it is in place when Qt starts, and as the earlier local
    // it is destroyed after it.
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_user_manager_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // Missing pictures add one failure however many there are, and the shots are still taken.
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    ability.Flags[177] = 1;
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = -1;
    g_configDeviceType = 0;

    shoot(out, &failures);

    // ability is a local that is destroyed before the application, so the global pointer must not
    // keep its address.
    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    // Exit code 1 covers any number of failures; 2 is kept for a missing output folder argument.
    return failures == 0 ? 0 : 1;
}
