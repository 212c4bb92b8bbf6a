// Shows the log page with rows on both tabs and the "Log Storage Ctrl" dialog
// in the default skin at one interface scale, logged in to the real library,
// and saves screenshots. Fails when a picture of the style sheet is missing,
// or a shot is empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_logpage_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "logs/CLogInfoClient.h"
#include "logs/CLogInfoDevice.h"
#include "logs/CLogInfoWidget.h"
#include "logs/CLogStorage.h"
#include "logs/CSqlLogManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QToolButton>

#include <cstdio>
#include <cstring>

namespace {

// Builds one log record from plain values, for both tabs. The user name goes into DeviceName, and
// device and channel stay at -1, so a row is tied to no device.
Tesra_LogInfo entry(int group, int code, const QDateTime &time, const char *user, const char *text)
{
    Tesra_LogInfo row;
    // Zeroes the whole record first, so fields not set below hold 0 rather than stack garbage.
    std::memset(&row, 0, sizeof row);
    row.LogType = 0;
    row.SubType = group;
    row.Extra = code;
    row.Year = time.date().year();
    row.Month = time.date().month();
    row.Day = time.date().day();
    row.Hour = time.time().hour();
    row.Minute = time.time().minute();
    row.Second = time.time().second();
    row.DeviceID = -1;
    row.Channel = -1;
    RecordText::copy(row.DeviceName, sizeof row.DeviceName, QByteArray(user));
    RecordText::copy(row.Text, sizeof row.Text, QByteArray(text));
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    // Declared before the QApplication, so it is destroyed after it, on the early returns too.
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_logpage_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // Counts as one failure however many pictures are missing, and the run goes on to take the
    // shots.
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    {
        // The inner block ends the life of this shared pointer and of the page before the
        // singletons are torn down below.
        std::shared_ptr<CSqlLogManager> logs = CSqlLogManager::Instance();
        const QDateTime day(QDate::currentDate(), QTime(8, 0, 0));
        const char *const infos[] = { "Main", "Sub", "Local Playback", "View Name : Lobby", "" };
        // Thirty rows 97 seconds apart, from 08:00:00 to 08:46:53 today. The texts repeat every 5
        // rows and the sub types, 5 to 20, every 16, so no pair of the two occurs twice: row 16 is
        // back at sub type 5 but has the text "Sub".
        for (int i = 0; i < 30; ++i) {
            Tesra_LogInfo row = entry(0, 0, day.addSecs(i * 97), "admin", infos[i % 5]);
            row.SubType = 5 + i % 16;
            logs->addLogInfo(row);
        }
        // The search below is clicked only once, so the rows have to be stored before it.
        logs->waitUntilWritten(10000);

        CLogInfoWidget page;
        page.resize(px(1200), px(720));
        page.show();
        page.clientTab()->searchButton()->click();
        settle(300);
        saveShot(&page, out, QStringLiteral("log_page_client"), &failures);

        // The device tab with a page of entries as the library delivers them.
        page.tabs()->setCurrentIndex(1);
        CLogInfoDevice *device = page.deviceTab();
        device->deviceCombo()->addItem(QStringLiteral("Front Door NVR"), 1);
        struct Sample
        {
            int group, code;
            const char *user, *text;
        };
        const Sample samples[] = { { 6, 0, "admin", "192.168.1.20" }, { 2, 0, "admin", "GUISet" }, { 4, 3, "", "2" },
            { 4, 18, "", "2" }, { 1, 1, "", "TimeChanged" }, { 5, 1, "", "" }, { 3, 2, "", "" }, { 1, 6, "admin", "" },
            { 7, 1, "admin", "record" }, { 6, 1, "admin", "" } };
        // Two passes over the ten samples make 20 rows. Row 10 repeats row 0 with a time 610
        // seconds later, at 08:10:10.
        const int count = int(std::size(samples)) * 2;
        for (int i = 0; i < count; ++i) {
            const Sample &s = samples[size_t(i) % std::size(samples)];
            // Rows are handed over one at a time, each call carrying the full total of 20 and not
            // the number so far.
            device->onDeviceLogInfoSearch(entry(s.group, s.code, day.addSecs(i * 61), s.user, s.text), count);
        }
        device->onSetBtnState(1, 0, 1);
        device->setButton()->show();
        settle(300);
        saveShot(&page, out, QStringLiteral("log_page_device"), &failures);

        const char record[2] = { 1, 0 };
        device->storageDialog()->setLogStorage(1, record);
        device->storageDialog()->show();
        settle(300);
        saveShot(device->storageDialog(), out, QStringLiteral("log_storage_ctrl"), &failures);
        device->storageDialog()->hide();
    }
    // The page used these singletons, so they go only after it.
    CSqlLogManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    // Returns 1 for any number of failures, since a raw count of 256 would wrap to exit status 0.
    return failures == 0 ? 0 : 1;
}
