// Shows the face-motion detection page of a four-channel recorder with its
// tour grid, PTZ row, switches and a custom voice chosen (so the sound
// "Setting" shows), and once more with the beep chosen, in the default skin
// at one interface scale, and saves screenshots. Fails when a shot is empty
// or not of the widget's size, or a style sheet picture is missing. Run
// under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_face_motion_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/smart/CFaceMotionDetectConfig.h"

#include <QApplication>
#include <QDir>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void put(std::vector<char> &r, int at, int32_t value)
{
    std::memcpy(r.data() + at, &value, 4);
}

std::vector<char> faceMotionRecord(bool beep)
{
    std::vector<char> r(CFaceMotionDetectConfig::kLength, 0);
    r[0] = r[4] = r[5] = r[7] = 1;
    put(r, 8, 4);
    r[20] = 1;
    const int b = CFaceMotionDetectConfig::kLinkageBase;
    r[b + 132] = r[b + 134] = 1; // tour channels 1 and 3
    put(r, b + 652, 1);
    put(r, b + 656, 3);
    r[b + 2344] = 1;
    r[b + 2345] = r[b + 2346] = 1;
    r[2420] = beep ? 1 : 0;
    r[2421] = 1;
    put(r, 2624, 550);
    const struct
    {
        int32_t id;
        const char *name;
    } voices[] = { { 1, "Alarm" }, { 550, "Custom" }, { -2, "Custom Record" } };
    const int list = 18240;
    put(r, list, 3);
    for (int i = 0; i < 3; ++i) {
        put(r, list + 4 + 156 * i, voices[i].id);
        std::strncpy(r.data() + list + 8 + 156 * i, voices[i].name, 151);
    }
    return r;
}

void shoot(const QString &out, int *failures)
{
    CFaceMotionDetectConfig page;
    page.resize(px(1100), px(760));
    page.show();
    settle(200);
    for (bool beep : { false, true }) {
        const std::vector<char> record = faceMotionRecord(beep);
        std::memcpy(page.configBuffer(), record.data(), record.size());
        page.onUpdateConfig(CFaceMotionDetectConfig::kConfigId, g_configLogin, g_configChannel, page.configBuffer(), 1);
        settle(300);
        saveShot(&page, out, beep ? QStringLiteral("face_motion_beep") : QStringLiteral("face_motion"), failures);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_face_motion_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configDeviceType = 0;
    g_configAnalogChannels = 4;

    shoot(out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
