/*
 * Builds an empty 400 by 300 form with a name and title.
 */
#include "CNetDHCPConfig.h"

CNetDHCPConfig::CNetDHCPConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetDHCPConfig"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("CNetDHCPConfig"));
}
