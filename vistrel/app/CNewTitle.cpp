/*
 * Lays out a plain title band and hands most of its work to a hidden CMainTabBar made for the same
 * window. Clicks on the skin, about and maximise buttons end in that bar, while minimising and
 * closing are handled here. Closing saves the play state first, then releases live pages, then
 * closes the window and the band.
 */
#include "CNewTitle.h"
#include "CFuncWidgetManager.h"
#include "CMainTabBar.h"
#include "core/CAppVersionInfo.h"
#include "core/CMainIni.h"
#include "ui/CMainTab.h"
#include "ui/CSkinManager.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>

CNewTitle::CNewTitle(QWidget *window)
    : CTitleBar(window)
{
    setObjectName(QStringLiteral("MainTabBar"));
    setStyleSheet(QStringLiteral("background-color: rgb(85, 255, 0);"));
    m_buttonSize = QSize(18, 18);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 90, 0);
    row->setSpacing(30);

    auto *spacer = new QFrame(this);
    spacer->setFixedSize(15, 20);
    row->addWidget(spacer);

    m_tab = new CMainTab(this);
    row->addWidget(m_tab);

    m_skinButton = new QToolButton(this);
    m_skinButton->setObjectName(QStringLiteral("BtnSkin"));
    m_skinButton->setFixedSize(20, 20);
    m_skinButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/skin.png")));
    m_skinButton->setIconSize(QSize(18, 18));
    m_skinButton->setToolTip(tr("Change skin"));
    m_skinButton->setVisible(CMainIni::getShowTheme());
    row->addWidget(m_skinButton);

    if (CAppVersionInfo::Instance()->hasVersionFile()) {
        m_aboutButton = new QToolButton(this);
        m_aboutButton->setObjectName(QStringLiteral("BtnAbout"));
        m_aboutButton->setText(tr("About"));
        row->addWidget(m_aboutButton);
        connect(m_aboutButton, &QToolButton::clicked, this, &CNewTitle::onAbout);
    }
    row->addStretch();

    // The hidden bar owns the skin menu and the maximise logic.
    m_tabBar = new CMainTabBar(window);
    m_tabBar->hide();
    connect(m_skinButton, &QToolButton::clicked, m_tabBar, &CMainTabBar::onSkin);
    // Passing nullptr as the slot drops every link from this click to the band. Without it, a
    // handler connected earlier would run besides the bar's and one click would act twice.
    disconnect(m_maxButton, &QToolButton::clicked, this, nullptr);
    connect(m_maxButton, &QToolButton::clicked, m_tabBar, qOverload<bool>(&CMainTabBar::onMaxNormal));
}

// Going through the bar means that a runner set with setAboutRunner is used here too.
void CNewTitle::onAbout()
{
    m_tabBar->onAbout();
}

void CNewTitle::onMinimal()
{
    if (m_window)
        m_window->showMinimized();
}

// Works on the band's own m_maximized, which is separate from the bar's; the maximise button is
// connected to the bar instead.
void CNewTitle::onMaxNormal(bool)
{
    if (!m_window)
        return;
    if (m_maximized) {
        m_window->showNormal();
        m_maxButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_max.png")));
    } else {
        // Takes the screen under the cursor; screenAt() gives null when no screen lies there, and
        // the window's own screen steps in.
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = m_window->screen();
        if (screen)
            m_window->setGeometry(screen->availableGeometry());
        m_maxButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_normal.png")));
    }
    m_maximized = !m_maximized;
}

void CNewTitle::onClose()
{
    CMainTabBar::storeLivePages();
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    // Both lists together cover the bar's tabs. With tabs 1, 3 and 7, only page 3 is released.
    for (int id : m_tabBar->shownIds() + m_tabBar->overflowIds()) {
        if (id >= 2 && id <= 5)
            factory->releasePage(id);
    }
    if (m_window)
        m_window->close();
    close();
}
