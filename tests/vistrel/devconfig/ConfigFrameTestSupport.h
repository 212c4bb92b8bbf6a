// The device configuration window as the page factory makes it, against the
// recording stand-in of the client library: devices of chosen kinds and
// counts, the reads the window hands the library, answered as the library
// answers (the record written into the buffer it was given, then the event),
// and helpers that build records and compare them byte by byte.
#pragma once

#include "app/CFuncWidgetManager.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "devconfig/window/CDeviceConfigWidget.h"
#include "operations/OperationsTestSupport.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"

#include "RecordTestSupport.h"

#include <QApplication>
#include <QByteArray>

#include <cstring>
#include <vector>

class ConfigFrameTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        FancyMessageBox::destroyInstance();
        models = CModelManager::Instance();
        window = qobject_cast<CDeviceConfigWidget *>(CFuncWidgetManager::Instance()->getPage(13));
        ASSERT_NE(window, nullptr);
        panel = window->panel();
    }

    void TearDown() override
    {
        CFuncWidgetManager::UnInstance();
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
    }

    // A device the stand-in knows.
    static Tesra_DeviceInfo device(int id, int type, int vendor, int analog, int digital = 0, int alarmIn = 0,
        int alarmOut = 0, const char *serial = "SIM000001")
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        info.DeviceID = id;
        info.GroupID = 0;
        info.DeviceType = type;
        info.Vendor = vendor;
        info.AnalogChan = analog;
        info.DigitalChan = digital;
        info.AlarmInputChan = alarmIn;
        info.AlarmChan = alarmOut;
        info.Status = 1;
        std::strncpy(info.Name, "Gate", sizeof info.Name - 1);
        std::strncpy(info.CloudID, serial, sizeof info.CloudID - 1);
        CExportRecorder::AddDevice(info);
        return info;
    }

    // The reads the window handed the library, oldest first.
    static std::vector<ExportCall> reads() { return CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfig"); }
    static std::vector<ExportCall> saves() { return CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfig"); }

    // Answers a read as the library does: the record into the buffer it was
    // given, then the answer event (delivered here at once).
    void answer(const ExportCall &read, const QByteArray &record, int result = 1, int length = -1)
    {
        char *buffer = reinterpret_cast<char *>(intptr_t(read.args.at(3)));
        const int given = int(read.args.at(4));
        if (result > 0)
            std::memcpy(buffer, record.constData(), size_t(std::min<qsizetype>(record.size(), given)));
        Q_EMIT facade->deviceConfigUpdated(
            read.args.at(0), int(read.args.at(1)), int(read.args.at(2)), buffer, length < 0 ? given : length, result);
    }
    // Answers the last read of a config id.
    bool answerLast(int cmd, const QByteArray &record, int result = 1, int length = -1)
    {
        const std::vector<ExportCall> all = reads();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->args.at(2) == cmd) {
                answer(*it, record, result, length);
                return true;
            }
        }
        return false;
    }

    // A pick in the device tree: the window binds, then the panel.
    void pick(long login, int channel)
    {
        window->onBindDeviceChannel(login, channel);
        panel->onBindDeviceChannel(login, channel);
    }
    // The window on screen with its panel in front.
    void showWindow()
    {
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();
    }

    QString toast() const { return FancyMessageBox::instance()->text(); }

    CModelManager *models = nullptr;
    CDeviceConfigWidget *window = nullptr;
    CDeviceConfigPanel *panel = nullptr;
};
