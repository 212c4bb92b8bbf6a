/*
 * Lets an operator pick a stored group, shows its name and sends that group's record entry for
 * deletion. initData() fills the combo from the record copy m_copy, showGroup() copies the chosen
 * entry into the fields, and onbtnOK() sends the entry. The reply comes back through
 * onUpdateDeleteGroupResult(), which edits m_copy and the combo together. Combo item i and
 * m_copy->Groups[i] must describe the same group throughout, because the combo's position is used
 * directly as the index into the record.
 */
#include "CUserManagerDeleteGroup.h"

#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

// The name and memo fields are for display: onbtnOK() sends the entry from m_copy, so text typed
// here, or cut by setMaxLength(), does not alter what is sent.
CUserManagerDeleteGroup::CUserManagerDeleteGroup(QWidget *parent)
    : CUserDialogBase(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CUserManagerDeleteGroup"));
    setWindowTitle(QStringLiteral("CUserManagerDeleteGroup"));
    setFixedSize(scaledPixels(300), scaledPixels(200));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(40));
    grid->setVerticalSpacing(scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(10));
    // Returns the label so that the memo row can be hidden again further down.
    auto label = [this, grid](int row, const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(scaledPixels(80), scaledPixels(22));
        grid->addWidget(l, row, 0);
        return l;
    };
    label(0, "labelGroup", tr("Group"));
    m_comboBoxGroup = new QComboBox(this);
    m_comboBoxGroup->setObjectName(QStringLiteral("comboBoxGroup"));
    m_comboBoxGroup->setFixedSize(scaledPixels(150), scaledPixels(22));
    grid->addWidget(m_comboBoxGroup, 0, 1);
    label(1, "labelGroupName", tr("GroupName"));
    m_lineEditGroupName = new QLineEdit(this);
    m_lineEditGroupName->setObjectName(QStringLiteral("lineEditGroupName"));
    m_lineEditGroupName->setMaxLength(16);
    m_lineEditGroupName->setFixedSize(scaledPixels(150), scaledPixels(22));
    grid->addWidget(m_lineEditGroupName, 1, 1);
    QLabel *memo = label(2, "labelDescribe", tr("Memo"));
    m_lineEditDescribe = new QLineEdit(this);
    m_lineEditDescribe->setObjectName(QStringLiteral("lineEditDescribe"));
    m_lineEditDescribe->setMaxLength(25);
    grid->addWidget(m_lineEditDescribe, 2, 1);
    // The memo row stays hidden, yet showGroup() still fills its field, so the field has to exist.
    memo->hide();
    m_lineEditDescribe->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(10));
    buttons->addStretch();
    m_btnOK = makeButton("toolButtonOK", tr("OK"));
    m_btnCancel = makeButton("toolButtonCancel", tr("Cancel"));
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(m_btnOK, &QToolButton::clicked, this, &CUserManagerDeleteGroup::onbtnOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CUserManagerDeleteGroup::onbtnCancel);
    // Connected while the combo is still empty; the later refills use a QSignalBlocker to keep
    // this slot quiet.
    connect(m_comboBoxGroup, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserManagerDeleteGroup::onGroupNameChanged);
    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    centreOnScreen();
}

// Reloads the dialog for a new record. m_copy is used right after takeRecord() without a null
// test, so the null check on record has to come first.
int CUserManagerDeleteGroup::initData(long device, int channel, int command, const char *record)
{
    if (!record)
        return 0;
    takeRecord(device, channel, command, record);
    {
        // Clearing the combo and adding the first item both change the current index; unblocked,
        // showGroup() would run on a half-filled list.
        const QSignalBlocker quiet(m_comboBoxGroup);
        m_comboBoxGroup->clear();
        for (int i = 0; i < m_copy->groupCount(); ++i) {
            const QString name = UserRecordText::text(m_copy->Groups[i].Name);
            m_comboBoxGroup->addItem(name, name);
        }
        m_comboBoxGroup->setCurrentIndex(m_comboBoxGroup->count() > 0 ? 0 : -1);
    }
    // showGroup(0) returns early when no group is listed, so the texts of an earlier record are
    // cleared here.
    m_lineEditGroupName->clear();
    m_lineEditDescribe->clear();
    // The blocked signal did not reach onGroupNameChanged(), so the first group is shown by hand.
    showGroup(0);
    return 1;
}

// Index is both combo position and record index, hence the bound by the smaller of item count and
// USER_GROUP_MAX. An index outside it, such as -1 from an empty combo, leaves the fields as they
// are.
void CUserManagerDeleteGroup::showGroup(int index)
{
    if (index < 0 || !m_copy || index >= std::min<int>(m_comboBoxGroup->count(), USER_GROUP_MAX))
        return;
    m_lineEditGroupName->setText(UserRecordText::text(m_copy->Groups[index].Name));
    m_lineEditDescribe->setText(UserRecordText::text(m_copy->Groups[index].Memo));
}

void CUserManagerDeleteGroup::onGroupNameChanged(int index)
{
    showGroup(index);
}

void CUserManagerDeleteGroup::onbtnOK()
{
    // With no group listed there is nothing to delete.
    const int index = m_comboBoxGroup->currentIndex();
    if (!m_copy || index < 0 || index >= std::min<int>(m_comboBoxGroup->count(), USER_GROUP_MAX)) {
        showFancyMessage(tr("No group to delete"));
        return;
    }
    // The entry is sent as stored, with its full size. The dialog stays open and the list is
    // unchanged until the result arrives.
    sendCommand(61, &m_copy->Groups[index], int(sizeof(_USER_GROUP_INFO)));
}

void CUserManagerDeleteGroup::onbtnCancel()
{
    releaseRecord();
    close();
}

// The two specific codes are tested before the general failure, because both are also <= 0 and
// would otherwise get the general text. A result of 0 counts as failure.
void CUserManagerDeleteGroup::onUpdateDeleteGroupResult(int result)
{
    if (result == -1013) {
        showFancyMessage(tr("It exists Users in this Group!"));
        return;
    }
    if (result == -1010) {
        showFancyMessage(tr("This Group is not existing!"));
        return;
    }
    if (result <= 0) {
        showFancyMessage(tr("Delete Group Failed!"));
        return;
    }
    showFancyMessage(tr("Delete Group Success!"));
    // The dialog may have been cancelled meanwhile: then only the toast.
    const int d = m_comboBoxGroup->currentIndex();
    if (!m_copy || d < 0 || d >= m_comboBoxGroup->count())
        return;
    // Entry d goes and every later one moves up, so that item i and entry i
    // stay one group (also past a group that holds no authority).
    for (int i = d; i < USER_GROUP_MAX - 1; ++i)
        m_copy->Groups[i] = m_copy->Groups[i + 1];
    // The shift leaves the last entry in place twice, so the final slot is zeroed. With groups A,
    // B, C and d = 1, slot 1 takes C and slot 2 takes what was in slot 3. With d = USER_GROUP_MAX
    // - 1 the loop does not run and this line alone removes the entry.
    std::memset(&m_copy->Groups[USER_GROUP_MAX - 1], 0, sizeof(_USER_GROUP_INFO));
    {
        // Removing the current item moves the selection; the blocker holds the slot back until the
        // first item is selected again.
        const QSignalBlocker quiet(m_comboBoxGroup);
        m_comboBoxGroup->removeItem(d);
        m_comboBoxGroup->setCurrentIndex(m_comboBoxGroup->count() > 0 ? 0 : -1);
    }
    if (m_comboBoxGroup->count() == 0) {
        m_lineEditGroupName->clear();
        m_lineEditDescribe->clear();
    }
    showGroup(0);
}
