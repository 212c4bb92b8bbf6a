#include "CNetDetectBaseWidget.h"

#include <QCloseEvent>
#include <QMutexLocker>

CNetDetectBaseWidget::CNetDetectBaseWidget(QWidget *parent)
    : QWidget(parent)
{ }

void CNetDetectBaseWidget::setDeviceID(long lDeviceID)
{
    m_lDeviceID = lDeviceID;
    initPage();
}

bool CNetDetectBaseWidget::isClosed()
{
    QMutexLocker locker(&m_mutex);
    return m_bClose;
}

void CNetDetectBaseWidget::closeEvent(QCloseEvent *event)
{
    {
        QMutexLocker locker(&m_mutex);
        m_bClose = true;
    }
    QWidget::closeEvent(event);
}
