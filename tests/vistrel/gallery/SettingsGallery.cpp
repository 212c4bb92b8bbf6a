// Shows the Basic Config tab, the record settings page and the alarm prompt
// page in the default skin at one interface scale, logged in to the real
// library, and saves screenshots. Fails when a picture of the style sheet is
// missing, or a shot is empty or not of the page's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_settings_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CAutoCapture.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "platform/CVolumeList.h"
#include "settings/CAlarmPromptConfig.h"
#include "settings/CRecordSettings.h"
#include "settings/CSystemConfigWidget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_settings_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    const qint64 gib = qint64(1) << 30;
    QTemporaryDir disk;
    CVolumeList::setOverride({ { disk.path() + "/", 100 * gib, 50 * gib } });

    {
        CSystemConfigWidget system;
        system.resize(px(1100), px(800));
        system.show();
        settle(300);
        saveShot(&system, out, QStringLiteral("settings_basic_config"), &failures);

        CRecordSettings record;
        record.resize(px(1017), px(786));
        record.show();
        settle(300);
        saveShot(&record, out, QStringLiteral("settings_record"), &failures);

        CAlarmPromptConfig prompt;
        prompt.resize(px(900), px(560));
        prompt.show();
        settle(300);
        saveShot(&prompt, out, QStringLiteral("settings_alarm_prompt"), &failures);
    }
    CAutoCapture::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
