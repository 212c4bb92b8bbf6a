// The batch upgrade list the upgrade page shows: a QStandardItemModel of
// seven columns, one row per device that does not log in by serial number
// (0 checkable, device id under kDeviceIdRole; 1 "Device Name", 2 "Device
// Status", 3 "Device Type", 4 "Group", 5 "Upgrade Progress", 6 "Result").
//
// Until the device models own it (CModelManager::model(11)), these two
// functions hand out a list of their own, filled from the library's device
// list when first asked for. Point them at the shared model then; the page
// uses nothing else of it.
#pragma once

class QStandardItem;
class QStandardItemModel;

namespace UpgradeList {

constexpr int kDeviceIdRole = 0x0100 + 3; // Qt::UserRole + 3

QStandardItemModel *model();
// The column-0 item of a device's row, or null.
QStandardItem *findDeviceItem(long device);
// Drops the list (tests; the next model() fills it anew).
void release();

} // namespace UpgradeList
