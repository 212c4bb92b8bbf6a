// Cloud accounts against the simulator's cloud role: log-in with the
// account's device list, and device changes that reach the cloud.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "stores/RecordTag.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstring>
#include <string>

namespace {

struct CloudExports : CExportsFixture
{
    CDevsimFixture devsim;
    std::string server;

    void SetUp() override
    {
        CExportsFixture::SetUp();
        const QJsonObject gate { { "serial", "SIMGATE01" }, { "name", "Gate" }, { "user", "admin" },
            { "password", "g4te" } };
        const QJsonObject yard { { "serial", "SIMYARD02" }, { "name", "Yard" } };
        const QJsonObject alice { { "name", "alice" }, { "password", "wonder" },
            { "devices", QJsonArray { gate, yard } } };
        const QJsonObject update { { "status", 1 }, { "version", "2.5.0" }, { "info", "Faster search" },
            { "detail", "Many small things." } };
        const QJsonObject cloud { { "accounts", QJsonArray { alice } }, { "update", update } };
        std::string error;
        ASSERT_TRUE(devsim.Start(QJsonObject { { "devices", QJsonArray() }, { "cloud", cloud } }, &error)) << error;
        const int port = devsim.Control(QJsonObject { { "cmd", "cloud" } }).value("port").toInt();
        ASSERT_GT(port, 0);
        server = "127.0.0.1:" + std::to_string(port);
    }

    // The account's devices as the simulator keeps them, by serial.
    QJsonObject CloudDevices(const QString &account = QStringLiteral("alice"))
    {
        QJsonObject devices;
        for (const QJsonValue &a : devsim.Control(QJsonObject { { "cmd", "cloud" } }).value("accounts").toArray()) {
            if (a.toObject().value("name").toString() != account)
                continue;
            for (const QJsonValue &d : a.toObject().value("devices").toArray())
                devices.insert(d.toObject().value("serial").toString(), d.toObject());
        }
        return devices;
    }

    bool ArmCloudError(const char *op, int error)
    {
        return devsim.Control(QJsonObject { { "cmd", "cloudnext" }, { "op", op }, { "error", error } })
            .value("ok")
            .toBool();
    }

    static Tesra_UserInfo LoggedIn()
    {
        Tesra_UserInfo user;
        Tesra_Client_GetLoginedUser(&user);
        return user;
    }

    static std::vector<Tesra_DeviceInfo> Devices()
    {
        std::vector<Tesra_DeviceInfo> devices(16);
        int count = 16;
        Tesra_Client_GetLocalDeviceList(0, devices.data(), &count);
        devices.resize(static_cast<size_t>(count));
        return devices;
    }
};

} // namespace

TEST_F(CloudExports, AnAccountLogsInWithTheDevicesOfItsList)
{
    LogIn("alice", "wonder", 1, server.c_str());
    const Tesra_UserInfo user = LoggedIn();
    EXPECT_EQ(Name(user.Name), "alice");
    EXPECT_EQ(user.AccountType, 1);
    EXPECT_EQ(user.Type, 1);
    // Its own workspace, not the installation's users.
    EXPECT_EQ(user.Right, 65535 & ~TESRA_RIGHT_CLIENT_CONFIG);
    EXPECT_TRUE(QDir(home.FilePath(QStringLiteral("data/cloudusers/alice"))).exists());
    const auto devices = Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(Name(devices[0].CloudID), "SIMGATE01");
    EXPECT_EQ(Name(devices[0].Name), "Gate");
    EXPECT_EQ(Name(devices[0].Password), "g4te");
    EXPECT_EQ(devices[0].LoginType, 2);
    EXPECT_EQ(devices[0].CloudAccount, 1);
    EXPECT_EQ(devices[0].DeviceID, 1);
    EXPECT_EQ(Name(devices[1].Name), "Yard");
    EXPECT_EQ(Name(devices[1].UserName), "admin");
    // Nothing of a cloud account is written to a device database.
    EXPECT_FALSE(QFile::exists(home.FilePath(QStringLiteral("data/cloudusers/alice/devices.db"))));
}

TEST_F(CloudExports, RefusedLogInsLeaveTheUserAsHeWas)
{
    LogIn("admin", "quast");
    EXPECT_EQ(Tesra_Client_UserLogin("alice", "wrong", 1, server.c_str()), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    EXPECT_EQ(Tesra_Client_UserLogin("mallory", "x", 1, server.c_str()), TESRA_CLIENT_ERROR_USER_NOTEXIST);
    // The account is right but its device list cannot be read.
    ASSERT_TRUE(ArmCloudError("list", -12));
    EXPECT_EQ(Tesra_Client_UserLogin("alice", "wonder", 1, server.c_str()), TESRA_CLIENT_ERROR_TIMEOUT);
    const Tesra_UserInfo user = LoggedIn();
    EXPECT_EQ(Name(user.Name), "admin");
    EXPECT_EQ(user.AccountType, 0);
    EXPECT_FALSE(QDir(home.FilePath(QStringLiteral("data/cloudusers/alice"))).exists());
    // Nobody answers there; nothing outside the loopback network is tried.
    devsim.Stop();
    EXPECT_EQ(Tesra_Client_UserLogin("alice", "wonder", 1, server.c_str()), TESRA_CLIENT_ERROR_CONNECT_SERVER);
    EXPECT_EQ(Tesra_Client_UserLogin("alice", "wonder", 1, "192.0.2.7"), TESRA_CLIENT_ERROR_CONNECT_SERVER);
    EXPECT_EQ(Name(LoggedIn().Name), "admin");
}

TEST_F(CloudExports, AddChangeAndDeleteReachTheCloud)
{
    LogIn("alice", "wonder", 1, server.c_str());
    const int added = Tesra_Client_AddDeviceByID("SIMNEW03_0a0b", "root", "s3cret", 0, "Dock", 0);
    ASSERT_GT(added, 0);
    QJsonObject cloud = CloudDevices();
    ASSERT_TRUE(cloud.contains("SIMNEW03"));
    EXPECT_EQ(cloud.value("SIMNEW03").toObject().value("name").toString(), "Dock");
    EXPECT_EQ(cloud.value("SIMNEW03").toObject().value("user").toString(), "root");
    EXPECT_EQ(cloud.value("SIMNEW03").toObject().value("password").toString(), "s3cret");
    EXPECT_EQ(cloud.value("SIMNEW03").toObject().value("port").toString(), "34567");

    Tesra_DeviceInfo device;
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(added, &device), 1);
    std::strcpy(device.Name, "Dock 2");
    std::strcpy(device.Password, "n3w");
    ASSERT_EQ(Tesra_Client_EditDevice(added, &device), 0);
    cloud = CloudDevices();
    EXPECT_EQ(cloud.value("SIMNEW03").toObject().value("name").toString(), "Dock 2");
    EXPECT_EQ(cloud.value("SIMNEW03").toObject().value("password").toString(), "n3w");

    // A failed cloud call changes nothing here.
    ASSERT_TRUE(ArmCloudError("delete", -41));
    EXPECT_EQ(Tesra_Client_RemoveDevice(added), TESRA_CLIENT_ERROR_INVALID_PARAM);
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(added, &device), 1);
    ASSERT_TRUE(ArmCloudError("add", -42));
    EXPECT_EQ(Tesra_Client_AddDeviceByID("SIMNEW04_0c0d", "root", "", 0, "Shed", 0), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Devices().size(), 3u);
    // What the local checks refuse does not reach the cloud.
    EXPECT_EQ(
        Tesra_Client_AddDeviceByID("SIMNEW05_0e0f", "root", "", 0, "Gate", 0), TESRA_CLIENT_ERROR_DEVICE_NAMEHASEXIST);
    EXPECT_FALSE(CloudDevices().contains("SIMNEW05"));

    ASSERT_EQ(Tesra_Client_RemoveDevice(added), 0);
    EXPECT_FALSE(CloudDevices().contains("SIMNEW03"));
    EXPECT_EQ(Tesra_Client_RemoveDevice(added), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(Devices().size(), 2u);
}

// An account of the cloud service has nothing to do with this installation:
// its session changes no local user, unless the local administrator grants
// it the client-configuration right in the application's config.ini.
TEST_F(CloudExports, ACloudAccountChangesNoLocalUserUnlessGranted)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("op", "op-pw", TESRA_RIGHT_MONITOR), 0);
    LogIn("alice", "wonder", 1, server.c_str());
    EXPECT_EQ(Tesra_Client_GetUserPower(8), 0);
    EXPECT_EQ(Tesra_Client_GetUserPower(4), 1) << "its own devices";
    EXPECT_EQ(Tesra_Client_AddUser("late", "x", 65535), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_EQ(Tesra_Client_EditUser("admin", "admin", "cloud's choice", 65535), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_EQ(Tesra_Client_EditUser("op", "op", "", 65535), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_EQ(Tesra_Client_RemoveUser("op"), TESRA_CLIENT_ERROR_NO_RIGHT);
    EXPECT_FALSE(Tesra_Client_CheckUserExist("late"));
    EXPECT_TRUE(Tesra_Client_CheckUserExist("op"));

    // Granted by the local administrator: the session has it at its next call.
    WriteAppConfig(QStringLiteral("[Cloud]\nAdministerLocalUsers=true\n"));
    EXPECT_EQ(Tesra_Client_GetUserPower(8), 1);
    EXPECT_EQ(Tesra_Client_RemoveUser("op"), 1);
    EXPECT_EQ(Tesra_Client_RemoveUser("admin"), TESRA_CLIENT_ERROR_LAST_ADMIN);
    // And taken back.
    WriteAppConfig(QString());
    EXPECT_EQ(Tesra_Client_AddUser("late", "x", 65535), TESRA_CLIENT_ERROR_NO_RIGHT);

    LogIn("admin", "quast");
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "cloud's choice", 0, nullptr), TESRA_CLIENT_ERROR_INVALID_PASSWORD);
}

// The local accounts' recordings on a record disk are none of a cloud
// session's: it takes or deletes them only once the local administrator
// grants it the client-configuration right; before, it gets -15 and they
// stay as they are.
TEST_F(CloudExports, ACloudSessionTakesOrDeletesLocalRecordingsOnlyWhenGranted)
{
    LogIn("admin", "quast");
    QTemporaryDir disk;
    const QString recording = disk.filePath("Records/Local Records/Ch1_Gate/20240301100000000.avi");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(recording).path()));
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(5000, 'r')) == 5000);
    // Finished a while ago: a file written within the last minute is being recorded.
    ASSERT_TRUE(file.flush()
        && file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    RecordTag::Tag tag;
    tag.deviceId = 1;
    tag.recordType = 4;
    ASSERT_TRUE(RecordTag::Write(recording, tag));
    const QByteArray folder = QFile::encodeName(disk.path());

    LogIn("alice", "wonder", 1, server.c_str());
    for (int action : { 0, 1 })
        EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), action), TESRA_CLIENT_ERROR_NO_RIGHT);
    ASSERT_TRUE(RecordTag::Read(recording, &tag));
    EXPECT_EQ(tag.account, "users/admin");

    WriteAppConfig(QStringLiteral("[Cloud]\nAdministerLocalUsers=true\n"));
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(folder.constData(), 1), 1);
    EXPECT_FALSE(QFile::exists(recording));
}

TEST_F(CloudExports, UpdateCheckAsksTheCloudOfTheSettings)
{
    char buffer[TESRA_UPDATE_INFO_SIZE];
    std::memset(buffer, 0, sizeof(buffer));
    std::strcpy(buffer, "1.0.0");
    EXPECT_EQ(Tesra_Client_CheckRilmor(nullptr), TESRA_CLIENT_ERROR_INVALID_PARAM);
    // No service at the default address: the host's version stays.
    EXPECT_EQ(Tesra_Client_CheckRilmor(buffer), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_STREQ(buffer, "1.0.0");

    WriteAppConfig(QStringLiteral("[Cloud]\nUrl=%1\n").arg(QString::fromStdString(server)));
    const auto questions = [this] {
        return devsim.Control(QJsonObject { { "cmd", "cloud" } }).value("updates").toArray();
    };
    EXPECT_EQ(Tesra_Client_CheckRilmor(nullptr), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_TRUE(questions().isEmpty());

    EXPECT_EQ(Tesra_Client_CheckRilmor(buffer), 1);
    EXPECT_STREQ(buffer, "2.5.0");
    EXPECT_STREQ(buffer + 32, "Faster search");
    EXPECT_STREQ(buffer + 160, "Many small things.");
    ASSERT_EQ(questions().size(), 1);
    const QJsonObject asked = questions().at(0).toObject();
    EXPECT_EQ(asked.value("version").toString(), "1.0.0");
    EXPECT_EQ(asked.value("product").toString(), "1");
    EXPECT_EQ(asked.value("build").toString(), "2015-06-23-15");

    // A version that fills its field and runs on is asked with its first 32 characters.
    const std::string longVersion = "0123456789abcdefghijklmnopqrstuvWXYZ0123";
    std::memset(buffer, 0, sizeof(buffer));
    std::memcpy(buffer, longVersion.data(), longVersion.size());
    EXPECT_EQ(Tesra_Client_CheckRilmor(buffer), 1);
    ASSERT_EQ(questions().size(), 2);
    EXPECT_EQ(questions().at(1).toObject().value("version").toString().toStdString(), longVersion.substr(0, 32));
}
