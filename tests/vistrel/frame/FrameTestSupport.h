// The frame of the program (page factory, main window, tab bar) in a fresh
// application folder with the default skin, the real library logged in as
// the built-in administrator (or a user of the case's own), the watchdog
// start and the LAN search recorded instead of run.
#pragma once

#include "../core/CMemoryLogStore.h"
#include "../ui/SkinTestHome.h"
#include "alarms/CSensorAlarmWidget.h"
#include "app/CFuncWidgetManager.h"
#include "app/CMainTabBar.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CKeepselLauncher.h"
#include "core/LoginUserName.h"
#include "devices/models/CSearchDeviceThread.h"
#include "logs/CSqlLogManager.h"
#include "ui/CDesktopInfoTipWidget.h"
#include "ui/CHomeWidget.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

#include <functional>
#include <memory>

inline const char kAdminPassword[] = "quast";

// Runs the action on the first visible message box once it is shown (inside
// its modal loop).
inline void WhenBoxShown(const std::function<void(CMessageBox *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<CMessageBox *>(w); box && box->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(box);
                return;
            }
        }
    });
    timer->start();
}

inline void ClickBoxButton(int index)
{
    WhenBoxShown([index](CMessageBox *box) { box->buttons().at(index)->click(); });
}

class FrameTest : public ::testing::Test
{
protected:
    // The program-wide config.ini of the case; before SetUp.
    virtual QByteArray config() const
    {
        return QByteArray("[Local]\nautoConnectDevice=false\n[AlarmGlobal]\nshowAlarmTips=false\n");
    }

    void SetUp() override
    {
        home = std::make_unique<CSkinTestHome>(true, config());
        setLoginUserName(QStringLiteral("admin"));
        CKeepselLauncher::setStarter([this](const QString &program) {
            QMutexLocker locker(&lock);
            watchdogStarts.append(program);
            return true;
        });
        CSearchDeviceThread::setSearchFunction([this](int wait, bool, int mode) {
            QMutexLocker locker(&lock);
            searches.append(qMakePair(wait, mode));
        });
        CMainTabBar::setAboutRunner([this]() { ++aboutRuns; });
        facade = CGlobalLogic::Instance();
        store = std::make_shared<CMemoryLogStore>();
        facade->setLogStore(store);
        ASSERT_EQ(facade->userLogin(QStringLiteral("admin"), QString::fromLatin1(kAdminPassword), 0, nullptr), 1);
    }

    void TearDown() override
    {
        endWindows();
        CModelManager::UnInstance();
        CSensorAlarmWidget::UnInstance();
        // The log page's client tab starts the log database's writer.
        CSqlLogManager::UnInstance();
        CAppVersionInfo::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
        CKeepselLauncher::setStarter({});
        CSearchDeviceThread::setSearchFunction({});
        CMainTabBar::setAboutRunner({});
        home.reset();
    }

    // Ends the page factory (its own windows with it), then deletes the
    // windows and pages the case made (the toast stays for the program) as
    // the program ends its own: only windows without an owner, each taking
    // what it owns with it. An owned window (a combo box's list, a calendar,
    // a menu, a page's dialog) goes with its owner and never before it: a
    // combo box keeps a plain pointer to its list and hides it when its own
    // window closes.
    void endWindows()
    {
        CFuncWidgetManager::UnInstance();
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->parent() && w != FancyMessageBox::instance())
                windows.append(w);
        }
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
    }

    // Adds a user with the right bits and logs in as that user.
    void logInAs(const QString &name, int rights)
    {
        ASSERT_GT(facade->addUser(name, QStringLiteral("pw"), rights), 0);
        ASSERT_EQ(facade->userLogin(name, QStringLiteral("pw"), 0, nullptr), 1);
    }

    QString toastText() const
    {
        FancyMessageBox *toast = FancyMessageBox::instance();
        return toast && toast->isVisible() ? toast->text() : QString();
    }

    QString appFile(const QString &name) const { return home->Path() + QLatin1Char('/') + name; }

    std::unique_ptr<CSkinTestHome> home;
    CGlobalLogic *facade = nullptr;
    std::shared_ptr<CMemoryLogStore> store;
    QMutex lock;
    QStringList watchdogStarts;
    QList<QPair<int, int>> searches;
    int aboutRuns = 0;
};
