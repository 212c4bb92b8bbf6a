// The recording stand-in serves configuration requests as the library does:
// the record lands in the caller's buffer during the call, and the answer
// comes later from another thread, through the facade's signals into the GUI
// thread.
#include "operations/OperationsTestSupport.h"

#include "tesralink/TesraDeviceRecords.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cstring>
#include <vector>

namespace {

using ServeHookTest = OperationsTest;

std::vector<unsigned char> Bytes(const void *data, size_t size)
{
    const auto *begin = static_cast<const unsigned char *>(data);
    return std::vector<unsigned char>(begin, begin + size);
}

} // namespace

TEST_F(ServeHookTest, AServedReadFillsTheBufferAndAnswersFromAnotherThread)
{
    Tesra_EBMSensorInfo served {};
    served.temp1 = 31;
    served.illum2 = SENSOR_NOT_CONNECTED;
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING_STATE, Bytes(&served, sizeof(served)));

    QThread *answeredOn = nullptr;
    const char *answeredBuffer = nullptr;
    int answeredLength = 0;
    int answeredResult = 0;
    QObject::connect(facade, &CGlobalLogic::deviceConfigUpdated, facade,
        [&](long, int, int command, const char *record, int length, int result) {
            if (command != TESRA_CFG_LIGHTING_STATE)
                return;
            answeredOn = QThread::currentThread();
            answeredBuffer = record;
            answeredLength = length;
            answeredResult = result;
        });
    Tesra_EBMSensorInfo held {};
    ASSERT_EQ(facade->getDeviceConfig(4, -1, TESRA_CFG_LIGHTING_STATE, &held, int(sizeof(held)), -1), 1);
    // Filled during the call, before any answer.
    EXPECT_EQ(std::memcmp(&held, &served, sizeof(held)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(answeredOn != nullptr, 10000);
    EXPECT_EQ(answeredOn, facade->thread());
    EXPECT_EQ(answeredBuffer, reinterpret_cast<const char *>(&held));
    EXPECT_EQ(answeredLength, int(sizeof(held)));
    EXPECT_EQ(answeredResult, 1);

    // A short buffer takes what fits; a code nothing serves is only noted.
    char two[2] = {};
    answeredOn = nullptr;
    ASSERT_EQ(facade->getDeviceConfig(4, -1, TESRA_CFG_LIGHTING_STATE, two, 2, -1), 1);
    QTRY_VERIFY_WITH_TIMEOUT(answeredOn != nullptr, 10000);
    EXPECT_EQ(answeredLength, 2);
    ASSERT_EQ(facade->getDeviceConfig(4, -1, TESRA_CFG_LIGHTING, &held, 516, -1), 1);
    CExportRecorder::WaitServed();
    QCoreApplication::processEvents();
    EXPECT_EQ(answeredLength, 2);
}

TEST_F(ServeHookTest, ServedFunctionCodesAnswerWithTheirSignals)
{
    PLATE_CHECK_ALARM_CONFIG_INFO plate {};
    plate.Area.MaxPlateWidth = 160;
    CExportRecorder::Serve(
        "Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_PLATE_AREA, Bytes(&plate, sizeof(plate)));
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_PLATE_AREA, {}, 0);
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", 7, {}, -25);
    QSignalSpy read(facade, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAreaSetConfig);
    QSignalSpy saved(facade, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAreaSetConfig);
    QSignalSpy lists(facade, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig);

    PLATE_CHECK_ALARM_CONFIG_INFO held {};
    ASSERT_EQ(facade->getDeviceConfigByFunction(4, 1, TESRA_FUNC_PLATE_AREA, &held, 0, 0, nullptr), 1);
    EXPECT_EQ(held.Area.MaxPlateWidth, 160);
    ASSERT_EQ(facade->setDeviceConfigByFunction(4, 1, TESRA_FUNC_PLATE_AREA, &held, 0, 0, nullptr), 1);
    ASSERT_EQ(facade->getDeviceConfigByFunction(4, 1, 7, nullptr, 3, 0, "/tmp/list.csv"), 1);
    // The facade raises these signals on the answering thread, where the
    // spies record them: every answer is raised once its thread has ended.
    CExportRecorder::WaitServed();
    ASSERT_EQ(read.count() + saved.count() + lists.count(), 3);
    EXPECT_EQ(read.at(0).at(1).toInt(), 1);
    EXPECT_EQ(read.at(0).at(3).toInt(), 1);
    EXPECT_EQ(saved.at(0).at(3).toInt(), 0);
    EXPECT_EQ(lists.at(0).at(1).toInt(), 3); // the list's sub-code
    EXPECT_EQ(lists.at(0).at(3).toInt(), -25);
}
