/*
 * Gathers a new user's name, password, memo, group and authorities and sends them to the device as
 * one body. initData takes the page's record as m_copy and fills the group box, onGroupNameChanged
 * turns the chosen group into table rows, and onbtnOK reads the ticks back by row number. The box
 * must therefore keep the order of m_copy->Groups, and the rows the order of the group's
 * authorities. Without m_copy both onGroupNameChanged and onbtnOK return at once, so initData has
 * to run before the dialog is shown. A failed answer leaves record and fields in place for another
 * try.
 */
#include "CUserManagerAddUser.h"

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

CUserManagerAddUser::CUserManagerAddUser(QWidget *parent)
    : CUserDialogBase(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CUserManagerAddUser"));
    setWindowTitle(QStringLiteral("CUserManagerAddUser"));
    setFixedSize(scaledPixels(600), scaledPixels(500));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(40));
    grid->setSpacing(scaledPixels(10));
    auto label = [this, grid](int row, int column, const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(scaledPixels(90), scaledPixels(22));
        grid->addWidget(l, row, column);
    };
    // maxLength is counted in characters: 15 for the name, 64 for either password field and 25 for
    // the memo.
    auto edit = [this, grid](int row, int column, const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->setFixedSize(scaledPixels(120), scaledPixels(22));
        grid->addWidget(e, row, column);
        return e;
    };
    label(0, 0, "labelUserName", tr("UserName"));
    m_lineEditUserName = edit(0, 1, "lineEditUserName", 15);
    m_checkBoxSharable = new QCheckBox(tr("Sharable"), this);
    m_checkBoxSharable->setObjectName(QStringLiteral("checkBoxSharable"));
    m_checkBoxSharable->setMinimumSize(scaledPixels(90), scaledPixels(22));
    grid->addWidget(m_checkBoxSharable, 0, 2);
    label(1, 0, "labelUserPassword", tr("User Password"));
    m_lineEditUserPassword = edit(1, 1, "lineEditUserPassword", 64);
    m_lineEditUserPassword->setEchoMode(QLineEdit::Password);
    label(1, 2, "labelConfirmPassword", tr("Confirm Password"));
    m_lineEditConfirmPassword = edit(1, 3, "lineEditConfirmPassword", 64);
    m_lineEditConfirmPassword->setEchoMode(QLineEdit::Password);
    label(2, 0, "labelDescribe", tr("Memo"));
    m_lineEditDescribe = edit(2, 1, "lineEditDescribe", 25);
    label(3, 0, "labelGroup", tr("Group"));
    m_comboBoxGroup = new QComboBox(this);
    m_comboBoxGroup->setObjectName(QStringLiteral("comboBoxGroup"));
    m_comboBoxGroup->setFixedSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_comboBoxGroup, 3, 1);
    m_checkBoxSelectAll = new QCheckBox(tr("SelectAll"), this);
    m_checkBoxSelectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    m_checkBoxSelectAll->setMinimumSize(scaledPixels(90), scaledPixels(22));
    grid->addWidget(m_checkBoxSelectAll, 4, 0);

    m_tableViewRight = new QTableView(this);
    m_tableViewRight->setObjectName(QStringLiteral("tableViewRight"));
    m_model = new QStandardItemModel(this);
    setUpAuthorityTable(m_tableViewRight, m_model, "CUserManagerAddUser");
    grid->addWidget(m_tableViewRight, 5, 0, 1, 4);

    // A stretch before and after the two buttons keeps them centred under the table.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(10));
    buttons->addStretch();
    m_btnOK = makeButton("toolButtonOK", tr("OK"));
    m_btnCancel = makeButton("toolButtonCancel", tr("Cancel"));
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 4);

    connect(m_btnOK, &QToolButton::clicked, this, &CUserManagerAddUser::onbtnOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CUserManagerAddUser::onbtnCancel);
    connect(m_checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerAddUser::onIsSelectAll);
    // qOverload picks the int form, because in Qt 5 this signal also has a QString form and the
    // plain address would be ambiguous.
    connect(m_comboBoxGroup, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserManagerAddUser::onGroupNameChanged);
    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    centreOnScreen();
}

int CUserManagerAddUser::initData(
    long device, int channel, int command, const char *record, const AuthorityNameTable &names)
{
    if (!record)
        return 0;
    takeRecord(device, channel, command, record);
    // If the box was still ticked from the last use, this fires onIsSelectAll at once. It has to
    // come before the rows are rebuilt, or it would clear the ticks onGroupNameChanged has just
    // set.
    m_checkBoxSelectAll->setChecked(false);
    m_checkBoxSharable->setChecked(true);
    m_names = names;
    m_lineEditUserName->clear();
    m_lineEditUserPassword->clear();
    m_lineEditConfirmPassword->clear();
    m_lineEditDescribe->clear();
    {
        // clear() and the first addItem() both change the current index, and each change would run
        // onGroupNameChanged on a half-filled box. The signals stay blocked to the end of this
        // scope, and the slot is called once by hand below.
        const QSignalBlocker quiet(m_comboBoxGroup);
        m_comboBoxGroup->clear();
        for (int i = 0; i < m_copy->groupCount(); ++i) {
            const QString name = UserRecordText::text(m_copy->Groups[i].Name);
            m_comboBoxGroup->addItem(name, name);
        }
        m_comboBoxGroup->setCurrentIndex(m_comboBoxGroup->count() > 0 ? 0 : -1);
    }
    onGroupNameChanged(m_comboBoxGroup->currentIndex());
    // With no groups the index is -1 and onGroupNameChanged returns early, so the rows of an
    // earlier use have to be removed here.
    if (m_comboBoxGroup->count() == 0)
        m_model->removeRows(0, m_model->rowCount());
    return 1;
}

void CUserManagerAddUser::onGroupNameChanged(int index)
{
    if (index < 0 || !m_copy || index >= m_copy->groupCount())
        return;
    m_model->removeRows(0, m_model->rowCount());
    const _USER_GROUP_INFO &group = m_copy->Groups[index];
    // The count comes from the record, so it is held to the size of the array before it is used as
    // a loop bound: -1 gives no rows.
    const int count = std::clamp<int32_t>(group.AuthorityCount, 0, USER_AUTHORITY_MAX);
    for (int j = 0; j < count; ++j)
        appendAuthorityRow(m_model, UserRecordText::text(group.Authorities[j]));
    // A row starts ticked when the record's own authority list holds the same key. For a group
    // with A, B and C and a list with A and C, rows 0 and 2 are ticked and row 1 is not.
    for (int j = 0; j < count; ++j)
        setRowChecked(m_model, j, listHolds(m_copy->Authorities, m_copy->authorityCount(), group.Authorities[j]));
}

void CUserManagerAddUser::onIsSelectAll(int state)
{
    setAllRowsChecked(m_model, state);
}

void CUserManagerAddUser::onbtnOK()
{
    if (!m_copy)
        return;
    if (isRefusedName(m_lineEditUserName->text())) {
        showFancyMessage(refusedNameText("CUserManagerAddUser", "User"));
        return;
    }
    // The confirmation is compared here and goes no further; the body carries one password. Two
    // empty fields count as equal.
    if (m_lineEditUserPassword->text() != m_lineEditConfirmPassword->text()) {
        showFancyMessage(tr("The Password is not the same with the Confirm Password !"));
        return;
    }
    // Zeroed, so that unused authority slots are blank and AuthorityCount starts at 0, which the
    // loop below relies on as its write position.
    _USER_INFO body {};
    UserRecordText::copy(body.Memo, m_lineEditDescribe->text());
    UserRecordText::copy(body.Name, m_lineEditUserName->text());
    UserRecordText::copy(body.Password, m_lineEditUserPassword->text());
    UserRecordText::copy(body.GroupName, m_comboBoxGroup->currentData(Qt::UserRole).toString());
    body.Sharable = m_checkBoxSharable->isChecked() ? 1 : 0;
    body.Reserved = 0;
    const int g = m_comboBoxGroup->currentIndex();
    if (g >= 0 && g < m_copy->groupCount()) {
        const _USER_GROUP_INFO &group = m_copy->Groups[g];
        // Row i stands for group.Authorities[i], so the loop stops at whichever is shorter, the
        // table or the clamped list.
        const int rows
            = std::min(m_model->rowCount(), std::clamp<int32_t>(group.AuthorityCount, 0, USER_AUTHORITY_MAX));
        for (int i = 0; i < rows; ++i) {
            if (!isRowChecked(m_model, i))
                continue;
            // The key is copied from the record as raw bytes, not from the row's text. Ticked keys
            // are packed together: with rows 0 and 2 ticked, Authorities[0] and [2] land in slots
            // 0 and 1 and the count ends at 2.
            std::memcpy(body.Authorities[body.AuthorityCount], group.Authorities[i], USER_NAME_BYTES);
            ++body.AuthorityCount;
        }
    }
    // Also reached when no group is chosen, since the loop above is then skipped.
    if (body.AuthorityCount == 0) {
        showFancyMessage(tr("Empty Authority"));
    } else {
        sendCommand(55, &body, int(sizeof body));
    }
    // The password in this local body is wiped on both paths, sent or not.
    std::memset(body.Password, 0, sizeof body.Password);
}

void CUserManagerAddUser::onbtnCancel()
{
    releaseRecord();
    close();
}

void CUserManagerAddUser::onUpdateAddUserResult(int result)
{
    if (result > 0) {
        showFancyMessage(tr("Add User Success!"));
        releaseRecord();
        accept();
        return;
    }
    // QT_TR_NOOP marks the text for translation and passes it on unchanged, which is why the
    // context name goes along with it. The record is kept, so OK can be pressed again.
    showFancyMessage(resultText("CUserManagerAddUser", result, QT_TR_NOOP("Add User Failed!")));
}
