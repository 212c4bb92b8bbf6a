/*
 * Fills the page with the user list, held in a stacked layout, and lets style sheets paint its
 * background.
 */
#include "CUserManageWidget.h"

#include "CUserListWidget.h"

#include <QStackedLayout>

CUserManageWidget::CUserManageWidget(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_UserManageWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *stack = new QStackedLayout(this);
    m_list = new CUserListWidget(this);
    stack->addWidget(m_list);
}
