#include "CSqlLogStore.h"

#include "CSqlLogManager.h"

int CSqlLogStore::addLogInfo(const Tesra_LogInfo &info)
{
    return CSqlLogManager::Instance()->addLogInfo(info);
}

void CSqlLogStore::setLogSavingDays(int days)
{
    CSqlLogManager::Instance()->setLogSavingDays(days);
}
