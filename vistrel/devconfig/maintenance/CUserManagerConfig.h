// The "User Manager" page of the device configuration window (function 36):
// the accounts the bound recorder keeps for its own users, with their
// groups, and the buttons that add, change and delete users and groups,
// change a password, re-read the list and open the device's security
// questions. The page reads the user list (config id 54) when shown and never
// writes it; every change is a command of its own (55 to 61), sent by a
// dialog or, for the deletion of a user, by the page. After every successful
// change the page re-reads the list (62).
//
// Every body sent and the buffer of a re-read stay in the page's request book
// until their answers: a dialog may be cancelled, or the page go, while the
// library still reads or fills them.
#pragma once

#include "UserManagerRecords.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class CLiveRequestBook;
class CUserManagerAddGroup;
class CUserManagerAddUser;
class CUserManagerDeleteGroup;
class CUserManagerModifyPassword;
class CUserManagerModifyUser;
class CUserManagerSafeQuestion;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CUserManagerConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CUserManagerConfig(QWidget *parent = nullptr);
    ~CUserManagerConfig() override;

    static constexpr int kConfigId = tesraconfig::kUserManage;
    static constexpr int kLength = tesraconfig::kUserManageLength;

    const AuthorityNameTable &authorityNames() const { return m_names; }
    const _USER_MANAGE_INFO *record() const { return m_record; }
    QTableView *table() const { return m_tableViewUser; }
    QStandardItemModel *model() const { return m_model; }
    QToolButton *safeQuestionButton() const { return m_btnSafeQuestion; }
    QToolButton *cancelButton() const { return m_btnCancel; }
    CUserManagerAddGroup *groupDialog() const { return m_addGroup; }
    CUserManagerAddUser *addUserDialog() const { return m_addUser; }
    CUserManagerDeleteGroup *deleteGroupDialog() const { return m_deleteGroup; }
    CUserManagerModifyPassword *passwordDialog() const { return m_modifyPassword; }
    CUserManagerModifyUser *modifyUserDialog() const { return m_modifyUser; }
    CUserManagerSafeQuestion *safeQuestionPage() const { return m_safeQuestion; }
    // Bodies and buffers the library has not answered yet.
    int requestsOut() const;

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;

    void onUpdateUserManagerResult(long device, int channel, int command, int result);
    void onAddUser();
    void onAddGroup();
    void onModifyUser();
    void onModifyGroup();
    void onModifyPassword();
    void onDeleteUser();
    void onDeleteGroup();
    void onRefrush();
    void on_btnSafeQuestion_clicked();
    void onUpdateUserManagerInfo(long device, int channel, int command, char *data, int result);
    bool isSupportSafeQuestion();
    bool isContainAdmin();
    bool isAdminLogin();

Q_SIGNALS:
    void returnToMainPanel();
    void updateDeleteGroupResult(int result);
    void updateAddUserResult(int result);
    void updateAddGroupResult(int result);
    void updateModifyGroupResult(int result);
    void updateModifyUserResult(int result);
    void updateModifyPasswordResult(int result);

private:
    void fillUserTable();
    void setChildWidgetsEnabled(bool on);
    // The device's log-in user name; false when the device is unknown.
    bool loginUserName(QByteArray *name);

    _USER_MANAGE_INFO *m_record = nullptr; // the page base's buffer
    long m_device = -1;
    int m_channel = -1;
    bool m_hideDefault = false;
    AuthorityNameTable m_names;
    CLiveRequestBook *m_book = nullptr;

    QTableView *m_tableViewUser = nullptr;
    QStandardItemModel *m_model = nullptr;
    QToolButton *m_btnCancel = nullptr;
    QToolButton *m_btnSafeQuestion = nullptr;
    CUserManagerAddGroup *m_addGroup = nullptr;
    CUserManagerAddUser *m_addUser = nullptr;
    CUserManagerDeleteGroup *m_deleteGroup = nullptr;
    CUserManagerModifyPassword *m_modifyPassword = nullptr;
    CUserManagerModifyUser *m_modifyUser = nullptr;
    CUserManagerSafeQuestion *m_safeQuestion = nullptr;
};
