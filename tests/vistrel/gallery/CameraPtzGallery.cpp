// Shows the "Camera Param" page of a type-2 camera with every optional control
// offered (wide dynamic, defog, corridor, fisheye on the ceiling, no-red-face,
// LDC, the warm-light day/night modes and the debug row) and the "PTZ Config"
// page of a four-channel recorder with a preset at power-on, in the default
// skin at one interface scale, and saves screenshots. Fails when a picture of
// the style sheet is missing, or a shot is empty or not of the widget's size.
// Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_camera_ptz_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/analysis/CCameraParamConfig.h"
#include "devconfig/analysis/CPTZConfig.h"
#include "devconfig/analysis/CameraPtzLayout.h"
#include "devconfig/kit/CConfigPageBase.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Builds the record as the page receives it: a zeroed block of kSize bytes, filled at the offsets
// of camera_layout. Feature switches are single bytes, most values 32-bit integers; a field not
// named here reads as zero.
std::vector<char> cameraRecord()
{
    using namespace camera_layout;
    std::vector<char> r(size_t(kSize), '\0');
    char *p = r.data();
    for (int feature : { kFeatureWideDynamic, kFeatureDefog, kFeatureCorridor, kFeatureFisheye, kFeatureMotionDayNight,
             kFeatureWarmLight })
        p[feature] = 1;
    const int times[] = { 40000, 20000, 10000, 1000 };
    // The count goes with the list after it, whose entries lie four bytes apart: the third, 10000,
    // is at kExposureTimes + 8.
    setRecordI32(p, kExposureCount, 4);
    for (int i = 0; i < 4; ++i)
        setRecordI32(p, kExposureTimes + 4 * i, times[i]);
    p[kNoRedFaceSupported] = 1;
    p[kLdcSupported] = 1;
    // One copy fills both bounds, so the maximum has to follow the minimum directly as a 16-bit
    // value. The level of 35 set further down lies between them.
    const int16_t ldcBounds[] = { 0, 100 };
    std::memcpy(p + kLdcMin, ldcBounds, sizeof ldcBounds);
    // Pairs of field and value; basic() turns each field into its offset within block 0. The
    // longest exposure, 40000, is also one of the times offered above.
    const int basicFields[][2] = { { kScene, 1 }, { kDayNightMode, 1 }, { kAeReference, 50 }, { kBacklight, 1 },
        { kExposureMin, 100 }, { kExposureMax, 40000 }, { kAgcUpper, 60 }, { kAgc, 1 }, { kSlowShutter, 2 },
        { kIrCut, 1 }, { kDncThreshold, 20 }, { kAeSensitivity, 5 }, { kDayNoiseLevel, 2 }, { kNightNoiseLevel, 3 } };
    for (const auto &f : basicFields)
        setRecordI32(p, basic(0, f[0]), f[1]);
    const int extendedFields[][2] = { { kWideDynamicUpper, 40 }, { kWideDynamic, 1 }, { kVideoStyle, 1 },
        { kCorridorMode, 2 }, { kDayNightLevel, 3 }, { kLdcLevel, 35 } };
    for (const auto &f : extendedFields)
        setRecordI32(p, extended(0, f[0]), f[1]);
    // The switch is the first byte of the defog block, and the level's offset counts from that
    // block, not from the start of the record.
    p[kDefog] = 1;
    setRecordI32(p, kDefog + kDefogLevel, 30);
    setRecordI32(p, kFisheyeMount, 0);
    setRecordI32(p, kFisheyeView, 6);
    return r;
}

// Builds the PTZ record the same way, with preset 5 switched on for power-on and the same three
// protocols offered for both kinds of line.
std::vector<char> ptzRecord()
{
    using namespace ptz_layout;
    std::vector<char> r(size_t(kSize), '\0');
    char *p = r.data();
    p[kPowerOnSupported] = 1;
    p[kControlModeSupported] = 1;
    p[kPresetOn] = 1;
    p[kPowerOnEnable] = 1;
    setRecordI32(p, kPresetNumber, 5);
    setRecordI32(p, kTourNumber, 1);
    setRecordI32(p, kPowerOffStateNumber, 21);
    const char *names[] = { "TLINKD", "TLINKP", "TLINK" };
    // Both counts must equal the number of names the loop writes.
    setRecordI32(p, kProtocolCount, 3);
    setRecordI32(p, kRs485ProtocolCount, 3);
    for (int i = 0; i < 3; ++i) {
        // strncpy fills the rest of the slot with zeros, but it ends the name with one just as
        // long as the name is shorter than kNameSize.
        std::strncpy(p + kProtocols + kNameSize * i, names[i], kNameSize);
        std::strncpy(p + kRs485Protocols + kNameSize * i, names[i], kNameSize);
    }
    // The two line blocks share one inner layout, so the same relative offsets serve both. The
    // protocol is stored by name, and "TLINKD" is one of those listed above.
    for (int lineOffset : { kLines, kRs485Lines }) {
        std::strncpy(p + lineOffset + kProtocol, "TLINKD", kNameSize);
        setRecordI32(p, lineOffset + kAddress, 1);
        setRecordI32(p, lineOffset + kBaudRate, 9600);
        setRecordI32(p, lineOffset + kDataBits, 8);
        setRecordI32(p, lineOffset + kStopBits, 1);
    }
    setRecordI32(p, kControlModes, 1);
    return r;
}

// Puts the record into the page's own buffer, which must hold at least record.size() bytes, then
// calls the page's update handler directly as if a device had answered. The log-in and channel
// come from the globals, so main has to set them first.
template <typename Page> void fill(Page *page, const std::vector<char> &record)
{
    std::memcpy(page->configBuffer(), record.data(), record.size());
    page->onUpdateConfig(Page::kConfigId, g_configLogin, g_configChannel, page->configBuffer(), 1);
}

void shootPages(const QString &out, int *failures)
{
    // The device type is a global, so it is set before the page is built and stays in force until
    // the page is filled and shot.
    g_configDeviceType = 2;
    CCameraParamConfig camera;
    camera.resize(px(1000), px(900));
    camera.show();
    settle(200);
    fill(&camera, cameraRecord());
    settle(300);
    saveShot(&camera, out, QStringLiteral("camera_param"), failures);

    // The recorder's page needs the other type. The camera page still exists here, but its shot is
    // already saved.
    g_configDeviceType = 0;
    CPTZConfig ptz;
    ptz.resize(px(1000), px(700));
    ptz.show();
    settle(200);
    fill(&ptz, ptzRecord());
    settle(300);
    saveShot(&ptz, out, QStringLiteral("ptz_config"), failures);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_camera_ptz_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    // The global points at this local, so it is cleared before main returns, after shootPages has
    // destroyed both pages.
    Tesra_DeviceAbility ability {};
    g_deviceAbility = &ability;
    // fill passes the log-in and channel on to the pages, so they must be set before shootPages
    // runs.
    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = 4;

    shootPages(out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
