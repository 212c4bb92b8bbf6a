/*
 * Paints the title band, cuts the window to its mask and asks the dragger where a drag may start.
 * A change of size or of the corner setting goes through applyMask, so the mask follows both.
 */
#include "CBoxDialog.h"

#include "BoxDialogPainting.h"
#include "CBoxDialogDragger.h"
#include "CWindowPlacement.h"
#include "core/CMainIni.h"

#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

CBoxDialog::CBoxDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_dragger(new CBoxDialogDragger(this))
{
    CWindowPlacement::install(this);
}

CBoxDialog::~CBoxDialog() = default;

bool CBoxDialog::isDragSpot(const QPoint &pos) const
{
    return m_dragger->isDragSpot(pos);
}

void CBoxDialog::setTitleGradientHeight(qreal height)
{
    m_gradientHeight = height;
    update();
}

qreal CBoxDialog::titleGradientHeight() const
{
    // A negative height means unset. The default is worked out on each call, so at scale 2 it is
    // 130.
    return m_gradientHeight >= 0 ? m_gradientHeight : 65 * CMainIni::getScale();
}

void CBoxDialog::setRoundedCorners(bool rounded)
{
    m_rounded = rounded;
    applyMask();
}

void CBoxDialog::centreOnScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Uses the current size, so size the dialog first: 500 wide on a 1920 wide screen that starts
    // at x 1920 gives 1920 + 710 = 2630.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void CBoxDialog::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base handler runs, as a widget can have
        // only one active painter at a time.
        QPainter painter(this);
        paintBoxDialogTitle(painter, width(), titleGradientHeight(), windowTitle());
    }
    QDialog::paintEvent(event);
}

void CBoxDialog::resizeEvent(QResizeEvent *event)
{
    applyMask();
    QDialog::resizeEvent(event);
}

void CBoxDialog::applyMask()
{
    if (m_rounded)
        setMask(roundedWindowMask(size(), CMainIni::getBoxDialogTitleArcR()));
    else
        clearMask();
}
