// The simulator's cloud role: the cloud account service that the cloud client
// library speaks to (WireProtocol.h, cloud range) on a loopback port. Accounts
// prove their password by challenge and response; devices are added, changed
// and deleted per account in memory for the simulator's run. Control
// commands list the accounts and arm failures of the next requests.
#pragma once

#include "CSimCloudConfig.h"
#include "WireProtocol.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <cstdint>
#include <vector>

class CSimConnection;
class QTcpServer;

class CSimCloudServer : public QObject
{
public:
    CSimCloudServer(const CSimCloudConfig &config, bool verbose, QObject *parent);

    bool Start(QString &error);
    quint16 Port() const;

    // The control commands "cloud" and "cloudnext".
    QJsonObject HandleControl(const QJsonObject &request);

private:
    struct Fault
    {
        QString op; // empty: any request
        int error = 0;
        bool silent = false;
        int count = 1;
    };

    void OnNewConnection();
    void OnFrame(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload);
    // The answer payload of one request (its leading result included).
    std::vector<uint8_t> Handle(CSimConnection *link, uint16_t type, const std::vector<uint8_t> &payload);
    SimCloudAccount *FindAccount(const QString &name);
    SimCloudDevice *FindDevice(SimCloudAccount &account, const QString &serial, int *index = nullptr);
    std::vector<uint8_t> SealKey(const CSimConnection *link);
    // Takes an armed fault matching the request, if one is armed.
    bool TakeFault(const QString &op, Fault *fault);
    static QString OpName(uint16_t type);

    CSimCloudConfig m_config;
    bool m_verbose;
    QTcpServer *m_server = nullptr;
    uint32_t m_nextSession = 1;
    QList<Fault> m_faults;
    // Every update question asked, in order: product, build and host version.
    QJsonArray m_updateQueries;
};
