// pagehost: builds one registered root (core/CRootRegistry.h) by its class
// name, binds it to a device, channel and play window, shows it at an
// interface scale and saves a screenshot. Built twice: over the recording
// stand-in of the client library (pagehost_standin, no device needed) and over
// the real library (pagehost), which logs in and adds the simulator's device
// given by --devsim.
//
//   pagehost[_standin] --root CLASS --out FILE.png [--scale 1.0] [--device ID]
//       [--channel N] [--window N] [--size WxH] [--devsim ADDRESS:PORT] [--list]
//
// Credentials never come from the command line (where every user of the
// machine can read them): the client user and the device account are taken
// from PAGEHOST_USER and PAGEHOST_PASSWORD, PAGEHOST_DEVICE_USER and
// PAGEHOST_DEVICE_PASSWORD (user names default to "admin", passwords to
// empty). The exit status is 0 when a non-empty picture was saved, 1 when the
// root could not be built or shot, 2 for bad arguments.
#include "TestPaths.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/CRootRegistry.h"
#include "core/LoginUserName.h"
#include "ui/CSkinManager.h"

#include "tesralink/TesraLink.h"

#ifdef PAGEHOST_STANDIN
#include "CExportRecorder.h"
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

struct Options
{
    QString root;
    QString out;
    double scale = 1.0;
    RootBinding binding;
    QSize size;
    QString devsim; // address:port of a simulated device (real library only)
    bool list = false;
};

int usage(const char *why)
{
    std::fprintf(stderr,
        "pagehost: %s\nusage: pagehost --root CLASS --out FILE.png [--scale 1.0] [--device ID] [--channel N]\n"
        "       [--window N] [--size WxH] [--devsim ADDRESS:PORT] [--list]\n",
        why);
    return 2;
}

bool parse(const QStringList &args, Options *o, QString *error)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &key = args[i];
        if (key == QLatin1String("--list")) {
            o->list = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(key);
            return false;
        }
        const QString value = args[++i];
        bool ok = true;
        if (key == QLatin1String("--root")) {
            o->root = value;
        } else if (key == QLatin1String("--out")) {
            o->out = value;
        } else if (key == QLatin1String("--scale")) {
            o->scale = value.toDouble(&ok);
            // The interface scales in steps of a quarter from 1 to 2.
            ok = ok && o->scale >= 1.0 && o->scale <= 2.0 && std::fabs(o->scale * 4 - std::round(o->scale * 4)) < 1e-9;
        } else if (key == QLatin1String("--device")) {
            o->binding.device = value.toLong(&ok);
        } else if (key == QLatin1String("--channel")) {
            o->binding.channel = value.toInt(&ok);
        } else if (key == QLatin1String("--window")) {
            o->binding.window = value.toInt(&ok);
        } else if (key == QLatin1String("--size")) {
            const QStringList parts = value.split(QLatin1Char('x'));
            bool w = false;
            bool h = false;
            if (parts.size() == 2)
                o->size = QSize(parts[0].toInt(&w), parts[1].toInt(&h));
            ok = w && h && o->size.width() > 0 && o->size.height() > 0 && o->size.width() <= 8192
                && o->size.height() <= 8192;
        } else if (key == QLatin1String("--devsim")) {
            o->devsim = value;
        } else {
            *error = QStringLiteral("unknown option %1").arg(key);
            return false;
        }
        if (!ok) {
            *error = QStringLiteral("bad value for %1: %2").arg(key, value);
            return false;
        }
    }
    if (!o->list && (o->root.isEmpty() || o->out.isEmpty())) {
        *error = QStringLiteral("--root and --out are needed");
        return false;
    }
    return true;
}

bool settleUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void settle(int ms)
{
    settleUntil([] { return false; }, ms);
}

// Colours of a sample of the picture: a blank shot has one.
int colours(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    }
    return int(seen.size());
}

#ifdef PAGEHOST_STANDIN
// The stand-in knows the bound device, so the root can read its record.
bool bindDevice(Options *o)
{
    if (!o->devsim.isEmpty()) {
        std::fprintf(stderr, "pagehost: --devsim needs the real library (pagehost)\n");
        return false;
    }
    if (o->binding.device > 0) {
        Tesra_DeviceInfo device;
        Tesra_InitDeviceInfo(&device);
        device.DeviceID = int(o->binding.device);
        std::snprintf(device.Name, sizeof(device.Name), "Device %ld", o->binding.device);
        device.AnalogChan = 16;
        device.LoginHandle = 1;
        device.Status = 1;
        CExportRecorder::AddDevice(device);
    }
    return true;
}
#else
QString env(const char *name, const char *fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString::fromLatin1(fallback);
}

// Logs the client user in, adds the simulated device and waits until it is online.
bool bindDevice(Options *o)
{
    if (o->devsim.isEmpty())
        return true;
    const int colon = o->devsim.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? o->devsim.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || port <= 0 || port > 65535) {
        std::fprintf(stderr, "pagehost: --devsim needs ADDRESS:PORT\n");
        return false;
    }
    CGlobalLogic *facade = CGlobalLogic::Instance();
    const QString user = env("PAGEHOST_USER", "admin");
    setLoginUserName(user);
    if (facade->userLogin(user, env("PAGEHOST_PASSWORD", ""), 0, nullptr) != 1) {
        std::fprintf(stderr, "pagehost: the client user could not log in\n");
        return false;
    }
    const int device
        = facade->addDevice(0, 0, o->devsim.left(colon), port, QString(), env("PAGEHOST_DEVICE_USER", "admin"),
            env("PAGEHOST_DEVICE_PASSWORD", ""), QStringLiteral("Pagehost"), 0, 0, 2, 1);
    if (device <= 0) {
        std::fprintf(stderr, "pagehost: the device could not be added (%d)\n", device);
        return false;
    }
    facade->deviceLogin(device);
    const bool online = settleUntil(
        [&] {
            Tesra_DeviceInfo info;
            Tesra_InitDeviceInfo(&info);
            return facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0;
        },
        15000);
    if (!online) {
        std::fprintf(stderr, "pagehost: the device did not come online\n");
        return false;
    }
    o->binding.device = device;
    return true;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    Options options;
    QString error;
    if (!parse(args, &options, &error))
        return usage(qPrintable(error));

    // A home of its own: the build's skin and a config.ini at the scale.
    QTemporaryDir home;
    if (!home.isValid())
        return usage("no temporary folder");
    QFile::link(TestPaths::AppDir() + QStringLiteral("/skin"), home.filePath(QStringLiteral("skin")));
    QFile::link(TestPaths::AppDir() + QStringLiteral("/icons"), home.filePath(QStringLiteral("icons")));
    {
        QFile config(home.filePath(QStringLiteral("config.ini")));
        if (!config.open(QIODevice::WriteOnly))
            return usage("cannot write the settings");
        const int level = int(std::lround((options.scale - 1.0) * 4));
        config.write(QStringLiteral("[GUI]\nCustomZoom=true\nZoomMultiple=%1\n").arg(level).toLatin1());
    }
    qputenv("TESRA_HOME", home.path().toLocal8Bit());

    QApplication app(argc, argv);
    CMainIni::loadData();
    loadSkin();
    app.setStyleSheet(skinStyleSheet());
    QFont font = app.font();
    font.setPointSize(CMainIni::getFontSize());
    app.setFont(font);

    if (options.list) {
        for (const QString &name : CRootRegistry::names())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    int status = 1;
    if (bindDevice(&options)) {
        std::unique_ptr<QWidget> root(CRootRegistry::create(options.root, nullptr, options.binding));
        if (!root) {
            std::fprintf(stderr, "pagehost: no root named %s\n", qPrintable(options.root));
        } else {
            if (options.size.isValid())
                root->resize(options.size);
            else
                root->adjustSize();
            root->show();
            settle(300);
            const QImage shot = root->grab().toImage();
            if (shot.isNull() || colours(shot) < 2) {
                std::fprintf(stderr, "pagehost: the shot of %s is empty\n", qPrintable(options.root));
            } else if (!shot.save(options.out, "PNG")) {
                std::fprintf(stderr, "pagehost: cannot write %s\n", qPrintable(options.out));
            } else {
                std::printf("%s %dx%d at scale %.2f\n", qPrintable(options.out), shot.width(), shot.height(),
                    CMainIni::getScale());
                status = 0;
            }
            root->close();
        }
    }
    // The facade (and with it the library) ends before the application.
    if (CGlobalLogic::Peek())
        CGlobalLogic::UnInstance();
    return status;
}
