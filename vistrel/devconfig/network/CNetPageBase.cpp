/*
 * Gives the network pages their object name, a blanket enable switch and a message for refused
 * saves.
 */
#include "CNetPageBase.h"

#include "ui/FancyMessageBox.h"

CNetPageBase::CNetPageBase(QWidget *parent, const char *className)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_") + QLatin1String(className));
}

void CNetPageBase::setChildWidgetsEnabled(bool enabled)
{
    // Deeper descendants are not listed; Qt disables them along with their parent.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}

void CNetPageBase::refuse(const QString &message)
{
    showFancyMessage(message);
}
