// A variant of the main window's top band: skin and about buttons in front of
// one embedded tab, with a hidden main tab bar behind it that does the skin
// choice and the maximising. The program keeps it for windows that want the
// plain band; closing through it stores the live pages like the tab bar does.
#pragma once

#include "ui/CTitleBar.h"

class CMainTab;
class CMainTabBar;
class QToolButton;

class CNewTitle : public CTitleBar
{
    Q_OBJECT

public:
    explicit CNewTitle(QWidget *window);

    using CTitleBar::onMaxNormal;

    CMainTab *mainTab() const { return m_tab; }
    CMainTabBar *tabBar() const { return m_tabBar; }
    QToolButton *skinButton() const { return m_skinButton; }
    // Null when the application folder has no version file.
    QToolButton *aboutButton() const { return m_aboutButton; }

public Q_SLOTS:
    void onAbout();
    void onMinimal() override;
    void onMaxNormal(bool checked) override;
    void onClose() override;

private:
    CMainTab *m_tab = nullptr;
    CMainTabBar *m_tabBar = nullptr;
    QToolButton *m_skinButton = nullptr;
    QToolButton *m_aboutButton = nullptr;
};
