// What the facade needs of the log database (logs.db): a queue for operation
// and alarm rows, and the number of days rows are kept. The log database
// manager implements it; tests use an in-memory store.
//
// addLogInfo is called from any thread (rows raised by library events are
// built on the thread that raised them), so implementations lock their queue.
#pragma once

#include "tesralink/TesraLink.h"

class ILogStore
{
public:
    virtual ~ILogStore() = default;

    // Queues one row: LogType 0 goes to the operation log (Status 0), LogType 1
    // to the alarm log (Status = the row's Extra). -1 when the store is not
    // running (the row is dropped), otherwise 1.
    virtual int addLogInfo(const Tesra_LogInfo &info) = 0;
    // Keeps rows for this many days.
    virtual void setLogSavingDays(int days) = 0;
};
