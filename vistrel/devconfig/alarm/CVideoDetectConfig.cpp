#include "CVideoDetectConfig.h"

#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CVideoDetectConfig::CVideoDetectConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVideoDetectConfig"));
    auto *grid = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);

    auto *filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    auto makeButton = [this](const QString &text) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        return button;
    };
    QToolButton *apply = makeButton(tr("Apply"));
    QToolButton *ok = makeButton(tr("OK"));
    QToolButton *cancel = makeButton(tr("Cancel"));
    grid->addWidget(apply, 1, 1);
    grid->addWidget(ok, 1, 2);
    grid->addWidget(cancel, 1, 3);
    connect(apply, &QToolButton::clicked, this, &CVideoDetectConfig::onApply);
    connect(ok, &QToolButton::clicked, this, &CVideoDetectConfig::onOk);
    connect(cancel, &QToolButton::clicked, this, &CVideoDetectConfig::returnToMainPanel);
}

void CVideoDetectConfig::onApply()
{
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CVideoDetectConfig::onOk()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CVideoDetectConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->type() != QEvent::Show || g_configLogin == m_builtFor)
        return;
    m_builtFor = g_configLogin;
    m_tabs->clear();
    // Read once: showing a tab's page may bind things anew.
    const auto has = [](int index) { return g_deviceAbility && g_deviceAbility->has(index); };
    const bool motion = has(13);
    const bool blind = has(14);
    const bool videoLoss = has(15);
    if (motion) {
        if (!m_motion) {
            m_motion = new CVDMotionDetect(this);
            connect(m_motion, &CVDMotionDetect::catchPicture, this, &CVideoDetectConfig::catchPicture);
            connect(m_motion, &CVDMotionDetect::updateConfigByChannelChanged, this,
                &CVideoDetectConfig::updateConfigByChannelChanged);
            connect(this, &CVideoDetectConfig::updateCapturePic, m_motion, &CVDMotionDetect::onUpdateCapturePic);
        }
        m_tabs->addTab(m_motion, tr("Motion Detect"));
    }
    if (blind) {
        if (!m_blind) {
            m_blind = new CVDBlindDetect(this);
            connect(m_blind, &CVDBlindDetect::updateConfigByChannelChanged, this,
                &CVideoDetectConfig::updateConfigByChannelChanged);
        }
        m_tabs->addTab(m_blind, tr("Camera Masking"));
    }
    if (videoLoss) {
        if (!m_videoLoss) {
            m_videoLoss = new CVDVideoLoss(this);
            connect(m_videoLoss, &CVDVideoLoss::updateConfigByChannelChanged, this,
                &CVideoDetectConfig::updateConfigByChannelChanged);
        }
        m_tabs->addTab(m_videoLoss, tr("Video Loss"));
    }
    m_tabs->setCurrentIndex(0);
}
