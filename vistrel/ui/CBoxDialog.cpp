#include "CBoxDialog.h"

#include "CBoxDialogDragger.h"
#include "core/CMainIni.h"
#include "BoxDialogPainting.h"
#include "CWindowPlacement.h"

#include <QPainter>
#include <QResizeEvent>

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
    return m_gradientHeight >= 0 ? m_gradientHeight : 65 * CMainIni::getScale();
}

void CBoxDialog::setRoundedCorners(bool rounded)
{
    m_rounded = rounded;
    applyMask();
}

void CBoxDialog::paintEvent(QPaintEvent *event)
{
    {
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
