#include "CChannelManagerConfig.h"

#include "CChannelModeConfig.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"

#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>

CChannelManagerConfig::CChannelManagerConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CChannelManagerConfig"));
    auto *grid = new QGridLayout(this);

    m_digitalChannel = new CDigitalChannelConfig(this);
    m_channelStatus = new CDigitalChannelStatusConfig(this);
    m_channelMode = new CChannelModeConfig(this);
    connect(this, &CChannelManagerConfig::updateDigRemoteChannelConfig, m_digitalChannel,
        &CDigitalChannelConfig::updateDigRemoteChannelConfig);
    connect(this, &CChannelManagerConfig::updateDigRemoteChannelSearchDevice, m_digitalChannel,
        &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice);
    connect(this, &CChannelManagerConfig::updateDigitalChannelModifyDeviceIP, m_digitalChannel,
        &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP);

    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);

    auto *filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    auto button = [this, grid](const QString &text, int column) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setFixedSize(scaledPixels(80), scaledPixels(35));
        grid->addWidget(b, 1, column);
        return b;
    };
    m_btnApply = button(tr("Apply"), 1);
    m_btnOK = button(tr("OK"), 2);
    m_btnCancel = button(tr("Cancel"), 3);

    connect(m_btnApply, &QToolButton::clicked, this, &CChannelManagerConfig::onApply);
    connect(m_btnOK, &QToolButton::clicked, this, &CChannelManagerConfig::onOk);
    connect(m_btnCancel, &QToolButton::clicked, this, &CChannelManagerConfig::onCancel);
    connect(m_btnCancel, &QToolButton::clicked, this, &CChannelManagerConfig::returnToMainPanel);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CChannelManagerConfig::onTabChanged);
}

void CChannelManagerConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_tabs->clear();
    const bool digital = g_configDigitalChannels >= 1;
    if (g_configDeviceType == 3 && digital) {
        m_digitalChannel->show();
        m_tabs->addTab(m_digitalChannel, tr("Digital Channel"));
    } else {
        m_digitalChannel->hide();
    }
    if (digital) {
        m_channelStatus->show();
        m_tabs->addTab(m_channelStatus, tr("Channel Status"));
    } else {
        m_channelStatus->hide();
    }
    m_tabs->addTab(m_channelMode, tr("Channel Mode"));
    m_tabs->setCurrentIndex(0);
}

void CChannelManagerConfig::onApply()
{
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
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
