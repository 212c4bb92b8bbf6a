// The device tree over 1000 online devices of 16 channels (4 groups of 250)
// in the shared models: a filter typed letter by letter ("evice 99", each
// prefix filtering every device row) and a live-view pane built with its tree
// expanded, laid out and painted once; each against a bare QTreeView on the
// same model doing the same (setRowHidden by name; expandAll, layout, paint).
// Items are devices.
#include "CExportRecorder.h"
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "CTestHost.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/CModelManager.h"
#include "ui/devicetree/CDeviceTree.h"
#include "ui/devicetree/CDeviceTreeView.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QApplication>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kDevices = 1000;
constexpr int kGroups = 4;
constexpr int kChannels = 16;
// Leaves out the first letter, so matches lie inside the name. The first six prefixes match all
// 1000 devices, "evice 9" leaves 111 and the full text 11: device 99 and 990 to 999.
const char kTyped[] = "evice 99";

void loadWorld()
{
    CExportRecorder::Reset();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The manager has to exist before the first signal below, or its models would miss the groups
    // and devices.
    CModelManager *manager = CModelManager::Instance();
    for (int g = 0; g < kGroups; ++g) {
        Tesra_DeviceGroupInfo group {};
        group.ID = g;
        std::snprintf(group.Name, sizeof group.Name, "Group %d", g);
        CExportRecorder::AddGroup(group);
        Q_EMIT facade->groupAdded(group);
    }
    for (int d = 1; d <= kDevices; ++d) {
        Tesra_DeviceInfo device;
        Tesra_InitDeviceInfo(&device);
        device.DeviceID = d;
        device.GroupID = d % kGroups;
        device.DeviceType = 1;
        device.AnalogChan = kChannels;
        device.LoginHandle = d;
        std::snprintf(device.Name, sizeof device.Name, "Device %d", d);
        CExportRecorder::AddDevice(device);
        Q_EMIT facade->deviceAdded(device);
    }
    // Connects in a second loop, once each device has been added to the models.
    for (int d = 1; d <= kDevices; ++d)
        Q_EMIT facade->deviceConnected(d);
    CExportRecorder::ClearCalls();
    (void)manager;
}

QStandardItemModel *treeModel()
{
    // The bare views show this same model, so that only the view code differs between the two
    // sides.
    return CModelManager::Instance()->model(0);
}

void typeInto(CDeviceTree *tree)
{
    QString text;
    // Passes the whole prefix typed so far on each turn, as a text field would after each key.
    for (const char *c = kTyped; *c; ++c) {
        text += QLatin1Char(*c);
        tree->onFliterChanged(text);
    }
    // Clearing the filter is the ninth pass. It brings the rows back, so that each iteration
    // starts from the same state.
    tree->onFliterChanged(QString());
}

// Matches only the device rows under each group by their name, ignoring case. Groups and channels
// are not tested, and an empty text shows every device again because any name contains it.
void bareFilter(QTreeView *view, const QString &text)
{
    QAbstractItemModel *model = view->model();
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        for (int r = 0, n = model->rowCount(group); r < n; ++r) {
            const bool hide = !model->index(r, 0, group).data().toString().contains(text, Qt::CaseInsensitive);
            // Touches a row only if its state changes, so that unchanged rows cost no more than
            // the check.
            if (view->isRowHidden(r, group) != hide)
                view->setRowHidden(r, group, hide);
        }
    }
}

void TreeFilterTyped(benchmark::State &state)
{
    CDeviceTreeWidget pane(nullptr, 0);
    pane.resize(300, 600);
    pane.show();
    // Handles the events of showing the pane before the clock starts.
    QApplication::processEvents();
    for (auto _ : state)
        typeInto(pane.deviceTree());
    // sizeof counts the terminator, so 9 - 1 letters plus 1 clearing pass make 9 passes, or 9000
    // devices per iteration.
    state.SetItemsProcessed(state.iterations() * kDevices * (int(sizeof kTyped) - 1 + 1));
}

void BareFilterTyped(benchmark::State &state)
{
    QTreeView view;
    view.setModel(treeModel());
    // Expanding works on the rows present, so the model has to be set first.
    view.expandAll();
    view.resize(300, 600);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        QString text;
        for (const char *c = kTyped; *c; ++c) {
            text += QLatin1Char(*c);
            bareFilter(&view, text);
        }
        bareFilter(&view, QString());
    }
    state.SetItemsProcessed(state.iterations() * kDevices * (int(sizeof kTyped) - 1 + 1));
}

void TreeExpanded(benchmark::State &state)
{
    for (auto _ : state) {
        auto pane = std::make_unique<CDeviceTreeWidget>(nullptr, 0);
        pane->resize(300, 600);
        pane->show();
        // Forces the layout now; otherwise the view could put it off until later.
        pane->deviceTree()->view()->doItemsLayout();
        // Grabbing renders the pane into a pixmap, which puts one full paint inside the measured
        // time.
        benchmark::DoNotOptimize(pane->grab());
        state.PauseTiming();
        // The pane is destroyed and its leftover events are handled with the clock stopped, so
        // that they do not slow the next turn.
        pane.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

void BareTreeExpanded(benchmark::State &state)
{
    // Follows the same steps as TreeExpanded, teardown included, with the header hidden.
    for (auto _ : state) {
        auto view = std::make_unique<QTreeView>();
        view->setModel(treeModel());
        view->setHeaderHidden(true);
        view->expandAll();
        view->resize(300, 600);
        view->show();
        view->doItemsLayout();
        benchmark::DoNotOptimize(view->grab());
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

} // namespace

BENCHMARK(BareFilterTyped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TreeFilterTyped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareTreeExpanded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TreeExpanded)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    // Stops on an unknown argument before the costly loading of the world.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    loadWorld();
    {
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // The names must be those of the registered functions, each followed by its floor.
        reporter.PrintRatios({ { "TreeFilterTyped", "BareFilterTyped" }, { "TreeExpanded", "BareTreeExpanded" } });
    }
    // The panes and views are gone by now, as each benchmark destroys its own, so the shared
    // models can be let go.
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return 0;
}
