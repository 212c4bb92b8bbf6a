// The network requests a simulated device answers beside its records: the
// access points it sees, the registration of its domain with the maker's
// DDNS service (command 229) and the state of it (command 266), the mail and
// FTP tests (services 1006 and 1007) and the PMS clear (service 1005).
//
// Registration answers the service's codes: 910 created, 908 updated (the
// same domain again), 909 replaced, 907 when another simulated device holds
// the domain, 901 for a domain that is not 3 to 16 of a-z and 0-9, 601
// removed, 701 nothing to remove; a forced result answers the next one
// instead. The tests connect only to an IPv4 literal in 127.0.0.0/8, within
// 2 s: nothing leaves the loopback interface.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class CSimConfigStore;

class CSimNetRequests
{
public:
    static constexpr int kDdnsRegister = 229;
    static constexpr int kDdnsState = 266;
    static constexpr int kDdnsStateSize = 44;

    explicit CSimNetRequests(CSimConfigStore &store);
    ~CSimNetRequests();
    CSimNetRequests(const CSimNetRequests &) = delete;
    CSimNetRequests &operator=(const CSimNetRequests &) = delete;

    // A write this class answers: true, with the device's result.
    bool Set(int command, const QByteArray &data, int &result);
    // A read this class answers: true, with the record.
    bool Get(int command, QByteArray &record) const;

    void ForceDdnsResult(int result) { m_forced = result; }
    QString RegisteredDomain() const { return m_domain; }

    // Factory records of the services these requests touch (the DDNS types,
    // PMS); empty for another command. The access points are held in the
    // store from the start.
    static QByteArray Default(int command, int size);

private:
    int Register(const QByteArray &entries);
    int Clear();

    CSimConfigStore &m_store;
    QString m_domain;
    std::optional<int> m_forced;
};
