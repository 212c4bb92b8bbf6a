// Shared set-up of the maker adapter's integration tests: an application
// folder whose config.ini points LAN searches at a simulator with three
// devices of known settings, and the adapter made for the test and let go
// after it.
#pragma once

#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "TesraLink.h"
#include "adapters/CZelkConnect.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <string>

class CZelkTestBase : public ::testing::Test
{
protected:
    static QJsonObject DeviceConfig(int index);
    static std::string Password(int index) { return "zk-" + std::to_string(index) + "-secret"; }

    void SetUp() override;
    void TearDown() override;

    // Starts the simulator with these devices (the three of DeviceConfig when
    // empty) and makes the adapter.
    void Start(const QJsonArray &devices = QJsonArray());
    // Writes a key of the application's config.ini (before Start).
    void SetConfig(const QString &key, const QString &value);

    // A device record for log-in type 0 at the device's address and port.
    Tesra_DeviceInfo Record(int index) const;
    // Logs in to the device by address; the handle (above 0) or the result.
    int Login(int index, Tesra_DeviceInfo *target = nullptr);
    // The adapter log's contents.
    QByteArray AdapterLog() const;

    CTempHome m_home;
    CDevsimFixture m_sim;
    std::shared_ptr<CZelkConnect> m_adapter;
};

// Records qDebug output and everything else the message handler gets while it lives.
class CDebugCapture
{
public:
    CDebugCapture();
    ~CDebugCapture();
    QStringList Lines() const;

private:
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QtMessageHandler m_previous = nullptr;
};
