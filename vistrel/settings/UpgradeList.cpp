/*
 * Builds a table model of the devices on first use and hands the same object to later callers.
 * model() creates and fills it, findDeviceItem searches it by device ID, and release() deletes it.
 * The rows are read from CGlobalLogic once per build.
 */
#include "UpgradeList.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QStandardItemModel>

#include <cstring>

namespace {

// Owned by the application object, so it goes before the toolkit does.
QPointer<QStandardItemModel> g_model;

QString tr(const char *text)
{
    return QCoreApplication::translate("CModelManager", text);
}

void fill(QStandardItemModel *model)
{
    model->setHorizontalHeaderLabels({ QString(), tr("Device Name"), tr("Device Status"), tr("Device Type"),
        tr("Group"), tr("Upgrade Progress"), tr("Result") });
    CGlobalLogic *facade = CGlobalLogic::Instance();
    QMap<int, QString> groups;
    Tesra_DeviceGroupInfo list[128];
    int count = 128;
    // count goes in as the capacity of the array and is read back as the number of groups.
    if (facade->getGroupList(list, &count) > 0) {
        for (int i = 0; i < count; ++i)
            groups.insert(list[i].ID, RecordText::text(list[i].Name, sizeof list[i].Name));
    }
    Tesra_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    for (int more = facade->getFirstDevice(&device, 0); more == 1; more = facade->getNextDevice(&device, 0)) {
        // These devices get no row, so findDeviceItem returns null for them.
        if (device.LoginType == 2)
            continue;
        auto *check = new QStandardItem;
        check->setCheckable(true);
        // The ID is stored on the check box item in column 0, where findDeviceItem looks for it.
        check->setData(int(device.DeviceID), UpgradeList::kDeviceIdRole);
        // A group ID that is not in the map gives an empty text.
        const QString group = device.GroupID == 0 ? tr("Default Group") : groups.value(device.GroupID);
        auto *progress = new QStandardItem;
        progress->setData(0, Qt::UserRole);
        model->appendRow({ check, new QStandardItem(RecordText::text(device.Name, sizeof device.Name)),
            new QStandardItem(device.Status > 0 ? tr("Connected") : tr("Not Connected")),
            new QStandardItem(QString::number(device.DeviceType)), new QStandardItem(group), progress,
            new QStandardItem });
    }
}

} // namespace

namespace UpgradeList {

QStandardItemModel *model()
{
    // QPointer turns null when the model is deleted, so a call after release() builds a fresh one.
    if (!g_model) {
        g_model = new QStandardItemModel(0, 7, QCoreApplication::instance());
        fill(g_model);
    }
    return g_model;
}

QStandardItem *findDeviceItem(long device)
{
    // Goes through model(), so a search may be what builds the list.
    QStandardItemModel *list = model();
    for (int row = 0; row < list->rowCount(); ++row) {
        QStandardItem *item = list->item(row, 0);
        if (item && item->data(kDeviceIdRole).toLongLong() == device)
            return item;
    }
    return nullptr;
}

void release()
{
    // Deleting null does nothing, so this may be called before the model exists or twice.
    delete g_model.data();
}

} // namespace UpgradeList
