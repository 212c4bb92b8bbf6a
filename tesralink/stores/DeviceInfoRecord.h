// Life of a stored device record: defaults, and the reference count and
// released flag that decide when its status block is freed. The count and
// the block handle are changed atomically, so threads may drop references
// at the same time without freeing a block twice.
#pragma once

#include "TesraLink.h"

// Defaults of a new record (user "admin", port 34567, device type 2,
// reference count 1); the released flag is left as it was.
void initDeviceInfo(Tesra_DeviceInfo *record);
// Released flag 0, reference count 1: the record has entered the table.
void resetDeviceInfoRef(Tesra_DeviceInfo *record);
// One more holder (a log-in under way keeps the block alive).
void refDeviceInfo(Tesra_DeviceInfo *record);
// Drops one reference; when the record is released and no reference is left,
// its status block is freed and its handle cleared.
void derefDeviceInfo(Tesra_DeviceInfo *record);
// The device left the table: sets the released flag and drops one reference.
void releaseDeviceInfo(Tesra_DeviceInfo *record);
