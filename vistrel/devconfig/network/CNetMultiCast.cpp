/*
 * Sets up a bare 400 by 300 widget with an object name and title.
 */
#include "CNetMultiCast.h"

CNetMultiCast::CNetMultiCast(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetMultiCast"));
    resize(400, 300);
    setWindowTitle(tr("CNetMultiCast"));
}
