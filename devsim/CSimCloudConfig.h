// The simulator's cloud role as its configuration gives it: the accounts of
// the cloud account service with their devices, and what the update service
// answers. Read from the "cloud" object of the JSON file (see HelpText).
#pragma once

#include <QJsonValue>
#include <QString>
#include <QVector>

struct SimCloudDevice
{
    QString serial;
    QString name;
    QString user;
    QString password;
    QString address; // as an add gave it
    QString port;
};

struct SimCloudAccount
{
    QString name;
    QString password;
    QVector<SimCloudDevice> devices;
};

class CSimCloudConfig
{
public:
    bool enabled = false; // a "cloud" object was given
    int port = 15010; // on 127.0.0.1; 0 a free port
    QVector<SimCloudAccount> accounts;
    int updateStatus = 0;
    QString updateVersion;
    QString updateInfo;
    QString updateDetail;

    // Reads the "cloud" value (absent: the role stays off); false with a reason.
    bool Load(const QJsonValue &value, QString &error);
    // Whether a device of the service may carry these texts (the client's
    // record fields); the reason when not.
    static QString CheckDevice(const SimCloudDevice &device);

    static QString HelpText();
};
