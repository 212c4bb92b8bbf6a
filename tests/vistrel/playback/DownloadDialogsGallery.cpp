// Screenshots of the download-by-time dialogs and of the record list's
// download marks at one interface scale, for checking by eye. Fails when a
// picture they show is missing or a shot is empty or of the wrong size.
// Run under Xvfb for real windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_download_gallery <output folder> [zoom level]
#include "core/CGlobalLogic.h"
#include "gallery/GalleryHome.h"
#include "playback/CDownloadByTimeDialog.h"
#include "playback/CDownloadByTimeFinishedDialog.h"
#include "playback/CPlaybackRecordList.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QDir>
#include <QStandardItemModel>

#include <cstdio>

int main(int argc, char **argv)
{
    const QString zoom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(zoom);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    QStringList pictures;
    for (const char *name : { "download", "delete", "flag", "TimeDownload" })
        pictures.append(skinPath() + QStringLiteral("/icons/%1.png").arg(QLatin1String(name)));
    for (int step = 1; step <= 16; ++step)
        pictures.append(skinPath() + QStringLiteral("/icons/TimeDownload%1.png").arg(step));
    pictures.append(styleSheetPictures());
    bool ok = picturesLoad(pictures);
    int failures = 0;

    Tesra_RecordInfo record {};
    record.DeviceID = 1;
    record.Stream = 1;
    record.RecordType = 3;
    record.FileSize = 20480;
    record.BeginTime = QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toSecsSinceEpoch();
    record.EndTime = record.BeginTime + 3600;
    {
        CDownloadByTimeDialog dialog(&record);
        dialog.show();
        settle(300);
        saveShot(&dialog, out, QStringLiteral("download_by_time"), &failures);
    }
    {
        CDownloadByTimeFinishedDialog dialog;
        dialog.show();
        settle(300);
        saveShot(&dialog, out, QStringLiteral("download_by_time_finished"), &failures);
    }
    {
        // Rows in each download state: finished, running, queued, idle.
        CPlaybackRecordList list(256);
        list.resize(px(1100), px(200));
        list.onSearchStateChanged(true);
        for (int i = 0; i < 4; ++i) {
            Tesra_RecordInfo row = record;
            std::snprintf(row.FileName, sizeof row.FileName, "rec_%d.h264", i);
            row.BeginTime += i * 3600;
            row.EndTime += i * 3600;
            list.onRecordSearched(1, 0, row, 1);
        }
        list.onSearchStateChanged(false);
        list.show();
        settle(200);
        for (int row = 0; row < 3; ++row)
            list.onOpenFile(row);
        list.onUpdateDownloadFilesPos(1, 0, 5, QStringLiteral("rec_0.h264"), QStringLiteral("/tmp/a.h265x"), 1000);
        list.onUpdateDownloadFileState(1, 0, QStringLiteral("rec_0.h264"), -2);
        list.onUpdateDownloadFilesPos(1, 0, 6, QStringLiteral("rec_1.h264"), QStringLiteral("/tmp/b.h265x"), 420);
        // A span of the last record under way.
        list.onDownloadByTimePosChanged(1, 0, 7, QStringLiteral("/tmp/s.h264"), QStringLiteral("rec_3.h264"), 420);
        settle(300);
        saveShot(&list, out, QStringLiteral("record_list_downloads"), &failures);
    }
    CGlobalLogic::UnInstance();
    ok &= failures == 0;
    std::printf("%s\n", ok ? "all shots ok" : "FAILED");
    return ok ? 0 : 1;
}
