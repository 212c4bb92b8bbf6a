/*
 * Carries a UID and its enable flag from the record to the page and back. onUpdateConfig fills the
 * hidden box and the UID field from m_record; onSaveConfig writes both into the same record and
 * then hands over to the base class. The page uses fixed pixel sizes throughout.
 */
#include "CNetTutkConfig.h"

#include "NetConfigFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;

CNetTutkConfig::CNetTutkConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetTutkConfig")
{
    setWindowTitle(QStringLiteral("CNetTutkConfig"));
    resize(564, 341);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(10);
    outer->setContentsMargins(20, 20, 20, 20);
    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(15);
    outer->addLayout(grid, 0, 0);
    outer->addItem(new QSpacerItem(240, 55, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    outer->addItem(new QSpacerItem(20, 221, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    m_enableLabel = new QLabel(tr("Enable"), this);
    m_enableLabel->setObjectName(QStringLiteral("labelEnable"));
    m_enableLabel->setMinimumHeight(25);
    m_enable = new QCheckBox(this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setMinimumHeight(25);
    auto *uidLabel = new QLabel(QStringLiteral("UID"), this);
    uidLabel->setObjectName(QStringLiteral("labelTUTKUUID"));
    uidLabel->setMinimumHeight(25);
    m_uid = new QLineEdit(this);
    m_uid->setObjectName(QStringLiteral("lineEditTUTKUUID"));
    m_uid->setMinimumSize(200, 25);
    grid->addWidget(m_enableLabel, 0, 0);
    grid->addWidget(m_enable, 0, 1);
    grid->addWidget(uidLabel, 1, 0);
    grid->addWidget(m_uid, 1, 1);

    setConfigBuffer(kConfigId, &m_record, kLength);
    m_enableLabel->hide();
    m_enable->hide();
    // The box starts unchecked and emits nothing for that, so the matching locked state is set by
    // hand.
    m_uid->setEnabled(false);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetTutkConfig::onStateChanged);
}

void CNetTutkConfig::onStateChanged(int state)
{
    m_uid->setEnabled(state != Qt::Unchecked);
}

void CNetTutkConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    setChildWidgetsEnabled(ok != 0);
    // If this changes the box, onStateChanged runs at once and enables the UID field for a set
    // flag. The field must therefore be locked after this line, not before it.
    m_enable->setChecked(readI32(m_record, kEnable) != 0);
    m_uid->setText(readText(m_record, kUid, kUidWidth));
    // The UID is shown, never edited.
    m_uid->setEnabled(false);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetTutkConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // Any nonzero flag was loaded as on, so a 5 goes back as 1. Bytes 4 to 71, between the flag
    // and the UID, are not touched by this class.
    writeI32(m_record, kEnable, m_enable->isChecked() ? 1 : 0);
    writeTextTerminated(m_record, kUid, kUidWidth, m_uid->text());
    CNetPageBase::onSaveConfig();
}
