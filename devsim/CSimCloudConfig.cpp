/*
 * Turns the "cloud" JSON value into accounts, devices and update answers, and refuses what the
 * client could not hold. Load fills the members as it reads, with CheckDevice judging each device
 * before it is added. After a false return the members are therefore partly filled, with enabled
 * already true, and only the error text is of use.
 */
#include "CSimCloudConfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

// Each limit is one byte below the field, which leaves room for a closing zero. Lengths are those
// of the UTF-8 form: a serial of 10 characters with 3 bytes each has 30 bytes and is refused. Only
// the first problem found is reported.
QString CSimCloudConfig::CheckDevice(const SimCloudDevice &device)
{
    // The client keeps these in fields of 20, 128, 16 and 16 bytes.
    if (device.serial.isEmpty() || device.serial.toUtf8().size() > 19) {
        return QStringLiteral("a device serial must have 1 to 19 bytes");
    }
    if (device.name.toUtf8().size() > 127) {
        return QStringLiteral("device %1: the name must have at most 127 bytes").arg(device.serial);
    }
    if (device.user.toUtf8().size() > 15 || device.password.toUtf8().size() > 15) {
        return QStringLiteral("device %1: user and password must have at most 15 bytes").arg(device.serial);
    }
    return QString();
}

bool CSimCloudConfig::Load(const QJsonValue &value, QString &error)
{
    // Returns before enabled is set, so a missing or null value is no error.
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    if (!value.isObject()) {
        error = QStringLiteral("cloud must be an object");
        return false;
    }
    const QJsonObject o = value.toObject();
    enabled = true;
    // A missing or non-numeric port keeps the present value, 15010 by default; 0 passes the range
    // check.
    port = o.value("port").toInt(port);
    if (port < 0 || port > 65535) {
        error = QStringLiteral("cloud: bad port");
        return false;
    }
    // Without this a second Load would add to the accounts of the first.
    accounts.clear();
    QSet<QString> names;
    QSet<QString> serials;
    for (const QJsonValue &entry : o.value("accounts").toArray()) {
        const QJsonObject a = entry.toObject();
        SimCloudAccount account;
        account.name = a.value("name").toString();
        account.password = a.value("password").toString();
        // The comparison is exact, so "alice" and "Alice" are two accounts.
        if (account.name.isEmpty() || names.contains(account.name)) {
            error = QStringLiteral("cloud: every account needs a name of its own");
            return false;
        }
        names.insert(account.name);
        for (const QJsonValue &d : a.value("devices").toArray()) {
            const QJsonObject dev = d.toObject();
            SimCloudDevice device;
            device.serial = dev.value("serial").toString();
            // The defaults stand in for missing keys only: an empty "user" stays empty and does
            // not become "admin".
            device.name = dev.value("name").toString(device.serial);
            device.user = dev.value("user").toString(QStringLiteral("admin"));
            device.password = dev.value("password").toString();
            const QString problem = CheckDevice(device);
            if (!problem.isEmpty()) {
                error = QStringLiteral("cloud account %1: %2").arg(account.name, problem);
                return false;
            }
            // The set spans all accounts, so a serial repeated within one account is refused as
            // well.
            if (serials.contains(device.serial)) {
                error = QStringLiteral("cloud: device %1 belongs to two accounts").arg(device.serial);
                return false;
            }
            serials.insert(device.serial);
            account.devices.push_back(device);
        }
        accounts.push_back(account);
    }
    const QJsonObject update = o.value("update").toObject();
    // Without an "update" object every lookup misses, and the four members keep their values.
    updateStatus = update.value("status").toInt(updateStatus);
    updateVersion = update.value("version").toString(updateVersion);
    updateInfo = update.value("info").toString(updateInfo);
    updateDetail = update.value("detail").toString(updateDetail);
    return true;
}

// The text repeats the default port and the limits of CheckDevice (19 and 15 bytes), so a change
// there needs one here.
QString CSimCloudConfig::HelpText()
{
    return QStringLiteral(
        "\n"
        "Cloud role (the cloud account service of the cloud client library), on\n"
        "127.0.0.1 when the configuration has a \"cloud\" object:\n"
        "  \"cloud\": { \"port\": 15010,\n"
        "    \"accounts\": [ { \"name\": \"alice\", \"password\": \"secret\",\n"
        "      \"devices\": [ { \"serial\": \"SIM000000000001\", \"name\": \"Gate\",\n"
        "                     \"user\": \"admin\", \"password\": \"\" } ] } ],\n"
        "    \"update\": { \"status\": 1, \"version\": \"2.0.0\", \"info\": \"...\", \"detail\": \"...\" } }\n"
        "  Serials have at most 19 bytes, device users and passwords 15. It prints\n"
        "  \"devsim cloud 127.0.0.1 <port>\"; --free-ports gives it a free port.\n"
        "Cloud control commands:\n"
        "  cloud                           the port, and every account with its devices\n"
        "  cloudnext op=<op> error=<code>  the next request of op (hello, login, list, add,\n"
        "            [silent=1] [count=n]  change, delete, update; empty: any) answers the\n"
        "                                  cloud library's error code, or nothing\n");
}
