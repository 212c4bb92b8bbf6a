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
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(QWidget *widget, const QString &out, const QString &name, int *failures)
{
    const QImage image = widget->grab().toImage();
    const bool sized = image.size() == widget->size() * widget->devicePixelRatioF();
    const bool saved = !image.isNull() && distinctColours(image) > 2 && sized && image.save(out + "/" + name + ".png");
    std::printf("%s %dx%d %s\n", qPrintable(name), image.width(), image.height(), saved ? "ok" : "FAILED");
    if (!saved)
        ++*failures;
    return saved;
}

// The pictures the style sheet names.
QStringList styleSheetPictures()
{
    QStringList paths;
    const QRegularExpression url(QStringLiteral("url\\(\\s*\"?([^\")]+)\"?\\s*\\)"));
    auto it = url.globalMatch(skinStyleSheet());
    while (it.hasNext()) {
        const QString path = it.next().captured(1).trimmed();
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

} // namespace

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
        save(&system, out, QStringLiteral("settings_basic_config"), &failures);

        CRecordSettings record;
        record.resize(px(1017), px(786));
        record.show();
        settle(300);
        save(&record, out, QStringLiteral("settings_record"), &failures);

        CAlarmPromptConfig prompt;
        prompt.resize(px(900), px(560));
        prompt.show();
        settle(300);
        save(&prompt, out, QStringLiteral("settings_alarm_prompt"), &failures);
    }
    CAutoCapture::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
