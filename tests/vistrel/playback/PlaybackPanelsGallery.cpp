// Screenshots of the playback page's by-time panel and face page at one
// interface scale, on the recording stand-in of the client library, for
// checking by eye: a day of recordings of six channels on the time bar, and
// a page of six face pictures. Fails on a missing picture, an empty or blank
// shot or one of the wrong size. Run under Xvfb for real windows; the scale
// is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_playback_panels_gallery <output folder> [zoom level]
#include "CExportRecorder.h"
#include "gallery/GalleryHome.h"
#include "platform/CAppFolder.h"
#include "playback/CPlaybackRecordFace.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CTimePanel.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>
#include <cstring>

namespace {

const QDate kDay(2024, 3, 5);

Tesra_RecordInfo record(int channel, const QTime &begin, int minutes, int type)
{
    Tesra_RecordInfo r {};
    r.DeviceID = 7;
    r.Channel = channel;
    r.Stream = 1;
    r.RecordType = type;
    r.BeginTime = QDateTime(kDay, begin).toSecsSinceEpoch();
    r.EndTime = r.BeginTime + minutes * 60;
    std::snprintf(r.FileName, sizeof r.FileName, "ch%d_%lld.h264", channel, static_cast<long long>(r.BeginTime));
    return r;
}

// A face-like picture as a camera would save one.
QString writeFace(const QString &path, int i)
{
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 47) % 360, 60, 120));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(232, 196, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(120, 80), 45, 58);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(103, 68), 6, 6);
    painter.drawEllipse(QPoint(137, 68), 6, 6);
    painter.setPen(QPen(Qt::darkRed, 4));
    painter.drawArc(QRect(100, 85, 40, 22), 200 * 16, 140 * 16);
    painter.end();
    image.save(path, "JPG");
    return path;
}

// Shows a record panel at its size on the page's styled background.
void showOnPage(QWidget *frame, QWidget *panel)
{
    frame->setObjectName(QStringLiteral("MainWidget_CPlaybackWidget"));
    frame->setAttribute(Qt::WA_StyledBackground, true);
    panel->setGeometry(0, 0, px(1280), px(150));
    frame->resize(panel->size());
    frame->show();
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

    QStringList pictures;
    for (const char *name : { "PanelLeftArrow", "PanelRightArrow" })
        pictures.append(skinPath() + QStringLiteral("/icons/%1.png").arg(QLatin1String(name)));
    pictures.append(styleSheetPictures());
    bool ok = picturesLoad(pictures);

    Tesra_DeviceInfo gate;
    Tesra_InitDeviceInfo(&gate);
    gate.DeviceID = 7;
    std::strncpy(gate.Name, "Gate", sizeof gate.Name - 1);
    CExportRecorder::AddDevice(gate);
    int failures = 0;

    {
        QWidget frame;
        CPlaybackRecordTime panel(256, &frame);
        showOnPage(&frame, &panel);
        panel.onClearRecordList();
        const int types[] = { 3, 2, 1, 4, 5, 6 };
        for (int channel = 0; channel < 6; ++channel) {
            for (int hour = channel; hour < 24; hour += 3) {
                const Tesra_RecordInfo r
                    = record(channel, QTime(hour, (channel * 10) % 60), 70 + channel * 10, types[(hour + channel) % 6]);
                panel.onRecordSearched(7, channel, r, 1);
            }
        }
        panel.timePanel()->setCurrentRow(1);
        panel.timePanel()->setCurrentTime(1, QDateTime(kDay, QTime(13, 20)));
        settle(300);
        saveShot(&frame, out, QStringLiteral("playback_time_panel"), &failures);
    }

    {
        const QString folder = CAppFolder::FilePath(QStringLiteral("/FacePath"));
        QDir().mkpath(folder);
        QWidget frame;
        CPlaybackRecordFace panel(256, &frame);
        showOnPage(&frame, &panel);
        const QDateTime begin(kDay, QTime(0, 0));
        panel.onQueryDeviceRecord(7, 0, begin, QDateTime(kDay, QTime(23, 59, 59)), 16, 1, 0);
        for (int i = 0; i < 8; ++i) {
            Tesra_RecordInfo face {};
            face.DeviceID = 7;
            face.RecordType = 16;
            face.BeginTime = begin.addSecs(8 * 3600 + i * 437).toSecsSinceEpoch();
            const QString path = writeFace(folder + QStringLiteral("/face_%1.jpg").arg(i), i);
            std::snprintf(face.FileName, sizeof face.FileName, "%s", path.toUtf8().constData());
            panel.onRecordSearched(7, 0, face, 1);
        }
        panel.onRecordSearched(7, 0, Tesra_RecordInfo {}, -1);
        settle(300);
        if (panel.thumbnails().size() != 6) {
            std::fprintf(stderr, "the face page shows %d faces\n", int(panel.thumbnails().size()));
            ok = false;
        }
        saveShot(&frame, out, QStringLiteral("playback_face_page"), &failures);
    }

    ok &= failures == 0;
    std::printf("%s\n", ok ? "all shots ok" : "FAILED");
    return ok ? 0 : 1;
}
