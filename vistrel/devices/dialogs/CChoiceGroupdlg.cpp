/*
 * Offers the client's device groups in a list and reports the chosen one by signal. initGroupList
 * loads the groups and stores each identifier as item data, which onSave reads back, so the shown
 * text plays no part in the choice. Cancel closes the dialog without emitting anything.
 */
#include "CChoiceGroupdlg.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The default group's stored name, shown through this dialog's translation.
const char *const kDefaultGroupName = QT_TRANSLATE_NOOP("CChoiceGroupdlg", "Default Group");

QToolButton *commonButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    button->setFixedSize(scaledPixels(100), scaledPixels(35));
    return button;
}

} // namespace

CChoiceGroupdlg::CChoiceGroupdlg(QWidget *parent)
    : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CChoiceGroupDlg"));
    setFixedSize(scaledPixels(400), scaledPixels(200));
    setWindowTitle(tr("Choice Group"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaledPixels(20), scaledPixels(30), scaledPixels(20), scaledPixels(10));

    auto *groupRow = new QHBoxLayout;
    groupRow->setContentsMargins(30, 30, 30, 30);
    auto *label = new QLabel(tr("GroupName:"), this);
    // At least 80 wide: the text keeps its colon at every scale and font.
    label->setFixedHeight(scaledPixels(30));
    label->setMinimumWidth(scaledPixels(80));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_groups = new QComboBox(this);
    m_groups->setFixedSize(scaledPixels(150), scaledPixels(30));
    groupRow->addWidget(label);
    groupRow->addWidget(m_groups);
    layout->addLayout(groupRow);

    auto *buttonRow = new QHBoxLayout;
    m_save = commonButton(tr("Save"), this);
    m_cancel = commonButton(tr("Cancel"), this);
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_cancel);
    layout->addLayout(buttonRow);

    connect(m_save, &QToolButton::clicked, this, &CChoiceGroupdlg::onSave);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::close);
}

int CChoiceGroupdlg::initGroupList()
{
    // Without this a second call would append the groups to those of the first.
    m_groups->clear();
    const std::vector<Tesra_DeviceGroupInfo> groups = CGlobalLogic::Instance()->readGroups();
    for (const Tesra_DeviceGroupInfo &group : groups) {
        // Group 0 is the default group. Its stored name is looked up as a translation source and
        // comes back unchanged when no translation exists; an empty stored name falls back to
        // kDefaultGroupName. Other names are shown as stored, so an operator's own group name is
        // not translated by accident.
        const QByteArray stored = RecordText::bytes(group.Name, sizeof group.Name);
        const QString text = group.ID == 0
            ? QCoreApplication::translate("CChoiceGroupdlg", stored.isEmpty() ? kDefaultGroupName : stored.constData())
            : QString::fromUtf8(stored);
        m_groups->addItem(text, group.ID);
    }
    return int(groups.size());
}

void CChoiceGroupdlg::onSave()
{
    // Emitted before accept(), so directly connected receivers have the group by the time the
    // dialog finishes.
    Q_EMIT choiceGroupInfo(m_groups->currentData().toInt());
    accept();
}
