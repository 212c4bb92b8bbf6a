/*
 * Stands in for a device link in the log-in tests: a test thread sets answers and gates while
 * library threads log in and out. One mutex guards all state, and one condition variable carries
 * both gate openings and count changes, so every wait re-checks its own condition. A log-in or
 * log-out is counted before it waits at its gate, which lets a test close a gate, wait for the
 * count, act, then open it.
 */
#include "CFakeAdapter.h"

#include <cstring>

void CFakeAdapter::SucceedWith(int analogChannels)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_succeed = true;
    m_analog = analogChannels;
}

void CFakeAdapter::FailWith(int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_succeed = false;
    m_failStatus = status;
}

void CFakeAdapter::AcceptOnly(const std::string &password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_acceptOnly = password;
}

void CFakeAdapter::CloseGate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gateOpen = false;
}

void CFakeAdapter::OpenGate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gateOpen = true;
    // Waiters for gates and for counts share this condition variable, so waking just one could
    // pick a thread whose condition is still false and leave the held log-in asleep.
    m_changed.notify_all();
}

// The count runs from construction and is never reset; a count already reached returns at once,
// and a timeout gives false.
bool CFakeAdapter::WaitForLogins(int count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_logins >= count; });
}

int CFakeAdapter::Logins() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logins;
}

int CFakeAdapter::MostAtOnce() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mostAtOnce;
}

std::vector<int> CFakeAdapter::Logouts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logouts;
}

int CFakeAdapter::LastHandle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastHandle;
}

std::string CFakeAdapter::LastPassword() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastPassword;
}

int CFakeAdapter::ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_logins;
    // Reads at most the field's size, so a password filling it without a terminator is still
    // bounded. The local copy matters after the gate, when another log-in may have replaced
    // m_lastPassword.
    const std::string password(device.Password, strnlen(device.Password, sizeof(device.Password)));
    m_lastPassword = password;
    ++m_running;
    m_mostAtOnce = std::max(m_mostAtOnce, m_running);
    m_changed.notify_all();
    // Waiting releases the mutex, so further log-ins can enter: two held here make m_running 2 and
    // MostAtOnce() 2. The answer is chosen after the gate, so settings changed meanwhile apply to
    // held log-ins.
    m_changed.wait(lock, [&] { return m_gateOpen; });
    --m_running;
    if (!m_acceptOnly.empty() && password != m_acceptOnly) {
        target->Status = -7;
        return -7;
    }
    if (!m_succeed) {
        target->Status = m_failStatus;
        return m_failStatus;
    }
    target->Status = 1;
    target->AnalogChan = m_analog;
    target->DeviceType = 2;
    std::strcpy(target->DeviceInfoText, "FakeModel");
    // Handles start at 100, then 101; a refused log-in uses none and leaves the last handle as it
    // was.
    m_lastHandle = m_nextHandle++;
    return m_lastHandle;
}

void CFakeAdapter::CloseLogoutGate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logoutGateOpen = false;
}

void CFakeAdapter::OpenLogoutGate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logoutGateOpen = true;
    m_changed.notify_all();
}

bool CFakeAdapter::WaitForLogouts(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_logouts.size() >= count; });
}

int CFakeAdapter::DisconnectDevice(int loginHandle)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_logouts.push_back(loginHandle);
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_logoutGateOpen; });
    return 1;
}

int CFakeAdapter::SetCallback(int type, void *callback, void *user)
{
    if (type < 0 || type > 2)
        return type;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback[type] = callback;
    m_user[type] = user;
    return 1;
}

void CFakeAdapter::FireMessage(int loginHandle, int alarmType, const char *data, int length)
{
    void *callback = nullptr;
    void *user = nullptr;
    {
        // The lock covers just the copying: a callback that calls back into this adapter would
        // otherwise block on the mutex its own thread holds.
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback[0];
        user = m_user[0];
    }
    if (callback)
        reinterpret_cast<DeviceMessageCallback>(callback)(loginHandle, alarmType, 0, data, length, user);
}

void CFakeAdapter::FireLost(int loginHandle, int reason)
{
    void *callback = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback[1];
        user = m_user[1];
    }
    // This callback takes the reason before the handle, the reverse of FireLost's own parameters.
    if (callback)
        reinterpret_cast<DisconnectCallback>(callback)(reason, loginHandle, user);
}

int CFakeAdapter::ModifyIPWithoutLogin(void *request)
{
    if (!request)
        return -1;
    Tesra_ModifyIPInfo copy;
    std::memcpy(&copy, request, sizeof(copy));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_addressChanges.push_back(copy);
    return m_modifyIPResult;
}

void CFakeAdapter::SetModifyIPResult(int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modifyIPResult = result;
}

std::vector<Tesra_ModifyIPInfo> CFakeAdapter::AddressChanges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_addressChanges;
}
