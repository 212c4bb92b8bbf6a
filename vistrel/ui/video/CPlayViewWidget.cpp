#include "CPlayViewWidget.h"

#include <QResizeEvent>

CPlayViewWidget::CPlayViewWidget(QWidget *parent, int position, int titleStyle, int mode)
    : CVideoWidget(parent, position, titleStyle, mode)
{
    titleBar()->raise();
    titleBar()->setFixedHeight(0);
}

QString CPlayViewWidget::speedText(int speed)
{
    switch (speed) {
    case 128:
        return QStringLiteral("1/8X");
    case 256:
        return QStringLiteral("1/4X");
    case 512:
        return QStringLiteral("1/2X");
    case 1024:
        return QStringLiteral("1X");
    case 2048:
        return QStringLiteral("2X");
    case 4096:
        return QStringLiteral("4X");
    case 8192:
        return QStringLiteral("8X");
    default:
        return QString();
    }
}

void CPlayViewWidget::slot_wndMesInfo(WndMessage_type type, int value, QString text)
{
    // Slider position and speed belong to the player bar, which is not built.
    if (type == WND_MES_SLIDER_POS || type == WND_MES_PLAY_SPEED)
        return;
    CVideoWidget::slot_wndMesInfo(type, value, text);
}

void CPlayViewWidget::slot_setBtnCheck(Btn_Type_EX, bool) { }

void CPlayViewWidget::slot_resetWnd()
{
    CVideoWidget::slot_resetWnd();
}

void CPlayViewWidget::activate(bool active)
{
    OnActive(active, false);
}

void CPlayViewWidget::slot_configClicked()
{
    Q_EMIT sig_activWnd(windowHandle());
    Q_EMIT sig_OnBtnClick(windowHandle(), BTN_CONFIG);
}

void CPlayViewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}
