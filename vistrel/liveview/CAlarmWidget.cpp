/*
 * Puts a stop button into the title bar of a video overlay and turns its click into two signals,
 * both carrying windowHandle(): first the activation, then BTN_CLOSE. The slot stops nothing
 * itself; the effect depends on what is connected to the signals.
 */
#include "CAlarmWidget.h"

#include <QHBoxLayout>
#include <QToolButton>

CAlarmWidget::CAlarmWidget(QWidget *parent, int position)
    : CVideoWidget(parent, position, 5, 0)
{
    m_stop = new QToolButton(titleBar());
    m_stop->setMaximumSize(18, 18);
    m_stop->setFocusPolicy(Qt::TabFocus);
    m_stop->setStyleSheet(QStringLiteral("QToolButton{border:0px;image:url(:/resources/images/stop.png);}"
                                         "QToolButton:pressed{image:url(:/resources/images/stop.png);}"
                                         "QToolButton:hover{border:1px solid #cccccc;border-radius:3px;}"));
    titleLayout()->addWidget(m_stop);
    connect(m_stop, &QToolButton::clicked, this, &CAlarmWidget::slot_onStopClick);
}

void CAlarmWidget::activate(bool active)
{
    OnActive(active, false);
}

void CAlarmWidget::slot_onStopClick()
{
    Q_EMIT sig_activWnd(windowHandle());
    Q_EMIT sig_OnBtnClick(windowHandle(), BTN_CLOSE);
}
