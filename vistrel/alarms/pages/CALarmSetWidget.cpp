/*
 * Connects a channel pick to a set of alarm tabs through one shared record, m_settings. A pick
 * checks the device, reads the channel's record and hands it to each tab; a tab's save signal
 * writes that tab back into the record and sends the whole of it to the picked channel. The frame
 * around the tabs is enabled only after a successful read, which keeps the tabs from being edited
 * without a loaded record.
 */
#include "CALarmSetWidget.h"

#include "alarms/CAlarmLinkWidget.h"
#include "core/CGlobalLogic.h"
#include "ui/CTabWidget.h"
#include "ui/FancyMessageBox.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QFrame>
#include <QHBoxLayout>

#include <cstring>

CALarmSetWidget::CALarmSetWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CALarmSetWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_tree = new CDeviceTreeWidget(this, 3);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumWidth(200);
    m_tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("MainFrame"));
    auto *frameLayout = new QHBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new CTabWidget(m_frame);
    frameLayout->addWidget(m_tabs);
    // No record exists before the first pick, so the tabs start disabled.
    m_frame->setEnabled(false);

    // The numbers are alarm types, not tab positions. Type 7 has no tab, so type 8 sits at index
    // 7; look tabs up with tabOfType() instead of by index. The texts are only marked here and
    // translated by tr() when the tab is added.
    const struct
    {
        int type;
        const char *text;
    } tabs[] = {
        { 0, QT_TR_NOOP("Video Loss") },
        { 1, QT_TR_NOOP("External") },
        { 2, QT_TR_NOOP("Motion Detect") },
        { 3, QT_TR_NOOP("Video Analyse") },
        { 4, QT_TR_NOOP("Video Blind") },
        { 5, QT_TR_NOOP("Disk Full") },
        { 6, QT_TR_NOOP("Disk Error") },
        { 8, QT_TR_NOOP("Human Detect") },
        { 9, QT_TR_NOOP("Face Detect") },
    };
    for (const auto &tab : tabs) {
        auto *link = new CAlarmLinkWidget(this);
        link->setAlarmType(tab.type);
        connect(link, &CAlarmLinkWidget::saveAlarmUnit, this, &CALarmSetWidget::onSaveAlarmUnit);
        m_tabs->addTab(link, tr(tab.text));
    }

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_tree);
    layout->addWidget(m_frame);

    connect(m_tree, &CDeviceTreeWidget::channelClicked, this, &CALarmSetWidget::onClickedDeviceChannel);
}

CALarmSetWidget::~CALarmSetWidget() = default;

CAlarmLinkWidget *CALarmSetWidget::tabOfType(int type) const
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto *link = qobject_cast<CAlarmLinkWidget *>(m_tabs->widget(i));
        if (link && link->alarmType() == type)
            return link;
    }
    return nullptr;
}

// Each failing path disables the frame, so a tab still showing an earlier channel's values cannot
// be applied from the page.
void CALarmSetWidget::onClickedDeviceChannel(long device, int channel)
{
    m_device = int(device);
    m_channel = channel;
    if (device <= 0 || channel < 0) {
        showFancyMessage(tr("Please select an available channel!"));
        m_frame->setEnabled(false);
        return;
    }
    CGlobalLogic *logic = CGlobalLogic::Instance();
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    const int read = logic->getDeviceInfo(device, &info);
    if (read <= 0 || (info.Vendor != 0 && info.Vendor != 8 && info.Vendor != 9)) {
        showFancyMessage(tr("Device does not support!"));
        m_frame->setEnabled(false);
        return;
    }
    if (!m_settings)
        m_settings = std::make_unique<Tesra_AlarmSettingsInfo>();
    // The record is reused between picks; clearing it keeps values of the previous channel from
    // showing through where the read fills nothing in.
    std::memset(m_settings.get(), 0, sizeof *m_settings);
    if (logic->getDeviceAlarmSettingConfig(device, channel, m_settings.get()) > 0) {
        m_frame->setEnabled(true);
        for (int i = 0; i < m_tabs->count(); ++i) {
            if (auto *link = qobject_cast<CAlarmLinkWidget *>(m_tabs->widget(i)))
                link->loadFrom(*m_settings);
        }
    } else {
        m_frame->setEnabled(false);
        showFancyMessage(tr("Get channel alarm configuration failed!"));
    }
}

void CALarmSetWidget::onSaveAlarmUnit(int type)
{
    CAlarmLinkWidget *link = tabOfType(type);
    if (!link || !m_settings)
        return;
    // The record keeps what earlier saves stored since the last pick, so saving one tab and then
    // another sends both entries the second time.
    link->storeInto(*m_settings);
    if (CGlobalLogic::Instance()->setDeviceAlarmSettingConfig(m_device, m_channel, m_settings.get()) != 0)
        showFancyMessage(tr("Save Success!"));
    else
        showFancyMessage(tr("Save Failed!"));
}
