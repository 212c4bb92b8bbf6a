// Skedra's classes against the recording stand-in of the client library: a
// fresh application folder and autostart folder per test, the facade
// created on the stand-in and toasts collected.
#pragma once

#include "CExportRecorder.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What Tesra_Client_GetLoginedUser hands out from now on.
void SetLoggedInUser(const char *name, const char *password);

class SkedraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        m_previousConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_configHome.path().toUtf8());
        CExportRecorder::Reset();
        SetLoggedInUser("", "");
        facade = CGlobalLogic::Instance();
        facade->setToastSink([this](const QString &text) { toasts.append(text); });
    }

    void TearDown() override
    {
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
        qputenv("XDG_CONFIG_HOME", m_previousConfigHome);
    }

    void raise(int type, int subType, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0,
        intptr_t v5 = 0, intptr_t v6 = 0)
    {
        CGlobalLogic::eventCallback(type, subType, v1, v2, v3, v4, v5, v6, reinterpret_cast<intptr_t>(facade));
    }

    CTempHome home;
    QTemporaryDir m_configHome;
    QByteArray m_previousConfigHome;
    CGlobalLogic *facade = nullptr;
    QStringList toasts;
};
