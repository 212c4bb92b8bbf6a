/*
 * Reads and writes two gate switches, entry and exit, for one device and channel. Showing the
 * widget starts a read through m_requests; the answer comes back as a CGlobalLogic signal, whose
 * slot takes the matching buffer out of m_requests, copies it to m_record and sets the boxes.
 * Apply goes the other way, from the boxes to m_record and out as a write, and the second slot
 * reports the result. setDeviceChannel has to come before the show, since the read uses the device
 * and channel set at that moment.
 */
#include "CLPRAutoConrolGateWidget.h"

#include "core/CGlobalLogic.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

CLPRAutoConrolGateWidget::CLPRAutoConrolGateWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(scaledPixels(694), scaledPixels(427));
    setWindowTitle(QStringLiteral("CLPRAutoConrolGateWidget"));
    setObjectName(QStringLiteral("CLPRAutoConrolGateWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(15);
    grid->setContentsMargins(20, 20, 20, 20);
    m_entry = new QCheckBox(QStringLiteral("Entry Enable"), this);
    m_entry->setObjectName(QStringLiteral("checkBoxEntryEnable"));
    grid->addWidget(m_entry, 0, 0, 1, 2);
    grid->addItem(new QSpacerItem(541, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0, 2, 3);
    grid->addItem(new QSpacerItem(541, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2, 2, 1);
    m_exit = new QCheckBox(QStringLiteral("Exit Enable"), this);
    m_exit->setObjectName(QStringLiteral("checkBoxExitEnable"));
    grid->addWidget(m_exit, 3, 0, 1, 2);
    // This row takes the spare height and keeps Apply at the bottom; the equal spacers on both
    // sides of the button centre it.
    grid->addItem(new QSpacerItem(20, 243, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    auto *buttons = new QGridLayout();
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->setSpacing(6);
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_apply->setMinimumSize(scaledPixels(75), scaledPixels(25));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttons->addWidget(m_apply, 0, 1);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addLayout(buttons, 5, 0, 1, 3);

    connect(m_apply, &QToolButton::clicked, this, &CLPRAutoConrolGateWidget::onBtnApply);
    // This replaces the object name given above, so a lookup by "toolButtonApply" does not find
    // the button.
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAutoControlGateConfig, this,
        &CLPRAutoConrolGateWidget::onUpdateGetAutoControlGateConfig);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAutoControlGateConfig, this,
        &CLPRAutoConrolGateWidget::onUpdateSetAutoControlGateConfig);
}

CLPRAutoConrolGateWidget::~CLPRAutoConrolGateWidget() = default;

// Only changes the target and starts no read: the boxes keep their state until the next show, and
// both slots drop answers for the device and channel set before.
void CLPRAutoConrolGateWidget::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

void CLPRAutoConrolGateWidget::onBtnApply()
{
    // Only these two fields are set; the whole record is sent, so its other content goes out as
    // the last successful read left it.
    m_record.EntryEnable = m_entry->isChecked() ? 1 : 0;
    m_record.ExitEnable = m_exit->isChecked() ? 1 : 0;
    m_requests.write(m_device, m_channel, TESRA_FUNC_AUTO_GATE, m_record);
}

void CLPRAutoConrolGateWidget::onUpdateGetAutoControlGateConfig(long device, int channel, int, int result)
{
    // The buffer is taken before the target is compared, so the answer to a request made for an
    // earlier device is collected as well. The unique_ptr frees it on every way out.
    const std::unique_ptr<char[]> answer
        = m_requests.take(CPlateRequestBook::Read, device, channel, TESRA_FUNC_AUTO_GATE);
    if (!answer || device != m_device || channel != m_channel)
        return;
    // A failed read leaves m_record and both boxes as they were.
    if (result <= 0) {
        showFancyMessage(tr("Get Auto Control Gate Config Failed"));
        return;
    }
    showFancyMessage(tr("Get Auto Control Gate Config Success"));
    // The buffer taken must hold at least sizeof m_record bytes.
    std::memcpy(&m_record, answer.get(), sizeof m_record);
    // Any value but 0 shows as ticked, and Apply writes 1 for it: a 2 from the device goes back as
    // 1.
    m_entry->setChecked(m_record.EntryEnable != 0);
    m_exit->setChecked(m_record.ExitEnable != 0);
}

void CLPRAutoConrolGateWidget::onUpdateSetAutoControlGateConfig(long device, int channel, int, int result)
{
    // take stands first in the condition so that it runs whatever the target is; behind the
    // comparisons it would be skipped for an earlier device. Its buffer is not needed and is freed
    // at once.
    if (!m_requests.take(CPlateRequestBook::Write, device, channel, TESRA_FUNC_AUTO_GATE) || device != m_device
        || channel != m_channel)
        return;
    showFancyMessage(
        result > 0 ? tr("Set Auto Control Gate Config Success") : tr("Set Auto Control Gate Config Failed"));
}

void CLPRAutoConrolGateWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Reading then would overwrite ticks not yet applied.
    if (event->type() == QEvent::Show && !event->spontaneous())
        m_requests.read(m_device, m_channel, TESRA_FUNC_AUTO_GATE, m_record);
}
