// The band across the top of every main window: logo, one tab per open
// function page (by function id), a button listing the tabs that do not fit,
// the update, desktop alarm tip, skin, about and help controls and the
// window's minimise, maximise and close buttons. It reports the operator's
// choices as signals; the main window opens the pages.
#pragma once

#include "ui/CTitleBar.h"
#include "ui/sTabInfo.h"

#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>

class CDesktopInfoTipWidget;
class CMainTab;
class QButtonGroup;
class QFrame;
class QMenu;
class QSignalMapper;
class QToolButton;

class CMainTabBar : public CTitleBar
{
    Q_OBJECT

public:
    explicit CMainTabBar(QWidget *window);

    using CTitleBar::onMaxNormal;

    bool hasTab(int id) const { return m_tabs.contains(id); }
    int tabCount() const { return m_tabs.size(); }
    bool isDropAccepted() const { return m_dropAccepted; }
    void setDropAccepted(bool accepted) { m_dropAccepted = accepted; }
    void setMaximized(bool maximized);
    void selectAndNotify(int id);
    // mode: the close question's answer (0 detached window, 1 stay, 2 close).
    void closePages(int answer);
    int removeTab(int id, bool releasePage);

    // For the main window and tests.
    CMainTab *tab(int id) const { return m_tabs.value(id); }
    QList<int> shownIds() const;
    QList<int> overflowIds() const;
    int checkedId() const;
    int fixedWidth() const { return m_fixedWidth; }
    int tabWidth() const;
    QToolButton *hiddenTabsButton() const { return m_hiddenTabsButton; }
    QToolButton *updateButton() const { return m_updateButton; }
    QToolButton *skinButton() const { return m_skinButton; }
    QToolButton *aboutButton() const { return m_aboutButton; }
    QToolButton *helpButton() const { return m_helpButton; }
    CDesktopInfoTipWidget *alarmTip() const { return m_alarmTip; }
    // The menus as they are built when shown (the overflow menu, the skin
    // menu with the skin folders), without running them.
    QMenu *buildHiddenTabsMenu();
    QMenu *buildSkinMenu();

    // Runs the about box; tests replace it (an empty runner restores it).
    using AboutRunner = std::function<void()>;
    static void setAboutRunner(AboutRunner runner);

public Q_SLOTS:
    void onHelp();
    int addTab(const QString &text, const QIcon &icon, bool closable = false, QWidget *page = nullptr, int id = -1);
    void setCurrentIndex(int id);
    void onClosed(QToolButton *button);
    void onShowHidenTab();
    void onSkin();
    void onSelectSkin(const QString &name);
    void onUpdate();
    void onAbout();
    void onMinimal() override;
    void onMaxNormal(bool checked) override;
    void onClose() override;

Q_SIGNALS:
    void dropWidget(sTabInfo info, int mode);
    void selectedFunction(int id);
    void tabIsEmpty();
    void updateApp();
    void closeVistrelMainWidget(int code);
    void notifyMaxChanged(bool maximized);
    void showStatusChanged(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public:
    // Copies the live pages' open flags and grid sizes into the shared play state.
    static void storeLivePages();

private:
    void updateHiddenTabsButton();

    int m_tabCounter = 0;
    QButtonGroup *m_group = nullptr;
    class QHBoxLayout *m_row = nullptr;
    QWidget *m_spacer = nullptr;
    QMap<int, CMainTab *> m_tabs;
    int m_usedWidth = 0;
    int m_fixedWidth = 0;
    QList<CMainTab *> m_shown;
    QList<CMainTab *> m_overflow;
    bool m_dropAccepted = false;
    QPointer<CMainTab> m_lastDropped;
    QFrame *m_logo = nullptr;
    QToolButton *m_hiddenTabsButton = nullptr;
    QToolButton *m_updateButton = nullptr;
    QFrame *m_gap = nullptr;
    CDesktopInfoTipWidget *m_alarmTip = nullptr;
    QToolButton *m_skinButton = nullptr;
    QToolButton *m_aboutButton = nullptr;
    QToolButton *m_helpButton = nullptr;
    QSignalMapper *m_mapper = nullptr;
};
