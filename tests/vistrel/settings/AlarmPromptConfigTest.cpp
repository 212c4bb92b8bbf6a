// The alarm prompt sound page and its keys in the user's config.ini.
#include "SettingsTestSupport.h"
#include "settings/CAlarmPromptConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

// Pages made here get a sound factory that notes each sound's path and how often it was played, so
// a test can check the Listen buttons without relying on real audio.
class AlarmPromptConfigTest : public SettingsTest
{
protected:
    std::unique_ptr<CAlarmPromptConfig> NewPage()
    {
        auto page = std::make_unique<CAlarmPromptConfig>();
        page->setSoundFactory(sounds.factory());
        return page;
    }
    // Gives the raw bytes of the file, so that a comparison also catches rewritten or reordered
    // lines. A file that cannot be opened reads as empty.
    QByteArray UserFile() const
    {
        QFile file(userFolder + QStringLiteral("/config.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(AlarmPromptConfigTest, AppliedValuesComeBackOnANewPage)
{
    auto page = NewPage();
    EXPECT_EQ(page->linkVideoType()->currentText(), "Main Stream");
    EXPECT_FALSE(page->openVideo()->isChecked());
    EXPECT_FALSE(page->loopPlay()->isChecked());
    for (int row = 0; row < CAlarmPromptConfig::kRows; ++row)
        EXPECT_TRUE(page->pathEdit(row)->text().isEmpty()) << row;

    page->linkVideoType()->setCurrentIndex(1);
    page->loopPlay()->setChecked(true);
    page->openVideo()->setChecked(true);
    // The comma and the quotes are characters an ini file can treat as syntax, so the path must be
    // escaped on writing to come back whole.
    page->pathEdit(2)->setText(QStringLiteral("typed by hand, \"quoted\".wav"));
    // Browse: a cancelled dialog keeps the text, a chosen file replaces it.
    QString chosen;
    QString filter;
    // Both variables are captured by reference: the test changes the chooser's answer between two
    // clicks and reads back the filter the page passed.
    page->setFileChooser([&](QWidget *, const QString &f) {
        filter = f;
        return chosen;
    });
    page->pathEdit(5)->setText(QStringLiteral("/old.wav"));
    page->browseButton(5)->click();
    EXPECT_EQ(filter, "External File(*.wav)");
    EXPECT_EQ(page->pathEdit(5)->text(), "/old.wav");
    chosen = QStringLiteral("/sounds/ext.wav");
    page->browseButton(5)->click();
    EXPECT_EQ(page->pathEdit(5)->text(), chosen);
    page->applyButton()->click();
    // The old page is gone before the new one is made, so the values checked below can only come
    // from the stored keys.
    page.reset();

    page = NewPage();
    EXPECT_EQ(page->linkVideoType()->currentIndex(), 1);
    EXPECT_TRUE(page->loopPlay()->isChecked());
    EXPECT_FALSE(page->openVideo()->isChecked()) << "not stored";
    EXPECT_EQ(page->pathEdit(2)->text(), "typed by hand, \"quoted\".wav");
    EXPECT_EQ(page->pathEdit(5)->text(), "/sounds/ext.wav");
    EXPECT_TRUE(page->pathEdit(0)->text().isEmpty());
    EXPECT_EQ(userIni().Int(QStringLiteral("AlarmSoundPath/isLoop")), 1);
}

TEST_F(AlarmPromptConfigTest, DefaultChangesNothingAndListenPlaysOnlyAFile)
{
    userIni().SetString(QStringLiteral("AlarmSoundPath/VideoLossPath"), QStringLiteral("/a.wav"));
    // Taken before the page exists, so neither opening the page nor the Default button may write
    // to the file.
    const QByteArray before = UserFile();
    auto page = NewPage();
    page->pathEdit(0)->setText(QStringLiteral("/edited.wav"));
    page->defaultButton()->click();
    EXPECT_EQ(page->pathEdit(0)->text(), "/edited.wav");
    EXPECT_EQ(UserFile(), before);

    page->listenButton(1)->click();
    EXPECT_TRUE(sounds.sounds().isEmpty()) << "an empty field plays nothing";
    // VideoLossPath is the key of row 2, so this row plays the stored path, exactly once. The
    // click on the empty row 1 did not even create a sound.
    page->listenButton(2)->click();
    ASSERT_EQ(sounds.sounds().size(), 1);
    EXPECT_EQ(sounds.sounds().at(0)->path, "/a.wav");
    EXPECT_EQ(sounds.sounds().at(0)->plays, 1);
}
