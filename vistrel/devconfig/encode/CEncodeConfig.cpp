/*
 * Builds the tabbed encode page and joins its two child pages to the window by signals. Requests
 * travel up from the children as signals of this page, and the window's bit-rate answers and save
 * results travel down to their slots. Showing the page returns it to the first tab.
 */
#include "CEncodeConfig.h"

#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"
#include "ui/ScaledPixels.h"

#include <QShowEvent>
#include <QTabWidget>

CEncodeConfig::CEncodeConfig(QWidget *parent)
    : CConfigTabsPage(QSize(scaledPixels(75), scaledPixels(25)), TabsLook::Plain, parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeConfig"));
    setProperty("deviceConfigPage", true);
    m_media = new CEncodeMediaConfig(this);
    tabs()->addTab(m_media, tr("Media"));
    m_snapShot = new CEncodeSnapShotConfig(this);
    // In no tab, so without this the child would appear on top of the page when its parent is
    // shown.
    m_snapShot->hide();

    connect(m_snapShot, &CConfigPageBase::getConfig, this, &CEncodeConfig::getConfig);
    connect(m_snapShot, &CConfigPageBase::saveConfig, this, &CEncodeConfig::saveConfig);
    connect(this, &CEncodeConfig::updateEncodeBitRateValue, m_media, &CEncodeMediaConfig::onUpdateEncodeBitRateValue);
    connect(this, &CEncodeConfig::updateQualifiedRate, m_media, &CEncodeMediaConfig::onUpdateQualifiedRate);
    connect(m_media, &CEncodeMediaConfig::getCodeStearmValue, this, &CEncodeConfig::getCodeStearmValue);
    connect(m_media, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged, this,
        &CEncodeConfig::getCodeStreamValueByFrameChanged);
    connect(
        m_media, &CEncodeMediaConfig::updateConfigByChannelChanged, this, &CEncodeConfig::updateConfigByChannelChanged);
    connect(tabs(), &QTabWidget::currentChanged, this, &CEncodeConfig::tabCurrentChanged);
    // Both children get the save result, whichever of them asked for the save.
    connect(this, &CEncodeConfig::notifySaveConfigResult, m_media, &CConfigPageBase::onNotifySavedResult);
    connect(this, &CEncodeConfig::notifySaveConfigResult, m_snapShot, &CConfigPageBase::onNotifySavedResult);
}

void CEncodeConfig::tabCurrentChanged(int) { }

void CEncodeConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show)
        tabs()->setCurrentIndex(0);
    CConfigTabsPage::showEvent(event);
}
