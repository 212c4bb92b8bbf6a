// Shows the "Encode Config" page with its "Media" tab filled from a device's
// factory encode record (4 channels, 1080P + D1, bit rates answered, smart
// encode per stream, audio encode types) and the "Remote Preview" dialog in
// the default skin at one interface scale, and saves screenshots. Fails when
// a picture of the style sheet is missing, or a shot is empty or not of the
// widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_encode_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "SetvaneEncodeProfile.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/encode/CEncodeConfig.h"
#include "devconfig/encode/CEncodeMediaConfig.h"
#include "devconfig/encode/CMultiChannelConfig.h"
#include "devconfig/encode/EncodeRecord.h"
#include "devconfig/kit/CConfigPageBase.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

using namespace EncodeRecord;

namespace {

QByteArray rates(std::initializer_list<int32_t> list)
{
    QByteArray bytes(128, '\0');
    int i = 0;
    for (int32_t r : list)
        writeInt(bytes.data(), 4 * i++, r);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_encode_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();

    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = 4;
    g_configDigitalChannels = 0;
    g_configDeviceType = 0;
    {
        CEncodeConfig container;
        container.resize(px(1000), px(720));
        container.show();
        settle(200);
        CEncodeMediaConfig *page = container.mediaPage();
        std::vector<char> record = setvane::EncodeProfile::Build();
        writeByte(record.data(), kSmartPerStream, 1);
        writeByte(record.data(), kSmartPlusOffered, 1);
        writeByte(record.data(), kAudioEncodeShown, 1);
        writeInt(record.data(), kAudioTypesOffered, int32_t(bit(1) | bit(11) | bit(14) | bit(16)));
        writeInt(record.data(), kAudioTypeChosen, 11);
        writeInt(record.data(), kStaticProfileSet, 7);
        writeInt(record.data(), kStaticProfileChosen, 2);
        writeByte(record.data(), localBlock(0) + kAudioOn, 1);
        std::memcpy(page->record(), record.data(), record.size());
        page->onUpdateConfig(kConfigId, g_configLogin, g_configChannel, page->record(), 1);
        QByteArray mainRates = rates({ 2048, 3072, 4096, 6144, 8192 });
        QByteArray extraRates = rates({ 256, 512, 768, 1024 });
        page->onUpdateEncodeBitRateValue(0, mainRates.data(), 4096);
        page->onUpdateEncodeBitRateValue(1, extraRates.data(), 1024);
        settle(300);
        saveShot(&container, out, QStringLiteral("encode_media"), &failures);

        CMultiChannelConfig dialog(page);
        std::memcpy(dialog.previewFormat(), page->record() + kPreviewFormat, kPreviewBlockSize);
        std::memcpy(dialog.previewAbility(), page->record() + kPreviewAbility, kPreviewBlockSize);
        dialog.prepareTables(page->videoStandard(), false, false, false);
        dialog.show();
        settle(300);
        saveMaskedShot(&dialog, out, QStringLiteral("encode_remote_preview"), &failures);
        dialog.hide();
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
