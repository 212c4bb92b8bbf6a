/*
 * Lays out the system configuration page as a tab widget with one tab, whose form loads and saves
 * its own values.
 */
#include "CSystemConfigWidget.h"

#include "CSysBaseConfig.h"

#include <QGridLayout>
#include <QTabWidget>

CSystemConfigWidget::CSystemConfigWidget(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("SystemConfigWidget"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(35, 30, 35, 30);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabWidget, 0, 0);
    m_basicConfig = new CSysBaseConfig(this);
    m_basicConfig->setObjectName(QStringLiteral("BasicConfig"));
    // The selector matches the object name set above, so the transparent background doesn't spread
    // to the form's child controls.
    m_basicConfig->setStyleSheet(QStringLiteral("#BasicConfig{background:transparent;}"));
    m_basicConfig->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // addTab reparents the form, so the tab widget's page stack owns it from here.
    m_tabWidget->addTab(m_basicConfig, tr("Basic Config"));
}
