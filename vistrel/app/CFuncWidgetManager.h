// The page factory: owns the program's function pages by function id (see
// the table in getPage), which live-view pages are open, the rights check of
// a function, the list of detached main windows, the tray icon with its menu,
// the capture information dialog and the LAN search thread.
//
// Pages are made by a registry of function id -> maker. Every id of the table
// starts with a placeholder page (CPlaceholderPage); the subsystems that build
// the real pages register their makers at start-up, before the first request:
//
//     CFuncWidgetManager::Instance()->registerPage(6, [](int) { return new CDeviceManagerWidget(nullptr); });
//
// A maker gets the function id and returns a page without parent. A page is
// made on its first request and the same object is returned afterwards; the
// factory does not delete pages (the main window's page stack owns them).
//
// The main window and tab bar call these operations of pages by name, so a
// real page only has to declare them: live pages (ids 2-5) the signal
// emitGotoFunctionWidget(int), the slot onUpdateScaleSliderPos() and
// Q_INVOKABLE int getWindowMode(); the playback page (7) the signal; the
// device configuration page (13) Q_INVOKABLE selectDevice(long); the e-map
// (50) Q_INVOKABLE closeAllPreview().
//
// GUI thread only, except the search thread's run.
#pragma once

#include "core/IPageHost.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

class CCaptureDialog;
class CSearchDeviceThread;
class QAction;
class QMenu;
class QWidget;

class CFuncWidgetManager : public QObject, public IPageHost
{
    Q_OBJECT

public:
    using PageMaker = std::function<QWidget *(int id)>;

    static CFuncWidgetManager *Instance();
    // Deletes the factory; at shut-down, and between tests.
    static void UnInstance();
    // The factory when it exists, else null (never creates it).
    static CFuncWidgetManager *Peek();

    // Replaces the maker of an id of the table (ids outside it are refused:
    // false). Takes effect for pages not made yet.
    bool registerPage(int id, PageMaker maker);
    // The ids that have a page.
    static QList<int> functionIds();
    // The page of an id, made on first use; null for an id without a page.
    QWidget *getPage(int id) override;
    // The page when it was made already, else null (never makes it).
    QWidget *existingPage(int id) const override;

    int allocRealPlayPage(int kind);
    int releasePage(int id);
    void setPageOpen(int index, bool open);
    bool isPageOpen(int index) const override;
    // The right a function kind asks (-1: none) and whether the logged-in
    // user has it.
    static int functionRight(int kind);
    bool hasFunctionPower(int kind) const;
    // The grid size of live page index 0-3 when it exists (its
    // getWindowMode), else 0.
    int realPlayWindowMode(int index) const override;

    int addDialog(QWidget *window);
    int closeDialogs();
    QList<QWidget *> dialogs() const;
    int hideTips();

    CSearchDeviceThread *searchDeviceThread() override;
    int startSearchDevice(int waitTime, int mode) override;
    void openDeviceTool(DeviceTool tool, QWidget *parent, long device) override;

    void deleteTrayIcon();
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *trayMenu() const { return m_trayMenu; }
    CCaptureDialog *captureDialog() const { return m_captureDialog; }

public Q_SLOTS:
    void onPictureCaptured(long device, int channel, int window, QString path);
    void onShowVideoPicture(int device, QByteArray picture, ulong length, int channel, int data2, int value);
    void onSetActionText(const QString &text);

Q_SIGNALS:
    void setAlarmTipWidget();
    void closeAllWidget();
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    CFuncWidgetManager();
    ~CFuncWidgetManager() override;
    void createTray();
    QWidget *makePage(int id);

    static CFuncWidgetManager *s_instance;
    static const bool s_makerInstalled;

    QList<QPointer<QWidget>> m_dialogs;
    QMap<int, QPointer<QWidget>> m_pages;
    QMap<int, PageMaker> m_makers;
    CCaptureDialog *m_captureDialog = nullptr;
    bool m_realPlayOpen[4] = { false, false, false, false };
    CSearchDeviceThread *m_searchThread = nullptr;
    QAction *m_hideTipAction = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayMenu = nullptr;
};
