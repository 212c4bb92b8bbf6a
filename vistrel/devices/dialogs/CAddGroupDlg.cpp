/*
 * Builds a small form for a group name and passes accepted names to CGlobalLogic. Each text change
 * goes through onEditGroupName, which keeps the last accepted text in m_groupName and writes it
 * back when the new text is too long or has outer blanks. Save runs its own checks, hands over to
 * onSaveAndContinue for the duplicate test and the adding, then closes.
 */
#include "CAddGroupDlg.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A name fills a 64-byte record field with its terminator.
constexpr int kNameBytes = 64;

QToolButton *commonButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    button->setFixedHeight(scaledPixels(35));
    return button;
}

} // namespace

CAddGroupDlg::CAddGroupDlg(QWidget *parent)
    : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CAddGroupDlg"));
    setFixedSize(scaledPixels(400), scaledPixels(200));
    setWindowTitle(tr("Add Group"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaledPixels(20), scaledPixels(30), scaledPixels(20), scaledPixels(10));
    layout->setSpacing(10);

    auto *nameRow = new QHBoxLayout;
    auto *label = new QLabel(tr("Name:"), this);
    label->setFixedHeight(scaledPixels(30));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("GroupName"));
    m_nameEdit->setFixedHeight(scaledPixels(30));
    m_nameEdit->setPlaceholderText(tr("Input group name please"));
    nameRow->addWidget(label);
    nameRow->addWidget(m_nameEdit);
    layout->addLayout(nameRow);

    auto *buttonRow = new QHBoxLayout;
    m_save = commonButton(tr("Save"), this);
    m_save->setFixedWidth(scaledPixels(80));
    m_saveAndContinue = commonButton(tr("Save and Continue"), this);
    m_cancel = commonButton(tr("Cancel"), this);
    m_cancel->setFixedWidth(scaledPixels(80));
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_saveAndContinue);
    buttonRow->addWidget(m_cancel);
    layout->addLayout(buttonRow);

    connect(m_save, &QToolButton::clicked, this, &CAddGroupDlg::onSave);
    connect(m_saveAndContinue, &QToolButton::clicked, this, &CAddGroupDlg::onSaveAndContinue);
    connect(m_cancel, &QToolButton::clicked, this, &CAddGroupDlg::onCancel);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CAddGroupDlg::onEditGroupName);
}

QString CAddGroupDlg::limitMessage()
{
    // The two-text arg fills %1 and %2 in one pass and leaves %3 for the number.
    return QStringLiteral("%1 %2 %3").arg(tr("Group name"), tr("Maximum character limit is")).arg(kNameBytes);
}

// Counts UTF-8 bytes, not characters: 21 three-byte characters make 63 bytes and pass, 22 make 66
// and are refused. Both setText calls re-enter this slot, with text that is already trimmed and
// short enough, so the second pass changes nothing.
void CAddGroupDlg::onEditGroupName(const QString &text)
{
    if (text.toUtf8().size() >= kNameBytes) {
        showFancyMessage(limitMessage());
        m_nameEdit->setText(m_groupName);
        return;
    }
    m_groupName = text.trimmed();
    // Only a changed text is written back, so typing inside the name keeps
    // the cursor where it is.
    if (m_groupName != text)
        m_nameEdit->setText(m_groupName);
}

// Input that must keep the dialog open is tested here first, because close() follows
// onSaveAndContinue without looking at how it ended.
void CAddGroupDlg::onSave()
{
    const QString text = m_nameEdit->text();
    if (text.isEmpty()) {
        showFancyMessage(tr("Input group name!"));
        return;
    }
    if (text.toUtf8().size() >= kNameBytes) {
        showFancyMessage(limitMessage());
        return;
    }
    if (text.contains(QLatin1Char('\''))) {
        showFancyMessage(tr("Group name can't contains American single quotes!"));
        return;
    }
    onSaveAndContinue();
    close();
}

void CAddGroupDlg::onSaveAndContinue()
{
    const QString text = m_nameEdit->text().trimmed();
    if (text.isEmpty()) {
        showFancyMessage(tr("Input group name!"));
        return;
    }
    if (text.contains(QLatin1Char('\''))) {
        showFancyMessage(tr("Group name can't contains American single quotes!"));
        return;
    }
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // The default group is compared by its stored name, not its translation.
    for (const Tesra_DeviceGroupInfo &group : logic->readGroups()) {
        // Compares with the trimmed text, so a name that differs from a stored one by outer blanks
        // alone is refused.
        if (RecordText::text(group.Name, sizeof group.Name) == text) {
            showFancyMessage(tr("Group name exist!"));
            return;
        }
    }
    if (logic->addGroup(text) > 0)
        showFancyMessage(tr("Added Success!"));
    // Clearing emits textChanged, which empties m_groupName too, so the next refused text falls
    // back to an empty field and not to the previous group's name.
    m_nameEdit->clear();
}

void CAddGroupDlg::onCancel()
{
    close();
}
