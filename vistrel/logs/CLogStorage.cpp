/*
 * Lays out a small scaled dialog with two check boxes and carries their state to and from a 2-byte
 * device record. setLogStorage must run before a save, since it supplies both the shown state and
 * the device id that onSave writes to. In between, a click on the memory box decides whether the
 * flash box can be used.
 */
#include "CLogStorage.h"

#include "LogPageKit.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QToolButton>

using LogPageKit::commonButton;

CLogStorage::CLogStorage(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_LogStorageDlg"));
    setWindowTitle(tr("Log Storage Ctrl"));
    // The band's gradient runs over 65 pixels at every scale.
    setTitleGradientHeight(65);
    const float s = CMainIni::getScale();
    setFixedSize(int(340 * s), int(200 * s));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(int(20 * s), int(40 * s), int(20 * s), int(10 * s));
    m_memoryCheck = new QCheckBox(tr("Memory"), this);
    m_memoryCheck->setFixedHeight(int(30 * s));
    m_flashCheck = new QCheckBox(tr("Flash"), this);
    m_saveButton = commonButton(tr("Save"), this, s);
    m_cancelButton = commonButton(tr("Cancel"), this, s);
    auto *gap = new QFrame(this);
    gap->setFixedHeight(int(30 * s));
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(m_memoryCheck, 0, 0);
    grid->addWidget(m_flashCheck, 1, 0);
    grid->addWidget(m_saveButton, 2, 0);
    grid->addWidget(gap, 2, 1);
    grid->addWidget(m_cancelButton, 2, 2);

    connect(m_saveButton, &QToolButton::clicked, this, &CLogStorage::onSave);
    connect(m_cancelButton, &QToolButton::clicked, this, &CLogStorage::close);
    // Bound to clicked, which setChecked does not emit, so loading a record never runs this slot;
    // setLogStorage therefore sets the flash box's enabled state itself.
    connect(m_memoryCheck, &QCheckBox::clicked, this, &CLogStorage::onCheckBoxMemoryClicked);
}

CLogStorage::~CLogStorage() = default;

void CLogStorage::setLogStorage(int deviceId, const char *record)
{
    // A null record loads as both boxes off; any nonzero byte counts as on.
    const bool memory = record && record[0] != 0;
    m_memoryCheck->setChecked(memory);
    m_flashCheck->setEnabled(memory);
    m_flashCheck->setChecked(record && record[1] != 0);
    m_deviceId = deviceId;
}

void CLogStorage::onCheckBoxMemoryClicked()
{
    if (m_memoryCheck->isChecked()) {
        m_flashCheck->setEnabled(true);
    } else {
        m_flashCheck->setEnabled(false);
        // Disabling alone would keep the tick, and onSave reads it: unticking memory with flash on
        // must give 0, 0, not 0, 1.
        m_flashCheck->setChecked(false);
    }
}

void CLogStorage::onSave()
{
    m_record.fill(0);
    m_record[0] = m_memoryCheck->isChecked() ? 1 : 0;
    m_record[1] = m_flashCheck->isChecked() ? 1 : 0;
    // The buffer is a member because a local array would be gone by the time the library reads it.
    CGlobalLogic::Instance()->setDeviceConfig(m_deviceId, -1, 340, m_record.data(), int(m_record.size()));
    accept();
}
