/*
 * Creates the one shared model object on first request and deletes it on demand.
 */
#include "CModelManager.h"

CModelManager *CModelManager::s_instance = nullptr;

CModelManager *CModelManager::Instance()
{
    if (!s_instance)
        s_instance = new CModelManager;
    return s_instance;
}

void CModelManager::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}
