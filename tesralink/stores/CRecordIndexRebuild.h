// Fills a storage index that was made anew (its file was damaged and set
// aside) from the recordings still on disk, so a local search finds them
// again.
//
// The record folders are the user's saved record and alarm record paths and
// the recording disks (config.ini of the user's folder). A recording is found
// by where the library writes it: "<folder>[/Motion|/Alarm]/Ch<n>_<device
// name>/<yyyyMMddhhmmss...>.avi|.h264|.h265", the device named as its folder
// name gives it (safeFileName) among the rows of devices.db. Its span runs from
// the time in its name to its last change. Files of windows without a device
// folder, of devices no longer listed, links and recordings too small to keep
// are left out.
//
// Start runs the scan on a worker once the storage store that opened the new
// file is made (it is called while the store is being made).
#pragma once

#include <QString>

class CStorageManager;

class CRecordIndexRebuild
{
public:
    // Scans the folder's recordings into its index on a worker.
    static void Start(const QString &userFolder);
    // Returns when no scan is running.
    static void Wait();
    // The scan itself, on the calling thread: the rows added.
    static int Run(CStorageManager &store, const QString &userFolder, int clientType);
};
