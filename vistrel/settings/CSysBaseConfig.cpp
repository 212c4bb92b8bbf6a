/*
 * Loads the program's general settings into a scrolling form and writes them back when the user
 * applies them. The constructor builds and fills the form, and each show event reads the stored
 * values again, so edits that were not applied are lost. Applying writes in stages, then compares
 * language, alarm tips and zoom with what is stored; a change there leads to restart(), which asks
 * the user and records the open pages. Some check boxes imply others, and their slots keep them
 * consistent whether the user or the code changes a box.
 */
#include "CSysBaseConfig.h"

#include "core/CAutoCapture.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/ILogStore.h"
#include "core/IPageHost.h"
#include "core/LoggedInUserFolder.h"
#include "core/PasswordCipher.h"
#include "core/RecordText.h"
#include "platform/CAppFolder.h"
#include "platform/CAutoStart.h"
#include "platform/CIniFile.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The place in this table is the fluency level minus one, so level 1 is the first text and level 4
// is "Middle". fillLists counts on exactly seven entries. The context has to be the class name,
// because that is where the class's tr() looks the texts up.
const char *const kFluencyTexts[] = {
    QT_TRANSLATE_NOOP("CSysBaseConfig", "Most Fluency"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "More Fluency"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "Fluency"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "Middle"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "Real Time"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "More Real Time"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "Most Real Time"),
};

// Language names the translation files can give display names.
const char *const kLanguageNames[] = {
    QT_TRANSLATE_NOOP("CSysBaseConfig", "SimpChinese"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "Russian"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "TradChinese"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "Portugues(Br)"),
};

// Qt reports a box's state as an int with three possible values; a partly checked box counts as
// unchecked here.
bool isChecked(int state)
{
    return state == Qt::Checked;
}

// Works on its own copy of the path, so the caller's string stays as it was: "a\b" gives "a/b".
QString forwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Both the check for automatic start in loadSettings and its activation in onApply take the
// program path from here, so they speak of the same program.
QString applicationProgram()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

CSysBaseConfig::CSysBaseConfig(QWidget *parent)
    : QWidget(parent)
    , m_chooseFolder([](QWidget *dialogParent, const QString &start) {
        // The default chooser is Qt's folder dialog, which returns an empty string when the user
        // cancels. Keeping it in a function object lets setFolderChooser put another one in its
        // place without a change to the slots.
        return QFileDialog::getExistingDirectory(dialogParent, CSysBaseConfig::tr("Open Directory"), start,
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    })
{
    // The table exists for the translation tools, which collect its texts. fillLists looks the
    // names up at run time by the file names it finds; this line keeps the compiler from warning
    // about an unused table.
    Q_UNUSED(kLanguageNames);
    // fillLists adds items to combo boxes that buildForm creates, so the two calls cannot change
    // places.
    buildForm();
    fillLists();
    connect(this, &CSysBaseConfig::sig_autoCapture, CAutoCapture::Instance(), &CAutoCapture::onAutoCapture);
}

// Takes over the function that chooseFolder calls. An empty function is allowed: chooseFolder then
// returns an empty string, and the slots keep the path they have.
void CSysBaseConfig::setFolderChooser(FolderChooser chooser)
{
    m_chooseFolder = std::move(chooser);
}

// Creates the widgets, including the ones that stay hidden, lays them out in a scroll area and
// connects them at the end. No stored setting is put into a widget here; loadSettings does that at
// each showing.
void CSysBaseConfig::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scrollArea);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it and its children.
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollArea->setWidget(contents);
    auto *vbox = new QVBoxLayout(contents);
    vbox->setContentsMargins(11, 11, 11, 11);
    vbox->setSpacing(6);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    vbox->addLayout(grid);

    // These small builders give each widget its object name and its place under contents. The text
    // is passed as a plain literal and translated when the label is made.
    auto label = [contents](const char *name, const char *text) {
        auto *l = new QLabel(tr(text), contents);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [contents](const char *name) {
        auto *c = new QComboBox(contents);
        c->setObjectName(QLatin1String(name));
        c->setFixedSize(scaledPixels(140), scaledPixels(25));
        return c;
    };
    auto check = [contents](const char *name, const char *text) {
        auto *c = new QCheckBox(tr(text), contents);
        c->setObjectName(QLatin1String(name));
        c->setFixedHeight(scaledPixels(25));
        return c;
    };
    auto spin = [contents](const char *name) {
        auto *s = new QSpinBox(contents);
        s->setObjectName(QLatin1String(name));
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // The minimum of 30 seconds matches the lower limit that onApply tests. setValue clamps
        // too, so a stored interval of 10 appears as 30.
        s->setRange(30, 6000);
        s->setFixedSize(scaledPixels(80), scaledPixels(25));
        return s;
    };
    // Puts one or two widgets at the left and lets the stretch take the rest, so a field of fixed
    // size does not drift in a wide column.
    auto row = [](QWidget *a, QWidget *b = nullptr) {
        auto *box = new QHBoxLayout;
        box->addWidget(a);
        if (b)
            box->addWidget(b);
        box->addStretch();
        return box;
    };

    // r is the next free grid row. A label uses r and its field uses r++, so both share a row and
    // the next pair starts below. The increment has to stay with the last widget of a row.
    int r = 0;
    comboBoxLogRetentionTime = combo("comboBoxLogRetentionTime");
    grid->addWidget(label("labelLogRetentionTime", "Log Saved Time"), r, 0);
    grid->addLayout(row(comboBoxLogRetentionTime), r++, 1);
    comboBoxAlarmInfoNum = combo("comboBoxAlarmInfoNum");
    grid->addWidget(label("labelAlarmInfoNum", "Alarm infomation number"), r, 0);
    grid->addLayout(row(comboBoxAlarmInfoNum), r++, 1);
    comboBoxLanguage = combo("comboBoxLanguage");
    grid->addWidget(label("label_2", "Language"), r, 0);
    grid->addLayout(row(comboBoxLanguage), r++, 1);
    comboBoxFluencyLevel = combo("comboBoxFluencyLevel");
    grid->addWidget(label("labelFluencyLevel", "Fluency Level"), r, 0);
    grid->addLayout(row(comboBoxFluencyLevel), r++, 1);
    comboBoxRecordFormat = combo("comboBoxRecordFormat");
    grid->addWidget(label("labelRecordFormat", "Record Format(H264)"), r, 0);
    grid->addLayout(row(comboBoxRecordFormat), r++, 1);
    comboBoxPlaybackDownFormat = combo("comboBoxPlaybackDownFormat");
    grid->addWidget(label("PlayBackDownType", "Playback Download Format"), r, 0);
    grid->addLayout(row(comboBoxPlaybackDownFormat), r++, 1);

    // Hidden: the discard interval of alarm messages.
    QLabel *labelDiscard = label("labelDiscard", "Discard interval");
    // A spin box in spite of its name. It is hidden below, yet loadSettings fills it and onApply
    // stores its value, so it has to exist.
    lineEditDiscardAlarmInfo = spin("lineEditDiscardAlarmInfo");
    QLabel *labelDiscardTime = label("labelDiscardAlarmInfoTime", "second");
    labelDiscardTime->setFixedSize(scaledPixels(80), scaledPixels(25));
    grid->addWidget(labelDiscard, r, 0);
    grid->addLayout(row(lineEditDiscardAlarmInfo, labelDiscardTime), r++, 1);
    labelDiscard->hide();
    lineEditDiscardAlarmInfo->hide();
    labelDiscardTime->hide();

    checkBoxCustomZoom = check("checkBoxCustomZoom", "Custom zoom");
    comboBoxCustomZoom = combo("comboBoxCustomZoom");
    grid->addWidget(checkBoxCustomZoom, r, 0);
    grid->addLayout(row(comboBoxCustomZoom), r++, 1);
    checkBoxAutoCapture = check("checkBoxAutoCapture", "Auto capture");
    lineEditAutoCapture = spin("lineEditAutoCapture");
    grid->addWidget(checkBoxAutoCapture, r, 0);
    grid->addLayout(row(lineEditAutoCapture, label("labelCaptureTime", "second")), r++, 1);

    checkBoxBitRate = check("checkBoxBitRate", "Show Frame And BitRate");
    checkBoxAutoConnect = check("checkBoxAutoConnect", "Auto Connect Device");
    checkBoxStartRealplay = check("checkBoxStartRealplay", "Auto Start Realplay");
    checkBoxAutoLogin = check("checkBoxAutoLogin", "Auto login");
    checkBoxRememberPassword = check("checkBoxRememberPassword", "Remember login password");
    checkBoxAutoStartApp = check("checkBoxAutoStartApp", "Auto start application");
    checkBoxAutoSelectStream = check("checkBoxAutoSelectStream", "Auto Switching between Sub Stream and Main Stream");
    checkBoxShowAlarmTips = check("checkBoxShowAlarmTips", "Show Alarm Tips");
    checkBoxForbidChange = check("checkBoxForbidChange", "Forbid change the window mode");
    checkBoxCloseAllTourVideo = check("checkBoxCloseAllTourVideo", "Close all videos after the tour stops");
    checkBoxResumeLastPreviewStatus = check("checkBoxResumeLastPreviewStatus", "Resume the last preview status");
    checkBoxAutoSyncSystemTime = check("checkBoxAutoSyncSystemTime", "Auto Synchronised the System Time");
    for (QCheckBox *box : { checkBoxBitRate, checkBoxAutoConnect, checkBoxStartRealplay, checkBoxAutoLogin,
             checkBoxRememberPassword, checkBoxAutoStartApp }) {
        grid->addWidget(box, r++, 0);
    }
    grid->addWidget(checkBoxAutoSelectStream, r++, 0, 1, 2);
    grid->addWidget(checkBoxShowAlarmTips, r++, 0);
    grid->addWidget(checkBoxForbidChange, r++, 0);
    grid->addWidget(checkBoxCloseAllTourVideo, r++, 0, 1, 2);
    grid->addWidget(checkBoxResumeLastPreviewStatus, r++, 0);
    grid->addWidget(checkBoxAutoSyncSystemTime, r++, 0);
    checkBoxShowWizard = new QCheckBox(tr("Show Start Up Wizard"), contents);
    checkBoxShowWizard->setObjectName(QStringLiteral("checkBoxShowWizard"));
    checkBoxShowWizard->setFixedHeight(scaledPixels(25));
    toolButtonShowWizard = new QToolButton(contents);
    toolButtonShowWizard->setObjectName(QStringLiteral("toolButtonShowWizard"));
    toolButtonShowWizard->setText(tr("Show Wizard"));
    toolButtonShowWizard->setFixedSize(scaledPixels(120), scaledPixels(25));
    grid->addLayout(row(checkBoxShowWizard, toolButtonShowWizard), r++, 0, 1, 2);

    // The folders: label, read-only edit, "Browse".
    auto *folders = new QGridLayout;
    folders->setSpacing(10);
    int f = 0;
    // Builds one folder row and returns its label and edit, while the button comes back through
    // buttonOut. The label is returned because two of the rows are hidden at the end of buildForm.
    // f counts rows as r does and moves on with the button, the last widget of the row.
    auto folder = [&](const char *labelName, const char *text, const char *editName, const char *buttonName,
                      QToolButton **buttonOut) {
        auto *edit = new QLineEdit(contents);
        edit->setObjectName(QLatin1String(editName));
        // A path changes through the folder chooser, through loading or through the defaults, but
        // not by typing.
        edit->setReadOnly(true);
        edit->setFixedSize(scaledPixels(400), scaledPixels(25));
        auto *button = new QToolButton(contents);
        button->setObjectName(QLatin1String(buttonName));
        button->setText(tr("Browse"));
        button->setFixedSize(scaledPixels(80), scaledPixels(25));
        QLabel *l = label(labelName, text);
        folders->addWidget(l, f, 0);
        folders->addWidget(edit, f, 1);
        folders->addWidget(button, f++, 2);
        *buttonOut = button;
        return std::make_pair(l, edit);
    };
    QToolButton *browsePicture = nullptr;
    QToolButton *browseDownload = nullptr;
    QToolButton *browseLog = nullptr;
    QToolButton *browseAlarmRecord = nullptr;
    QToolButton *browsePlate = nullptr;
    lineEditPicturePath
        = folder("label_3", "Picture Path", "lineEditPicturePath", "toolButtonBrowse", &browsePicture).second;
    lineEditPicturePath->setContextMenuPolicy(Qt::NoContextMenu);
    lineEditDownloadPath = folder(
        "labelDownloadPath", "Download Path", "lineEditDownloadPath", "toolButtonDownloadBrowse", &browseDownload)
                               .second;
    lineEditLogPath = folder("label", "Log Export Path", "lineEditLogPath", "toolButtonLogPath", &browseLog).second;
    const auto alarmRecordRow = folder(
        "label_4", "Alarm Record Path", "lineEditAlarmRecordPath", "toolButtonAlarmRecordBrowse", &browseAlarmRecord);
    lineEditAlarmRecordPath = alarmRecordRow.second;
    const auto plateRow = folder("labelPlatePicturePath", "Plate Picture Path", "lineEditPlatePicturePath",
        "toolButtonPlateBrowse", &browsePlate);
    lineEditPlatePicturePath = plateRow.second;
    grid->addLayout(folders, r++, 0, 1, 2);

    // Built and hidden: upload address, automatic upload, IP correction range.
    auto *upload = new QHBoxLayout;
    QLabel *labelIp = label("labelIpAddress", "Upload IpAdd");
    auto *editIp = new QLineEdit(contents);
    editIp->setObjectName(QStringLiteral("lineEditIpAdress"));
    QLabel *labelPort = label("labelPort", "Upload Port");
    auto *editPort = new QLineEdit(contents);
    editPort->setObjectName(QStringLiteral("lineEditPort"));
    // A widget hidden explicitly stays hidden when its parent is shown, so these do not appear
    // together with the page.
    for (QWidget *w : std::initializer_list<QWidget *> { labelIp, editIp, labelPort, editPort }) {
        upload->addWidget(w);
        w->hide();
    }
    grid->addLayout(upload, r++, 0, 1, 2);
    auto *checkAutoUpload = new QCheckBox(tr("Auto Upload Alarm"), contents);
    checkAutoUpload->setObjectName(QStringLiteral("checkAutoUpload"));
    checkAutoUpload->hide();
    grid->addWidget(checkAutoUpload, r++, 0);
    QLabel *labelStartIp = label("labelAutoModfiyIpStart", "AutoModfiyIpStart");
    lineEditStartIp = new QLineEdit(contents);
    lineEditStartIp->setObjectName(QStringLiteral("lineEditStartIp"));
    lineEditStartIp->setMaximumWidth(90);
    grid->addWidget(labelStartIp, r, 0);
    grid->addWidget(lineEditStartIp, r++, 1);
    QLabel *labelEndIp = label("labelAutoModfiyIpEnd", "AutoModfiyIpEnd");
    lineEditEndIp = new QLineEdit(contents);
    lineEditEndIp->setObjectName(QStringLiteral("lineEditEndIp"));
    lineEditEndIp->setMaximumWidth(90);
    grid->addWidget(labelEndIp, r, 0);
    grid->addWidget(lineEditEndIp, r++, 1);
    vbox->addStretch();

    toolButtonApply = new QToolButton(contents);
    toolButtonApply->setText(tr("Apply"));
    toolButtonApply->setFixedSize(scaledPixels(80), scaledPixels(30));
    toolButtonDefault = new QToolButton(contents);
    toolButtonDefault->setText(tr("Default"));
    toolButtonDefault->setFixedSize(scaledPixels(80), scaledPixels(30));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(toolButtonApply);
    buttons->addWidget(toolButtonDefault);
    buttons->addStretch();
    vbox->addLayout(buttons);

    // This replaces the names that the folder rows gave to four of these buttons. A search for
    // "toolButtonBrowse" by object name finds nothing afterwards.
    for (QToolButton *button :
        { toolButtonApply, toolButtonDefault, browsePicture, browseLog, browseDownload, browseAlarmRecord })
        button->setObjectName(QStringLiteral("CommonToolButton"));

    connect(toolButtonApply, &QToolButton::clicked, this, &CSysBaseConfig::onApply);
    connect(toolButtonDefault, &QToolButton::clicked, this, &CSysBaseConfig::onSettingDefault);
    connect(browsePicture, &QToolButton::clicked, this, &CSysBaseConfig::onOpenFilePath);
    connect(browseDownload, &QToolButton::clicked, this, &CSysBaseConfig::onOpenDownloadFilePath);
    connect(browseLog, &QToolButton::clicked, this, &CSysBaseConfig::onOpenLogFilePath);
    connect(browseAlarmRecord, &QToolButton::clicked, this, &CSysBaseConfig::onAlarmRecordFilePath);
    // stateChanged is also emitted when code changes a box, so the rules in these slots take
    // effect during loadSettings and onSettingDefault too. It is not emitted when the state stays
    // the same, which is why slots that set each other's boxes come to an end.
    connect(checkBoxRememberPassword, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckRememberPswStateChanged);
    connect(checkBoxAutoLogin, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckAutoLoginStateChanged);
    connect(checkBoxAutoConnect, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckAutoConnectStateChanged);
    connect(checkBoxResumeLastPreviewStatus, &QCheckBox::stateChanged, this,
        &CSysBaseConfig::onCheckResumeLastPreviewStatusStateChanged);
    connect(checkBoxAutoStartApp, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckAutoStartAppStateChanged);
    connect(checkBoxAutoCapture, &QCheckBox::stateChanged, this, &CSysBaseConfig::onAutoCaptureStateChanged);
    connect(checkBoxCustomZoom, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCustomZoomStateChanged);

    toolButtonShowWizard->hide();
    // The wizard box is offered for login type 0. For other types it is hidden, but it is still
    // loaded and saved with the rest.
    if (CMainIni::getLoginInfo().loginType != 0)
        checkBoxShowWizard->hide();
    // Hiding does not take a setting out of use: the two address fields, the window mode box, the
    // alarm record path and the realplay box are still filled by loadSettings and stored by
    // onApply.
    for (QWidget *w : std::initializer_list<QWidget *> { labelStartIp, lineEditStartIp, labelEndIp, lineEditEndIp,
             checkBoxForbidChange, alarmRecordRow.first, alarmRecordRow.second, browseAlarmRecord, plateRow.first,
             plateRow.second, browsePlate, checkBoxStartRealplay })
        w->hide();
}

void CSysBaseConfig::fillLists()
{
    // loadSettings and onApply translate between places in these two lists and the numbers 30, 60,
    // 90 and 30000, 60000, 90000. A new or moved entry has to be followed in both methods.
    comboBoxLogRetentionTime->addItems({ tr("30days"), tr("60days"), tr("90days") });
    comboBoxAlarmInfoNum->addItems({ QStringLiteral("30000"), QStringLiteral("60000"), QStringLiteral("90000") });
    for (int level = 1; level <= 7; ++level)
        comboBoxFluencyLevel->addItem(tr(kFluencyTexts[level - 1]), level);
    // In the two format lists the item data equals the place in the list. Loading and saving use
    // the place, so reordering the items would change what a stored number means.
    comboBoxPlaybackDownFormat->addItem(QStringLiteral("H265X"), 0);
    comboBoxPlaybackDownFormat->addItem(QStringLiteral("AVI"), 1);
    comboBoxRecordFormat->addItem(QStringLiteral("AVI"), 0);
    comboBoxRecordFormat->addItem(QStringLiteral("H264"), 1);

    // The languages: base names of the translation files, without the
    // toolkit's own ("_Qt", "qt_").
    bool hasEnglish = false;
    const QDir folder(CAppFolder::FilePath(QStringLiteral("translations")));
    for (const QString &file : folder.entryList(QDir::Files, QDir::Unsorted)) {
        // "Russian.qm" passes and gives the base name "Russian", while "qt_ru.qm" and
        // "Russian_Qt.qm" are skipped, as are files without ".qm" in their name.
        if (file.contains(QLatin1String("_Qt")) || file.contains(QLatin1String("qt_"), Qt::CaseInsensitive)
            || !file.contains(QLatin1String(".qm")))
            continue;
        QString base = file;
        base.remove(QLatin1String(".qm"));
        // The translated name is shown and the plain base name is kept as item data. The data is
        // what gets stored, so the setting does not depend on the language the list was shown in.
        comboBoxLanguage->addItem(tr(base.toUtf8().constData()), base);
        hasEnglish = hasEnglish || base == QLatin1String("English");
    }
    // English needs no translation file, as the source texts serve for it. Having it in the list
    // in every case lets languageInEffect fall back to an entry that exists.
    if (!hasEnglish)
        comboBoxLanguage->addItem(QStringLiteral("English"), QStringLiteral("English"));

    // The place in this list is the stored zoom setting: 0 for 100% up to 4 for 200%.
    comboBoxCustomZoom->addItems({ QStringLiteral("100%(1440*900)"), QStringLiteral("125%(1920*1080)"),
        QStringLiteral("150%(2160*1440)"), QStringLiteral("175%(2560*1600)"), QStringLiteral("200%(3840*2160)") });
}

QString CSysBaseConfig::languageInEffect() const
{
    // The interface runs in the stored language when the list has its
    // translation, and untranslated (English) otherwise.
    const QString stored = CMainIni::getLanguage();
    return comboBoxLanguage->findData(stored) >= 0 ? stored : QStringLiteral("English");
}

void CSysBaseConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadSettings();
}

// The order of the check boxes matters, because their slots are active. Automatic start comes
// first and, when on, ticks password and login. The stored values loaded later then have the last
// word: if automatic login is stored as off, unticking it clears automatic start again, so the
// form does not show a combination that its own rules forbid.
void CSysBaseConfig::loadSettings()
{
    comboBoxLanguage->setCurrentIndex(comboBoxLanguage->findData(languageInEffect()));

    const CIniFile user(loggedInUserConfigPath());
    const int days = user.Int(QStringLiteral("System/LogSavingdays"), 0);
    // Whatever is not 60 or 90, a missing entry included, selects the first item, 30 days.
    comboBoxLogRetentionTime->setCurrentIndex(days == 60 ? 1 : days == 90 ? 2 : 0);
    const int entries = CMainIni::getMaxAlarmInfoNum();
    comboBoxAlarmInfoNum->setCurrentIndex(entries == 60000 ? 1 : entries == 90000 ? 2 : 0);
    const int fluency = comboBoxFluencyLevel->findData(CMainIni::getFluencyLevel());
    // A stored level outside the list leaves the selection as it is instead of clearing it.
    if (fluency >= 0)
        comboBoxFluencyLevel->setCurrentIndex(fluency);
    comboBoxPlaybackDownFormat->setCurrentIndex(CMainIni::getPlaybackDownFormat());
    comboBoxRecordFormat->setCurrentIndex(CMainIni::getRecordFormat());

    checkBoxAutoStartApp->setChecked(CAutoStart::isEnabled(QCoreApplication::applicationName(), applicationProgram()));

    CGlobalLogic *facade = CGlobalLogic::Instance();
    lineEditPicturePath->setText(facade->getCapturePath());
    lineEditDownloadPath->setText(facade->getDownloadPath());
    lineEditAlarmRecordPath->setText(facade->getAlarmRecordPath());

    checkBoxAutoSelectStream->setChecked(user.Bool(QStringLiteral("Monitor/AutoStream"), false));
    // When this is on, its slot ticks the connect box as well. Should the connect setting be
    // stored as off, loading it further down clears this box again.
    checkBoxResumeLastPreviewStatus->setChecked(user.Bool(QStringLiteral("Monitor/ResumePreview"), false));

    checkBoxShowWizard->setChecked(CMainIni::getShowWizard());
    checkBoxAutoLogin->setChecked(CMainIni::getAutoLogin());
    checkBoxShowAlarmTips->setChecked(CMainIni::getShowAlarmTips());
    checkBoxStartRealplay->setChecked(CMainIni::getAutoRealPlay());
    checkBoxAutoConnect->setChecked(CMainIni::getAutoConnectDevice());
    checkBoxRememberPassword->setChecked(CMainIni::getSavePassword());
    checkBoxCustomZoom->setChecked(CMainIni::getCustomZoom());
    comboBoxCustomZoom->setCurrentIndex(CMainIni::getZoomMultiple());
    // Set directly, because the slot that does the same runs on a change of state and not when the
    // box already had the loaded value.
    comboBoxCustomZoom->setEnabled(checkBoxCustomZoom->isChecked());
    checkBoxAutoCapture->setChecked(CMainIni::getAutoCapture());
    lineEditAutoCapture->setEnabled(checkBoxAutoCapture->isChecked());
    lineEditAutoCapture->setValue(CMainIni::getAutoCaptureTime());
    lineEditDiscardAlarmInfo->setValue(CMainIni::getDiscardAlarmInfoTime());
    checkBoxForbidChange->setChecked(CMainIni::getForbidChange());
    checkBoxCloseAllTourVideo->setChecked(CMainIni::getCloseAllTourVideo());
    checkBoxBitRate->setChecked(CMainIni::getShowBitRate());
    checkBoxAutoSyncSystemTime->setChecked(CMainIni::getAutoSyncSystemTime());

    lineEditStartIp->setText(QString::number(CMainIni::getModifyIpStart()));
    lineEditEndIp->setText(QString::number(CMainIni::getModifyIpEnd()));
    lineEditLogPath->setText(CMainIni::getLogExportPath());
}

// Stores the form step by step. There are two early returns for intervals below 30, and a third
// when something was not saved; what was written before a return stays written. Language, alarm
// tips and zoom are left to the end, since their old values are needed to decide about a restart.
void CSysBaseConfig::onApply()
{
    Tesra_UserInfo user;
    // The name, password and account type are read from this record much later, so it starts out
    // as zeros and not as undefined memory.
    std::memset(&user, 0, sizeof user);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    facade->getLoginedUser(&user);
    const QString userConfig = loggedInUserConfigPath();

    const bool customZoom = checkBoxCustomZoom->isChecked();
    const int zoom = comboBoxCustomZoom->currentIndex();
    const bool autoCapture = checkBoxAutoCapture->isChecked();
    const int captureTime = lineEditAutoCapture->value();
    const int discardTime = lineEditDiscardAlarmInfo->value();

    CMainIni::setShowBitRate(checkBoxBitRate->isChecked());
    CMainIni::setForbidChange(checkBoxForbidChange->isChecked());
    CMainIni::setCloseAllTourVideo(checkBoxCloseAllTourVideo->isChecked());
    CMainIni::setModifyIpStart(lineEditStartIp->text().toInt());
    CMainIni::setModifyIpEnd(lineEditEndIp->text().toInt());

    if (captureTime < 30) {
        showFancyMessage(tr("Auto capture time interval must be more than 30 seconds"));
        return;
    }
    CMainIni::setAutoCapture(autoCapture);
    CMainIni::setAutoCaptureTime(captureTime);
    // Passes the new state and interval to CAutoCapture at once, so this setting does not wait for
    // a restart.
    Q_EMIT sig_autoCapture(autoCapture, captureTime);

    if (discardTime < 30) {
        showFancyMessage(tr("Diascard alarm message time interval must be more than 30 seconds"));
        return;
    }
    CMainIni::setDiscardAlarmInfoTime(discardTime);

    // Whatever a file did not take makes the Apply tell so, never "Success!".
    const quint64 failedBefore = CIniFile::FailedWrites();
    bool saved = true;
    CIniFile userIni(userConfig);
    const bool autoStream = checkBoxAutoSelectStream->isChecked();
    // The write stands before "&& saved" on purpose. With the operands swapped, an earlier failure
    // would make the expression stop early and skip this write.
    if (!userConfig.isEmpty())
        saved = userIni.SetBool(QStringLiteral("Monitor/AutoStream"), autoStream) && saved;

    const int dayItem = comboBoxLogRetentionTime->currentIndex();
    // The reverse of the choice in loadSettings. A list without a selection reports -1 and ends in
    // 30, like the first item.
    const int days = dayItem == 1 ? 60 : dayItem == 2 ? 90 : 30;
    if (!userConfig.isEmpty())
        saved = userIni.SetInt(QStringLiteral("System/LogSavingdays"), days) && saved;
    // The store may be absent. Holding the shared pointer in the condition keeps the store alive
    // for the call.
    if (const std::shared_ptr<ILogStore> logs = facade->logStore())
        logs->setLogSavingDays(days);

    const int entryItem = comboBoxAlarmInfoNum->currentIndex();
    CMainIni::setMaxAlarmInfoNum(entryItem == 1 ? 60000 : entryItem == 2 ? 90000 : 30000);

    const int level = comboBoxFluencyLevel->currentData().toInt();
    // The comparison needs the old level, so it stands before setFluencyLevel of CMainIni. After
    // that call the two would be equal, and the facade would not be told of a change.
    if (level != CMainIni::getFluencyLevel())
        facade->setFluencyLevel(level);
    CMainIni::setFluencyLevel(level);
    CMainIni::setPlaybackDownFormat(comboBoxPlaybackDownFormat->currentIndex());
    CMainIni::setRecordFormat(comboBoxRecordFormat->currentIndex());
    CMainIni::setAutoSyncSystemTime(checkBoxAutoSyncSystemTime->isChecked());

    if (!userConfig.isEmpty())
        saved = userIni.SetBool(QStringLiteral("Monitor/ResumePreview"), checkBoxResumeLastPreviewStatus->isChecked())
            && saved;

    const QString appName = QCoreApplication::applicationName();
    if (checkBoxAutoStartApp->isChecked())
        CAutoStart::enable(appName, applicationProgram());
    else
        CAutoStart::disable(appName);

    // The three calls are made while the array is built, so a failure of one does not keep the
    // others from running. The loop then looks for the one result that means a path was not saved.
    const int pathSaves[] = { facade->setCapturePath(forwardSlashes(lineEditPicturePath->text())),
        facade->setDownloadPath(forwardSlashes(lineEditDownloadPath->text())),
        facade->setAlarmRecordPath(forwardSlashes(lineEditAlarmRecordPath->text())) };
    for (const int result : pathSaves)
        saved = result != TESRA_CLIENT_ERROR_NOT_SAVED && saved;
    CMainIni::setLogExportPath(lineEditLogPath->text());

    CMainIni::setShowWizard(checkBoxShowWizard->isChecked());
    CMainIni::setAutoLogin(checkBoxAutoLogin->isChecked());
    CMainIni::setSavePassword(checkBoxRememberPassword->isChecked());
    // The form has no password field. The password comes from the logged-in user's record and is
    // enciphered before it goes to setLoginInfo. RecordText::text gets the size of the field
    // because both fields are fixed arrays.
    if (checkBoxRememberPassword->isChecked()) {
        QString enciphered;
        encipherSecret(RecordText::text(user.Password, sizeof user.Password), &enciphered);
        CMainIni::setLoginInfo(RecordText::text(user.Name, sizeof user.Name), enciphered, user.AccountType);
    } else {
        // A password that is no longer to be remembered does not stay stored.
        const LoginInfo remembered = CMainIni::getLoginInfo();
        // The user name and login type are kept, and just the password is emptied. When none was
        // stored there is nothing to write.
        if (!remembered.password.isEmpty())
            CMainIni::setLoginInfo(remembered.userName, QString(), remembered.loginType);
    }
    CMainIni::setAutoRealPlay(checkBoxStartRealplay->isChecked());
    CMainIni::setAutoConnectDevice(checkBoxAutoConnect->isChecked());

    // Only a change counts: the stored name of a language without a
    // translation (the C locale's "C") is English on the screen.
    const bool restartNeeded = comboBoxLanguage->currentData().toString() != languageInEffect()
        || checkBoxShowAlarmTips->isChecked() != CMainIni::getShowAlarmTips() || zoom != CMainIni::getZoomMultiple()
        || customZoom != CMainIni::getCustomZoom();
    // The program's settings are written key by key as they are set.
    saved = CIniFile::FailedWrites() == failedBefore && saved;
    if (!saved) {
        showFancyMessage(
            tr("The settings were not saved: %1").arg(CGlobalLogic::errorText(TESRA_CLIENT_ERROR_NOT_SAVED)));
        return;
    }
    if (!restartNeeded) {
        showFancyMessage(tr("Success!"));
        return;
    }
    CMainIni::setLanguage(comboBoxLanguage->currentData().toString());
    CMainIni::setShowAlarmTips(checkBoxShowAlarmTips->isChecked());
    CMainIni::setZoomMultiple(zoom);
    CMainIni::setCustomZoom(customZoom);
    restart(userConfig);
}

// Asks the user and, on "Yes", records what is open. With another answer it returns without
// recording anything; the settings themselves were stored by onApply before the call.
void CSysBaseConfig::restart(const QString &userConfig)
{
    const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
        tr("Do you want to restart this application immediately?"), tr("Yes"), tr("No"));
    if (answer != 0)
        return;
    CGlobalData *data = CGlobalData::Instance();
    IPageHost *factory = IPageHost::Peek();
    // Notes for the pages 0 to 3 whether they are open, and the window mode of those that are.
    // Without a page host they are noted as closed.
    for (int index = 0; index < 4; ++index) {
        const bool open = factory && factory->isPageOpen(index);
        data->setPageOpen(index, open);
        if (open)
            data->setPageWndCount(index, factory->realPlayWindowMode(index));
    }
    // The preview goes into the folder that holds the user's config.ini. The flag is read from the
    // file, where onApply has just written it, and not from the check box.
    if (!userConfig.isEmpty() && CIniFile(userConfig).Bool(QStringLiteral("Monitor/ResumePreview"), false))
        data->savePreview(QFileInfo(userConfig).absolutePath());
    // Written last, when the page states and the preview have been recorded. This method does not
    // end the program itself.
    CIniFile(CMainIni::appConfigPath()).SetInt(QStringLiteral("Process/ExitCode"), -2);
}

// Puts the defaults into the form, and most of them take effect with the next Apply. Some are
// stored at once: the days logs are kept, the number of alarm entries, the fluency level and the
// time synchronisation. Leaving the page without an Apply therefore does not take those back.
void CSysBaseConfig::onSettingDefault()
{
    const QString folder = loggedInUserFolder();
    comboBoxLogRetentionTime->setCurrentIndex(0);
    comboBoxAlarmInfoNum->setCurrentIndex(0);
    if (!folder.isEmpty()) {
        CIniFile user(folder + QStringLiteral("/config.ini"));
        user.SetInt(QStringLiteral("System/LogSavingdays"), 30);
        // The number is read from the item chosen a few lines above, so it is 30000, the first
        // entry of the list.
        user.SetInt(QStringLiteral("System/MaxAlarmInfoNum"), comboBoxAlarmInfoNum->currentText().toInt());
    }
    if (const std::shared_ptr<ILogStore> logs = CGlobalLogic::Instance()->logStore())
        logs->setLogSavingDays(30);

    lineEditPicturePath->setText(folder + QStringLiteral("/pictures"));
    lineEditDownloadPath->setText(folder + QStringLiteral("/downloads"));
    lineEditAlarmRecordPath->setText(folder + QStringLiteral("/AlarmRecord"));

    // Searches by displayed text, hence the tr(): the list holds translated names. If no such
    // entry exists, the first language in the list is chosen.
    const int chinese = comboBoxLanguage->findText(tr("SimpChinese"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    comboBoxLanguage->setCurrentIndex(chinese >= 0 ? chinese : 0);

    checkBoxCustomZoom->setChecked(false);
    // The zoom step goes back to the stored value and not to a fixed one. It has no use while
    // custom zoom is off, so the list is disabled.
    comboBoxCustomZoom->setCurrentIndex(CMainIni::getZoomMultiple());
    comboBoxCustomZoom->setEnabled(false);

    checkBoxAutoCapture->setChecked(false);
    checkBoxBitRate->setChecked(false);
    checkBoxForbidChange->setChecked(false);
    // The slots run for these changes too, but they do not work against them: unticking a box can
    // only untick others that are to be clear here anyway, and ticking automatic connection
    // changes no other box.
    checkBoxAutoStartApp->setChecked(false);
    checkBoxCloseAllTourVideo->setChecked(true);
    checkBoxResumeLastPreviewStatus->setChecked(false);
    checkBoxAutoSelectStream->setChecked(false);
    checkBoxAutoConnect->setChecked(true);
    checkBoxStartRealplay->setChecked(false);
    checkBoxShowAlarmTips->setChecked(true);
    checkBoxShowWizard->setChecked(false);
    checkBoxAutoLogin->setChecked(false);
    checkBoxRememberPassword->setChecked(false);

    lineEditAutoCapture->setValue(60);
    lineEditDiscardAlarmInfo->setValue(60);
    lineEditStartIp->setText(QStringLiteral("101"));
    lineEditEndIp->setText(QStringLiteral("255"));

    // Looks the entry up by its level, not its place: level 4 is the fourth item, index 3.
    comboBoxFluencyLevel->setCurrentIndex(comboBoxFluencyLevel->findData(4));
    comboBoxPlaybackDownFormat->setCurrentIndex(0);
    comboBoxRecordFormat->setCurrentIndex(0);
    // As in onApply, the facade is told of a real change, and the comparison comes before the new
    // level is stored.
    if (CMainIni::getFluencyLevel() != 4)
        CGlobalLogic::Instance()->setFluencyLevel(4);
    CMainIni::setFluencyLevel(4);

    checkBoxAutoSyncSystemTime->setChecked(true);
    CMainIni::setAutoSyncSystemTime(true);
    lineEditLogPath->setText(folder + QStringLiteral("/log"));
}

// Opens the chooser at the folder now in the edit, or at /home when the edit is empty. An empty
// result means that nothing was chosen, and the calling slots then leave the edit as it is.
QString CSysBaseConfig::chooseFolder(QLineEdit *edit)
{
    const QString start = edit->text().isEmpty() ? QStringLiteral("/home") : edit->text();
    return m_chooseFolder ? m_chooseFolder(this, start) : QString();
}

void CSysBaseConfig::onOpenFilePath()
{
    // The choice changes the edit and nothing else; onApply stores it. The log and alarm record
    // slots work the same way.
    const QString chosen = chooseFolder(lineEditPicturePath);
    if (!chosen.isEmpty())
        lineEditPicturePath->setText(chosen);
}

void CSysBaseConfig::onOpenDownloadFilePath()
{
    const QString chosen = chooseFolder(lineEditDownloadPath);
    if (chosen.isEmpty())
        return;
    // Checked before the edit is touched, so a refused choice leaves the old path in place. The
    // length counts QString's 16-bit units, and a path of exactly the limit is accepted.
    if (chosen.size() > kMaxDownloadPathLength) {
        showFancyMessage(tr("Download path is too long, please reset the download path"));
        return;
    }
    lineEditDownloadPath->setText(chosen);
}

void CSysBaseConfig::onOpenLogFilePath()
{
    const QString chosen = chooseFolder(lineEditLogPath);
    if (!chosen.isEmpty())
        lineEditLogPath->setText(chosen);
}

void CSysBaseConfig::onAlarmRecordFilePath()
{
    const QString chosen = chooseFolder(lineEditAlarmRecordPath);
    if (!chosen.isEmpty())
        lineEditAlarmRecordPath->setText(chosen);
}

// Together with the next slot and onCheckAutoStartAppStateChanged this keeps one rule: automatic
// start needs automatic login and a remembered password. Dropping the password clears the other
// two; ticking it again does not bring them back.
void CSysBaseConfig::onCheckRememberPswStateChanged(int state)
{
    if (!isChecked(state)) {
        checkBoxAutoStartApp->setChecked(false);
        checkBoxAutoLogin->setChecked(false);
    }
}

void CSysBaseConfig::onCheckAutoLoginStateChanged(int state)
{
    // Automatic start depends on automatic login, so it goes too. The remembered password is of
    // use without it and stays.
    if (!isChecked(state))
        checkBoxAutoStartApp->setChecked(false);
}

// Half of a pair with the next slot: resuming the last preview needs automatic connection.
// Unticking the connection clears the resume box here, and ticking the resume box sets the
// connection there.
void CSysBaseConfig::onCheckAutoConnectStateChanged(int state)
{
    if (!isChecked(state))
        checkBoxResumeLastPreviewStatus->setChecked(false);
}

void CSysBaseConfig::onCheckResumeLastPreviewStatusStateChanged(int state)
{
    // Ticking the connection calls the slot above with a checked state, in which it does nothing,
    // so the two do not call each other in a circle.
    if (isChecked(state))
        checkBoxAutoConnect->setChecked(true);
}

// Ticks what automatic start depends on. Unticking leaves the password and login boxes alone, as
// they are valid settings without it.
void CSysBaseConfig::onCheckAutoStartAppStateChanged(int state)
{
    if (isChecked(state)) {
        checkBoxRememberPassword->setChecked(true);
        checkBoxAutoLogin->setChecked(true);
    }
}

void CSysBaseConfig::onAutoCaptureStateChanged(int state)
{
    // Disabling keeps the number in the field. onApply stores the interval whether or not capture
    // is on, so it is still there when capture is turned on again.
    lineEditAutoCapture->setEnabled(isChecked(state));
}

void CSysBaseConfig::onCustomZoomStateChanged(int state)
{
    // The chosen step stays selected while the list is disabled, and onApply still compares it
    // with the stored one.
    comboBoxCustomZoom->setEnabled(isChecked(state));
}
