// The device models with 1000 devices of 16 channels (4 groups of 250):
// loading them (groups and devices into every model), connecting them (the
// channel rows of the trees) and refreshing them by a status pass (its
// requests and the answers' channel names and sources), each against the
// floor of the same items built or changed in bare item models without
// lookups. Items are devices. Target: loaded in under 1 s.
#include "CExportRecorder.h"
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "CTestHost.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QStandardItem>
#include <QStandardItemModel>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kDevices = 1000;
constexpr int kGroups = 4;
constexpr int kChannels = 16;

// Filled once by makeWorld and read by both Loaded and Bare, so the two sides build the same
// groups and devices.
std::vector<Tesra_DeviceGroupInfo> g_groups;
std::vector<Tesra_DeviceInfo> g_devices;

void makeWorld()
{
    CExportRecorder::Reset();
    for (int g = 0; g < kGroups; ++g) {
        Tesra_DeviceGroupInfo group {};
        // Ids run from 0 in the order of the vector, which lets Bare use a device's GroupID
        // directly as an index into its group rows.
        group.ID = g;
        std::snprintf(group.Name, sizeof group.Name, "Group %d", g);
        CExportRecorder::AddGroup(group);
        g_groups.push_back(group);
    }
    for (int d = 1; d <= kDevices; ++d) {
        Tesra_DeviceInfo device;
        // Initialises the whole struct first; the assignments below then replace only the fields
        // that matter here.
        Tesra_InitDeviceInfo(&device);
        device.DeviceID = d;
        // The remainder spreads the devices evenly: 1 goes to group 1, 4 to group 0, and each
        // group ends up with 250.
        device.GroupID = d % kGroups;
        device.DeviceType = 1;
        // Eight analog and eight digital channels make up the sixteen. answerAll fills eight
        // status records, the same number as the digital half.
        device.AnalogChan = kChannels / 2;
        device.DigitalChan = kChannels / 2;
        device.LoginHandle = d;
        std::snprintf(device.Name, sizeof device.Name, "Device %d", d);
        // Dividing by 250 keeps the last part below 250 and the pairs distinct: device 251 gets 1
        // and 1, device 1000 gets 4 and 0.
        std::snprintf(device.Address, sizeof device.Address, "10.0.%d.%d", d / 250, d % 250);
        std::snprintf(device.CloudID, sizeof device.CloudID, "SN%06d", d);
        CExportRecorder::AddDevice(device);
        g_devices.push_back(device);
    }
}

// The manager with the answers' buffers kept so the bench can answer them.
struct Loaded
{
    Loaded()
    {
        manager = CModelManager::Instance();
        // Only the pointer is kept, keyed by device, so the buffer must stay valid until answerAll
        // has written to it. A second request for the same device replaces the first.
        QObject::connect(manager, &CModelManager::getChannelName, manager,
            [this](long device, char *buffer) { names[device] = buffer; });
        QObject::connect(manager, &CModelManager::getDecoderStatus, manager,
            [this](long device, char *buffer) { states[device] = buffer; });
    }
    ~Loaded()
    {
        // Lets go of the manager while the maps its lambdas write to still exist, since members
        // are destroyed after this body. The next Loaded can then start without this one's
        // devices.
        CModelManager::UnInstance();
        CExportRecorder::ClearCalls();
    }

    // Sends the groups before the devices, so that a device's group is already known when the
    // device arrives.
    void load()
    {
        CGlobalLogic *facade = CGlobalLogic::Instance();
        for (const Tesra_DeviceGroupInfo &group : g_groups)
            Q_EMIT facade->groupAdded(group);
        for (const Tesra_DeviceInfo &device : g_devices)
            Q_EMIT facade->deviceAdded(device);
    }

    void connectAll()
    {
        for (const Tesra_DeviceInfo &device : g_devices)
            Q_EMIT CGlobalLogic::Instance()->deviceConnected(device.DeviceID);
    }

    // The answers of every request out, each with all names and sources set.
    void answerAll()
    {
        // Writes the answers straight into the buffers that came with the requests, then hands the
        // same pointers back through the facade's signals. Devices without a pending request get
        // no answer.
        CGlobalLogic *facade = CGlobalLogic::Instance();
        for (auto &entry : names) {
            // Each name has a 64-byte slot, so channel j starts at j * 64, the third at 128. The
            // buffer must hold at least 1024 bytes for sixteen names.
            for (int j = 0; j < kChannels; ++j)
                std::snprintf(entry.second + j * 64, 64, "Camera %d", j + 1);
            Q_EMIT facade->updateChannelNames(entry.first, entry.second, 1);
        }
        for (auto &entry : states) {
            // Records are 214 bytes apart with the text at offset 164, so record 1 is written at
            // 378. The last one starts at 1662 and ends after ten bytes with the terminator, which
            // needs a buffer of at least 1672 bytes.
            for (int k = 0; k < kChannels / 2; ++k)
                std::strcpy(entry.second + k * 214 + 164, "Connected");
            Q_EMIT facade->updateDecoderStatus(entry.first, entry.second, 1);
        }
        // The answered buffers must not be written again, and statusPass counts the entries: left
        // in place, they would end its wait at once.
        names.clear();
        states.clear();
    }

    // One status pass: its requests reach the facade queued.
    void statusPass()
    {
        // An hour between passes keeps a second one from starting while the first is measured.
        manager->setStatusPassInterval(60 * 60 * 1000);
        manager->startStatusThread();
        // Queued requests are delivered only while this thread processes events, so the wait has
        // to pump them. The maps count distinct devices, and the loop ends once each of the 1000
        // has asked for both its names and its status.
        while (names.size() < size_t(kDevices) || states.size() < size_t(kDevices))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        manager->waitStatusThread();
    }

    CModelManager *manager = nullptr;
    std::map<long, char *> names;
    std::map<long, char *> states;
};

// Times only the load. Building the manager and tearing it down happen with the clock stopped.
void ManagerLoad(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto loaded = std::make_unique<Loaded>();
            state.ResumeTiming();
            loaded->load();
            state.PauseTiming();
        }
        // The inner block has ended by now, so destruction went untimed. The clock must run again
        // before the next turn, which begins by pausing it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

void ManagerConnect(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto loaded = std::make_unique<Loaded>();
            loaded->load();
            state.ResumeTiming();
            loaded->connectAll();
            state.PauseTiming();
            // Requests raised by connecting are answered off the clock, before the manager is let
            // go.
            loaded->answerAll();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

void ManagerStatusPass(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto loaded = std::make_unique<Loaded>();
            loaded->load();
            loaded->connectAll();
            // Empties the request maps, so that the timed pass waits for its own requests and not
            // for those left from connecting.
            loaded->answerAll();
            state.ResumeTiming();
            loaded->statusPass();
            // Answering is part of the timed work, because the answers are what change the channel
            // rows.
            loaded->answerAll();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

// ---- the floor: the same items in bare models, no lookups

struct Bare
{
    Bare()
    {
        for (auto &m : models)
            m = std::make_unique<QStandardItemModel>();
    }

    // The new item has no owner until the caller appends it to a model or to another item, which
    // then deletes it.
    QStandardItem *item(const QString &text, int role35, int role36)
    {
        auto *i = new QStandardItem(icon, text);
        i->setData(role35, 35);
        i->setData(role36, 36);
        i->setData(text, 34);
        i->setToolTip(text);
        return i;
    }

    void load()
    {
        // The first five models are trees and each gets the four groups. Pushing them in id order
        // makes the position in groups[t] equal to the group id.
        for (int t = 0; t < 5; ++t) {
            for (const Tesra_DeviceGroupInfo &g : g_groups) {
                QStandardItem *group = item(QString::fromLocal8Bit(g.Name), g.ID, 0);
                models[t]->appendRow(group);
                groups[t].push_back(group);
            }
        }
        for (const Tesra_DeviceInfo &d : g_devices) {
            const QString name = QString::fromLocal8Bit(d.Name);
            // Trees 0, 1 and 4 get a device row now and tree 3 gets its own in connectAll, while
            // tree 2 keeps only groups. With sixteen channels in tree 1 and the two table rows, a
            // device costs 3 + 16 + 8 + 6 = 33 items.
            for (int t : { 0, 1, 4 }) {
                QStandardItem *device = item(name, d.DeviceID, 1);
                for (int role : { 37, 38, 40, 46, 54 })
                    device->setData(0, role);
                if (t == 1) {
                    for (int j = 0; j < kChannels; ++j) {
                        QStandardItem *channel = item(QStringLiteral("Channel%1").arg(j + 1), j, 2);
                        channel->setData(1, 59);
                        channel->setCheckable(true);
                        device->appendRow(channel);
                    }
                }
                groups[t][size_t(d.GroupID)]->appendRow(device);
                devices[t].push_back(device);
            }
            QList<QStandardItem *> row;
            // Eleven columns, three of them left empty by a null pointer, so eight items are made.
            for (int c = 0; c < 11; ++c)
                row << (c == 7 || c == 8 || c == 10 ? nullptr : item(name, d.DeviceID, 0));
            for (int role = 41; role <= 55; ++role)
                row.front()->setData(role, role);
            models[5]->appendRow(row);
            QList<QStandardItem *> upgrade;
            // Seven columns with one left empty, so six items are made.
            for (int c = 0; c < 7; ++c)
                upgrade << (c == 5 ? nullptr : item(name, d.DeviceID, 0));
            models[6]->appendRow(upgrade);
        }
    }

    void connectAll()
    {
        // The position i serves both vectors, because load pushed the devices of each tree in the
        // order of g_devices.
        for (size_t i = 0; i < g_devices.size(); ++i) {
            const Tesra_DeviceInfo &d = g_devices[i];
            for (int t : { 0, 1 }) {
                QStandardItem *device = devices[t][i];
                // Tree 1 already has sixteen channel rows from load; without removing them it
                // would end up with 32.
                if (t == 1)
                    device->removeRows(0, device->rowCount());
                device->setData(1, 38);
                device->setIcon(icon);
                QList<QStandardItem *> channels;
                for (int j = 0; j < kChannels; ++j)
                    channels << item(QStringLiteral("Channel%1").arg(j + 1), j, 2);
                // Appending the list in one call makes a single insertion into the model instead
                // of sixteen.
                device->appendRows(channels);
            }
            // The channels are attached before the device joins the model, so they cause no model
            // signals of their own. Only the eight of one half are listed here.
            QStandardItem *source = item(QString::fromLocal8Bit(d.Name), d.DeviceID, 1);
            for (int j = 0; j < kChannels / 2; ++j)
                source->appendRow(item(QStringLiteral("Channel%1").arg(j + 1), j, 2));
            groups[3][size_t(d.GroupID)]->appendRow(source);
            devices[3].push_back(source);
        }
    }

    void refresh()
    {
        // These are the trees with channel rows after connectAll. One refresh renames 1000 * (16 +
        // 16 + 8) = 40000 rows.
        for (int t : { 0, 1, 3 }) {
            for (QStandardItem *device : devices[t]) {
                for (int j = 0; j < device->rowCount(); ++j) {
                    QStandardItem *channel = device->child(j);
                    const QString name = QStringLiteral("Camera %1").arg(j + 1);
                    channel->setText(name);
                    channel->setToolTip(name);
                    // Only the second half of the channels changes its icon, 16000 rows in all.
                    // Tree 3 has eight rows per device and never gets here.
                    if (j >= kChannels / 2) {
                        channel->setIcon(icon);
                        channel->setData(1, 59);
                    }
                }
            }
        }
    }

    QIcon icon;
    // The models own the items. The vectors below only point at group and device rows, which stay
    // valid as long as the models do and are not removed.
    std::unique_ptr<QStandardItemModel> models[7];
    std::vector<QStandardItem *> groups[5];
    std::vector<QStandardItem *> devices[5];
};

// Uses the same pauses as ManagerLoad, so both sides leave construction and destruction out of the
// time.
void BareLoad(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto bare = std::make_unique<Bare>();
            state.ResumeTiming();
            bare->load();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

void BareConnect(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto bare = std::make_unique<Bare>();
            bare->load();
            state.ResumeTiming();
            bare->connectAll();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

// The counterpart of ManagerStatusPass: the same row changes, with no requests, thread or queued
// signals.
void BareRefresh(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto bare = std::make_unique<Bare>();
            bare->load();
            bare->connectAll();
            state.ResumeTiming();
            bare->refresh();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

} // namespace

BENCHMARK(BareLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ManagerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareConnect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ManagerConnect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ManagerStatusPass)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    makeWorld();
    // Creates the facade ahead of the benchmarks, so that the first timed load does not pay for
    // it.
    CGlobalLogic::Instance();
    int result = 0;
    {
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios({ { "ManagerLoad", "BareLoad" }, { "ManagerConnect", "BareConnect" },
            { "ManagerStatusPass", "BareRefresh" } });
        // Without a rate, as when a filter skips ManagerLoad, the target is not judged. Otherwise
        // 1000 devices at 4000 a second give 0.250 s, and one second or more makes the program
        // return 1.
        if (const auto load = reporter.Rate("ManagerLoad")) {
            const double seconds = kDevices / *load;
            std::printf("%d devices loaded in %.3f s (target under 1 s)\n", kDevices, seconds);
            if (seconds >= 1.0)
                result = 1;
        }
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return result;
}
