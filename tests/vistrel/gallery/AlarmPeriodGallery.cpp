// Shows the alarm period dialog and the week plan form, each with a painted
// week, in the default skin at one interface scale on a screen of the width
// that scale is meant for, and saves screenshots. Fails when a picture of the
// legend or of the style sheet is missing, or a shot is empty or not of the
// widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_alarm_period_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "devconfig/alarm/CAlarmPeriod.h"
#include "devconfig/record/CTimePeriodWidget.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

// Working hours on weekdays with a lunch break, an evening at the weekend.
void fillWeek(Tesra_TimeSection week[7][NET_N_TSECT], uint masks[7][NET_N_TSECT])
{
    for (int day = 0; day < 7; ++day) {
        if (day == 0 || day == 6) {
            week[day][0] = { 1, 18, 0, 0, 24, 0, 0 };
            masks[day][0] = 2;
            continue;
        }
        week[day][0] = { 1, 8, 0, 0, 12, 0, 0 };
        masks[day][0] = 1 | 4;
        week[day][1] = { 1, 13, 30, 0, 18, 0, 0 };
        masks[day][1] = 1;
        week[day][2] = { 1, 0, 0, 0, 6, 0, 0 };
        masks[day][2] = 2;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_alarm_period_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The dialog's bars follow the screen's width, its other sizes the scale:
    // show it on the screen a user of this scale has.
    const float zoom = 1.0f + 0.25f * level.toFloat();
    CMainIni::ScreenMetrics screen;
    screen.width = static_cast<int>(1440 * zoom);
    screen.height = static_cast<int>(900 * zoom);
    CMainIni::setScreenOverride(screen);
    CGalleryHome::applySkin(app);

    int failures = 0;
    QStringList pictures = styleSheetPictures();
    for (const char *legend : { "normal.png", "motion.png", "alarm.png" })
        pictures.append(skinPath() + QStringLiteral("/icons/") + QLatin1String(legend));
    if (!picturesLoad(pictures))
        ++failures;

    Tesra_TimeSection week[7][NET_N_TSECT] = {};
    uint masks[7][NET_N_TSECT] = {};
    fillWeek(week, masks);

    {
        CAlarmPeriod dialog;
        dialog.setAlarmPeriod(week, 1);
        dialog.show();
        settle(300);
        if (dialog.size() != QSize(px(600), px(400))) {
            std::fprintf(stderr, "dialog %dx%d\n", dialog.width(), dialog.height());
            ++failures;
        }
        saveMaskedShot(&dialog, out, QStringLiteral("alarm_period"), &failures);
    }
    {
        // On the configuration pages' background, as the record page shows it.
        CTimePeriodWidget form;
        form.setProperty("deviceConfigPage", true);
        form.setAttribute(Qt::WA_StyledBackground);
        form.initData(week, masks);
        form.show();
        settle(300);
        saveShot(&form, out, QStringLiteral("week_plan_form"), &failures);
    }
    return failures == 0 ? 0 : 1;
}
