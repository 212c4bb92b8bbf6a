// What the stores need to know of the client's session: the logged-in user's
// folder and account kind (0 local, 1 cloud), the client type (0 Vistrel,
// 1 Skedra) and where host events go. The data centre makes a new session at
// every change of user and sets it current; a store takes the session current
// at its creation and keeps it, so a store never changes folder under its
// callers. Sessions are shared, never changed but for the client type.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class CStoreSession
{
public:
    // Raises a host event; called with no lock of the stores held.
    typedef void (*EventSink)(
        int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6);

    CStoreSession(const QString &userFolder, int accountKind, int clientType, EventSink sink);

    // Empty before a log-in: a store then has no file of its own.
    QString UserFolder() const { return m_userFolder; }
    int AccountKind() const { return m_accountKind; }
    bool IsCloud() const { return m_accountKind == 1; }
    int ClientType() const { return m_clientType.load(); }
    void SetClientType(int clientType) { m_clientType = clientType; }
    // Nothing happens without a sink (stores used on their own, in tests).
    void Notify(int type, int subType, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0,
        intptr_t v5 = 0, intptr_t v6 = 0) const;

    // The session new stores take; a session without user, account kind 0,
    // client type 0 and no sink until one is set.
    static std::shared_ptr<CStoreSession> Current();
    static void SetCurrent(std::shared_ptr<CStoreSession> session);

private:
    const QString m_userFolder;
    const int m_accountKind;
    std::atomic<int> m_clientType;
    const EventSink m_sink;
};
