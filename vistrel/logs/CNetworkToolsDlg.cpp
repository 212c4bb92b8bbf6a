/*
 * Puts the ping page into a framed dialog and passes the target and the stop request on to it.
 */
#include "CNetworkToolsDlg.h"

#include "CNetworkTools.h"

#include <QFrame>
#include <QVBoxLayout>

CNetworkToolsDlg::CNetworkToolsDlg(QWidget *parent)
    : CDialogWidget(parent, tr("Network Tools"))
{
    setObjectName(QStringLiteral("CNetworkToolsDlg"));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("MainFrame"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new CNetworkTools(frame);
    layout->addWidget(m_page);
    contentLayout()->addWidget(frame);
}

void CNetworkToolsDlg::setPingTarget(long lDeviceID, const QString &address, const QString &gateway)
{
    m_page->setDeviceID(lDeviceID);
    m_page->setPingTarget(address, gateway);
}

void CNetworkToolsDlg::stopPing()
{
    // Stops a running ping and does nothing if none runs, so it can follow every use of the
    // dialog.
    m_page->clearPage();
}
