// Shows the client log tab with rows, the alarm information page with alarms
// and the alarm configuration page in the default skin at one interface
// scale, logged in to the real library, and saves screenshots. Fails when a
// picture of the style sheet is missing, or a shot is empty or not of the
// widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_alarmlog_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "TestPaths.h"
#include "alarms/pages/CAlarmConfigWidget.h"
#include "alarms/pages/CAlarmInfoWidget.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "logs/CLogInfoClient.h"
#include "logs/CSqlLogManager.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QImage>
#include <QToolButton>

#include <cstdio>
#include <cstring>

namespace {

// Builds one log row from a time and two type numbers. Type 0 rows get device id -1 and all others
// device 1; the channel is derived from the subtype and stays within 0 to 3, so subtype 6 lands on
// channel 2.
Tesra_LogInfo record(int logType, int subType, const QDateTime &time, const char *info, int status = 0)
{
    Tesra_LogInfo row;
    // The record is a plain structure with fixed text arrays; clearing it gives the fields not set
    // below a defined zero.
    std::memset(&row, 0, sizeof row);
    row.LogType = logType;
    row.SubType = subType;
    row.Year = time.date().year();
    row.Month = time.date().month();
    row.Day = time.date().day();
    row.Hour = time.time().hour();
    row.Minute = time.time().minute();
    row.Second = time.time().second();
    row.DeviceID = logType == 0 ? -1 : 1;
    row.Channel = subType % 4;
    row.State = -1;
    RecordText::copy(row.DeviceName, sizeof row.DeviceName, QByteArray("admin"));
    RecordText::copy(row.Text, sizeof row.Text, QByteArray(info));
    row.Extra = status;
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    // QApplication takes argc by reference and strips the options it knows, so the folder is
    // looked for in what is left. Exit code 2 marks a wrong call, 1 a failed log-in or shot.
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_alarmlog_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The pages are shown for a logged-in user, so a refused log-in ends the run before any shot.
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    CGlobalData::Instance()->setSoundPath(TestPaths::AppDir() + QStringLiteral("/sound/English/"));
    CModelManager *models = CModelManager::Instance();
    {
        // This block destroys the widgets and the shared pointer before the managers they use are
        // taken down below.
        std::shared_ptr<CSqlLogManager> logs = CSqlLogManager::Instance();
        const QDateTime day(QDate::currentDate(), QTime(8, 0, 0));
        const char *const infos[] = { "Main", "Sub", "Local Playback", "View Name : Lobby", "" };
        // Subtypes run from 5 to 20 and the five texts repeat. Row 17 gets subtype 6, "Local
        // Playback" and 1649 seconds past eight, 08:27:29; the last row, 39, falls at 09:03:03.
        for (int i = 0; i < 40; ++i)
            logs->addLogInfo(record(0, 5 + i % 16, day.addSecs(i * 97), infos[i % 5]));
        // The search further down should find all forty rows, so the run waits here until they are
        // written, within the given limit.
        logs->waitUntilWritten(10000);
        // Twelve alarms of device 1, 13 seconds apart, with subtypes 0 to 6 and a status that
        // alternates between 0 and 1. Number 11 has subtype 4, channel 0, status 1 and the time
        // 08:02:23.
        for (int i = 0; i < 12; ++i)
            models->onAlarmInfo(record(1, i % 7, day.addSecs(i * 13), "", i % 2));
        models->onProcessSatusChanged(3, true);

        CLogInfoClient client;
        client.resize(px(1100), px(700));
        client.show();
        // The click runs the search's slot at once; the settling time after it lets the table fill
        // before the shot.
        client.searchButton()->click();
        settle(300);
        saveShot(&client, out, QStringLiteral("log_client_tab"), &failures);

        CAlarmInfoWidget info;
        info.resize(px(1100), px(600));
        info.show();
        settle(300);
        saveShot(&info, out, QStringLiteral("alarm_info_page"), &failures);

        CAlarmConfigWidget config;
        config.resize(px(1100), px(700));
        config.show();
        settle(300);
        saveShot(&config, out, QStringLiteral("alarm_config_page"), &failures);
    }
    // The log and model managers go first and the global data last, after the pages that used them
    // are gone.
    CSqlLogManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
