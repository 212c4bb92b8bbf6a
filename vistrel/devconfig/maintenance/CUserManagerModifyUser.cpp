/*
 * Edits a stored user and sends the new values together with the old name. Control runs down a
 * chain: initData() lists the users, showUserInfo() fills the fields and the group combo for one
 * of them, and onGroupNameChanged() rebuilds the authority table for the chosen group. onbtnOK()
 * reads the widgets back into a request, taking the authority names from the record by row number.
 * The table rows must therefore stay in the order of the chosen group's authority list, and the
 * group combo in the order of the record's groups.
 */
#include "CUserManagerModifyUser.h"

#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

CUserManagerModifyUser::CUserManagerModifyUser(QWidget *parent)
    : CUserDialogBase(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CUserManagerModifyUser"));
    setWindowTitle(QStringLiteral("CUserManagerModifyUser"));
    setFixedSize(scaledPixels(520), scaledPixels(550));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(40));
    grid->setVerticalSpacing(scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(10));
    auto label = [this, grid](int row, const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(scaledPixels(120), scaledPixels(22));
        grid->addWidget(l, row, 0);
    };
    label(0, "labelUser", tr("User"));
    m_comboBoxUserName = new QComboBox(this);
    m_comboBoxUserName->setObjectName(QStringLiteral("comboBoxUserName"));
    m_comboBoxUserName->setFixedSize(scaledPixels(160), scaledPixels(22));
    grid->addWidget(m_comboBoxUserName, 0, 1);
    label(1, "labelUserName", tr("UserName"));
    m_lineEditUser = new QLineEdit(this);
    m_lineEditUser->setObjectName(QStringLiteral("lineEditUser"));
    // Limits what can be typed and also what setText() puts in, so a longer stored name is shown
    // cut to 16 characters.
    m_lineEditUser->setMaxLength(16);
    m_lineEditUser->setFixedSize(scaledPixels(160), scaledPixels(22));
    grid->addWidget(m_lineEditUser, 1, 1);
    m_checkBoxSharable = new QCheckBox(tr("Sharable"), this);
    m_checkBoxSharable->setObjectName(QStringLiteral("checkBoxSharable"));
    m_checkBoxSharable->setMinimumSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_checkBoxSharable, 1, 2);
    label(2, "labelDescribe", tr("Memo"));
    m_lineEditDescribe = new QLineEdit(this);
    m_lineEditDescribe->setObjectName(QStringLiteral("lineEditDescribe"));
    m_lineEditDescribe->setMaxLength(25);
    m_lineEditDescribe->setFixedSize(scaledPixels(300), scaledPixels(22));
    grid->addWidget(m_lineEditDescribe, 2, 1, 1, 2);
    label(3, "labelGroup", tr("Group"));
    m_comboBoxGroup = new QComboBox(this);
    m_comboBoxGroup->setObjectName(QStringLiteral("comboBoxGroup"));
    m_comboBoxGroup->setFixedSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_comboBoxGroup, 3, 1);
    m_checkBoxSelectAll = new QCheckBox(tr("SelectAll"), this);
    m_checkBoxSelectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    m_checkBoxSelectAll->setMinimumSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_checkBoxSelectAll, 4, 0);

    m_tableViewRight = new QTableView(this);
    m_tableViewRight->setObjectName(QStringLiteral("tableViewRight"));
    m_model = new QStandardItemModel(this);
    setUpAuthorityTable(m_tableViewRight, m_model, "CUserManagerModifyUser");
    grid->addWidget(m_tableViewRight, 5, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(10));
    buttons->addStretch();
    m_btnModify = makeButton("toolButtonModify", tr("Modify"));
    m_btnCancel = makeButton("toolButtonCancel", tr("Cancel"));
    buttons->addWidget(m_btnModify);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 3);

    connect(m_btnModify, &QToolButton::clicked, this, &CUserManagerModifyUser::onbtnOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CUserManagerModifyUser::onbtnCancel);
    // stateChanged also fires when code changes the box, so setChecked(false) in initData() runs
    // onIsSelectAll() if the box was checked.
    connect(m_checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerModifyUser::onIsSelectAll);
    // These two slots form a chain: a new user refills the group combo, and the group decides the
    // table. showUserInfo() blocks the group signal while refilling and calls the group slot
    // itself.
    connect(m_comboBoxUserName, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserManagerModifyUser::onUserNameChanged);
    connect(m_comboBoxGroup, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserManagerModifyUser::onGroupNameChanged);
    m_btnModify->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    centreOnScreen();
}

// Resets the widgets for a new record and then shows the first listed user. The record is taken
// before anything else, since the steps below read m_copy.
int CUserManagerModifyUser::initData(
    long device, int channel, int command, const char *record, const AuthorityNameTable &names)
{
    if (!record)
        return 0;
    takeRecord(device, channel, command, record);
    m_hideDefault = channel != -1;
    m_checkBoxSelectAll->setChecked(false);
    // A starting value: showUserInfo(0) sets the box again from the user it shows, so this one
    // lasts when no user is listed.
    m_checkBoxSharable->setChecked(m_copy->userCount() > 0 && m_copy->Users[0].Sharable != 0);
    m_names = names;
    {
        // Without the blocker the first addItem() would select item 0 and run showUserInfo()
        // before the list is complete.
        const QSignalBlocker quiet(m_comboBoxUserName);
        m_comboBoxUserName->clear();
        for (int i = 0; i < m_copy->userCount(); ++i) {
            if (m_hideDefault && UserRecordText::equals(m_copy->Users[i].Name, "default"))
                continue;
            // The item data keeps the record index. With admin, default, bob and a bound channel,
            // item 0 holds 0 and item 1 holds 2, so choosing bob still leads to Users[2].
            m_comboBoxUserName->addItem(UserRecordText::text(m_copy->Users[i].Name), i);
        }
        m_comboBoxUserName->setCurrentIndex(m_comboBoxUserName->count() > 0 ? 0 : -1);
    }
    // The fields, the group list and the table are emptied here because showUserInfo(0) returns
    // early when no user is listed, which would leave the previous user's data on view.
    m_lineEditUser->clear();
    m_lineEditDescribe->clear();
    {
        const QSignalBlocker quiet(m_comboBoxGroup);
        m_comboBoxGroup->clear();
    }
    m_model->removeRows(0, m_model->rowCount());
    showUserInfo(0);
    return 1;
}

// Works from the combo's current item and not from a passed position. The range is checked again
// against the record, and the ok flag turns item data that is not a number into -1.
int CUserManagerModifyUser::editedUser() const
{
    if (!m_copy || m_comboBoxUserName->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int u = m_comboBoxUserName->currentData(Qt::UserRole).toInt(&ok);
    return ok && u >= 0 && u < m_copy->userCount() ? u : -1;
}

// An index of -1 means that the combo lost its selection; the fields then stay as they are.
void CUserManagerModifyUser::onUserNameChanged(int index)
{
    if (index >= 0)
        showUserInfo(index);
}

// Index is a combo position, translated to a record index through the item data. It has to be the
// current item: the table is filled by onGroupNameChanged(), which asks editedUser() for the
// current user, and a different index would mix two users.
void CUserManagerModifyUser::showUserInfo(int index)
{
    if (!m_copy || index < 0 || index >= m_comboBoxUserName->count())
        return;
    bool ok = false;
    const int u = m_comboBoxUserName->itemData(index, Qt::UserRole).toInt(&ok);
    if (!ok || u < 0 || u >= m_copy->userCount())
        return;
    const _USER_INFO &user = m_copy->Users[u];
    m_lineEditUser->setText(UserRecordText::text(user.Name));
    m_lineEditDescribe->setText(UserRecordText::text(user.Memo));
    // For "admin" the Modify button is disabled with the fields, so onbtnOK() cannot be reached by
    // clicking. The same loop enables them again when another user is chosen.
    const bool editable = !UserRecordText::equals(user.Name, "admin");
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_lineEditUser, m_comboBoxGroup, m_tableViewRight, m_checkBoxSelectAll, m_checkBoxSharable, m_btnModify })
        w->setEnabled(editable);
    m_checkBoxSharable->setChecked(user.Sharable != 0);
    int current = -1;
    {
        // Filling the combo changes its index; unblocked, that would rebuild the authority table
        // before the user's own group is selected.
        const QSignalBlocker quiet(m_comboBoxGroup);
        m_comboBoxGroup->clear();
        const QByteArray wanted = UserRecordText::bytes(user.GroupName, USER_NAME_BYTES);
        for (int i = 0; i < m_copy->groupCount(); ++i) {
            const QString name = UserRecordText::text(m_copy->Groups[i].Name);
            m_comboBoxGroup->addItem(name, name);
            // The first match wins if two groups carry the same name. The comparison uses the
            // values from bytes(), not the decoded text shown in the list.
            if (current < 0 && UserRecordText::bytes(m_copy->Groups[i].Name, USER_NAME_BYTES) == wanted)
                current = i;
        }
        // Group 0 when the user's group is not listed.
        m_comboBoxGroup->setCurrentIndex(m_comboBoxGroup->count() > 0 ? std::max(current, 0) : -1);
    }
    // Called by hand because the signal was blocked. With no groups the index is -1, which just
    // empties the table.
    onGroupNameChanged(m_comboBoxGroup->currentIndex());
}

// Shows the authorities of the chosen group as rows and checks those the user holds. The table is
// emptied before the tests, so an invalid index leaves no rows of another group behind.
void CUserManagerModifyUser::onGroupNameChanged(int index)
{
    m_model->removeRows(0, m_model->rowCount());
    const int u = editedUser();
    // The order matters: editedUser() gives -1 when m_copy is null, so the test of u protects the
    // groupCount() call after it.
    if (index < 0 || u < 0 || index >= m_copy->groupCount())
        return;
    const _USER_GROUP_INFO &group = m_copy->Groups[index];
    const _USER_INFO &user = m_copy->Users[u];
    // The counts come from the record and are limited to the array size: -3 is read as 0, and
    // USER_AUTHORITY_MAX + 5 as USER_AUTHORITY_MAX.
    const int count = std::clamp<int32_t>(group.AuthorityCount, 0, USER_AUTHORITY_MAX);
    const int held = std::clamp<int32_t>(user.AuthorityCount, 0, USER_AUTHORITY_MAX);
    for (int j = 0; j < count; ++j)
        appendAuthorityRow(m_model, UserRecordText::text(group.Authorities[j]));
    // With a group of A, B, C and a user holding C and A, the rows are checked, unchecked,
    // checked. An authority that the user holds outside this group gets no row, and so is not part
    // of the next request.
    for (int j = 0; j < count; ++j)
        setRowChecked(m_model, j, listHolds(user.Authorities, held, group.Authorities[j]));
}

void CUserManagerModifyUser::onIsSelectAll(int state)
{
    setAllRowsChecked(m_model, state);
}

// Builds the request from the widgets. The tests that fail return before sendCommand(), and the
// dialog stays open with the input kept.
void CUserManagerModifyUser::onbtnOK()
{
    const int u = editedUser();
    if (u < 0)
        return;
    if (isRefusedName(m_lineEditUser->text())) {
        showFancyMessage(refusedNameText("CUserManagerModifyUser", "User"));
        return;
    }
    // Zeroed at the start, which the loop below relies on: AuthorityCount serves as the next free
    // slot and has to begin at 0.
    _CONF_MODIFYUSER body {};
    UserRecordText::copy(body.User.Name, m_lineEditUser->text());
    UserRecordText::copy(body.User.Memo, m_lineEditDescribe->text());
    // The combo still shows the name from the record, while the edit field may hold a new one;
    // sending both ties the new name to the stored user.
    UserRecordText::copy(body.OldName, m_comboBoxUserName->currentText());
    UserRecordText::copy(body.User.GroupName, m_comboBoxGroup->currentData(Qt::UserRole).toString());
    // Has no widget in this dialog, so the stored value is carried over instead of going out as 0.
    body.User.Reserved = m_copy->Users[u].Reserved;
    body.User.Sharable = m_checkBoxSharable->isChecked() ? 1 : 0;
    // Groups are listed without gaps, so the combo position is the record index here, unlike in
    // the user combo.
    const int g = m_comboBoxGroup->currentIndex();
    if (g >= 0 && g < m_copy->groupCount()) {
        const _USER_GROUP_INFO &group = m_copy->Groups[g];
        const int rows
            = std::min(m_model->rowCount(), std::clamp<int32_t>(group.AuthorityCount, 0, USER_AUTHORITY_MAX));
        for (int i = 0; i < rows; ++i) {
            if (!isRowChecked(m_model, i))
                continue;
            // Checked rows are packed without gaps: with rows 0 and 2 checked, slot 0 gets
            // Authorities[0], slot 1 gets Authorities[2] and the count ends at 2. The name is
            // taken from the record and not from the row's text. The count cannot pass rows, which
            // is at most USER_AUTHORITY_MAX.
            std::memcpy(body.User.Authorities[body.User.AuthorityCount], group.Authorities[i], USER_NAME_BYTES);
            ++body.User.AuthorityCount;
        }
    }
    // Also reached when no group is selected, because then nothing was copied.
    if (body.User.AuthorityCount == 0) {
        showFancyMessage(tr("Empty Authority"));
        return;
    }
    sendCommand(57, &body, int(sizeof body));
}

void CUserManagerModifyUser::onbtnCancel()
{
    releaseRecord();
    close();
}

// The record is released after a success only. After a failure onbtnOK() still needs it, for the
// authority names and the reserved value, when the operator tries again.
void CUserManagerModifyUser::onUpdateModifyUserResult(int result)
{
    if (result > 0) {
        showFancyMessage(tr("Modify User Success!"));
        releaseRecord();
        accept();
        return;
    }
    showFancyMessage(resultText("CUserManagerModifyUser", result, QT_TR_NOOP("Modify User Failed!")));
}
