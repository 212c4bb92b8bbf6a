// Shows the recording plan's "Time Set" tab with a drawn week, on the real
// library, and the period editor of one day, at one interface scale, and
// saves screenshots of both. Fails when a picture the widgets name is
// missing from the skin or a shot is empty or not of the widget's size.
// Run under Xvfb for real windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_schedule_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/LoginUserName.h"
#include "schedule/CSkedraPeriodWidget.h"
#include "schedule/CSkedraTimeSetWidget.h"
#include "ui/CCheckCombox.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

void addChannel(int id, int device, int channel, const char *name)
{
    Tesra_SkedraDeviceInfo slot;
    std::memset(&slot, 0, sizeof(slot));
    slot.ID = id;
    slot.DeviceID = device;
    slot.RecordChannel = channel;
    std::strcpy(slot.Name, name);
    std::snprintf(slot.ChannelName, sizeof(slot.ChannelName), "CH%02d", channel + 1);
    Tesra_Client_AddSkedraDevice(slot);
}

SkedraWeekTime drawnWeek()
{
    SkedraWeekTime week;
    std::memset(&week, 0, sizeof(week));
    week.DeviceID = 31;
    week.Channel = 0;
    for (int d = 0; d < 7; ++d) {
        SkedraDayTime &day = week.Day[d];
        if (d == 0 || d == 6) {
            day.Period[0] = { 4 | 2 | 1, 0, 86399 };
            day.PeriodNum = 1;
            continue;
        }
        day.Period[0] = { 4, 7 * 3600 + 1800, 12 * 3600 };
        day.Period[1] = { 4 | 1, 13 * 3600, 19 * 3600 };
        day.Period[2] = { 2, 19 * 3600, 23 * 3600 };
        day.Period[3] = { 1, 0, (5 + d) * 1800 };
        day.PeriodNum = 4;
    }
    return week;
}

} // namespace

int main(int argc, char **argv)
{
    const QString zoom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(zoom);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    bool ok = true;
    for (const char *name : { "check", "uncheck", "normal", "motion", "alarm", "periodset_normal", "periodset_over" }) {
        const QString path = skinPath() + QStringLiteral("/icons/%1.png").arg(QLatin1String(name));
        if (QImage(path).isNull()) {
            std::fprintf(stderr, "missing picture %s\n", qPrintable(path));
            ok = false;
        }
    }

    // The schedule of the built-in administrator; the user's stores are
    // switched once the log-in has loaded them, so the channels are added
    // until they read back.
    CGlobalLogic *facade = CGlobalLogic::Instance();
    setLoginUserName(QStringLiteral("admin"));
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }
    Tesra_SkedraDeviceInfo slots[CSkedraTimeSetWidget::MaxDevices];
    QDeadlineTimer deadline(10000);
    while (Tesra_Client_GetAllSkedraDevices(slots, 0) < 3 && !deadline.hasExpired()) {
        addChannel(1, 31, 0, "Gate");
        addChannel(2, 31, 1, "Gate");
        addChannel(3, 32, 0, "Parking");
        QThread::msleep(50);
    }
    const SkedraWeekTime week = drawnWeek();
    facade->addSkedraTime(&week);

    bool shotsOk = true;
    auto save = [&out, &shotsOk](QWidget *widget, const QString &name) {
        const QImage shot = widget->grab().toImage();
        const bool sized = shot.size() == widget->size() * shot.devicePixelRatio();
        const bool painted = distinctColours(shot, 2) >= 12;
        if (!sized || !painted)
            std::fprintf(stderr, "%s: empty or of the wrong size\n", qPrintable(name));
        const bool saved = !shot.isNull() && shot.save(out + "/" + name + ".png");
        if (!saved)
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
        shotsOk &= sized && painted && saved;
    };

    {
        CSkedraTimeSetWidget page;
        page.setStyleSheet(
            QStringLiteral("CSkedraTimeSetWidget{background-color:%1;}").arg(skinColor(SkinMainBack).name()));
        page.setAttribute(Qt::WA_StyledBackground);
        page.resize(QSize(px(928), px(544)).expandedTo(page.minimumSizeHint()));
        page.move(0, 0);
        page.show();
        settle(300);
        page.copyChannels()->toggleItem(1);
        settle(100);
        if (page.currentIndex() != 0 || page.recordChannelList()->count() != 3) {
            std::fprintf(stderr, "the tab shows no channel\n");
            ok = false;
        }
        save(&page, "schedule_time_set");
    }
    {
        CSkedraPeriodWidget editor(&week, 1);
        editor.move(0, 0);
        editor.show();
        settle(300);
        save(&editor, "schedule_period_editor");
    }
    CGlobalLogic::UnInstance();
    std::printf("screenshots in %s\n", qPrintable(out));
    return ok && shotsOk ? 0 : 1;
}
