// Each operations test gets a fresh application folder, the program's
// settings read from it, an empty recording stand-in of the client library
// and a facade whose log store and toasts are the test's own.
#pragma once

#include "CExportRecorder.h"
#include "CTestHost.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/CMemoryLogStore.h"
#include "core/LoginUserName.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstring>
#include <memory>

class OperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        CExportRecorder::Reset();
        CMainIni::loadData();
        setLoginUserName(QStringLiteral("admin"));
        facade = CGlobalLogic::Instance();
        store = std::make_shared<CMemoryLogStore>();
        facade->setLogStore(store);
        facade->setToastSink([this](const QString &text) { toasts.append(text); });
        CExportRecorder::ClearCalls();
    }

    void TearDown() override
    {
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
    }

    // A device the stand-in knows, with `channels` analog channels.
    static Tesra_DeviceInfo addDevice(int id, int channels, const char *name = "Gate", int group = 1)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        info.DeviceID = id;
        info.GroupID = group;
        info.AnalogChan = channels;
        std::strncpy(info.Name, name, sizeof info.Name - 1);
        CExportRecorder::AddDevice(info);
        return info;
    }

    static ExportCall only(const std::string &name)
    {
        const std::vector<ExportCall> calls = CExportRecorder::CallsOf(name);
        EXPECT_EQ(calls.size(), 1u) << name;
        return calls.empty() ? ExportCall() : calls.front();
    }

    void raise(int type, int subType, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0,
        intptr_t v5 = 0, intptr_t v6 = 0)
    {
        CGlobalLogic::eventCallback(type, subType, v1, v2, v3, v4, v5, v6, reinterpret_cast<intptr_t>(facade));
    }

    CTempHome home;
    CGlobalLogic *facade = nullptr;
    std::shared_ptr<CMemoryLogStore> store;
    QStringList toasts;
};
