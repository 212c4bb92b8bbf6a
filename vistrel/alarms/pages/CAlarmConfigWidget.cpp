/*
 * Builds a page whose grid holds a tab widget with a single settings tab; the child widgets belong
 * to Qt's parent tree and need no deletion here.
 */
#include "CAlarmConfigWidget.h"

#include "CAlarmGlobalConfigWidget.h"

#include <QGridLayout>
#include <QTabWidget>

CAlarmConfigWidget::CAlarmConfigWidget(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_AlarmConfigWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 10, 20, 10);
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs);

    m_global = new CAlarmGlobalConfigWidget(this);
    // Replaces the name the page gave itself; the style sheet below selects by it.
    m_global->setObjectName(QStringLiteral("AlarmGlobal"));
    m_global->setStyleSheet(QStringLiteral("#AlarmGlobal{background:transparent;}"));
    m_global->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_global, tr("Global Config"));
}

CAlarmConfigWidget::~CAlarmConfigWidget() = default;
