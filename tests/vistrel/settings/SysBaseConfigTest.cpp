// The "Basic Config" tab against the real library.
#include "CSmallDisk.h"
#include "SettingsTestSupport.h"
#include "app/CFuncWidgetManager.h"
#include "core/CAutoCapture.h"
#include "core/CMainIni.h"
#include "core/PasswordCipher.h"
#include "platform/CAutoStart.h"
#include "settings/CSysBaseConfig.h"
#include "settings/CSystemConfigWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

// Fixture for the Basic Config page. A test first writes the stored values it needs, then lets
// ShowPage build the page, which loads them; from there it works the controls by object name,
// calls Apply and reads the ini files, the library or the toast to see what came of it.
class SysBaseConfigTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // Two translations exist before any page is built, because the page fills its language
        // list on construction. Tests that need another list add or remove files before building
        // theirs.
        writeFile(QStringLiteral("translations/English.qm"), "qm");
        writeFile(QStringLiteral("translations/SimpChinese.qm"), "qm");
        SettingsTest::SetUp();
    }
    void TearDown() override
    {
        // The page goes first, while the capture singleton, the library and the application folder
        // it works with still exist.
        page.reset();
        CAutoCapture::UnInstance();
        SettingsTest::TearDown();
    }

    void ShowPage()
    {
        // Built on the first call and not in SetUp, so that a test can still change ini values and
        // translation files beforehand. Later calls reuse the same page; a test that wants a new
        // one resets the pointer first.
        if (!page)
            page = std::make_unique<CSysBaseConfig>();
        page->resize(900, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    // Showing the page again makes it reload its controls from what is stored, which is how tests
    // check a round trip. The object stays the same, so signal spies and control pointers remain
    // valid. ShowPage must have run before.
    void Reshow()
    {
        page->hide();
        page->show();
    }

    // The name must match the object name set in the page. A missing control is reported by name
    // through EXPECT, since ASSERT cannot be used in a function that returns a value, and the
    // result is then null.
    template <typename T> T *child(const char *name) const
    {
        T *found = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QCheckBox *box(const char *name) const { return child<QCheckBox>(name); }
    QComboBox *combo(const char *name) const { return child<QComboBox>(name); }

    // Runs the slot directly, so everything it writes is done on return. A test that expects a
    // question must arm AnswerBox before this call.
    void Apply() { page->onApply(); }

    std::unique_ptr<CSysBaseConfig> page;
};

// Collects the data behind the items rather than their visible text; for languages the data is the
// name that goes into the settings.
QStringList ItemData(QComboBox *combo)
{
    QStringList data;
    for (int i = 0; i < combo->count(); ++i)
        data.append(combo->itemData(i).toString());
    return data;
}

} // namespace

TEST_F(SysBaseConfigTest, OddStoredRetentionAndAlarmEntriesShowAndApplyTheFirstItem)
{
    CIniFile user = userIni();
    // Neither 45 nor 50000 is among the offered values, so both lists fall back to their first
    // item, and Apply then stores that item: 45 becomes 30 and 50000 becomes 30000.
    user.SetInt(QStringLiteral("System/LogSavingdays"), 45);
    user.SetInt(QStringLiteral("System/MaxAlarmInfoNum"), 50000);
    ShowPage();
    EXPECT_EQ(combo("comboBoxLogRetentionTime")->currentText(), "30days");
    EXPECT_EQ(combo("comboBoxAlarmInfoNum")->currentText(), "30000");

    QSignalSpy capture(page.get(), &CSysBaseConfig::sig_autoCapture);
    // A marker text in the toast, so that "Success!" further down can only come from this Apply.
    showFancyMessage(QStringLiteral("-"));
    Apply();
    // The page writes through its own ini object; this one keeps the values it knew until it is
    // reloaded.
    user.Reload();
    EXPECT_EQ(user.Int(QStringLiteral("System/LogSavingdays")), 30);
    EXPECT_EQ(user.Int(QStringLiteral("System/MaxAlarmInfoNum")), 30000);
    EXPECT_EQ(store->savingDays(), 30) << "handed to the log database";
    EXPECT_EQ(capture.count(), 1) << "every Apply restarts automatic capture";

    // Nothing that needs a restart changed: "Success!", the four keys untouched.
    EXPECT_EQ(ToastText(), "Success!");
    const CIniFile app = appIni();
    EXPECT_EQ(app.String(QStringLiteral("Local/language")), "English");
    for (const char *key : { "AlarmGlobal/showAlarmTips", "GUI/ZoomMultiple", "GUI/CustomZoom", "Process/ExitCode" })
        EXPECT_FALSE(app.Contains(QLatin1String(key))) << key;

    // 60 and 90 days round-trip.
    combo("comboBoxLogRetentionTime")->setCurrentIndex(2);
    Apply();
    Reshow();
    EXPECT_EQ(combo("comboBoxLogRetentionTime")->currentText(), "90days");
    EXPECT_EQ(capture.count(), 2);
}

TEST_F(SysBaseConfigTest, LanguagesAreTheTranslationFilesWithoutTheToolkitsOwn)
{
    writeFile(QStringLiteral("translations/English_Qt.qm"), "qm");
    writeFile(QStringLiteral("translations/qt_zh_CN.qm"), "qm");
    writeFile(QStringLiteral("translations/Readme.txt"), "text");
    ShowPage();
    QStringList languages = ItemData(combo("comboBoxLanguage"));
    // The order of the files in the folder is not under test here, so the list is sorted before
    // comparing.
    languages.sort();
    EXPECT_EQ(languages, QStringList({ "English", "SimpChinese" }));
    EXPECT_EQ(combo("comboBoxLanguage")->currentData().toString(), "English");

    // A stored language without a file shows what is in effect: English.
    combo("comboBoxLanguage")->setCurrentIndex(combo("comboBoxLanguage")->findData("SimpChinese"));
    // The list was just moved to SimpChinese, so finding English after the reshow proves that the
    // page reloaded and did not merely keep its selection.
    CMainIni::setLanguage(QStringLiteral("Russian"));
    Reshow();
    EXPECT_EQ(combo("comboBoxLanguage")->currentData().toString(), "English");
    page.reset();

    // Without English.qm, "English" comes last.
    QFile::remove(home.FilePath(QStringLiteral("translations/English.qm")));
    // Never shown: the list is already filled by the constructor. It is compared unsorted because
    // here the order matters.
    page = std::make_unique<CSysBaseConfig>();
    EXPECT_EQ(ItemData(combo("comboBoxLanguage")), QStringList({ "SimpChinese", "English" }));
}

TEST_F(SysBaseConfigTest, CheckBoxesFollowEachOther)
{
    ShowPage();
    QCheckBox *autoStart = box("checkBoxAutoStartApp");
    QCheckBox *remember = box("checkBoxRememberPassword");
    QCheckBox *autoLogin = box("checkBoxAutoLogin");
    QCheckBox *connect = box("checkBoxAutoConnect");
    QCheckBox *resume = box("checkBoxResumeLastPreviewStatus");

    // One click and the state of all five boxes after it. The rows build on each other, so moving
    // or inserting one changes what the following rows must expect.
    struct Step
    {
        QCheckBox *box;
        bool check;
        bool autoStart, remember, autoLogin, connect, resume;
    };
    connect->setChecked(false);
    // Checking auto start pulls in remember and auto login. Unchecking auto login drops auto start
    // but keeps remember, while unchecking remember drops both others. Resume pulls in auto
    // connect, and losing auto connect clears resume. Every row really changes its box, since
    // setChecked signals nothing when the state is already the wanted one.
    const Step steps[] = {
        { autoStart, true, true, true, true, false, false },
        { autoLogin, false, false, true, false, false, false },
        { autoStart, true, true, true, true, false, false },
        { remember, false, false, false, false, false, false },
        { resume, true, false, false, false, true, true },
        { connect, false, false, false, false, false, false },
    };
    int n = 0;
    for (const Step &step : steps) {
        step.box->setChecked(step.check);
        EXPECT_EQ(autoStart->isChecked(), step.autoStart) << n;
        EXPECT_EQ(remember->isChecked(), step.remember) << n;
        EXPECT_EQ(autoLogin->isChecked(), step.autoLogin) << n;
        EXPECT_EQ(connect->isChecked(), step.connect) << n;
        EXPECT_EQ(resume->isChecked(), step.resume) << n;
        ++n;
    }
    box("checkBoxAutoCapture")->setChecked(true);
    EXPECT_TRUE(child<QWidget>("lineEditAutoCapture")->isEnabled());
    box("checkBoxAutoCapture")->setChecked(false);
    EXPECT_FALSE(child<QWidget>("lineEditAutoCapture")->isEnabled());
    box("checkBoxCustomZoom")->setChecked(true);
    EXPECT_TRUE(combo("comboBoxCustomZoom")->isEnabled());
    box("checkBoxCustomZoom")->setChecked(false);
    EXPECT_FALSE(combo("comboBoxCustomZoom")->isEnabled());
}

TEST_F(SysBaseConfigTest, ARestartSettingAsksAndOnlyYesRequestsTheRestart)
{
    userIni().SetBool(QStringLiteral("Monitor/ResumePreview"), true);
    ShowPage();
    EXPECT_FALSE(box("checkBoxResumeLastPreviewStatus")->isChecked())
        << "loaded, then cleared by \"Auto Connect Device\" loading unchecked";
    box("checkBoxResumeLastPreviewStatus")->setChecked(true);
    // 1 clicks the second button, -1 presses Escape; both must count as a refusal.
    for (int answer : { 1, -1 }) {
        // The value is stored even when the restart is refused, so each round has to flip it
        // again; a fixed value would be no change the second time and no question would come.
        box("checkBoxShowAlarmTips")->setChecked(!CMainIni::getShowAlarmTips());
        showFancyMessage(QStringLiteral("-"));
        QString question;
        AnswerBox(answer, &question);
        Apply();
        EXPECT_EQ(question, "Do you want to restart this application immediately?");
        EXPECT_EQ(ToastText(), "-") << "no toast after " << answer;
        EXPECT_FALSE(appIni().Contains(QStringLiteral("Process/ExitCode")));
    }
    EXPECT_TRUE(appIni().Contains(QStringLiteral("AlarmGlobal/showAlarmTips"))) << "written before the question";

    box("checkBoxShowAlarmTips")->setChecked(!CMainIni::getShowAlarmTips());
    AnswerBox(0);
    Apply();
    // Neither refusal left this key behind, so its presence is the restart request itself.
    EXPECT_EQ(appIni().Int(QStringLiteral("Process/ExitCode")), -2);
    EXPECT_TRUE(QFile::exists(userFolder + QStringLiteral("/preview.xml"))) << "the layout is kept when resuming";
    EXPECT_TRUE(page->isVisible()) << "the program keeps running";
}

// Under the C locale the stored language is "C", which has no translation:
// the interface is English, and an Apply with nothing changed neither
// switches the language to the first listed one nor asks for a restart.
TEST_F(SysBaseConfigTest, ApplyWithNothingChangedKeepsALanguageWithoutTranslation)
{
    QFile::remove(home.FilePath(QStringLiteral("translations/English.qm")));
    CMainIni::setLanguage(QStringLiteral("C"));
    ShowPage();
    // The first item must differ from the English shown, otherwise an Apply that fell back to the
    // first item would go unnoticed.
    ASSERT_EQ(combo("comboBoxLanguage")->itemData(0).toString(), "SimpChinese");
    EXPECT_EQ(combo("comboBoxLanguage")->currentData().toString(), "English");

    QString question;
    // Armed although no box is expected: should one appear, it is answered and its text recorded
    // instead of blocking the test. Unused, it stays armed for the second Apply.
    AnswerBox(1, &question);
    Apply();
    ASSERT_TRUE(question.isEmpty()) << question.toStdString();
    EXPECT_EQ(ToastText(), "Success!");
    EXPECT_EQ(CMainIni::getLanguage(), "C");
    EXPECT_EQ(appIni().String(QStringLiteral("Local/language")), "C");
    EXPECT_FALSE(appIni().Contains(QStringLiteral("Process/ExitCode")));

    // Choosing another language still asks (the answer armed above: "No").
    combo("comboBoxLanguage")->setCurrentIndex(0);
    Apply();
    EXPECT_EQ(question, "Do you want to restart this application immediately?");
    // Answering "No" only declines the restart; the new language is stored all the same.
    EXPECT_EQ(CMainIni::getLanguage(), "SimpChinese");
}

TEST_F(SysBaseConfigTest, DefaultWritesItsFourKeysAtOnceAndResetsTheForm)
{
    CIniFile user = userIni();
    // All four stored values differ from the defaults, so each check below sees a real change,
    // such as fluency going from 6 to 4.
    user.SetInt(QStringLiteral("System/LogSavingdays"), 90);
    user.SetInt(QStringLiteral("System/MaxAlarmInfoNum"), 90000);
    CMainIni::setFluencyLevel(6);
    CMainIni::setAutoSyncSystemTime(false);
    ShowPage();
    page->onSettingDefault();
    user.Reload();
    EXPECT_EQ(user.Int(QStringLiteral("System/LogSavingdays")), 30);
    EXPECT_EQ(user.Int(QStringLiteral("System/MaxAlarmInfoNum")), 30000);
    EXPECT_EQ(CMainIni::getFluencyLevel(), 4);
    EXPECT_TRUE(CMainIni::getAutoSyncSystemTime());
    EXPECT_EQ(store->savingDays(), 30);
    EXPECT_EQ(child<QLineEdit>("lineEditPicturePath")->text(), userFolder + "/pictures");
    EXPECT_EQ(child<QLineEdit>("lineEditDownloadPath")->text(), userFolder + "/downloads");
    EXPECT_EQ(child<QLineEdit>("lineEditLogPath")->text(), userFolder + "/log");
    // English was loaded from the ini file, so SimpChinese here is the work of the reset.
    EXPECT_EQ(combo("comboBoxLanguage")->currentData().toString(), "SimpChinese");
    EXPECT_FALSE(box("checkBoxShowWizard")->isChecked());
    EXPECT_TRUE(box("checkBoxCloseAllTourVideo")->isChecked());
    EXPECT_FALSE(appIni().Contains(QStringLiteral("GUI/showwizard"))) << "the rest waits for Apply";
}

TEST_F(SysBaseConfigTest, ADownloadFolderOfMoreThan170CharactersIsRefused)
{
    ShowPage();
    QString chosen;
    // The chooser captures the variable by reference, so each new value of chosen is what the next
    // call picks; no dialog opens.
    page->setFolderChooser([&chosen](QWidget *, const QString &) { return chosen; });
    QLineEdit *edit = child<QLineEdit>("lineEditDownloadPath");
    // The slash and 169 letters make exactly 170 characters, the longest accepted path. The letter
    // appended below makes 171, which is refused and leaves the field as it was.
    chosen = QStringLiteral("/") + QString(169, QLatin1Char('d'));
    page->onOpenDownloadFilePath();
    EXPECT_EQ(edit->text(), chosen);
    const QString kept = chosen;
    chosen += QLatin1Char('e');
    page->onOpenDownloadFilePath();
    EXPECT_EQ(edit->text(), kept);
    EXPECT_EQ(ToastText(), "Download path is too long, please reset the download path");
    chosen.clear();
    page->onOpenDownloadFilePath();
    EXPECT_EQ(edit->text(), kept) << "cancelled";

    Apply();
    EXPECT_EQ(facade->getDownloadPath(), kept);
}

TEST_F(SysBaseConfigTest, AutostartEntryIsWrittenRecognisedAndRemoved)
{
    const QString name = QCoreApplication::applicationName();
    // SettingsTest has pointed XDG_CONFIG_HOME into the test folder, which keeps the entry away
    // from the real user's autostart folder.
    const QString entry = CAutoStart::entryPath(name);
    ShowPage();
    EXPECT_FALSE(box("checkBoxAutoStartApp")->isChecked());
    box("checkBoxAutoStartApp")->setChecked(true);
    Apply();
    ASSERT_TRUE(QFile::exists(entry));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\""));
    file.close();
    Reshow();
    EXPECT_TRUE(box("checkBoxAutoStartApp")->isChecked());

    // Another installation's entry is not ours, and Apply unchecked removes it.
    ASSERT_TRUE(CAutoStart::enable(name, QStringLiteral("/opt/other/Vistrel")));
    Reshow();
    EXPECT_FALSE(box("checkBoxAutoStartApp")->isChecked());
    Apply();
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(SysBaseConfigTest, RememberedPasswordIsStoredEncipheredAndEmptiedWhenNoLongerRemembered)
{
    ShowPage();
    box("checkBoxRememberPassword")->setChecked(true);
    Apply();
    CIniFile app = appIni();
    EXPECT_EQ(app.String(QStringLiteral("Login/username")), "admin");
    // The fallback of -1 keeps a missing key from passing as the expected 0.
    EXPECT_EQ(app.Int(QStringLiteral("Login/type"), -1), 0);
    QString plain;
    // Starts as true so that the false expected below must have been set by decipherSecret.
    bool oldForm = true;
    ASSERT_TRUE(decipherSecret(app.String(QStringLiteral("Login/password")), &plain, &oldForm));
    EXPECT_FALSE(oldForm);
    EXPECT_EQ(plain, "quast");

    box("checkBoxRememberPassword")->setChecked(false);
    Apply();
    app.Reload();
    EXPECT_TRUE(app.String(QStringLiteral("Login/password")).isEmpty());
    EXPECT_EQ(app.String(QStringLiteral("Login/username")), "admin");
    // The fallback is true, so only a stored false passes.
    EXPECT_FALSE(app.Bool(QStringLiteral("Login/savepassword"), true));
}

TEST_F(SysBaseConfigTest, TheSystemPageIsOneTabAndTheFactoryKeepsIt)
{
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    QWidget *first = factory->getPage(11);
    auto *system = qobject_cast<CSystemConfigWidget *>(first);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(factory->getPage(11), first);
    EXPECT_EQ(system->tabWidget()->count(), 1);
    EXPECT_EQ(system->tabWidget()->tabText(0), "Basic Config");
    EXPECT_EQ(system->basicConfig()->objectName(), "BasicConfig");
    // first and system are the same object, so this one delete covers both; it comes before the
    // factory is dropped.
    delete first;
    CFuncWidgetManager::UnInstance();
}

// The application folder's disk full: Apply says the settings were not saved.
TEST_F(SysBaseConfigTest, SettingsAFullDiskRefusesAreToldAsNotSaved)
{
    ShowPage();
    // Mounted only after the page has loaded its values. As a local object it is destroyed when
    // the body ends, also on a skip, and so before TearDown runs.
    CSmallDisk disk(home.Path(), "1m");
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    ASSERT_TRUE(disk.Fill());
    // toggle changes the box whatever state was loaded, so Apply has a new value to write.
    box("checkBoxResumeLastPreviewStatus")->toggle();
    Apply();
    EXPECT_EQ(ToastText(),
        "The settings were not saved: The settings file cannot be written (is its disk full?): see "
        "the error log");
}
