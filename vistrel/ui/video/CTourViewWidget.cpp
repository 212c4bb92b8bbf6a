/*
 * Adds a close button to a video window's title bar and ties the bar's visibility to the window
 * being active, reporting a click through the base class's signals.
 */
#include "CTourViewWidget.h"

#include "ui/ScaledPixels.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

CTourViewWidget::CTourViewWidget(QWidget *parent, int position, int titleStyle, int mode)
    : CVideoWidget(parent, position, titleStyle, mode)
{
    m_close = new QToolButton(titleBar());
    m_close->setMaximumSize(scaledPixels(18), scaledPixels(18));
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setToolTip(tr("Close"));
    m_close->setIcon(QIcon(QStringLiteral(":/resources/images/close.png")));
    titleLayout()->addWidget(m_close);
    titleBar()->raise();
    connect(m_close, &QToolButton::clicked, this, &CTourViewWidget::slot_onStopClick);
}

void CTourViewWidget::slot_onStopClick()
{
    // Activation goes out before the close command, so directly connected receivers see this
    // window made active first.
    Q_EMIT sig_activWnd(windowHandle());
    Q_EMIT sig_OnBtnClick(windowHandle(), BTN_CLOSE);
}

void CTourViewWidget::OnActive(bool bActive, bool)
{
    // The second argument is ignored; the base is given false whatever the caller passed.
    CVideoWidget::OnActive(bActive, false);
    titleBar()->setVisible(bActive);
}

void CTourViewWidget::showEvent(QShowEvent *event)
{
    if (isActive())
        titleBar()->show();
    // The base only docks the surface back.
    CVideoWidget::showEvent(event);
}
