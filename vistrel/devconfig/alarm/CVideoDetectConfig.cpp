/*
 * Builds a tab window to suit the connected device. When shown for a new login it empties the tab
 * bar, then adds the pages the device's ability flags allow, creating those that do not exist yet.
 * It relays the pages' signals outward and passes captured pictures in to the motion page, the
 * only one connected to them.
 */
#include "CVideoDetectConfig.h"

#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "ui/ScaledPixels.h"

#include <QShowEvent>
#include <QTabWidget>

CVideoDetectConfig::CVideoDetectConfig(QWidget *parent)
    : CConfigTabsPage(QSize(scaledPixels(75), scaledPixels(25)), TabsLook::Transparent, parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVideoDetectConfig"));
    tabs()->setObjectName(QStringLiteral("tabWidget"));
}

void CVideoDetectConfig::showEvent(QShowEvent *event)
{
    CConfigTabsPage::showEvent(event);
    // m_builtFor starts at -1, so nothing is built while g_configLogin is -1. Showing the window
    // again for the same login keeps tabs and current page.
    if (event->type() != QEvent::Show || g_configLogin == m_builtFor)
        return;
    m_builtFor = g_configLogin;
    // QTabWidget::clear removes the pages without deleting them, so the member pointers stay valid
    // for reuse.
    tabs()->clear();
    // Read once: showing a tab's page may bind things anew.
    const auto has = [](int index) { return g_deviceAbility && g_deviceAbility->has(index); };
    const bool motion = has(13);
    const bool blind = has(14);
    const bool videoLoss = has(15);
    if (motion) {
        // Connections are made only on creation; repeating them on each rebuild would deliver
        // every signal several times.
        if (!m_motion) {
            m_motion = new CVDMotionDetect(this);
            connect(m_motion, &CVDMotionDetect::catchPicture, this, &CVideoDetectConfig::catchPicture);
            connect(m_motion, &CVDMotionDetect::updateConfigByChannelChanged, this,
                &CVideoDetectConfig::updateConfigByChannelChanged);
            connect(this, &CVideoDetectConfig::updateCapturePic, m_motion, &CVDMotionDetect::onUpdateCapturePic);
        }
        tabs()->addTab(m_motion, tr("Motion Detect"));
    }
    if (blind) {
        if (!m_blind) {
            m_blind = new CVDBlindDetect(this);
            connect(m_blind, &CVDBlindDetect::updateConfigByChannelChanged, this,
                &CVideoDetectConfig::updateConfigByChannelChanged);
        }
        tabs()->addTab(m_blind, tr("Camera Masking"));
    }
    if (videoLoss) {
        if (!m_videoLoss) {
            m_videoLoss = new CVDVideoLoss(this);
            connect(m_videoLoss, &CVDVideoLoss::updateConfigByChannelChanged, this,
                &CVideoDetectConfig::updateConfigByChannelChanged);
        }
        tabs()->addTab(m_videoLoss, tr("Video Loss"));
    }
    tabs()->setCurrentIndex(0);
}
