// Common base of the per-device sessions of the configuration and
// device-control side: a key text, the device identifier and two values of
// the creator. The device identifier is the session's only link to its
// device; look the record up again whenever it is needed.
//
// No virtual operations: a derived session is deleted through its own type,
// which is why the destructor is protected.
#pragma once

#include <QString>

class CSessionBase
{
public:
    CSessionBase(const QString &key, int deviceId, int value1, int value2);

    const QString &GetKey() const { return m_key; }
    int GetDeviceID() const { return m_deviceId; }
    int GetValue1() const { return m_value1; }
    int GetValue2() const { return m_value2; }

protected:
    ~CSessionBase();

    QString m_key;
    int m_deviceId = 0;
    int m_value1 = 0;
    int m_value2 = 0;
};
