// The program's top-level window after the log-in: the main tab bar over a
// stack of function pages. Opening a function (by id) checks the operator's
// right, creates or selects its tab, fetches the page from the page factory
// and shows it. A tab dragged out becomes a detached window of this class
// (kind 1). Closing the main window asks the operator, writes the log-out
// row, saves settings and the live-view layout, and leaves the exit code for
// the watchdog Keepsel, which every window ends and restarts at construction.
#pragma once

#include "CVistrelMainBackWidget.h"
#include "ui/sTabInfo.h"

#include <QMap>
#include <QPointer>
#include <QSystemTrayIcon>

class CHomeWidget;
class CMainTabBar;
class CMessageBox;
class QStackedLayout;

class CVistrelMainWidget : public CVistrelMainBackWidget
{
    Q_OBJECT

public:
    CVistrelMainWidget(QWidget *parent, Qt::WindowFlags flags, int kind);

    int addFunction(int id, const QString &text, const QIcon &icon, bool showTab, bool closable, int unused = 0);
    int addFunctionWithTab(QWidget *page, const QString &text, const QIcon &icon, bool showTab, bool closable, int id);
    void showByWindowState(int state);
    int windowKind() const { return m_kind; }
    // 0 for a detached window, 1 keep open, 2 close.
    int askClose();

    CMainTabBar *tabBar() const { return m_tabBar; }
    QStackedLayout *pageStack() const { return m_stack; }
    CHomeWidget *homePage() const { return m_homePage; }
    bool hasFunction(int id) const { return m_functions.contains(id); }
    sTabInfo function(int id) const { return m_functions.value(id); }
    // The function id of the page shown now (-1 when none is known).
    int currentFunction() const;

public Q_SLOTS:
    void onSelectedFuction(int id);
    void onCommand(int command);
    void onDropWidget(sTabInfo info, int mode);
    void onWidgetRemoved(int index);
    void OnSystemTrayClicked(QSystemTrayIcon::ActivationReason reason);
    void onConfig(long device);
    void onMaxStatusChanged(bool maximized);
    void KillProcessFromName(const QString &name);
    // A recording disk full of recordings other owners tagged (the main
    // window only, once it is up): a box says whose they are and offers to
    // take them as the account's own or, confirmed once more, to delete
    // them; to an account without the client-configuration right it says
    // whose they are and that an administrator can. Each notice the facade
    // keeps is offered once, one box at a time.
    void onOthersRecordings(QString disk, QString whose, int count);
    void offerOthersRecordings();

Q_SIGNALS:
    void updateScaleSliderPos();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void writeLogoutRow();
    // The logged-in user's own folder (empty for an unsafe name).
    QString loggedInUserFolder() const;

    CMainTabBar *m_tabBar = nullptr;
    QStackedLayout *m_stack = nullptr;
    QMap<int, sTabInfo> m_functions;
    CHomeWidget *m_homePage = nullptr;
    QMap<int, int> m_positions;
    int m_kind = 0;
    // The box of onOthersRecordings while it is up: one at a time.
    QPointer<CMessageBox> m_othersBox;
    // The window was shown: notices of other owners' recordings are offered.
    bool m_shownOnce = false;
};
