#include "CEncodeConfig.h"

#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CEncodeConfig::CEncodeConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeConfig"));
    setProperty("deviceConfigPage", true);
    auto *grid = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);
    m_media = new CEncodeMediaConfig(this);
    m_tabs->addTab(m_media, tr("Media"));
    m_snapShot = new CEncodeSnapShotConfig(this);
    m_snapShot->hide();

    auto *filler = new QFrame(this);
    filler->setFrameShape(QFrame::NoFrame);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    auto button = [this, grid](const QString &text, int column) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        grid->addWidget(b, 1, column);
        return b;
    };
    m_apply = button(tr("Apply"), 1);
    m_ok = button(tr("OK"), 2);
    m_cancel = button(tr("Cancel"), 3);

    connect(m_apply, &QToolButton::clicked, this, &CEncodeConfig::onApply);
    connect(m_ok, &QToolButton::clicked, this, &CEncodeConfig::onOk);
    connect(m_cancel, &QToolButton::clicked, this, &CEncodeConfig::onConcel);
    connect(m_snapShot, &CConfigPageBase::getConfig, this, &CEncodeConfig::getConfig);
    connect(m_snapShot, &CConfigPageBase::saveConfig, this, &CEncodeConfig::saveConfig);
    connect(this, &CEncodeConfig::updateEncodeBitRateValue, m_media, &CEncodeMediaConfig::onUpdateEncodeBitRateValue);
    connect(this, &CEncodeConfig::updateQualifiedRate, m_media, &CEncodeMediaConfig::onUpdateQualifiedRate);
    connect(m_media, &CEncodeMediaConfig::getCodeStearmValue, this, &CEncodeConfig::getCodeStearmValue);
    connect(m_media, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged, this,
        &CEncodeConfig::getCodeStreamValueByFrameChanged);
    connect(
        m_media, &CEncodeMediaConfig::updateConfigByChannelChanged, this, &CEncodeConfig::updateConfigByChannelChanged);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CEncodeConfig::tabCurrentChanged);
    connect(this, &CEncodeConfig::notifySaveConfigResult, m_media, &CConfigPageBase::onNotifySavedResult);
    connect(this, &CEncodeConfig::notifySaveConfigResult, m_snapShot, &CConfigPageBase::onNotifySavedResult);
    for (QToolButton *b : { m_apply, m_ok, m_cancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

void CEncodeConfig::onApply()
{
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CEncodeConfig::onOk()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CEncodeConfig::onConcel()
{
    Q_EMIT returnToMainPanel();
}

void CEncodeConfig::tabCurrentChanged(int) { }

void CEncodeConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show)
        m_tabs->setCurrentIndex(0);
    QWidget::showEvent(event);
}
