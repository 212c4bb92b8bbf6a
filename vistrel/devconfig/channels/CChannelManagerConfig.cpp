/*
 * Hosts the three channel pages in one tab widget and rebuilds the tabs on each show from the
 * globals that describe the bound device. The container's three update signals are wired straight
 * to the digital channel page, so whoever emits them needs no pointer to it. OK and Cancel both
 * end by taking that page out of its ready state.
 */
#include "CChannelManagerConfig.h"

#include "CChannelModeConfig.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"

#include "ui/ScaledPixels.h"

#include <QTabWidget>

CChannelManagerConfig::CChannelManagerConfig(QWidget *parent)
    : CConfigTabsPage(QSize(scaledPixels(80), scaledPixels(35)), TabsLook::Transparent, parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CChannelManagerConfig"));

    m_digitalChannel = new CDigitalChannelConfig(this);
    m_channelStatus = new CDigitalChannelStatusConfig(this);
    m_channelMode = new CChannelModeConfig(this);
    connect(this, &CChannelManagerConfig::updateDigRemoteChannelConfig, m_digitalChannel,
        &CDigitalChannelConfig::updateDigRemoteChannelConfig);
    connect(this, &CChannelManagerConfig::updateDigRemoteChannelSearchDevice, m_digitalChannel,
        &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice);
    connect(this, &CChannelManagerConfig::updateDigitalChannelModifyDeviceIP, m_digitalChannel,
        &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP);

    connect(tabs(), &QTabWidget::currentChanged, this, &CChannelManagerConfig::onTabChanged);
}

void CChannelManagerConfig::showEvent(QShowEvent *event)
{
    CConfigTabsPage::showEvent(event);
    // clear() takes the pages out of the tab widget without deleting them, so the same objects can
    // be added again on each show.
    tabs()->clear();
    const bool digital = g_configDigitalChannels >= 1;
    // Type 3 with digital channels gets all three tabs; another type with digital channels gets
    // the last two; without digital channels just the mode tab remains.
    if (g_configDeviceType == 3 && digital) {
        m_digitalChannel->show();
        tabs()->addTab(m_digitalChannel, tr("Digital Channel"));
    } else {
        m_digitalChannel->hide();
    }
    if (digital) {
        m_channelStatus->show();
        tabs()->addTab(m_channelStatus, tr("Channel Status"));
    } else {
        m_channelStatus->hide();
    }
    tabs()->addTab(m_channelMode, tr("Channel Mode"));
    tabs()->setCurrentIndex(0);
}

void CChannelManagerConfig::onOk()
{
    onApply();
    m_digitalChannel->setReady(false);
    Q_EMIT returnToMainPanel();
}

void CChannelManagerConfig::onCancel()
{
    m_digitalChannel->setReady(false);
}

void CChannelManagerConfig::onTabChanged(int)
{
    // Leaving a tab saves nothing; the page shown reads its record again.
}
