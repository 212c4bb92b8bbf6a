/*
 * Builds the lighting page and ties its device tree to the ballast settings panel through two
 * signals, deviceChanged and updateBallastThreadStatus. A click in the tree runs
 * onBindDeviceChannel, which remembers the choice and passes it on. The page's one direct call to
 * the facade is a device information lookup; the configuration and sensor requests are left to the
 * panel.
 */
#include "lighting/CBallastConfigWidget.h"

#include "core/CGlobalLogic.h"
#include "lighting/CBallastSetWidget.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

CBallastConfigWidget::CBallastConfigWidget(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_BallastConfigWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(10);

    m_deviceTree = new CDeviceTreeWidget(this, 8);
    m_deviceTree->setMinimumSize(180, 200);
    m_deviceTree->setMaximumSize(180, 600);
    m_deviceTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_deviceTree->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0);color:rgb(255,255,255);"));
    layout->addWidget(m_deviceTree, 0);
    connect(m_deviceTree, &CDeviceTreeWidget::channelClicked, this, &CBallastConfigWidget::onBindDeviceChannel);

    m_ballastSet = new CBallastSetWidget(this);
    m_ballastSet->setObjectName(QStringLiteral("BallastSet"));
    m_ballastSet->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &CBallastConfigWidget::deviceChanged, m_ballastSet, &CBallastSetWidget::deviceChanged);
    connect(this, &CBallastConfigWidget::updateBallastThreadStatus, m_ballastSet,
        &CBallastSetWidget::updateBallastStatusThread);
    layout->addWidget(m_ballastSet, 0);
}

CBallastConfigWidget::~CBallastConfigWidget() = default;

void CBallastConfigWidget::onBindDeviceChannel(long device, int channel)
{
    if (int(device) != m_device || channel != m_channel) {
        m_device = int(device);
        m_channel = channel;
        // A channel of -1 skips the vendor lookup, so it stops nothing here.
        if (channel != -1) {
            Tesra_DeviceInfo info;
            Tesra_InitDeviceInfo(&info);
            const int result = CGlobalLogic::Instance()->getDeviceInfo(device, &info);
            // A failed lookup counts like an unsuitable vendor: a result of 0 emits the stop
            // whatever Vendor holds, while a result of 1 with Vendor 8 emits nothing.
            if (result <= 0 || (info.Vendor != 0 && info.Vendor != 8 && info.Vendor != 9))
                Q_EMIT updateBallastThreadStatus(false);
        }
    }
    m_device = int(device);
    m_channel = channel;
    // Kept outside the change test, so a repeated click on the bound device reaches the panel too.
    Q_EMIT deviceChanged(device, channel);
}

void CBallastConfigWidget::onBallastSetBtnClicked() { }

bool CBallastConfigWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(this);
        painter.setBrush(QColor(50, 68, 65));
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 0, 0);
        break;
    }
    case QEvent::Show:
        if (m_device > 0)
            Q_EMIT updateBallastThreadStatus(true);
        break;
    case QEvent::Hide:
        Q_EMIT updateBallastThreadStatus(false);
        break;
    default:
        break;
    }
    // The base class still gets each event: for Show this is what leads to showEvent, and for
    // Paint it comes after the background is drawn.
    return CDropWidget::event(event);
}

void CBallastConfigWidget::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
    Q_EMIT updateBallastThreadStatus(true);
}
