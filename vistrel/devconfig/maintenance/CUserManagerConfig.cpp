/*
 * Shows the device's users in a table and runs the changes made to them. The button slots hand
 * m_record and a command number to a dialog, while onDeleteUser sends its command itself. The
 * answer reaches onUpdateUserManagerResult, which takes the sent body out of m_book, passes the
 * result to the dialog concerned and on success calls onRefrush. The list read back arrives in
 * onUpdateUserManagerInfo, which copies it into m_record and redraws the table. m_record can be
 * let go while the page is hidden, so code that goes on after a modal dialog has to test it again.
 */
#include "CUserManagerConfig.h"

#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"
#include "CUserManagerSafeQuestion.h"
#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// The device's authority keys in table order.
QStringList authorityKeys()
{
    QStringList keys { QStringLiteral("Account"), QStringLiteral("AlarmConfig"), QStringLiteral("AlarmIO"),
        QStringLiteral("AutoMaintain"), QStringLiteral("Backup"), QStringLiteral("ChannelTitle"),
        QStringLiteral("CommConfig"), QStringLiteral("CtrlPanel"), QStringLiteral("DefaultConfig"),
        QStringLiteral("DelLog"), QStringLiteral("EncodeConfig"), QStringLiteral("GeneralConfig"),
        QStringLiteral("ModifyLanguage"), QStringLiteral("ModifyVideoMode") };
    // Two digits with a leading zero, so 1 gives Monitor_01 and 32 gives Monitor_32.
    for (int i = 1; i <= 32; ++i)
        keys << QStringLiteral("Monitor_%1").arg(i, 2, 10, QLatin1Char('0'));
    keys << QStringLiteral("NetConfig") << QStringLiteral("OutputConfig") << QStringLiteral("PTZControl")
         << QStringLiteral("PtzConfig") << QStringLiteral("QueryLog") << QStringLiteral("TourConfig")
         << QStringLiteral("Record") << QStringLiteral("RecordConfig");
    // The device's own order: 17 to 20 come before 16.
    for (int i : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 16 })
        keys << QStringLiteral("Replay_%1").arg(i, 2, 10, QLatin1Char('0'));
    // Together with the 20 above, each number from 1 to 32 has one Replay key.
    for (int i = 21; i <= 32; ++i)
        keys << QStringLiteral("Replay_%1").arg(i, 2, 10, QLatin1Char('0'));
    // Monitor and Replay without a number are keys of their own beside the numbered ones. These 14
    // bring the list to 14 + 32 + 8 + 20 + 12 + 14 = 100 keys.
    keys << QStringLiteral("ShutDown") << QStringLiteral("StorageManager") << QStringLiteral("SysInfo")
         << QStringLiteral("SysUpgrade") << QStringLiteral("Talk_01") << QStringLiteral("VideoConfig")
         << QStringLiteral("IPCCamera") << QStringLiteral("DigitalManager") << QStringLiteral("ColorConfig")
         << QStringLiteral("TVadjustConfig") << QStringLiteral("AlarmOutConfig") << QStringLiteral("Monitor")
         << QStringLiteral("Replay") << QStringLiteral("ImExport");
    return keys;
}

} // namespace

CUserManagerConfig::CUserManagerConfig(QWidget *parent)
    : CConfigPageBase(parent)
    , m_book(new CLiveRequestBook(this))
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CUserManagerConfig"));
    resize(scaledPixels(786), scaledPixels(609));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setHorizontalSpacing(scaledPixels(20));
    grid->setVerticalSpacing(scaledPixels(10));
    m_tableViewUser = new QTableView(this);
    m_tableViewUser->setObjectName(QStringLiteral("tableViewUser"));
    m_tableViewUser->setFixedSize(scaledPixels(450), scaledPixels(460));
    grid->addWidget(m_tableViewUser, 0, 0, Qt::AlignTop | Qt::AlignLeft);

    auto *column = new QGridLayout;
    column->setContentsMargins(0, scaledPixels(20), 0, 0);
    column->setVerticalSpacing(scaledPixels(10));
    // Makes a button of the right-hand column at the given row; the page is its parent, so
    // setChildWidgetsEnabled reaches it.
    auto button = [this, column](int row, const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(120), scaledPixels(25));
        column->addWidget(b, row, 0);
        return b;
    };
    QToolButton *modUser = button(0, "toolButtonModUser", tr("Modify User"));
    QToolButton *modGroup = button(1, "toolButtonModGroup", tr("Modify Group"));
    QToolButton *modPassword = button(2, "toolButtonModPassword", tr("Modify Password"));
    QToolButton *addUser = button(3, "toolButtonAddUser", tr("Add User"));
    QToolButton *addGroup = button(4, "toolButtonAddGroup", tr("Add Group"));
    QToolButton *deleteUser = button(5, "toolButtonDeleteUser", tr("Delete User"));
    QToolButton *deleteGroup = button(6, "toolButtonDeleteGroup", tr("Delete Group"));
    m_btnSafeQuestion = button(7, "btnSafeQuestion", tr("SafeQuestion"));
    QToolButton *refresh = button(8, "toolButtonRefrush", tr("Refresh"));
    column->addItem(new QSpacerItem(20, scaledPixels(25), QSizePolicy::Minimum, QSizePolicy::Fixed), 9, 0);
    m_btnCancel = button(10, "toolButtonCancel", tr("Cancel"));
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 0);
    grid->addLayout(column, 0, 1, Qt::AlignTop);
    grid->setColumnStretch(2, 1);

    // The base is given the address of m_record, not a buffer, so the pointer can change or become
    // null without any assignment in this class.
    setConfigBuffer(kConfigId, &m_record, kLength, RecordKept::WhileShown);
    m_hideDefault = false;
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({ tr("No."), tr("User Name"), tr("Group") });
    m_tableViewUser->setModel(m_model);
    // fillUserTable marks its items editable, so this setting of the view is what keeps the cells
    // from being typed into.
    m_tableViewUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One selected row at most: onDeleteUser relies on this when it takes the row of the first
    // selected index.
    m_tableViewUser->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableViewUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableViewUser->verticalHeader()->hide();
    m_tableViewUser->horizontalHeader()->setStretchLastSection(true);
    m_tableViewUser->setColumnWidth(0, scaledPixels(40));
    m_tableViewUser->setColumnWidth(1, scaledPixels(200));
    m_tableViewUser->setColumnWidth(2, scaledPixels(200));
    m_tableViewUser->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_tableViewUser->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // The page is the parent of these dialogs, so they are kept from one use to the next and
    // destroyed with it. Each use begins with initData, which loads the current record.
    m_addGroup = new CUserManagerAddGroup(this);
    m_addUser = new CUserManagerAddUser(this);
    m_deleteGroup = new CUserManagerDeleteGroup(this);
    m_modifyPassword = new CUserManagerModifyPassword(this);
    m_modifyUser = new CUserManagerModifyUser(this);
    // All five send through the page's one book, so onUpdateUserManagerResult can take out the
    // body of any of them without knowing which dialog sent it.
    for (CUserDialogBase *dialog : std::initializer_list<CUserDialogBase *> {
             m_addGroup, m_addUser, m_deleteGroup, m_modifyPassword, m_modifyUser })
        dialog->setCommandBook(m_book);

    // labels[i] belongs to keys[i], so the keys must be complete before the labels are built from
    // them and neither list may be reordered alone. The key itself is the source text, and a key
    // with no translation is shown as it is.
    m_names.keys = authorityKeys();
    for (const QString &key : m_names.keys)
        m_names.labels << QCoreApplication::translate("CUserManagerConfig", key.toUtf8().constData());

    connect(m_btnSafeQuestion, &QToolButton::clicked, this, &CUserManagerConfig::on_btnSafeQuestion_clicked);
    // Replaces the separate names given in button() with a shared one; from here on these buttons
    // can't be told apart by object name.
    for (QToolButton *b : { modUser, modGroup, modPassword, addUser, addGroup, deleteUser, deleteGroup,
             m_btnSafeQuestion, refresh, m_btnCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));

    connect(addUser, &QToolButton::clicked, this, &CUserManagerConfig::onAddUser);
    connect(addGroup, &QToolButton::clicked, this, &CUserManagerConfig::onAddGroup);
    connect(modUser, &QToolButton::clicked, this, &CUserManagerConfig::onModifyUser);
    connect(modGroup, &QToolButton::clicked, this, &CUserManagerConfig::onModifyGroup);
    connect(modPassword, &QToolButton::clicked, this, &CUserManagerConfig::onModifyPassword);
    connect(deleteUser, &QToolButton::clicked, this, &CUserManagerConfig::onDeleteUser);
    connect(deleteGroup, &QToolButton::clicked, this, &CUserManagerConfig::onDeleteGroup);
    connect(refresh, &QToolButton::clicked, this, &CUserManagerConfig::onRefrush);
    connect(m_btnCancel, &QToolButton::clicked, this, &CUserManagerConfig::returnToMainPanel);
    // Each result signal leads to the dialog that sent the command. The group dialog has two,
    // since it serves both adding (56) and changing (58).
    connect(this, &CUserManagerConfig::updateDeleteGroupResult, m_deleteGroup,
        &CUserManagerDeleteGroup::onUpdateDeleteGroupResult);
    connect(this, &CUserManagerConfig::updateAddUserResult, m_addUser, &CUserManagerAddUser::onUpdateAddUserResult);
    connect(this, &CUserManagerConfig::updateAddGroupResult, m_addGroup, &CUserManagerAddGroup::onUpdateAddGroupResult);
    connect(this, &CUserManagerConfig::updateModifyGroupResult, m_addGroup,
        &CUserManagerAddGroup::onUpdateModifyGroupResult);
    connect(this, &CUserManagerConfig::updateModifyUserResult, m_modifyUser,
        &CUserManagerModifyUser::onUpdateModifyUserResult);
    connect(this, &CUserManagerConfig::updateModifyPasswordResult, m_modifyPassword,
        &CUserManagerModifyPassword::onUpdateModifyPasswordResult);

    // A re-read's buffer comes back with its answer. The window relays a
    // good answer to onUpdateUserManagerInfo, which takes it; one it drops
    // (failed, of another length or of another binding) is taken here.
    connect(CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigUpdated, this,
        [this](long device, int channel, int command, const char *data, int length, int result) {
            if (command != 62 || !data)
                return;
            // The answer is compared with the window's present binding, not with m_device. If a
            // read for login 3 is still out when the window moves to login 5, its answer fails the
            // test and its buffer is released here instead of staying in the book.
            if (result <= 0 || length != kLength || device != g_configLogin || channel != g_configChannel)
                m_book->takeBuffer(data);
        });
}

CUserManagerConfig::~CUserManagerConfig()
{
    // This window was created without a parent, so nothing else deletes it; deleting null is
    // harmless when it was never opened.
    delete m_safeQuestion;
    // Taken out of the page's children first, or the page's own destruction would delete the book
    // together with bodies and buffers the library may still be using.
    m_book->setParent(nullptr);
    m_book->orphan();
}

int CUserManagerConfig::requestsOut() const
{
    return m_book->size();
}

void CUserManagerConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    const bool asked = g_deviceAbility && g_deviceAbility->has(177);
    const bool containsAdmin = isContainAdmin();
    // Needs ability 177 first. If the list has an admin account, the button is shown to the admin
    // log-in alone; if it has none, it is shown to a log-in whose account holds the Account
    // authority.
    m_btnSafeQuestion->setVisible(
        asked && ((containsAdmin && isAdminLogin()) || (!containsAdmin && isSupportSafeQuestion())));
    // A result of 0 greys out everything but Cancel, so the user can still leave the page.
    setChildWidgetsEnabled(nResult != 0);
    m_device = lDeviceID;
    m_channel = nChannel;
    // The account named default is listed for channel -1 and left out for any other channel.
    m_hideDefault = nChannel != -1;
    // Fills from m_record rather than from pConfig, as the re-read does, so both ways of getting a
    // list share one path.
    fillUserTable();
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CUserManagerConfig::onSaveConfig()
{
    // The list is never written back: every change is a command of its own.
}

void CUserManagerConfig::fillUserTable()
{
    m_model->removeRows(0, m_model->rowCount());
    int row = 0;
    for (int i = 0; i < m_record->userCount(); ++i) {
        const _USER_INFO &user = m_record->Users[i];
        if (m_hideDefault && UserRecordText::equals(user.Name, "default"))
            continue;
        const QString name = UserRecordText::text(user.Name);
        const QString group = UserRecordText::text(user.GroupName);
        // Numbers the rows shown, not the places in the record. With admin, default and guest in
        // Users[0] to [2] and default hidden, guest gets number 2 in row 1. A row must therefore
        // not be used as an index into Users.
        auto *number = new QStandardItem(QStringLiteral("%1").arg(row + 1));
        // onDeleteUser reads the user's name back from this tooltip, so it is more than a hint for
        // the mouse.
        number->setData(name, Qt::ToolTipRole);
        number->setData(group, Qt::StatusTipRole);
        auto *nameItem = new QStandardItem(name);
        auto *groupItem = new QStandardItem(group);
        for (QStandardItem *item : { number, nameItem, groupItem }) {
            item->setTextAlignment(Qt::AlignCenter);
            item->setEditable(true);
        }
        m_model->appendRow({ number, nameItem, groupItem });
        ++row;
    }
}

void CUserManagerConfig::setChildWidgetsEnabled(bool on)
{
    // children() also holds the layout, the model and the book, which the cast filters out, and
    // the dialogs, which are switched along with the buttons and the table.
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != m_btnCancel)
            widget->setEnabled(on);
    }
}

bool CUserManagerConfig::loginUserName(QByteArray *name)
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    // Until the first answer has set m_device it is -1, and the window's log-in is used instead.
    // On failure *name is left untouched.
    if (CGlobalLogic::Instance()->getDeviceInfo(m_device >= 0 ? m_device : g_configLogin, &info) <= 0)
        return false;
    *name = UserRecordText::bytes(info.UserName, sizeof info.UserName);
    return true;
}

bool CUserManagerConfig::isContainAdmin()
{
    // Reads m_record without a test, as isSupportSafeQuestion does; callers that have just come
    // back from a modal dialog must make sure it is still there.
    for (int i = 0; i < m_record->userCount(); ++i) {
        if (UserRecordText::equals(m_record->Users[i].Name, "admin"))
            return true;
    }
    return false;
}

bool CUserManagerConfig::isAdminLogin()
{
    QByteArray name;
    // Goes by the log-in name alone and is false when the device is unknown, whatever the user
    // list holds.
    return loginUserName(&name) && name == "admin";
}

bool CUserManagerConfig::isSupportSafeQuestion()
{
    QByteArray name;
    if (!loginUserName(&name))
        return false;
    for (int i = 0; i < m_record->userCount(); ++i) {
        const _USER_INFO &user = m_record->Users[i];
        // Compared as bytes, limited to the field's size. The first account of that name decides,
        // and later ones are not looked at.
        if (UserRecordText::bytes(user.Name, USER_NAME_BYTES) != name)
            continue;
        // Keeps a count outside the array from being followed: a negative one is read as 0 and the
        // answer is then false.
        const int held = std::clamp<int32_t>(user.AuthorityCount, 0, USER_AUTHORITY_MAX);
        for (int k = 0; k < held; ++k) {
            if (UserRecordText::equals(user.Authorities[k], "Account"))
                return true;
        }
        return false;
    }
    return false;
}

void CUserManagerConfig::onAddUser()
{
    if (m_record->userCount() >= 59) {
        showFancyMessage(tr("The number of users isn't more than 60 !"));
        return;
    }
    if (!isVisible())
        return;
    m_addUser->setWindowTitle(tr("Add User Dlg"));
    m_addUser->initData(m_device, m_channel, 55, reinterpret_cast<const char *>(m_record), m_names);
    m_addUser->exec();
}

void CUserManagerConfig::onAddGroup()
{
    if (m_record->groupCount() >= 49) {
        showFancyMessage(tr("The number of groups isn't more than 50 !"));
        return;
    }
    if (!isVisible())
        return;
    // initData returns 0 when there is no record, so the dialog opens only with something to work
    // on.
    if (m_addGroup->initData(m_device, m_channel, 56, reinterpret_cast<const char *>(m_record), m_names) > 0) {
        m_addGroup->setWindowTitle(tr("Add Group Dlg"));
        m_addGroup->exec();
    }
}

void CUserManagerConfig::onModifyUser()
{
    // A hidden page may have let go of its record, so no dialog is started from it.
    if (!isVisible())
        return;
    m_modifyUser->setWindowTitle(tr("Modify User Dlg"));
    if (m_modifyUser->initData(m_device, m_channel, 57, reinterpret_cast<const char *>(m_record), m_names) > 0)
        m_modifyUser->exec();
}

void CUserManagerConfig::onModifyGroup()
{
    if (!isVisible())
        return;
    // The same dialog object as for adding. Command 58 switches it to changing, and the title has
    // to be set again because an earlier use may have left the other one.
    if (m_addGroup->initData(m_device, m_channel, 58, reinterpret_cast<const char *>(m_record), m_names) > 0) {
        m_addGroup->setWindowTitle(tr("Modify Group Dlg"));
        m_addGroup->exec();
    }
}

void CUserManagerConfig::onDeleteGroup()
{
    if (!isVisible())
        return;
    if (m_deleteGroup->initData(m_device, m_channel, 61, reinterpret_cast<const char *>(m_record)) > 0) {
        m_deleteGroup->setWindowTitle(tr("Delete Group Dlg"));
        m_deleteGroup->exec();
    }
}

void CUserManagerConfig::onModifyPassword()
{
    if (!isVisible())
        return;
    if (m_modifyPassword->initData(m_device, m_channel, 59, reinterpret_cast<const char *>(m_record)) <= 0)
        return;
    m_modifyPassword->setWindowTitle(tr("Modify Password Dlg"));
    // exec() runs its own event loop, in which the page can be hidden and its record let go. The
    // test has to come before isContainAdmin and isSupportSafeQuestion, which read the record.
    if (m_modifyPassword->exec() != QDialog::Accepted || !m_record)
        return;
    // Leads on to the security questions in two cases: the admin log-in has changed the admin
    // password, or the list has no admin and the log-in's account holds the Account authority.
    if ((m_modifyPassword->adminChanged() && isAdminLogin()) || (!isContainAdmin() && isSupportSafeQuestion()))
        on_btnSafeQuestion_clicked();
}

void CUserManagerConfig::onDeleteUser()
{
    const QModelIndexList selected = m_tableViewUser->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        showFancyMessage(tr("Please Select One User!"));
        return;
    }
    const int row = selected.first().row();
    const QStandardItem *item = m_model->item(row, 0);
    if (!item)
        return;
    // Column 0 carries the name as its tooltip. Selecting a row gives an index for each of its
    // columns, all with the same row number, so the first one is enough.
    const QString name = item->data(Qt::ToolTipRole).toString();
    if (name == QLatin1String("admin")) {
        showFancyMessage(tr("Admin are not allowed to delete!"));
        return;
    }
    int index = row;
    const QByteArray wanted = name.toUtf8();
    // Turns the row into a place in the record by name. If Users[1] is the hidden default, guest
    // in row 1 is found at index 2; sending by row number would name the wrong account.
    for (int i = 0; i < m_record->userCount(); ++i) {
        if (UserRecordText::bytes(m_record->Users[i].Name, USER_NAME_BYTES) == wanted) {
            index = i;
            break;
        }
    }
    // Keeps the address taken below inside the Users array.
    if (index < 0 || index >= USER_MAX)
        return;
    // The question returns 0 for Yes. It waits for the user like a dialog does, so the record is
    // tested again before its entry is copied.
    if (CMessageBox::question(
            QApplication::activeWindow(), tr("Prompt"), tr("Are you sure to delete this User?"), tr("Yes"), tr("No"))
            != 0
        || !m_record)
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The library gets the book's copy, which lasts until the answer, and not the entry in
    // m_record, which may be replaced or let go before then.
    char *copy = m_book->addWrite(m_device, m_channel, 60, &m_record->Users[index], int(sizeof(_USER_INFO)));
    // A command that was not accepted gets no answer, so its body is taken out here; otherwise
    // onUpdateUserManagerResult does it.
    if (facade->setDeviceConfig(m_device, m_channel, 60, copy, int(sizeof(_USER_INFO))) <= 0)
        m_book->takeWrite(m_device, m_channel, 60);
}

void CUserManagerConfig::onRefrush()
{
    // Reads into a buffer of its own, so that the library doesn't write into m_record while the
    // page is using it or has let go of it. If the request is not accepted, the buffer is taken
    // back at once.
    char *buffer = m_book->addBuffer(kLength);
    if (CGlobalLogic::Instance()->getDeviceConfig(m_device, m_channel, 62, buffer, kLength, -1) <= 0)
        m_book->takeBuffer(buffer);
}

void CUserManagerConfig::onUpdateUserManagerInfo(long, int, int, char *data, int)
{
    if (!data)
        return;
    // A hidden page that let go of its record reads the list again on show.
    if (!m_record) {
        m_book->takeBuffer(data);
        return;
    }
    // Copying a block onto itself is undefined for memcpy, hence the test. The copy must come
    // before takeBuffer, after which data may no longer be read.
    if (data != reinterpret_cast<char *>(m_record))
        std::memcpy(m_record, data, kLength);
    m_book->takeBuffer(data);
    fillUserTable();
}

void CUserManagerConfig::onUpdateUserManagerResult(long device, int channel, int command, int result)
{
    // Done for failed commands too, and before any dialog is told, so a body does not stay in the
    // book once its answer is in.
    m_book->takeWrite(device, channel, command);
    switch (command) {
    case 55:
        Q_EMIT updateAddUserResult(result);
        break;
    case 56:
        Q_EMIT updateAddGroupResult(result);
        break;
    case 57:
        Q_EMIT updateModifyUserResult(result);
        break;
    case 58:
        Q_EMIT updateModifyGroupResult(result);
        break;
    case 59:
        Q_EMIT updateModifyPasswordResult(result);
        break;
    case 60:
        // Deleting a user has no dialog of its own, so the page reports the result itself.
        showFancyMessage(result > 0 ? tr("Delete User Success!") : tr("Delete User Failed!"));
        break;
    case 61:
        Q_EMIT updateDeleteGroupResult(result);
        break;
    default:
        break;
    }
    // m_record is not patched with the change: it keeps the old list until the answer to this read
    // arrives. After a failure there is nothing new to fetch.
    if (result > 0)
        onRefrush();
}

void CUserManagerConfig::on_btnSafeQuestion_clicked()
{
    // Created on first use and kept for later ones. It has no parent, so it opens as a window of
    // its own and the destructor has to delete it.
    if (!m_safeQuestion)
        m_safeQuestion = new CUserManagerSafeQuestion(nullptr);
    m_safeQuestion->show();
}
