// vistrel_seed: prepares a fresh application folder the way a new operator
// would after a first run, through the client library's C interface: logs in
// the first-run administrator, adds the simulator's devices, remembers the
// log-in for an automatic start and saves a live-view layout of the devices'
// channels that Vistrel restores at start. A folder with devices has no use
// for the first-start wizard, so it is switched off; with --devices 0 only
// the log-in is remembered and Vistrel starts as an empty client would, with
// the wizard.
//
// The administrator gets a password of his own (--admin-password, default
// kAdminPassword below), which is what the automatic log-in remembers:
// Vistrel asks for a new one while he has the built-in password.
//
//   vistrel_seed --home DIR --devices N [--first 2] [--port 34567]
//                [--channels 4] [--device-password TEXT] [--admin-password TEXT]
//
// Devices are 127.0.0.<first>, 127.0.0.<first+1>, ...
#include "core/CGlobalData.h"
#include "core/CMainIni.h"
#include "core/PasswordCipher.h"
#include "core/UserFolder.h"
#include "platform/CIniFile.h"

#include "tesralink/TesraLink.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// The prepared folder's administrator password (scripts/run names it).
const char kAdminPassword[] = "Vistrel-Run-1";

int usage()
{
    std::fprintf(stderr,
        "usage: vistrel_seed --home DIR --devices N [--first 2] [--port 34567] [--channels 4] "
        "[--device-password TEXT] [--admin-password TEXT]\n");
    return 2;
}

// The smallest grid of the live page that shows every window.
int gridFor(int windows)
{
    for (int grid : { 1, 4, 9, 16, 25, 36, 49, 64 }) {
        if (windows <= grid)
            return grid;
    }
    return 64;
}

} // namespace

int main(int argc, char *argv[])
{
    QString home;
    int devices = 0;
    int first = 2;
    int port = 34567;
    int channels = 4;
    QByteArray devicePassword;
    QByteArray adminPassword = kAdminPassword;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (i + 1 >= argc)
            return usage();
        const QByteArray value = argv[++i];
        if (a == "--home")
            home = QString::fromLocal8Bit(value);
        else if (a == "--devices")
            devices = value.toInt();
        else if (a == "--first")
            first = value.toInt();
        else if (a == "--port")
            port = value.toInt();
        else if (a == "--channels")
            channels = value.toInt();
        else if (a == "--device-password")
            devicePassword = value;
        else if (a == "--admin-password")
            adminPassword = value;
        else
            return usage();
    }
    // The user record keeps 63 bytes of password; an empty one would keep the built-in one.
    if (home.isEmpty() || devices < 0 || first < 2 || first + devices > 255 || channels < 1 || port < 1
        || adminPassword.isEmpty() || adminPassword.size() > 63)
        return usage();
    if (!QDir().mkpath(home)) {
        std::fprintf(stderr, "vistrel_seed: cannot create %s\n", qPrintable(home));
        return 1;
    }
    qputenv("TESRA_HOME", QDir(home).absolutePath().toLocal8Bit());
    QCoreApplication app(argc, argv);

    if (Tesra_Client_Init(0, nullptr, 0, 0) < 0) {
        std::fprintf(stderr, "vistrel_seed: the client library did not start\n");
        return 1;
    }
    // The first run makes the administrator with the built-in password (the
    // library's setting, with its default, which an empty value leaves in
    // force); he takes his own at once.
    QString builtIn = CIniFile(QDir(home).filePath(QStringLiteral("config.ini")))
                          .String(QStringLiteral("Security/DefaultAdminPassword"), QString());
    if (builtIn.isEmpty())
        builtIn = QStringLiteral("quast");
    Tesra_UserInfo admin {};
    if (Tesra_Client_UserLogin("admin", builtIn.toUtf8().constData(), 0, nullptr) != 1
        || Tesra_Client_GetLoginedUser(&admin) != 1
        || Tesra_Client_EditUser("admin", "admin", adminPassword.constData(), admin.Right) != 1) {
        std::fprintf(stderr, "vistrel_seed: the administrator cannot log in\n");
        Tesra_Client_UnInit();
        return 1;
    }

    CGlobalData *data = CGlobalData::Instance();
    const int windows = qMin(devices * channels, 64);
    int window = 0;
    for (int d = 0; d < devices; ++d) {
        const QByteArray address = "127.0.0." + QByteArray::number(first + d);
        const QByteArray name = "Camera " + QByteArray::number(d + 1);
        const int id = Tesra_Client_AddDeviceByIP(
            address.constData(), port, "admin", devicePassword.constData(), 0, name.constData(), 0, channels, 0, 1);
        if (id <= 0) {
            std::fprintf(stderr, "vistrel_seed: adding %s failed (%d)\n", address.constData(), id);
            Tesra_Client_UnInit();
            return 1;
        }
        std::printf("vistrel_seed: device %d %s:%d\n", id, address.constData(), port);
        for (int c = 0; c < channels && window < windows; ++c)
            data->addPlayWindow(id, c, window++, 1, false, false);
    }
    Tesra_Client_UnInit();

    const QString userFolder = userFolderPath(QStringLiteral("admin"));
    QDir().mkpath(userFolder);
    if (devices > 0) {
        data->setPageOpen(0, true);
        data->setPageWndCount(0, gridFor(windows));
        if (!data->savePreview(userFolder)) {
            std::fprintf(stderr, "vistrel_seed: cannot write the layout in %s\n", qPrintable(userFolder));
            return 1;
        }
        CIniFile(userFolder + QStringLiteral("/config.ini")).SetBool(QStringLiteral("Monitor/ResumePreview"), true);
        CMainIni::setShowWizard(false);
    }

    QString stored;
    encipherSecret(QString::fromUtf8(adminPassword), &stored);
    CMainIni::setLoginInfo(QStringLiteral("admin"), stored, 0);
    CMainIni::setSavePassword(true);
    CMainIni::setAutoLogin(true);
    std::printf("vistrel_seed: %s ready (%d windows)\n", qPrintable(home), windows);
    return 0;
}
