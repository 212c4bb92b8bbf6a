// The light control dialog: its fresh state, loading and saving a channel
// record, the mode and unit rules, the name and the device clock.
#include "LightingTestSupport.h"

#include "lighting/CLightControlDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCodec>
#include <QTimeEdit>

#include <memory>

namespace {

// Drives the dialog through its widgets and members without showing it. A new dialog for channel
// index 1 is built for each test, after the base fixture has fixed the clock. Tests feed a record
// in through load, change widgets as a user would, call setBtnClicked and then read the result
// back from m_cfg. The mode text and the clock offset are read from members beside that record.
class LightControlDialogTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        dialog = std::make_unique<CLightControlDialog>(1);
    }
    void TearDown() override
    {
        // The dialog has to go first, because the base tear-down clears the clock hook and ends
        // the facade the dialog was built under.
        dialog.reset();
        LightingTest::TearDown();
    }

    // Loads a record as if the controller's clock ran offset seconds ahead of the test clock. The
    // time must be in m_systemTime before initLightSet, which derives m_timeOffset from it: an
    // offset of 300 ends up as 300 there.
    void load(const Tesra_EBM_Cfg &cfg, int offset = 0)
    {
        dialog->m_systemTime = Lighting::now().addSecs(offset);
        dialog->initLightSet(cfg);
    }

    std::unique_ptr<CLightControlDialog> dialog;
};

} // namespace

TEST_F(LightControlDialogTest, AFreshDialogShowsItsDefaults)
{
    // The constructor takes an index from zero and the heading counts from one, so 1 shows CH2 and
    // 3 shows CH4.
    EXPECT_EQ(dialog->label_channelNum->text(), "CH2");
    EXPECT_EQ(CLightControlDialog(3).label_channelNum->text(), "CH4");
    EXPECT_EQ(dialog->lineEdit_A->text(), "100");
    EXPECT_EQ(dialog->lineEdit_B->text(), "75");
    EXPECT_EQ(dialog->lineEdit_C->text(), "50");
    EXPECT_EQ(dialog->lineEdit_D->text(), "20");
    EXPECT_TRUE(dialog->lineEdit_CName->text().isEmpty());
    EXPECT_EQ(dialog->lineEdit_temp->text(), "55");
    EXPECT_EQ(dialog->label_temp->text(), QString::fromUtf8("℃"));
    EXPECT_EQ(dialog->lineEdit_lllumination->text(), "1000");
    EXPECT_EQ(dialog->timeEdit_Open->time(), QTime(18, 0));
    EXPECT_EQ(dialog->timeEdit_Close->time(), QTime(6, 0));
    for (QCheckBox *box :
        { dialog->checkBox_remote, dialog->checkBox_time, dialog->checkBox_temp, dialog->checkBox_lllumination })
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_EQ(dialog->comboBox_temp->count(), 2);
    EXPECT_EQ(dialog->comboBox_tempSet->count(), 4);
    EXPECT_EQ(dialog->comboBox_tempSet->itemText(3), "Adjust the brightness 2");
    EXPECT_EQ(dialog->windowTitle(), "Light Control Config");
    // Construction writes nothing into the record.
    const Tesra_EBM_Cfg zero {};
    // Comparing raw bytes covers the reserved fields as well, which no widget displays.
    EXPECT_EQ(std::memcmp(&dialog->m_cfg, &zero, sizeof zero), 0);
}

TEST_F(LightControlDialogTest, FahrenheitModeLoadsConvertedAndSavesBackInCelsius)
{
    // Mode 21 is 1 + 4 + 16: remote control, temperature control and the Fahrenheit display. The
    // temperature in the record stays in Celsius whatever the unit, so 55 must appear as 55 * 9 /
    // 5 + 32 = 131.
    Tesra_EBM_Cfg cfg = channelRecord(21, 5000, 55);
    // A marker in a byte the dialog has no widget for. It must survive the save, which shows that
    // saving edits the loaded record and does not build a new one.
    cfg.Reserved84[3] = 0x5A;
    cfg.tempModel = 2;
    cfg.illumModel = 3;
    load(cfg);
    EXPECT_TRUE(dialog->checkBox_remote->isChecked());
    EXPECT_FALSE(dialog->checkBox_time->isChecked());
    EXPECT_TRUE(dialog->checkBox_temp->isChecked());
    EXPECT_FALSE(dialog->checkBox_lllumination->isChecked());
    // Loading adds a trailing space that a unit change does not. The save still works because
    // numberOf ignores surrounding blanks.
    EXPECT_EQ(dialog->lineEdit_temp->text(), "131 ");
    EXPECT_EQ(dialog->comboBox_temp->currentText(), "Fahrenheit");
    EXPECT_EQ(dialog->label_temp->text(), "F");
    EXPECT_EQ(dialog->m_fahrenheit, 1);
    EXPECT_EQ(dialog->comboBox_tempSet->currentIndex(), 2);
    EXPECT_EQ(dialog->timeEdit_Open->time(), QTime(6, 5));

    dialog->setBtnClicked();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_cfg.mode, 21);
    // The shown 131 is turned back before it is stored: (131 - 32) * 5 / 9 = 55. Storing the field
    // as shown would raise the protection limit with every save.
    EXPECT_EQ(dialog->m_cfg.protectTemp, 55);
    EXPECT_EQ(dialog->m_cfg.tempModel, 2);
    EXPECT_EQ(dialog->m_cfg.illumModel, 3);
    EXPECT_EQ(dialog->m_cfg.power, 5000);
    EXPECT_EQ(dialog->m_cfg.Reserved84[3], 0x5A);
    EXPECT_EQ(dialog->m_modeText, "RemoteC+ TempC");

    // A Celsius record into the Fahrenheit box: the number as it is.
    load(channelRecord(2, 5000, 40));
    EXPECT_EQ(dialog->comboBox_temp->currentText(), "Celsius");
    EXPECT_EQ(dialog->label_temp->text(), "C");
    EXPECT_EQ(dialog->lineEdit_temp->text(), "40 ");
    EXPECT_TRUE(dialog->checkBox_time->isChecked());
    EXPECT_FALSE(dialog->checkBox_temp->isChecked());
}

TEST_F(LightControlDialogTest, UnitChangesConvertTheField)
{
    // Selecting a unit converts the number already in the field, here the default 55 to 131, and
    // replaces the label's initial degree sign with a plain letter.
    dialog->comboBox_temp->setCurrentIndex(1);
    EXPECT_EQ(dialog->lineEdit_temp->text(), "131");
    EXPECT_EQ(dialog->label_temp->text(), "F");
    dialog->comboBox_temp->setCurrentIndex(0);
    EXPECT_EQ(dialog->lineEdit_temp->text(), "55");
    EXPECT_EQ(dialog->label_temp->text(), "C");
    dialog->comboBox_temp->setCurrentIndex(1);
    // Zero Fahrenheit is -17.8 Celsius. The expected -17 fixes cutting toward zero, where rounding
    // would give -18.
    dialog->lineEdit_temp->setText("0");
    dialog->comboBox_temp->setCurrentIndex(0);
    EXPECT_EQ(dialog->lineEdit_temp->text(), "-17");
}

TEST_F(LightControlDialogTest, ModeBoxRules)
{
    // Mode 6 is 2 + 4, time control with temperature control. Remote and time behave as a pair in
    // which checking one clears the other.
    load(channelRecord(6, 5000));
    EXPECT_TRUE(dialog->checkBox_time->isChecked());
    // click() toggles the box and emits clicked as a user's press does; setChecked would not emit
    // that signal.
    dialog->checkBox_remote->click();
    EXPECT_TRUE(dialog->checkBox_remote->isChecked());
    EXPECT_FALSE(dialog->checkBox_time->isChecked());
    dialog->checkBox_time->click();
    EXPECT_FALSE(dialog->checkBox_remote->isChecked());

    // Temperature and illumination exclude each other; both may be clear.
    EXPECT_TRUE(dialog->checkBox_temp->isChecked());
    dialog->checkBox_lllumination->click();
    EXPECT_TRUE(dialog->checkBox_lllumination->isChecked());
    EXPECT_FALSE(dialog->checkBox_temp->isChecked());
    // Clearing illumination does not bring temperature back, so a record with neither control can
    // be reached from the boxes.
    dialog->checkBox_lllumination->click();
    EXPECT_FALSE(dialog->checkBox_lllumination->isChecked());
    EXPECT_FALSE(dialog->checkBox_temp->isChecked());

    // Set by hand to a value the save could overwrite. With neither box checked only the time bit
    // remains in the mode, and this member must keep its 1.
    dialog->m_illumControl = 1;
    dialog->setBtnClicked();
    EXPECT_EQ(dialog->m_cfg.mode, 2);
    EXPECT_EQ(dialog->m_illumControl, 1) << "unchanged by a save with neither";
    EXPECT_EQ(dialog->m_timeControl, 1);

    dialog->checkBox_temp->click();
    dialog->comboBox_temp->setCurrentIndex(1);
    dialog->setBtnClicked();
    // Time is 2, temperature 4 and the Fahrenheit display 16, so the stored mode is 22.
    EXPECT_EQ(dialog->m_cfg.mode, 2 + 4 + 16);
    EXPECT_EQ(dialog->m_modeText, "TimeC+ TempC");
}

TEST_F(LightControlDialogTest, NameHeadingAndGbkRoundTrip)
{
    dialog->lineEdit_CName->setText("Lamp");
    // The heading follows the edit field at once, without a save, and joins the name to the fixed
    // text with no space between.
    EXPECT_EQ(dialog->label_Set->text(), "Lampparameter settings");

    const QString chinese = QString::fromUtf8("东侧路灯");
    dialog->lineEdit_CName->setText(chinese);
    dialog->setBtnClicked();
    // The record holds the name as zero-terminated GBK bytes; building the QByteArray from the
    // char array stops at that terminator.
    EXPECT_EQ(QByteArray(dialog->m_cfg.name), QTextCodec::codecForName("GBK")->fromUnicode(chinese));
    load(dialog->m_cfg);
    EXPECT_EQ(dialog->lineEdit_CName->text(), chinese);

    // Too long for 31 bytes: cut after the last whole character.
    dialog->lineEdit_CName->setText(QString(16, QChar(0x706F)) + "x");
    dialog->setBtnClicked();
    // Sixteen two-byte characters and an x need 33 bytes. Only 31 are available beside the
    // terminator, and since the 31st would be half a character, 15 characters or 30 bytes remain.
    EXPECT_EQ(std::strlen(dialog->m_cfg.name), 30u);
    EXPECT_EQ(Lighting::decodeName(dialog->m_cfg.name), QString(15, QChar(0x706F)));

    // A record without a name shows the caller's.
    Tesra_EBM_Cfg unnamed = channelRecord(1, 0);
    // Must be set before the load, because the choice between the record's name and this one is
    // made while the record is shown.
    dialog->m_controlName = "2Control bus";
    load(unnamed);
    EXPECT_EQ(dialog->lineEdit_CName->text(), "2Control bus");
}

TEST_F(LightControlDialogTest, AnUntouchedClockKeepsTheOffsetItWasLoadedWith)
{
    // The device clock starts five minutes ahead. If the save compared the untouched field with
    // the later computer time, the minute that passes below would shrink the offset to 240.
    load(channelRecord(1, 0), 300);
    EXPECT_EQ(dialog->m_timeOffset, 300);
    clock = clock.addSecs(60); // the dialog stays open a minute
    dialog->setBtnClicked();
    EXPECT_EQ(dialog->m_timeOffset, 300);

    load(channelRecord(1, 0), 300);
    // An edited clock is measured against the time of the save: two hours ahead gives 7200, and
    // the loaded 300 is dropped.
    dialog->dateTimeEdit_system->setDateTime(clock.addSecs(7200));
    dialog->setBtnClicked();
    EXPECT_EQ(dialog->m_timeOffset, 7200);
}

TEST_F(LightControlDialogTest, NumbersThatAreNotNumbersReadAsZero)
{
    // Blanks around a number are accepted, but the rest must be a number as a whole: "4x" gives 0,
    // not 4.
    EXPECT_EQ(CLightControlDialog::numberOf(" 42 "), 42);
    EXPECT_EQ(CLightControlDialog::numberOf("4x"), 0);
    EXPECT_EQ(CLightControlDialog::numberOf(""), 0);
    load(channelRecord(1, 0));
    // An emptied field is saved as 0 and does not keep the loaded 75, while its neighbour gearA is
    // stored unchanged.
    dialog->lineEdit_B->setText("");
    dialog->setBtnClicked();
    EXPECT_EQ(dialog->m_cfg.gearB, 0);
    EXPECT_EQ(dialog->m_cfg.gearA, 100);
}
