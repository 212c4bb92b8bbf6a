// A host of the library for the export tests: a fresh application folder
// with its config.ini, the library initialised with an event recorder, and
// log-ins that wait for the user's data to load.
#pragma once

#include "CTestHost.h"
#include "LoopbackPing.h"
#include "TesraLink.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;

class CExportsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The application's config.ini: the text below [Local] (autoConnectDevice
    // is off unless the text names it) and any other sections. LAN searches
    // and the cloud service go to the test's own silent addresses (home's)
    // unless the text names LanSearch/DiscoveryAddresses or [Cloud].
    void WriteAppConfig(const QString &text);
    // Logs a local or cloud user in and waits for the load's event (3, 21).
    void LogIn(const char *name, const char *password, int kind = 0, const char *server = nullptr);
    // Shuts the library down and starts it again.
    void Restart();

    // Another program of the installation changes users.db (one statement
    // with its values, which must change one row), as an administrator's
    // program there does.
    bool OtherProcess(const QString &statement, const QVariantList &values = {});
    // Another program takes users.db into a transaction of its own (the
    // store holder with these options: "--immediate" lets others read it,
    // "--sql" runs a statement in it, "--for-ms N --commit" commits after N
    // milliseconds); null when it did not take it. It holds the file until it
    // ends or is killed.
    std::unique_ptr<CChildProgram> HoldUsers(QStringList options);

    // Adds the device at address:port as the user "admin" and logs it in; its
    // id, once the library has told it online.
    int AddAndLogIn(const std::string &address, int port, const char *password, int vendor, const std::string &name);
    // The host's play window `wnd` (320x180, shown), registered with the
    // library as a window of `kind` at its first use; the windows go after
    // the library at the end.
    QWidget *Window(int wnd, int kind = 0);

    // Plan recordings may go to `disk`, in the disk list of the program the
    // library started as, with room to spare; device-alarm recordings go to
    // `alarms`. Both folders are made.
    void RecordOnRoomyDisk(const QString &disk, const QString &alarms);
    // A plan start or stop of a window into `folder`, posted as the plan
    // checks post it.
    static void PostPlan(int id, int device, int channel, int window, const QString &folder);

    // Events (type, subType) of the window `wnd` (their third value) so far.
    int CountOf(int type, int subType, int wnd) const;
    // Whether every window has an event (type, subType) in time; the GUI
    // thread serves the windows meanwhile.
    bool WaitEach(int type, int subType, const std::vector<int> &wnds, std::chrono::milliseconds timeout);

    // A record with the host's defaults and these texts.
    static Tesra_DeviceInfo Device(int id);
    static std::string Name(const char *field) { return std::string(field); }

    CTempHome home;
    CEventRecorder events;
    // The program the library starts as (Tesra_Client_Init's client type):
    // 0 the main program, 1 the record program. Set before SetUp.
    int clientType = 0;
    // The config text SetUp writes before the library starts: what the
    // adapters read once, when they start (the maker's discovery addresses).
    QString setupConfig;
    CLoopbackPingUnderTsan loopbackPing;
    std::map<int, std::unique_ptr<QWidget>> windows;
};
