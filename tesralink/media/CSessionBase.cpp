/*
 * Stores the creator's four values unchanged; construction has no other effect.
 */
#include "CSessionBase.h"

CSessionBase::CSessionBase(const QString &key, int deviceId, int value1, int value2)
    : m_key(key)
    , m_deviceId(deviceId)
    , m_value1(value1)
    , m_value2(value2)
{ }

CSessionBase::~CSessionBase() = default;
