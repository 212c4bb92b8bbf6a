/*
 * Collects a user name, the old password and a new password typed twice, and sends them as one
 * fixed-size block. initData() takes the record and lets fillUserCombo() list its users; onbtnOK()
 * compares the two new entries, notes whether the user is "admin" and sends the request. The reply
 * reaches onUpdateModifyPasswordResult(), which either accepts the dialog or leaves it open for
 * another try.
 */
#include "CUserManagerModifyPassword.h"

#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

CUserManagerModifyPassword::CUserManagerModifyPassword(QWidget *parent)
    : CUserDialogBase(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CUserManagerModifyPassword"));
    setWindowTitle(QStringLiteral("CUserManagerModifyPassword"));
    setFixedSize(scaledPixels(400), scaledPixels(300));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(40));
    grid->setVerticalSpacing(scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(10));
    auto label = [this, grid](int row, const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(scaledPixels(90), scaledPixels(22));
        grid->addWidget(l, row, 0);
    };
    // Builds the three password fields alike, so that masking and length limit cannot differ
    // between the new password and its confirmation.
    auto password = [this, grid](int row, const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(64);
        edit->setFixedSize(scaledPixels(150), scaledPixels(22));
        grid->addWidget(edit, row, 1);
        return edit;
    };
    label(0, "labelUserName", tr("UserName"));
    m_comboBoxUserName = new QComboBox(this);
    m_comboBoxUserName->setObjectName(QStringLiteral("comboBoxUserName"));
    m_comboBoxUserName->setFixedSize(scaledPixels(150), scaledPixels(22));
    grid->addWidget(m_comboBoxUserName, 0, 1);
    label(1, "labelOldPassword", tr("Old Password"));
    m_lineEditOldPassword = password(1, "lineEditOldPassword");
    label(2, "labelNewPassword", tr("New Password"));
    m_lineEditNewPassword = password(2, "lineEditNewPassword");
    label(3, "labelConfirmPassword", tr("Confirm Password"));
    m_lineEditConfirmPassword = password(3, "lineEditConfirmPassword");

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(10));
    buttons->addStretch();
    m_btnOK = makeButton("toolButtonOK", tr("OK"));
    m_btnCancel = makeButton("toolButtonCancel", tr("Cancel"));
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(m_btnOK, &QToolButton::clicked, this, &CUserManagerModifyPassword::onbtnOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CUserManagerModifyPassword::onbtnCancel);
    // Both buttons end with the same object name, so a style sheet rule for that name reaches
    // both, while a lookup by name cannot tell them apart. The connections above go by pointer and
    // are not affected.
    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    centreOnScreen();
}

// A null record gives -1 here, where the delete group and modify user dialogs give 0, so a caller
// should test for a value above 0 rather than for nonzero.
int CUserManagerModifyPassword::initData(long device, int channel, int command, const char *record)
{
    if (!record)
        return -1;
    takeRecord(device, channel, command, record);
    // Must be set before fillUserCombo(), which reads it to decide whether "default" is listed.
    m_hideDefault = channel != -1;
    fillUserCombo();
    return 1;
}

// Empties the password fields along with the list, so nothing typed for an earlier record carries
// over. No blocker is needed, as this dialog connects no slot to the combo.
void CUserManagerModifyPassword::fillUserCombo()
{
    m_lineEditOldPassword->clear();
    m_lineEditNewPassword->clear();
    m_lineEditConfirmPassword->clear();
    m_comboBoxUserName->clear();
    for (int i = 0; i < m_copy->userCount(); ++i) {
        const _USER_INFO &user = m_copy->Users[i];
        // Skipping a user makes combo position and record index differ: with admin, default, bob
        // and channel 3, bob is item 1 but Users[2]. The item data therefore carries the name,
        // which is what onbtnOK() reads.
        if (m_hideDefault && UserRecordText::equals(user.Name, "default"))
            continue;
        const QString name = UserRecordText::text(user.Name);
        m_comboBoxUserName->addItem(name, name);
    }
}

void CUserManagerModifyPassword::onbtnOK()
{
    // Compared before anything is stored or sent, so a mismatch leaves m_adminChanged and the
    // typed text as they were.
    if (m_lineEditNewPassword->text() != m_lineEditConfirmPassword->text()) {
        showFancyMessage(tr("The New Password is not the same with the Confirm Password !"));
        return;
    }
    const QString name = m_comboBoxUserName->currentData(Qt::UserRole).toString();
    // Set when the request goes out, not when it succeeds. It tells something about a finished
    // change once the dialog has been accepted, and the next OK overwrites it.
    m_adminChanged = name == QLatin1String("admin");
    // Starts zeroed, as the block is sent with its full size and not just the length of the texts.
    _CONF_MODIFY_PSW body {};
    UserRecordText::copy(body.UserName, name);
    UserRecordText::copy(body.OldPassword, m_lineEditOldPassword->text());
    UserRecordText::copy(body.NewPassword, m_lineEditNewPassword->text());
    sendCommand(59, &body, int(sizeof body));
    // The copy went to the book; this one held passwords.
    std::memset(&body, 0, sizeof body);
}

void CUserManagerModifyPassword::onbtnCancel()
{
    releaseRecord();
    close();
}

// A result of 0 or below keeps the record and the typed fields, so the operator can correct them
// and press OK again. After a success the record is released before accept().
void CUserManagerModifyPassword::onUpdateModifyPasswordResult(int result)
{
    if (result > 0) {
        showFancyMessage(tr("Modify Password Success!"));
        releaseRecord();
        accept();
        return;
    }
    // QT_TR_NOOP marks the literal for translation without translating it here; the class name
    // passed first is the context under which it is found.
    showFancyMessage(resultText("CUserManagerModifyPassword", result, QT_TR_NOOP("Modify Password Failed!")));
}
