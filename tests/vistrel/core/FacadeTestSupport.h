// Each facade test gets a fresh application folder, the program's settings
// read from it, and a facade whose log store, alarm sounds and toasts are
// the tests' own. The library behind it is the real one.
#pragma once

#include "CFakeAlarmSound.h"
#include "CMemoryLogStore.h"
#include "CTestHost.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/LoginUserName.h"
#include "ui/CModelManager.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <memory>

class FacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        CMainIni::loadData();
        setLoginUserName(QStringLiteral("admin"));
        facade = CGlobalLogic::Instance();
        store = std::make_shared<CMemoryLogStore>();
        facade->setLogStore(store);
        facade->setSoundFactory(sounds.factory());
        facade->setToastSink([this](const QString &text) {
            QMutexLocker locker(&toastLock);
            toasts.append(text);
        });
    }

    void TearDown() override
    {
        // As the program does: the update check's thread asks the facade, so
        // it ends before the facade goes (a page factory starts it).
        CAppVersionInfo::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
    }

    // Ends the facade and then the model manager, as the program does: the
    // manager's status pass ends first, and the manager goes once the
    // library, which may still be writing an answer into one of its request
    // buffers, is down.
    void TearDownWithModels()
    {
        if (CModelManager *manager = CModelManager::Peek())
            manager->waitStatusThread();
        FacadeTest::TearDown();
        CModelManager::UnInstance();
    }

    // Logs the built-in administrator in (its default password) and waits
    // until the user's data has loaded: the login row (event (3, 21)).
    void logInAdmin()
    {
        ASSERT_EQ(facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr), 1);
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            for (const Tesra_LogInfo &row : store->rows()) {
                if (row.LogType == 0 && row.SubType == 1) {
                    store->take();
                    return;
                }
            }
            QThread::msleep(10);
        }
        FAIL() << "the user's data did not load";
    }

    QStringList takeToasts()
    {
        QMutexLocker locker(&toastLock);
        QStringList taken;
        taken.swap(toasts);
        return taken;
    }

    // Raises one event through the facade's callback as the library does.
    void raise(int type, int subType, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0,
        intptr_t v5 = 0, intptr_t v6 = 0)
    {
        CGlobalLogic::eventCallback(type, subType, v1, v2, v3, v4, v5, v6, reinterpret_cast<intptr_t>(facade));
    }

    CTempHome home;
    CGlobalLogic *facade = nullptr;
    std::shared_ptr<CMemoryLogStore> store;
    CFakeSoundBoard sounds;
    QMutex toastLock;
    QStringList toasts;
};
