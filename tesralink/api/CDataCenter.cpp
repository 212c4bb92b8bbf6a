/*
 * Owns the single data centre and its table of host callbacks. One mutex covers making and
 * deleting the object, another the table, which RegisterCallback fills and GetDrawCallback reads.
 */
#include "CDataCenter.h"

#include <QMutexLocker>


CDataCenter *CDataCenter::s_instance = nullptr;

namespace {
QMutex g_instanceMutex;
}

CDataCenter *CDataCenter::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!s_instance)
        s_instance = new CDataCenter;
    return s_instance;
}

void CDataCenter::UnInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

CDataCenter::CDataCenter() = default;

CDataCenter::~CDataCenter() = default;

void CDataCenter::SetClientType(int clientType)
{
    m_clientType = clientType;
}

int CDataCenter::GetClientType() const
{
    return m_clientType;
}

void CDataCenter::RegisterCallback(int type, int index, void *callback, intptr_t user)
{
    // Hosts keep to the four window groups; an index outside them is ignored
    // rather than written past the table.
    if (index < 0 || index > 3)
        return;
    QMutexLocker lock(&m_callbackMutex);
    switch (type) {
    case 0:
        m_drawCallback[index] = callback;
        m_drawUser[index] = user;
        break;
    case 1:
    case 2:
        // Types 1 and 2 share this user value with type 0, so the last registration for an index
        // sets it for them all.
        m_drawUser[index] = user;
        m_typeCallback[type - 1] = callback;
        break;
    default:
        break;
    }
}

bool CDataCenter::GetDrawCallback(int group, Tesra_DrawCallback *callback, intptr_t *user) const
{
    if (group < 0 || group > 3)
        return false;
    // Callback and user value are read under one lock, so a registration is never seen half made.
    // Either output may be null.
    QMutexLocker lock(&m_callbackMutex);
    if (!m_drawCallback[group])
        return false;
    if (callback)
        *callback = reinterpret_cast<Tesra_DrawCallback>(m_drawCallback[group]);
    if (user)
        *user = m_drawUser[group];
    return true;
}
