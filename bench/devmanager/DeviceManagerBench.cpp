// The device manager page with 1000 added devices: the page built and shown
// with every row's status and operation buttons, against the floor of the
// same added-devices model shown in a bare table with a frozen first column.
// The program's objects run on the recording stand-in of the client library.
// Items are devices. Target: the page shown in under 1 s.
#include "CExportRecorder.h"
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "app/CFuncWidgetManager.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devices/manager/CDeviceManagerWidget.h"
#include "ui/CModelManager.h"
#include "ui/FreezeTableWidget.h"

#include <QApplication>
#include <QStandardItemModel>

#include <cstdio>
#include <memory>

namespace {

constexpr int kDevices = 1000;

void makeWorld()
{
    CExportRecorder::Reset();
    Tesra_DeviceGroupInfo group {};
    std::snprintf(group.Name, sizeof group.Name, "Default Group");
    CExportRecorder::AddGroup(group);
    for (int d = 1; d <= kDevices; ++d) {
        Tesra_DeviceInfo device;
        Tesra_InitDeviceInfo(&device);
        device.DeviceID = d;
        // Half the maker's devices by address (all buttons), the rest of
        // other vendors or by serial number.
        device.Vendor = d % 4 == 0 ? 3 : 0;
        device.LoginType = d % 4 == 1 ? 2 : 0;
        std::snprintf(device.Name, sizeof device.Name, "Device %d", d);
        std::snprintf(device.Address, sizeof device.Address, "10.0.%d.%d", d / 250, d % 250);
        std::snprintf(device.Password, sizeof device.Password, d % 2 ? "abcd1234" : "1234");
        CExportRecorder::AddDevice(device);
    }
    CModelManager *models = CModelManager::Instance();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Q_EMIT facade->groupAdded(group);
    for (int d = 1; d <= kDevices; ++d) {
        Tesra_DeviceInfo device;
        facade->getDeviceInfo(d, &device);
        Q_EMIT facade->deviceAdded(device);
    }
    if (models->model(6)->rowCount() != kDevices)
        std::fprintf(stderr, "the added-devices model has %d rows\n", models->model(6)->rowCount());
}

void PageShown(benchmark::State &state)
{
    for (auto _ : state) {
        auto page = std::make_unique<CDeviceManagerWidget>();
        page->resize(1280, 800);
        page->show();
        QApplication::processEvents();
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        CExportRecorder::ClearCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

void BareTableShown(benchmark::State &state)
{
    QStandardItemModel *added = CModelManager::Instance()->model(6);
    for (auto _ : state) {
        auto table = std::make_unique<FreezeTableWidget>();
        table->setFrozenModel(added, true);
        table->resize(1260, 300);
        table->show();
        QApplication::processEvents();
        state.PauseTiming();
        table.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

} // namespace

BENCHMARK(BareTableShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PageShown)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    CGlobalLogic::Instance();
    makeWorld();
    int result = 0;
    {
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios({ { "PageShown", "BareTableShown" } });
        if (const auto shown = reporter.Rate("PageShown")) {
            const double seconds = kDevices / *shown;
            std::printf("%d devices shown with their row widgets in %.3f s (target under 1 s)\n", kDevices, seconds);
            if (seconds >= 1.0)
                result = 1;
        }
    }
    CFuncWidgetManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return result;
}
