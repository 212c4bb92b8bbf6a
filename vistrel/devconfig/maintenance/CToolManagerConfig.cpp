/*
 * Builds a tab widget holding three configuration pages and passes signals between its owner and
 * those pages. Results and records about users that are emitted on the container go on to the user
 * manager page, and export and import answers go to the third page. In the other direction, that
 * page's upgrade and return signals are re-emitted as the container's own.
 */
#include "CToolManagerConfig.h"

#include "COtherToolFunctionConfig.h"
#include "CResumeDefaultConfig.h"
#include "CUserManagerConfig.h"

#include "ui/ScaledPixels.h"

#include <QTabWidget>

CToolManagerConfig::CToolManagerConfig(QWidget *parent)
    : CConfigTabsPage(QSize(scaledPixels(80), scaledPixels(35)), TabsLook::Transparent, parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CToolManagerConfig"));

    m_resumeDefault = new CResumeDefaultConfig(this);
    m_userManager = new CUserManagerConfig(this);
    m_otherFunction = new COtherToolFunctionConfig(this);
    // The order of these calls fixes the tab indexes, and showEvent relies on index 0 being the
    // restore page.
    tabs()->addTab(m_resumeDefault, tr("Resume Default"));
    tabs()->addTab(m_userManager, tr("User Manager"));
    tabs()->addTab(m_otherFunction, tr("Other Function"));

    connect(this, &CToolManagerConfig::updateUserManagerResult, m_userManager,
        &CUserManagerConfig::onUpdateUserManagerResult);
    connect(
        this, &CToolManagerConfig::updateUserManagerInfo, m_userManager, &CUserManagerConfig::onUpdateUserManagerInfo);
    connect(this, &CToolManagerConfig::updateDeviceExportConfig, m_otherFunction,
        &COtherToolFunctionConfig::onUpdateExportDeviceConfig);
    connect(m_otherFunction, &COtherToolFunctionConfig::startUpgrade, this, &CToolManagerConfig::startUpgrade);
    connect(
        m_otherFunction, &COtherToolFunctionConfig::returnToMainPanel, this, &CToolManagerConfig::returnToMainPanel);
    connect(this, &CToolManagerConfig::updateDeviceImportConfigResult, m_otherFunction,
        &COtherToolFunctionConfig::onUpdateDeviceImportConfigResult);
    // Connected after the tabs are added, so the change signal from inserting the first tab does
    // not reach onTabChanged.
    connect(tabs(), &QTabWidget::currentChanged, this, &CToolManagerConfig::onTabChanged);
}

void CToolManagerConfig::showEvent(QShowEvent *event)
{
    CConfigTabsPage::showEvent(event);
    tabs()->setCurrentIndex(0);
}

void CToolManagerConfig::onTabChanged(int)
{
    // The tab shown reads its own record; changing tabs saves nothing.
}
