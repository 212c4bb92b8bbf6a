// devsim: plays devices of the maker on loopback addresses for tests and for
// running the programs without hardware.
#include "CCtlClient.h"
#include "CDevsimApp.h"
#include "CDevsimConfig.h"

#include <QCoreApplication>
#include <QStringList>

extern "C" {
#include <libavutil/log.h>
}

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// "1920x1080".
bool SizeArgument(const QStringList &args, int &i, int &width, int &height)
{
    if (i + 1 >= args.size()) {
        return false;
    }
    // Moves i on to the value, so the loop in main does not read it as an option. "1920" without
    // an x gives one part, and both flags stay false.
    const QStringList parts = args[++i].split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    if (parts.size() == 2) {
        width = parts[0].toInt(&widthOk);
        height = parts[1].toInt(&heightOk);
    }
    return widthOk && heightOk;
}

// Takes the argument after position i and accepts low to high inclusive. Text that is not a number
// is caught by ok, since toInt then gives 0, which could lie within the range.
bool IntArgument(const QStringList &args, int &i, int &value, int low, int high)
{
    if (i + 1 >= args.size()) {
        return false;
    }
    bool ok = false;
    value = args[++i].toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

// libx265 keeps some of what its encoder allocates when it opens, and GLib
// and GStreamer (the ONVIF devices' RTSP) keep what they set up once for the
// process; not ours to free, so a sanitizer build does not report it.
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its unmangled name, hence the extern "C"; each line
    // names a library whose leaks it leaves out.
    return "leak:libx265.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgstreamer-1.0.so\n";
}

// Runs the simulator, or the control client when the first argument is "ctl". Options are gathered
// first and applied after the configuration file is loaded, so the port, picture and recording
// options override the file. Exit code 2 means bad arguments or configuration, 1 a failed start.
int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    // Tested before the options are parsed, so everything after "ctl" is left to the client to
    // interpret.
    if (!args.isEmpty() && args.first() == QLatin1String("ctl")) {
        return CCtlClient::Run(args.mid(1));
    }

    QString configPath;
    int deviceCount = 1;
    bool devicesGiven = false;
    int channels = 4;
    int digital = 0;
    QString user = QStringLiteral("admin");
    QString password;
    // For the ports and recordDays, -1 stands for "not given", since 0 is a valid value there. The
    // picture options use 0 for that.
    int port = -1;
    int discoveryPort = -1;
    int controlPort = -1;
    bool freePorts = false;
    bool verbose = false;
    bool exitWithParent = false;
    int mainWidth = 0;
    int mainHeight = 0;
    int mainBitRate = 0;
    int recordDays = -1;
    int vendor = 0;
    for (int i = 0; i < args.size(); ++i) {
        // Stays on the option while i moves on to its value, so the error message below names the
        // option and not the value.
        const QString &a = args[i];
        bool ok = true;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            printf("%s%s", qPrintable(CDevsimConfig::HelpText()), qPrintable(CSimCloudConfig::HelpText()));
            return 0;
        } else if (a == QLatin1String("--config") && i + 1 < args.size()) {
            // As the last argument --config has no value, fails the test above and falls through
            // to the final else as a bad argument.
            configPath = args[++i];
        } else if (a == QLatin1String("--devices")) {
            ok = IntArgument(args, i, deviceCount, 0, 250);
            devicesGiven = true;
        } else if (a == QLatin1String("--channels")) {
            ok = IntArgument(args, i, channels, 0, 1024);
        } else if (a == QLatin1String("--digital")) {
            ok = IntArgument(args, i, digital, 0, 1024);
        } else if (a == QLatin1String("--user") && i + 1 < args.size()) {
            user = args[++i];
        } else if (a == QLatin1String("--password") && i + 1 < args.size()) {
            password = args[++i];
        } else if (a == QLatin1String("--port")) {
            ok = IntArgument(args, i, port, 0, 65535);
        } else if (a == QLatin1String("--discovery-port")) {
            ok = IntArgument(args, i, discoveryPort, 0, 65535);
        } else if (a == QLatin1String("--control-port")) {
            ok = IntArgument(args, i, controlPort, 0, 65535);
        } else if (a == QLatin1String("--free-ports")) {
            freePorts = true;
        } else if (a == QLatin1String("--verbose")) {
            verbose = true;
        } else if (a == QLatin1String("--main")) {
            ok = SizeArgument(args, i, mainWidth, mainHeight);
        } else if (a == QLatin1String("--main-bitrate")) {
            ok = IntArgument(args, i, mainBitRate, 16, 100000);
        } else if (a == QLatin1String("--record-days")) {
            ok = IntArgument(args, i, recordDays, 0, 366);
        } else if (a == QLatin1String("--vendor") && i + 1 < args.size()) {
            vendor = CDevsimConfig::VendorOf(QJsonValue(args[++i]), -1);
            ok = vendor >= 0;
        } else if (a == QLatin1String("--exit-with-parent")) {
            exitWithParent = true;
        } else {
            ok = false;
        }
        if (!ok) {
            fprintf(stderr, "devsim: bad argument %s (see devsim --help)\n", qPrintable(a));
            return 2;
        }
    }

    // The encoders' information lines would drown the port lines.
    av_log_set_level(AV_LOG_ERROR);
    QCoreApplication app(argc, argv);
    CDevsimConfig config;
    QString error;
    // With a file, --devices N puts N default devices ahead of the file's,
    // which then take the default addresses after them.
    const int defaultCount = configPath.isEmpty() || devicesGiven ? deviceCount : 0;
    if (!configPath.isEmpty()) {
        if (!config.LoadFile(configPath, error, defaultCount)) {
            fprintf(stderr, "devsim: %s\n", qPrintable(error));
            return 2;
        }
    }
    QVector<SimDeviceConfig> defaults;
    // Channels, user, password and vendor from the command line go to these default devices alone;
    // devices from the file keep their own.
    for (int i = 0; i < defaultCount; ++i) {
        SimDeviceConfig device = CDevsimConfig::DefaultDevice(i);
        device.analogChannels = channels;
        device.digitalChannels = digital;
        device.users = { { user, password, false } };
        device.vendor = vendor;
        defaults.push_back(device);
    }
    // With --devices 2 and three devices in the file the list has five entries, the defaults at 0
    // and 1.
    config.devices = defaults + config.devices;
    if (port >= 0) {
        for (SimDeviceConfig &device : config.devices) {
            device.port = port;
        }
    }
    // The picture and recording options reach every device, the file's included, and replace what
    // was set there.
    for (SimDeviceConfig &device : config.devices) {
        SimStreamConfig &main = device.channelDefaults.main;
        if (mainWidth > 0) {
            main.width = mainWidth;
            main.height = mainHeight;
            main.bitRateKbps = 0; // by the picture's area unless given
        }
        // Comes after the size, whose branch resets the bit rate to 0; the other way round,
        // --main-bitrate would be lost whenever --main is given too.
        if (mainBitRate > 0) {
            main.bitRateKbps = mainBitRate;
        }
        if (recordDays >= 0) {
            device.channelDefaults.recordings.daysBack = recordDays;
        }
    }
    if (discoveryPort >= 0) {
        config.discoveryPort = discoveryPort;
    }
    if (controlPort >= 0) {
        config.controlPort = controlPort;
    }
    // Stands last so that it also overrides --port, --discovery-port and --control-port. Binding
    // to port 0 makes the system pick a free port, so several simulators can run side by side.
    if (freePorts) {
        config.discoveryPort = 0;
        config.controlPort = 0;
        config.cloud.port = 0;
        for (SimDeviceConfig &device : config.devices) {
            device.port = 0;
        }
    }

    CDevsimApp::InstallSignalHandlers(&app);
    if (exitWithParent) {
        // A test program that crashes must not leave its simulator behind.
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If it died just before,
        // this process already has another parent, and the two process ids differ.
        if (getppid() != parent) {
            return 1;
        }
    }
    CDevsimApp simulator(config, verbose);
    if (!simulator.Start(error)) {
        fprintf(stderr, "devsim: %s\n", qPrintable(error));
        return 1;
    }
    const int result = app.exec();
    simulator.Stop();
    printf("devsim stopped\n");
    fflush(stdout);
    return result;
}
