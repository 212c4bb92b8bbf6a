// Shows the "Overlay" page of a four-channel recorder over a captured
// picture with its title, date/time and OSD overlays and two privacy masks,
// and the channel names and OSD text dialogs, in the default skin at one
// interface scale, and saves screenshots. Fails when a shot is empty or not
// of its widget's size, or the page shows no picture. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_overlay_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/analysis/CChannelNameSet.h"
#include "devconfig/analysis/COsdInfoDlg.h"
#include "devconfig/analysis/COutputModeConfig.h"
#include "devconfig/analysis/CameraPtzLayout.h"
#include "devconfig/analysis/OverlayLayout.h"
#include "devconfig/kit/CConfigPageBase.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace overlay_layout;

namespace {

// A street scene standing in for a capture of the channel.
QString writePicture(const QString &folder)
{
    // The fixed drawing gives the page the same picture on each run.
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(120, 170, 220));
    sky.setColorAt(1, QColor(200, 220, 235));
    painter.fillRect(0, 0, 1280, 400, sky);
    painter.fillRect(0, 400, 1280, 320, QColor(80, 80, 84));
    // The two blocks end where the ground starts: 150 + 250 and 120 + 280 both come to 400.
    painter.fillRect(100, 150, 300, 250, QColor(160, 110, 90));
    painter.fillRect(800, 120, 360, 280, QColor(140, 140, 150));
    painter.fillRect(0, 540, 1280, 12, QColor(230, 230, 230));
    // Painting is closed before the image is saved; otherwise the painter would stay active on it
    // until the function returns.
    painter.end();
    const QString path = folder + QStringLiteral("/capture.png");
    image.save(path);
    return path;
}

// Writes into the bytes the vector already has and never grows it, so the record must have its
// full size before the first call.
void put(std::vector<char> &r, int offset, int32_t value)
{
    setRecordI32(r.data(), offset, value);
}

// Starts from kSize zero bytes and fills in channel 0, the four names and the clock; whatever is
// not set here stays zero, including the title, masks and OSD of the other channels.
std::vector<char> overlayRecord()
{
    std::vector<char> r(size_t(kSize), '\0');
    r[kOsdOffered] = 1;
    put(r, kAnalogCount, 4);
    put(r, kTransparency, 200);
    r[kRecordStatus] = 1;
    // Gives Channel01 to Channel04; snprintf keeps each name and its terminator within kNameSize.
    for (int c = 0; c < 4; ++c)
        std::snprintf(r.data() + nameSlot(c), kNameSize, "Channel%02d", c + 1);
    const int block = channelBlock(0);
    std::strcpy(r.data() + block + kTitleText, "Front gate");
    r[block + kTitleEntry + kEntryEnable] = 1;
    put(r, block + kTitleEntry + kEntryLeft, 300);
    put(r, block + kTitleEntry + kEntryTop, 300);
    r[block + kTimeEntry + kEntryEnable] = 1;
    put(r, block + kTimeEntry + kEntryLeft, 5000);
    put(r, block + kTimeEntry + kEntryTop, 300);
    // Each row is left, top, right, bottom, in the order of the puts below. Both masks are 1800 by
    // 2200 (2400 - 600 and 4800 - 2600 for the first), and they lie clear of each other.
    const int masks[2][4] = { { 600, 2600, 2400, 4800 }, { 5200, 3000, 7000, 5200 } };
    for (int i = 0; i < 2; ++i) {
        const int entry = maskEntry(0, i);
        r[entry + kEntryEnable] = 1;
        put(r, entry + kEntryLeft, masks[i][0]);
        put(r, entry + kEntryTop, masks[i][1]);
        put(r, entry + kEntryRight, masks[i][2]);
        put(r, entry + kEntryBottom, masks[i][3]);
    }
    const int osd = osdBlock(0);
    r[osd + kOsdEnable] = 1;
    put(r, osd + kOsdLeft, 300);
    put(r, osd + kOsdTop, 6200);
    std::strcpy(r.data() + osd + osdLine(0), "Gate 1");
    std::strcpy(r.data() + osd + osdLine(1), "North entrance");
    // Three UTF-8 bytes for each character, written as escapes so that the text does not depend on
    // the encoding of the source.
    std::strcpy(r.data() + osd + osdLine(2), "\xe5\x8c\x97\xe9\x97\xa8"); // two ideographs
    // Month, day, minute and second have one digit and the hour is past noon, so the shot can show
    // how the page pads numbers and writes the hour.
    put(r, kClockYear, 2024);
    put(r, kClockMonth, 3);
    put(r, kClockDay, 5);
    put(r, kClockHour, 13);
    put(r, kClockMinute, 8);
    put(r, kClockSecond, 9);
    put(r, kDateSeparator, 1);
    put(r, kTimeFormat, 1);
    return r;
}

// Relies on the globals main sets beforehand. The temporary folder lives until the function
// returns, so the picture file outlasts its use by the page.
void shoot(const QString &out, int *failures)
{
    QTemporaryDir folder;
    const QString picture = writePicture(folder.path());
    const std::vector<char> record = overlayRecord();

    COutputModeConfig page;
    page.resize(px(1000), px(640));
    page.show();
    settle(200);
    // The record goes into the page's own buffer, which must hold at least kSize bytes, and has to
    // be there before the update call below passes that buffer on.
    std::memcpy(page.configBuffer(), record.data(), record.size());
    page.onUpdateConfig(COutputModeConfig::kConfigId, g_configLogin, g_configChannel, page.configBuffer(), 1);
    page.onUpdateCapturePic(picture);
    settle(300);
    // A missing picture is counted but does not end the run, so the shot below is still attempted
    // and can be looked at.
    if (page.findChild<QLabel *>(QStringLiteral("labelVideo"))->pixmap().isNull()) {
        std::fprintf(stderr, "the overlay page shows no picture\n");
        ++*failures;
    }
    saveShot(&page, out, QStringLiteral("overlay_page"), failures);

    CChannelNameSet names;
    // Both dialogs take their text from the local record, not from the page's buffer, so nothing
    // the page does to its copy reaches them.
    names.setChannelNames(record.data() + kNames, nullptr, nullptr, 8, 4, 4);
    // Only the 100 grows with the interface scale, the four parts of 35 do not: 240 at scale 1,
    // 340 at scale 2.
    names.resize(px(550), static_cast<int>(100 * CMainIni::getScale() + 4 * 35));
    names.show();
    settle(300);
    saveMaskedShot(&names, out, QStringLiteral("channel_names"), failures);
    names.hide();

    COsdInfoDlg osd;
    osd.setOsdLines(4, 0, record.data() + kOsdBlocks);
    osd.show();
    settle(300);
    saveMaskedShot(&osd, out, QStringLiteral("osd_text"), failures);
    osd.hide();
    page.hide();
}

} // namespace

// Returns 2 without an output folder, 1 when a failure was counted and 0 otherwise.
int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_overlay_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    // Starts with each field zero. The global points at this local variable, so it has to be
    // cleared before main returns.
    Tesra_DeviceAbility ability {};
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = 4;

    shoot(out, &failures);

    // The page and dialogs were destroyed when shoot returned, so no widget of this run is left
    // when the pointer is cleared and the singletons go.
    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
