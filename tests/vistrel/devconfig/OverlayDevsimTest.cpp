// The overlay page against the real library and the simulator: function 44
// shows a picture captured from the channel's stream (without leaving its
// file among the operator's captures), the simulator's factory overlays and
// its clock; a dragged title and Apply reach the device as a save that
// changes its display record only where the page writes, and the device's
// clock is not touched by it.
#include "ConfigDevsimSupport.h"
#include "SimDisplayRecord.h"
#include "devconfig/analysis/COutputModeConfig.h"
#include "devconfig/analysis/COverplayOSDWidget.h"
#include "devconfig/analysis/CameraPtzLayout.h"
#include "devconfig/analysis/OverlayLayout.h"
#include "setvane_records.h"
#include "ui/FancyMessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QToolButton>

#include <chrono>

using namespace std::chrono_literals;
using namespace overlay_layout;

namespace {

class OverlayDevsimTest : public ConfigDevsimTest
{
};

// The snapshot of the record taken after loading and the simulator's factory record serve as two
// references: the first for what the page displays, the second for which bytes the save changes.
TEST_F(OverlayDevsimTest, ShowsPictureAndClockAndSavesADraggedTitle)
{
    // A fatal failure inside a helper leaves only that helper, so the wrapper is what ends the
    // test here; everything below needs the device and the window.
    ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
    ASSERT_NO_FATAL_FAILURE(bind(id, 1));
    auto *page = qobject_cast<COutputModeConfig *>(window->pageOf(44));
    ASSERT_NE(page, nullptr);
    // The spy has to exist before the function is selected, or an answer signalled during that
    // call would not be counted.
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    window->onFunctionSelected(44);
    // Both conditions are needed before the buffer is read: the answer for this record has come,
    // and the page has been enabled for use.
    ASSERT_TRUE(PumpEvents([&] { return answered(updates, COutputModeConfig::kConfigId) && page->isEnabled(); }, 15s))
        << "the record did not arrive";
    const QByteArray factory = simrecords::Display::Build(4, 0);
    // The bytes are copied, so the page's later edits to its own buffer cannot alter this
    // snapshot.
    const QByteArray received(page->configBuffer(), page->configLength());
    EXPECT_EQ(received.left(kGeneral), factory);

    // The clock is the simulator's, read with the record.
    const QDateTime now = QDateTime::currentDateTime();
    const int year = recordI32(received.constData(), kClockYear);
    EXPECT_GE(year, 2000);
    // One year of difference is allowed, so a run that crosses New Year between the two clock
    // readings still passes.
    EXPECT_LE(std::abs(year - now.date().year()), 1);
    auto *label = page->findChild<QLabel *>(QStringLiteral("labelVideo"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(page->timeOverlay(), nullptr);
    EXPECT_TRUE(page->timeOverlay()->isVisible());
    EXPECT_EQ(page->timeOverlay()->text(), COutputModeConfig::timeText(received.constData()));
    // The simulator's year-month-day with "-" on a 24-hour clock.
    EXPECT_EQ(recordI32(received.constData(), kDateOrder), 0);
    EXPECT_EQ(recordI32(received.constData(), kDateSeparator), 1);
    EXPECT_EQ(recordI32(received.constData(), kTimeFormat), 0);
    // The text is built a second time from the raw fields, because the check against timeText
    // alone would accept a wrong format. Numbers are not padded: 5 March 2024, 07:08:09 reads
    // "2024-3-5 7:8:9".
    const QString expected = QStringLiteral("%1-%2-%3 %4:%5:%6")
                                 .arg(year)
                                 .arg(recordI32(received.constData(), kClockMonth))
                                 .arg(recordI32(received.constData(), kClockDay))
                                 .arg(recordI32(received.constData(), kClockHour))
                                 .arg(recordI32(received.constData(), kClockMinute))
                                 .arg(recordI32(received.constData(), kClockSecond));
    EXPECT_EQ(page->timeOverlay()->text(), expected);
    const int hour = recordI32(received.constData(), kClockHour);
    EXPECT_TRUE(hour >= 0 && hour < 24) << hour;
    ASSERT_NE(page->titleOverlay(), nullptr);
    // The bound channel index counts from zero, so index 1 carries the factory title "CAM 2". The
    // same index selects the blocks checked after the save.
    EXPECT_EQ(page->titleOverlay()->text(), QStringLiteral("CAM 2"));

    // The picture from the channel's stream fills the label; its file does
    // not stay among the operator's captures, visit after visit.
    const auto captures = [&] {
        QStringList files;
        QDirIterator it(facade->getCapturePath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    };
    // The second round goes back to the main panel first, so the page is entered again and a file
    // left by either visit would show in the list.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        if (visit > 0) {
            window->onReturnMainPanel();
            ASSERT_FALSE(page->isVisible());
            window->onFunctionSelected(44);
        }
        EXPECT_TRUE(PumpEvents([&] { return !label->pixmap().isNull() && page->isEnabled(); }, 20s)) << "no picture";
        EXPECT_EQ(label->pixmap().size(), label->size());
        EXPECT_TRUE(captures().isEmpty()) << captures().join(' ').toStdString();
    }

    // Drag the title and apply.
    COverplayOSDWidget *title = page->titleOverlay();
    // The start is fixed in global coordinates before the drag, because the title's own
    // coordinates shift as soon as it moves.
    const QPoint start = title->mapToGlobal(QPoint(2, 2));
    const auto send = [title](QEvent::Type type, QPoint global) {
        // The local position is worked out afresh for each event, from wherever the title is at
        // that moment.
        const QPointF local = title->mapFromGlobal(QPointF(global));
        // By Qt's convention a move event names no button but lists those held down, while a
        // release names its button and no longer lists it as held.
        QMouseEvent event(type, local, local, QPointF(global),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
        QCoreApplication::sendEvent(title, &event);
    };
    send(QEvent::MouseButtonPress, start);
    send(QEvent::MouseMove, start + QPoint(110, 100));
    send(QEvent::MouseButtonRelease, start + QPoint(110, 100));
    const QRect r = page->pictureRect();
    // The anchor is read after the release and taken relative to the picture, since the saved
    // position is a share of the picture and not of the page.
    const QPoint at = title->anchor() - r.topLeft();

    // Messages from loading the page are dropped here, so the sets examined at the end come from
    // Apply alone.
    ASSERT_TRUE(sim.ClearReceived(0));
    // The wait below takes any text in the box as the result, so an older message must be cleared
    // before the click.
    FancyMessageBox::instance()->clear();
    QToolButton *apply = nullptr;
    // The object name does not single out one button, so the translated text decides.
    for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
        if (b->text() == page->tr("Apply"))
            apply = b;
    }
    ASSERT_NE(apply, nullptr);
    apply->click();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s)) << "no result";
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral(" Save Config Success"));

    // The record is looked up under channel -1 first and under channel 0 when nothing is stored
    // there.
    const QByteArray kept = stored(SETVANE_CMD_DISPLAY_CONFIG, -1).isEmpty() ? stored(SETVANE_CMD_DISPLAY_CONFIG, 0)
                                                                             : stored(SETVANE_CMD_DISPLAY_CONFIG, -1);
    ASSERT_EQ(kept.size(), SETVANE_DISPLAY_CONFIG_SIZE) << "the device keeps the display part only";
    const int entry = channelBlock(1) + kTitleEntry;
    // Positions are scaled to 8192 parts of the picture and the fraction is dropped: 110 in a
    // width of 550 gives 901120 / 550 = 1638.
    EXPECT_EQ(recordI32(kept.constData(), entry + kEntryLeft), at.x() * 8192 / r.width());
    EXPECT_EQ(recordI32(kept.constData(), entry + kEntryTop), at.y() * 8192 / r.height());
    // Without this, a drag that moved nothing could still satisfy the two position checks.
    EXPECT_NE(recordI32(kept.constData(), entry + kEntryLeft), recordI32(factory.constData(), entry + kEntryLeft));
    // Each range starts at from and ends before from + size. The indexed blocks cover channel 1
    // only, so a change in another channel's block, name or OSD text fails the loop below.
    const struct
    {
        int from, size;
    } written[] = {
        { kOsdMode, 4 },
        { channelBlock(1), kChannelBlockSize },
        { nameSlot(1), kNameSize },
        { kTransparency, 4 },
        { kAlarmStatus, 2 },
        { kAntiShake, 1 },
        { osdBlock(1), kOsdBlockSize },
        { kOsdMatrix, kMatrixBits + kMatrixRoom },
        { kTitleMatrix, kMatrixBits + kMatrixRoom },
    };
    for (int i = 0; i < kGeneral; ++i) {
        if (kept[i] == factory[i])
            continue;
        bool inside = false;
        for (const auto &w : written)
            inside = inside || (i >= w.from && i < w.from + w.size);
        ASSERT_TRUE(inside) << "offset " << i;
    }
    // The matrix area starts with the width, followed by the height; a title is a single line of
    // 24 rows.
    EXPECT_EQ(recordI32(kept.constData(), kTitleMatrix + 4), 24);
    EXPECT_GT(recordI32(kept.constData(), kTitleMatrix), 0);

    // The device's clock is its own: the save set no time and no general
    // settings, only the display record.
    EXPECT_EQ(sim.Received(0, "jsonSet").size(), 0);
    const QJsonArray sets = sim.Received(0, "setConfig");
    // At least one set must have arrived, or the loop below would pass without checking anything.
    ASSERT_GE(sets.size(), 1);
    for (const QJsonValue &set : sets)
        EXPECT_EQ(set.toObject().value("command").toInt(), SETVANE_CMD_DISPLAY_CONFIG);
}

} // namespace
