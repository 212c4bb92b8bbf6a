// The video analysis page against the real library and the simulator:
// function 24 on channel 1 reads the simulator's record 76, the tripwire
// kind's "Setting" brings a kind-1 picture to its dialog, its result and an
// Apply reach the device with only the rule and the page's fields changed,
// and "Regional Block" turns the bound device's dome to its keep-watch preset.
#include "ConfigDevsimSupport.h"
#include "RecordTestSupport.h"
#include "SimAnalyseRecords.h"
#include "devconfig/analysis/AnalysisRuleLayout.h"
#include "devconfig/analysis/CRegulationDomeCamera.h"
#include "devconfig/analysis/CRegulationPainting.h"
#include "devconfig/analysis/CVideoAnalyseConfig.h"
#include "setvane_records.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

class VideoAnalyseDevsimTest : public ConfigDevsimTest
{
};

TEST_F(VideoAnalyseDevsimTest, TripwireRuleAndRegionalBlockReachTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
    ASSERT_NO_FATAL_FAILURE(bind(id, 1));
    auto *page = qobject_cast<CVideoAnalyseConfig *>(window->pageOf(24));
    ASSERT_NE(page, nullptr);
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    window->onFunctionSelected(24);
    ASSERT_TRUE(PumpEvents([&] { return answered(updates, CVideoAnalyseConfig::kConfigId) && page->isEnabled(); }, 15s))
        << "record 76 did not arrive";
    const QByteArray read(page->configBuffer(), page->configLength());
    EXPECT_EQ(read, simrecords::VideoAnalyse::Build());
    auto *kinds = page->findChild<QComboBox *>(QStringLiteral("comboBoxArithmetic"));
    ASSERT_GE(kinds->count(), 3);
    EXPECT_EQ(kinds->currentText(), QStringLiteral("Surrounding the alert"));

    // "Setting" asks for a kind-1 picture, which reaches the tripwire dialog.
    QSignalSpy pictures(page, &CVideoAnalyseConfig::updateRulePEACapturepic);
    page->setDialogRunner([](QWidget *) {});
    page->onFunctionChoice();
    ASSERT_TRUE(PumpEvents([&] { return !pictures.isEmpty(); }, 20s)) << "no picture for the rule dialog";
    EXPECT_FALSE(pictures.at(0).at(0).toString().isEmpty());

    // The dialog's result: the tripwire moved.
    char *rule = const_cast<char *>(page->peaDialog()->rule());
    const int16_t moved[4] = { 1200, 2000, 6800, 6100 };
    std::memcpy(rule + analysis_layout::kPeaLine + analysis_layout::kLinePoints, moved, sizeof moved);
    Q_EMIT page->peaDialog()->getStrRulePea();

    FancyMessageBox::instance()->clear();
    QToolButton *apply = nullptr;
    for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton")))
        if (b->text() == QStringLiteral("Apply"))
            apply = b;
    ASSERT_NE(apply, nullptr);
    apply->click();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s));
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Video Intelligent Analyse Save Config Success"));
    const QByteArray kept = stored(SETVANE_CMD_VIDEO_ANALYSE, 1);
    ASSERT_EQ(kept.size(), CVideoAnalyseConfig::kLength);
    for (int at : changedOffsets(read, kept)) {
        const bool expected
            = (at >= 3268 && at < 3268 + analysis_layout::kPeaSize) || (at >= 704 + 2340 && at <= 704 + 2344);
        EXPECT_TRUE(expected) << at;
    }
    EXPECT_EQ(kept.mid(3268 + analysis_layout::kPeaLine + analysis_layout::kLinePoints, 8),
        QByteArray(reinterpret_cast<const char *>(moved), 8));

    // "Regional Block": a go-to-preset on the bound device's channel 1.
    std::vector<char> dome(CRegulationDomeCamera::kRuleSize, 0);
    const int32_t keepWatch = 6;
    std::memcpy(dome.data() + 24, &keepWatch, 4);
    page->domeDialog()->setDomeRule(dome.data(), 1, nullptr);
    page->domeDialog()->setDialogRunner([](QWidget *) {});
    page->domeDialog()->onOpenPresetPointSetting();
    QJsonArray ptz;
    ASSERT_TRUE(PumpEvents(
        [&] {
            ptz = sim.Received(0, "ptz");
            return !ptz.isEmpty();
        },
        10s));
    const QJsonObject go = ptz.at(0).toObject();
    EXPECT_EQ(go.value("command").toInt(), 19);
    EXPECT_EQ(go.value("channel").toInt(), 1);
    EXPECT_EQ(go.value("values").toArray().at(0).toInt(), keepWatch);
}

// The linkage lists the recorder's own channels and outputs, as its motion
// detection page does.
TEST_F(VideoAnalyseDevsimTest, LinkageListsTheRecordersChannelsAndOutputs)
{
    ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray {
        recorder(QJsonObject { { "analogChannels", 4 }, { "digitalChannels", 4 }, { "alarmOutputs", 2 } }) }));
    ASSERT_NO_FATAL_FAILURE(bind(id, 1));
    auto *page = qobject_cast<CVideoAnalyseConfig *>(window->pageOf(24));
    ASSERT_NE(page, nullptr);
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    window->onFunctionSelected(24);
    ASSERT_TRUE(PumpEvents([&] { return answered(updates, CVideoAnalyseConfig::kConfigId) && page->isEnabled(); }, 15s))
        << "record 76 did not arrive";
    const struct
    {
        const char *grid;
        int count;
    } cases[] = { { "recordFrame", 8 }, { "snapFrame", 8 }, { "alarmOutFrame", 2 } };
    for (const auto &c : cases) {
        auto *grid = page->findChild<CCheckGroupWidget *>(QString::fromLatin1(c.grid));
        ASSERT_NE(grid, nullptr) << c.grid;
        EXPECT_EQ(grid->buttonCount(), c.count) << c.grid;
    }
}

} // namespace
