#include "CStreamStatistics.h"

CStreamStatistics::CStreamStatistics(QWidget *parent)
    : CDialogWidget(parent, tr("Stream Statistics"))
{
    setObjectName(QStringLiteral("CStreamStatistics"));
}

void CStreamStatistics::loadDevices(long device)
{
    m_device = device;
}
