// The facade tests' set-up (fresh application folder, settings, the tests'
// own log store, sounds and toasts) with the recording stand-in of the
// client library behind the facade, emptied for each test.
#pragma once

#include "CExportRecorder.h"
#include "core/FacadeTestSupport.h"

#include <QCoreApplication>

#include <cstring>

class OperationsTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        CExportRecorder::Reset();
        FacadeTest::SetUp();
        CExportRecorder::ClearCalls();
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

    // The one call of an export.
    static ExportCall only(const std::string &name)
    {
        const std::vector<ExportCall> calls = CExportRecorder::CallsOf(name);
        EXPECT_EQ(calls.size(), 1u) << name;
        return calls.empty() ? ExportCall() : calls.front();
    }
};
