#include "CNetDetectDialog.h"

CNetDetectDialog::CNetDetectDialog(QWidget *parent)
    : CDialogWidget(parent, tr("Net Detect"))
{
    setObjectName(QStringLiteral("CNetDetectDialog"));
}

void CNetDetectDialog::initDlg(long device)
{
    m_device = device;
}

void CNetDetectDialog::clearData()
{
    m_device = 0;
}
