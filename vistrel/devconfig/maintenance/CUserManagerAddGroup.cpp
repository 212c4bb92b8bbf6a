/*
 * Lets the user add a group or modify an existing one, with command 58 choosing modify and any
 * other command add. initData copies the record, rebuilds the authority rows and calls showGroup
 * to fill the fields. OK checks the name, gathers the ticked authorities in fillGroup and sends
 * command 58 or 56, leaving the dialog open. The matching result slot then ends in finish, which
 * closes the dialog on success and keeps it open for another try on failure.
 */
#include "CUserManagerAddGroup.h"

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

CUserManagerAddGroup::CUserManagerAddGroup(QWidget *parent)
    : CUserDialogBase(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CUserManagerAddGroup"));
    setWindowTitle(QStringLiteral("CUserManagerAddGroup"));
    setFixedSize(scaledPixels(400), scaledPixels(450));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(40));
    grid->setSpacing(scaledPixels(10));
    // Returns the label so that the first one can be kept: initData hides it together with the
    // group list when adding. The others stay reachable through their object names.
    auto label = [this, grid](int row, const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(scaledPixels(120), scaledPixels(22));
        grid->addWidget(l, row, 0);
        return l;
    };
    m_labelGroup = label(0, "labelGroup", tr("Group"));
    m_comboGroupName = new QComboBox(this);
    m_comboGroupName->setObjectName(QStringLiteral("comboBoxGroupName"));
    m_comboGroupName->setFixedSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_comboGroupName, 0, 1);
    label(1, "labelGroupName", tr("GroupName"));
    m_lineEditGroup = new QLineEdit(this);
    m_lineEditGroup->setObjectName(QStringLiteral("lineEditGroup"));
    m_lineEditGroup->setMaxLength(15);
    m_lineEditGroup->setFixedSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_lineEditGroup, 1, 1);
    label(2, "labelDescribe", tr("Memo"));
    m_lineEditDescribe = new QLineEdit(this);
    m_lineEditDescribe->setObjectName(QStringLiteral("lineEditDescribe"));
    m_lineEditDescribe->setMaxLength(25);
    m_lineEditDescribe->setFixedSize(scaledPixels(170), scaledPixels(22));
    grid->addWidget(m_lineEditDescribe, 2, 1);
    m_checkBoxSelectAll = new QCheckBox(tr("SelectAll"), this);
    m_checkBoxSelectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    m_checkBoxSelectAll->setMinimumSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_checkBoxSelectAll, 3, 0);

    m_tableViewRight = new QTableView(this);
    m_tableViewRight->setObjectName(QStringLiteral("tableViewRight"));
    m_model = new QStandardItemModel(this);
    setUpAuthorityTable(m_tableViewRight, m_model, "CUserManagerAddGroup");
    grid->addWidget(m_tableViewRight, 4, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(10));
    buttons->addStretch();
    m_btnOK = makeButton("toolButtonOK", tr("Add"));
    m_btnCancel = makeButton("toolButtonCancel", tr("Cancel"));
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 5, 0, 1, 2);

    connect(m_btnOK, &QToolButton::clicked, this, &CUserManagerAddGroup::onbtnOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CUserManagerAddGroup::onbtnCancel);
    connect(m_checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerAddGroup::onIsSelectAll);
    connect(m_comboGroupName, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserManagerAddGroup::onGroupNameChanged);
    // Both buttons now share one object name, replacing the names given by makeButton, so they can
    // no longer be found by "toolButtonOK" or "toolButtonCancel".
    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_checkBoxSelectAll->setChecked(false);
    centreOnScreen();
}

int CUserManagerAddGroup::initData(
    long device, int channel, int command, const char *record, const AuthorityNameTable &names)
{
    // A null record leaves the dialog as it was and returns 0; a filled dialog returns 1.
    if (!record)
        return 0;
    m_btnOK->setText(command == 58 ? tr("Modify") : tr("Add"));
    takeRecord(device, channel, command, record);
    m_names = names;
    m_checkBoxSelectAll->setChecked(false);
    {
        // Clearing the list changes its current index, and the blocker keeps that from reaching
        // onGroupNameChanged in the middle of the rebuild.
        const QSignalBlocker quiet(m_comboGroupName);
        m_comboGroupName->clear();
    }
    const _USER_MANAGE_INFO &info = *m_copy;
    if (command == 58) {
        m_labelGroup->show();
        m_comboGroupName->show();
        // The first addItem makes index 0 current, which would run showGroup while the table still
        // holds the rows of the previous opening. The explicit call at the end does that work once
        // the rows are ready.
        const QSignalBlocker quiet(m_comboGroupName);
        for (int i = 0; i < info.groupCount(); ++i) {
            const QString name = UserRecordText::text(info.Groups[i].Name);
            m_comboGroupName->addItem(name, name);
        }
        m_comboGroupName->setCurrentIndex(0);
    } else {
        m_labelGroup->hide();
        m_comboGroupName->hide();
    }
    // Row k must stand for Authorities[k] of the copy, because showGroup and fillGroup use the row
    // number as an index into it. The old rows therefore go first, and the new ones follow in
    // record order.
    m_model->removeRows(0, m_model->rowCount());
    for (int k = 0; k < info.authorityCount(); ++k)
        appendAuthorityRow(m_model, UserRecordText::text(info.Authorities[k]));
    showGroup(0);
    return 1;
}

void CUserManagerAddGroup::showGroup(int index)
{
    // An index of -1 means the list has no current entry, and the copy is gone after a cancel or a
    // success.
    if (index < 0 || !m_copy)
        return;
    if (command() == 58) {
        if (index >= m_copy->groupCount())
            return;
        const _USER_GROUP_INFO &group = m_copy->Groups[index];
        m_lineEditGroup->setText(UserRecordText::text(group.Name));
        m_lineEditDescribe->setText(UserRecordText::text(group.Memo));
        // The count comes from the record and bounds a loop over a fixed array, so it is clamped
        // first: -1 becomes 0 and no row is ticked.
        const int held = std::clamp<int32_t>(group.AuthorityCount, 0, USER_AUTHORITY_MAX);
        for (int k = 0; k < m_model->rowCount(); ++k)
            setRowChecked(m_model, k, listHolds(group.Authorities, held, m_copy->Authorities[k]));
    } else {
        m_lineEditGroup->clear();
        m_lineEditDescribe->clear();
        // A new group starts with every authority ticked. The rows are set directly, so the
        // select-all box keeps its own state.
        setAllRowsChecked(m_model, Qt::Checked);
    }
}

void CUserManagerAddGroup::onGroupNameChanged(int index)
{
    showGroup(index);
}

void CUserManagerAddGroup::onIsSelectAll(int state)
{
    setAllRowsChecked(m_model, state);
}

bool CUserManagerAddGroup::checkGroupName(const QString &name)
{
    if (!isRefusedName(name))
        return true;
    showFancyMessage(refusedNameText("CUserManagerAddGroup", "Group"));
    return false;
}

int CUserManagerAddGroup::fillGroup(_USER_GROUP_INFO *group)
{
    // The caller passes a zeroed group, so authority slots that are not filled stay zero.
    UserRecordText::copy(group->Memo, m_lineEditDescribe->text());
    UserRecordText::copy(group->Name, m_lineEditGroup->text());
    group->AuthorityCount = 0;
    // The smaller of the two counts keeps k valid for both the table and the record's list.
    const int rows = std::min(m_model->rowCount(), m_copy->authorityCount());
    for (int k = 0; k < rows; ++k) {
        if (!isRowChecked(m_model, k))
            continue;
        // AuthorityCount doubles as the next free slot, which packs the ticked names without gaps.
        // With rows 0 and 2 of three ticked, slots 0 and 1 receive Authorities[0] and
        // Authorities[2], and the method returns 2. A return of 0 makes onbtnOK refuse to send.
        std::memcpy(group->Authorities[group->AuthorityCount], m_copy->Authorities[k], USER_NAME_BYTES);
        ++group->AuthorityCount;
    }
    return group->AuthorityCount;
}

void CUserManagerAddGroup::onbtnOK()
{
    // The copy is tested first because fillGroup dereferences it. Whether the group already exists
    // is not checked here; the device reports that with -1007.
    if (!m_copy || !checkGroupName(m_lineEditGroup->text()))
        return;
    if (command() == 58) {
        _CONF_MODIFYGROUP body {};
        // The old name comes from the selected list entry and the new one from the edit field,
        // which is how a rename works: with "ops" selected and "night" typed, OldName is "ops" and
        // Group.Name is "night".
        UserRecordText::copy(body.OldName, m_comboGroupName->currentData(Qt::UserRole).toString());
        if (fillGroup(&body.Group) == 0) {
            showFancyMessage(tr("Empty Authority"));
            return;
        }
        sendCommand(58, &body, int(sizeof body));
    } else {
        _USER_GROUP_INFO body {};
        if (fillGroup(&body) == 0) {
            showFancyMessage(tr("Empty Authority"));
            return;
        }
        sendCommand(56, &body, int(sizeof body));
    }
}

void CUserManagerAddGroup::onbtnCancel()
{
    // Without the copy, onbtnOK and showGroup return early until initData takes a new record.
    releaseRecord();
    close();
}

void CUserManagerAddGroup::finish(int result, const char *success, const char *failed)
{
    // Only a result above 0 counts as success. On failure the copy and the user's entries are
    // kept, so OK can be pressed again after a correction.
    if (result > 0) {
        showFancyMessage(tr(success));
        releaseRecord();
        accept();
        return;
    }
    showFancyMessage(resultText("CUserManagerAddGroup", result, failed));
}

void CUserManagerAddGroup::onUpdateAddGroupResult(int result)
{
    // QT_TR_NOOP marks the texts for extraction and leaves them untranslated here; finish and
    // resultText look them up when the message is shown.
    finish(result, QT_TR_NOOP("Add Group Success!"), QT_TR_NOOP("Add Group Failed!"));
}

void CUserManagerAddGroup::onUpdateModifyGroupResult(int result)
{
    finish(result, QT_TR_NOOP("Modify Group Success!"), QT_TR_NOOP("Modify Group Failed!"));
}
