// The facade's log store in the program: hands rows and the saving days to
// the log database manager, which it makes on the first row (after the
// log-in, so the manager opens the logged-in user's logs.db). Rows before
// any log-in are refused (-1).
#pragma once

#include "core/ILogStore.h"

class CSqlLogStore : public ILogStore
{
public:
    int addLogInfo(const Tesra_LogInfo &info) override;
    void setLogSavingDays(int days) override;
};
