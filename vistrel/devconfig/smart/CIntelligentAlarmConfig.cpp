/*
 * Offers up to three detection pages as tabs, chosen on each show from the bound device's
 * abilities. Picture requests from the plate and face pages go out through this page's
 * catchPicture signal, and the captured path comes back through updateCapturePic to whichever of
 * the two have been built, not just the one that asked.
 */
#include "CIntelligentAlarmConfig.h"

#include "CBlurCheckAlarmConfig.h"
#include "CFaceDetectConfig.h"
#include "CLPRDetectConfig.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "ui/ScaledPixels.h"

#include <QShowEvent>
#include <QTabWidget>

namespace {

enum : int { kBlurAbility = 31, kPlateAbility = 178, kFaceAbility = 181 };

// With no ability record bound nothing is offered, so the tab widget stays empty.
bool offered(int byte)
{
    return g_deviceAbility && g_deviceAbility->has(byte);
}

} // namespace

CIntelligentAlarmConfig::CIntelligentAlarmConfig(QWidget *parent)
    : CConfigTabsPage(QSize(scaledPixels(80), scaledPixels(35)), TabsLook::Transparent, parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CIntelligentAlarmConfig"));
    tabs()->setObjectName(QStringLiteral("tabWidget"));
}

void CIntelligentAlarmConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show) {
        // Removing a tab keeps its page.
        while (tabs()->count() > 0)
            tabs()->removeTab(0);
        // The order of these blocks is the order of the tabs; a missing ability moves the later
        // ones forward.
        if (offered(kBlurAbility)) {
            if (!m_blur)
                m_blur = new CBlurCheckAlarmConfig(this);
            tabs()->addTab(m_blur, tr("Blur Detect"));
        }
        if (offered(kPlateAbility)) {
            if (!m_plate) {
                m_plate = new CLPRDetectConfig(this);
                connect(m_plate, &CLPRDetectConfig::catchPicture, this, &CIntelligentAlarmConfig::catchPicture);
                connect(
                    this, &CIntelligentAlarmConfig::updateCapturePic, m_plate, &CLPRDetectConfig::onUpdateCapturePic);
            }
            tabs()->addTab(m_plate, tr("Plate Detect"));
        }
        if (offered(kFaceAbility)) {
            if (!m_face) {
                m_face = new CFaceDetectConfig(this);
                connect(m_face, &CFaceDetectConfig::catchPicture, this, &CIntelligentAlarmConfig::catchPicture);
                connect(
                    this, &CIntelligentAlarmConfig::updateCapturePic, m_face, &CFaceDetectConfig::onUpdateCapturePic);
            }
            tabs()->addTab(m_face, tr("Face Detect"));
        }
        // The first tab is chosen again on each show, whichever was open before; with no tabs this
        // has no effect.
        tabs()->setCurrentIndex(0);
    }
    CConfigTabsPage::showEvent(event);
}
