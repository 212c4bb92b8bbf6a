/*
 * Shows one line of controls per alarm kind, driven by a table that pairs each row's texts with
 * its CMainIni getters and setters. The constructor only builds and connects the widgets;
 * showEvent() fills them from CMainIni, and onApply() writes the switches back. Play and Browse
 * slots pass a row number to playRow() and browseRow(), which work on that row's file edit.
 * Started sounds are owned by m_sounds until a later playback finds them finished. The table, the
 * RowIndex values and the slot arrays in the constructor must keep the same row order.
 */
#include "CAlarmGlobalConfigWidget.h"

#include "core/CGlobalData.h"
#include "core/CMainIni.h"
#include "core/CSoundEffectPlayer.h"
#include "ui/FancyMessageBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>

namespace {

// What sets one row apart from the others. The function pointers let showEvent() and onApply()
// handle the rows in a plain loop, without a case per alarm kind.
struct RowSetting
{
    // Untranslated text; the constructor passes it through tr(). The context given to
    // QT_TRANSLATE_NOOP has to be the class name, or tr() would not find the translation.
    const char *caption;
    const char *enableName;
    const char *soundName;
    const char *fileName;
    const char *playName;
    const char *browseName;
    // File name only; showEvent() puts the sound folder in front of it.
    const char *soundFile;
    bool (*getEnable)();
    void (*setEnable)(bool);
    bool (*getSound)();
    void (*setSound)(bool);
};

// The position in this table is also the grid row on the page and the index into m_rows. A new
// alarm kind needs an entry here, a RowIndex value at the same position, and an entry in both slot
// arrays of the constructor.
const RowSetting kRowSettings[CAlarmGlobalConfigWidget::kRows] = {
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Motion Detect"), "checkBoxEnableMotionDetect",
        "checkBoxEnableMDSound", "lineEditSoundFileMD", "toolButtonPlayMDSound", "toolButtonBrowseMotion", "motion.wav",
        CMainIni::getMotionDetect, CMainIni::setMotionDetect, CMainIni::getSoundMD, CMainIni::setSoundMD },
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Camera Masking"), "checkBoxBlindDetect", "checkBoxBDSound",
        "lineEditSoundFileBD", "toolButtonPlayBDSound", "toolButtonBrowseMasking", "cover.wav",
        CMainIni::getBlindDetect, CMainIni::setBlindDetect, CMainIni::getSoundBD, CMainIni::setSoundBD },
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Video Loss"), "checkBoxEnableVideoLoss", "checkBoxEnableVLSound",
        "lineEditSoundFileVL", "toolButtonPlayVLSound", "toolButtonBrowseVideoLoss", "lost.wav", CMainIni::getVideoLoss,
        CMainIni::setVideoLoss, CMainIni::getSoundVL, CMainIni::setSoundVL },
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "IO Alarm"), "checkBoxEnableIOAlarm", "checkBoxEnableIOASound",
        "lineEditSoundFileIOA", "toolButtonPlayIOASound", "toolButtonBrowseIOAlarm", "outAlarm.wav",
        CMainIni::getIOAlarm, CMainIni::setIOAlarm, CMainIni::getSoundIOAlarm, CMainIni::setSoundIOAlarm },
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Video Analyse"), "checkBoxEnableVideoAnalyse",
        "checkBoxEnableVASound", "lineEditSoundFileVA", "toolButtonPlayVASound", "toolButtonBrowseVAAlarm",
        "analyze.wav", CMainIni::getVAalarm, CMainIni::setVAalarm, CMainIni::getSoundVA, CMainIni::setSoundVA },
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Human Detect"), "checkBoxEnableHumanDetect",
        "checkBoxEnableHumanDetectSound", "lineEditSoundFileHumanDetect", "toolButtonPlayHumanDetectSound",
        "toolButtonBrowseHumanDetect", "humanDetect.wav", CMainIni::getHumanDetect, CMainIni::setHumanDetect,
        CMainIni::getSoundHumanDetect, CMainIni::setSoundHumanDetect },
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Face Detect"), "checkBoxEnableFaceDetect", "checkBoxEnableFDSound",
        "lineEditSoundFileFD", "toolButtonPlayFDSound", "toolButtonBrowseFDAlarm", "facedetect.wav",
        CMainIni::getFaceDetect, CMainIni::setFaceDetect, CMainIni::getSoundFD, CMainIni::setSoundFD },
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Disk Full"), "checkBoxEnableDiskFull", "checkBoxEnableDFSound",
        "lineEditSoundFileDF", "toolButtonPlayDFSound", "toolButtonBrowseDFAlarm", "diskfull.wav",
        CMainIni::getDiskFull, CMainIni::setDiskFull, CMainIni::getSoundDF, CMainIni::setSoundDF },
    { QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Disk Error"), "checkBoxEnableDiskError", "checkBoxEnableDESound",
        "lineEditSoundFileDE", "toolButtonPlayDESound", "toolButtonBrowseDEAlarm", "diskerror.wav",
        CMainIni::getDiskError, CMainIni::setDiskError, CMainIni::getSoundDE, CMainIni::setSoundDE },
};

// Names the positions in kRowSettings: HD is 5, which is the Human Detect entry. Reordering one
// without the other would make a button play or change another row's file.
enum RowIndex { MD, BD, VL, IOA, VA, HD, FD, DF, DE };

} // namespace

// The outer grid has six lines: 0 the alarm rows, 1 a stretch, 2 the record line, 3 the address
// line, 4 the link frame, 5 the Apply button. The alarm switches are not read here but each time
// the page is shown.
CAlarmGlobalConfigWidget::CAlarmGlobalConfigWidget(QWidget *parent)
    : QWidget(parent)
    , m_soundFactory(CSoundEffectPlayer::create)
{
    setObjectName(QStringLiteral("CAlarmGlobalConfigWidget"));
    // Most fixed sizes below are multiplied by the scale and truncated: at 1.5 a file edit of 400
    // x 25 becomes 600 x 37.
    const float s = CMainIni::getScale();

    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    auto *rows = new QGridLayout;
    rows->setObjectName(QStringLiteral("gridLayout"));
    rows->setSpacing(int(15 * s));
    for (int i = 0; i < kRows; ++i) {
        const RowSetting &setting = kRowSettings[i];
        Row &row = m_rows[i];
        row.enable = new QCheckBox(tr(setting.caption), this);
        row.enable->setObjectName(QLatin1String(setting.enableName));
        row.enable->setMinimumWidth(150);
        row.sound = new QCheckBox(tr("Sound"), this);
        row.sound->setObjectName(QLatin1String(setting.soundName));
        row.file = new QLineEdit(this);
        row.file->setObjectName(QLatin1String(setting.fileName));
        // The path changes only through showEvent() and browseRow(), not by typing.
        row.file->setReadOnly(true);
        row.file->setFixedSize(int(400 * s), int(25 * s));
        row.browse = new QToolButton(this);
        row.browse->setText(tr("Browse"));
        // Browse and Play share this object name in each row, so a search by name cannot tell them
        // apart; browseButton() and playButton() can.
        row.browse->setObjectName(QStringLiteral("CommonToolButton"));
        row.browse->setFixedSize(int(80 * s), int(25 * s));
        // An explicit hide() outlasts the showing of the parent, so the button stays hidden when
        // the page appears.
        row.browse->hide();
        row.play = new QToolButton(this);
        row.play->setText(tr("Play"));
        row.play->setObjectName(QStringLiteral("CommonToolButton"));
        row.play->setFixedSize(int(80 * s), int(25 * s));
        rows->addWidget(row.enable, i, 0);
        rows->addWidget(row.sound, i, 1);
        rows->addWidget(row.file, i, 2);
        rows->addWidget(row.browse, i, 3);
        rows->addWidget(row.play, i, 4);
    }
    outer->addLayout(rows, 0, 0);
    // Takes up the spare height, so the alarm rows stay together at the top.
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    // The alarm-record line: kept and written by "Apply", never shown.
    auto *recordLine = new QWidget(this);
    auto *recordLayout = new QHBoxLayout(recordLine);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    m_alarmRecord = new QCheckBox(tr("Alarm occurs, start the video record"), recordLine);
    m_alarmRecord->setObjectName(QStringLiteral("checkBoxAlarmRecord"));
    auto *preLabel = new QLabel(tr("PreRecord:"), recordLine);
    preLabel->setObjectName(QStringLiteral("label"));
    m_preRecord = new QLineEdit(recordLine);
    m_preRecord->setObjectName(QStringLiteral("lineEditPreRecord"));
    // Limits typing to 0 to 10. A validator does not check text set with setText(), so a stored
    // value outside the range is still displayed by showEvent().
    m_preRecord->setValidator(new QIntValidator(0, 10, m_preRecord));
    // Matches the unchecked box beside it. stateChanged fires only on a change, so the starting
    // state has to be set by hand.
    m_preRecord->setEnabled(false);
    auto *secondsLabel = new QLabel(tr("seconds"), recordLine);
    secondsLabel->setObjectName(QStringLiteral("label_2"));
    recordLayout->addWidget(m_alarmRecord);
    recordLayout->addWidget(preLabel);
    recordLayout->addWidget(m_preRecord);
    recordLayout->addWidget(secondsLabel);
    // Hiding the container hides the widgets in it, while their values stay readable for
    // onApply().
    recordLine->hide();
    outer->addWidget(recordLine, 2, 0);

    // Alarm address and ID: nothing fills or reads them.
    auto *addressLine = new QWidget(this);
    auto *addressLayout = new QHBoxLayout(addressLine);
    addressLayout->setContentsMargins(0, 0, 0, 0);
    m_alarmAddressLabel = new QLabel(tr("AlarmAddress:"), addressLine);
    m_alarmAddressLabel->setObjectName(QStringLiteral("label_AlarmAdd"));
    m_alarmAddress = new QLineEdit(addressLine);
    m_alarmAddress->setObjectName(QStringLiteral("lineEditAlarmAddress"));
    m_alarmIdLabel = new QLabel(tr("AlarmID:"), addressLine);
    m_alarmIdLabel->setObjectName(QStringLiteral("label_AlarmID"));
    m_alarmId = new QLineEdit(addressLine);
    m_alarmId->setObjectName(QStringLiteral("lineEditAlarmID"));
    addressLayout->addWidget(m_alarmAddressLabel);
    addressLayout->addWidget(m_alarmAddress);
    addressLayout->addWidget(m_alarmIdLabel);
    addressLayout->addWidget(m_alarmId);
    outer->addWidget(addressLine, 3, 0);

    m_linkFrame = new QFrame(this);
    m_linkFrame->setObjectName(QStringLiteral("LinkFrame"));
    m_linkFrame->setFrameShape(QFrame::StyledPanel);
    m_linkFrame->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_linkFrame, 4, 0);

    auto *applyLine = new QHBoxLayout;
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
    m_apply->setText(tr("Apply"));
    m_apply->setFixedSize(int(80 * s), int(30 * s));
    // The stretch pushes the Apply button to the right edge.
    applyLine->addStretch(1);
    applyLine->addWidget(m_apply);
    outer->addLayout(applyLine, 5, 0);

    using Self = CAlarmGlobalConfigWidget;
    // One slot per row, in RowIndex order, since the loop below connects by row number. The slots
    // take no arguments, so the checked flag of clicked is dropped.
    void (Self::*const plays[kRows])() = { &Self::onPlaySoundMD, &Self::onPlaySoundBD, &Self::onPlaySoundVL,
        &Self::onPlaySoundIOAlarm, &Self::onPlaySoundVA, &Self::onPlaySoundHumanDetect, &Self::onPlaySoundFD,
        &Self::onPlaySoundDF, &Self::onPlaySoundDE };
    // The analysis row's browse button has no slot.
    void (Self::*const browses[kRows])() = { &Self::onBrowseSoundMD, &Self::onBrowseSoundBD, &Self::onBrowseSoundVL,
        &Self::onBrowseSoundIOAlarm, nullptr, &Self::onBrowseSoundHumanDetect, &Self::onBrowseSoundFD,
        &Self::onBrowseSoundDF, &Self::onBrowseSoundDE };
    for (int i = 0; i < kRows; ++i) {
        connect(m_rows[i].play, &QToolButton::clicked, this, plays[i]);
        // A null entry means the row has no browse slot, so there is nothing to connect.
        if (browses[i])
            connect(m_rows[i].browse, &QToolButton::clicked, this, browses[i]);
    }
    connect(m_apply, &QToolButton::clicked, this, &Self::onApply);
    connect(m_alarmRecord, &QCheckBox::stateChanged, this, &Self::onAlarmRecordStateChanged);
}

CAlarmGlobalConfigWidget::~CAlarmGlobalConfigWidget() = default;

// Replaces the source of players for later playbacks; sounds already started stay in m_sounds.
// With an empty factory playRow() starts nothing.
void CAlarmGlobalConfigWidget::setSoundFactory(IAlarmSound::Factory factory)
{
    m_soundFactory = std::move(factory);
}

// The chooser is called with this page and returns a path, empty for no choice. An empty chooser
// brings back the standard file dialog.
void CAlarmGlobalConfigWidget::setFileChooser(FileChooser chooser)
{
    m_fileChooser = std::move(chooser);
}

// Like the four accessors after it, returns null for a row outside 0 to kRows - 1, so callers can
// pass an unchecked number but have to test the result.
QCheckBox *CAlarmGlobalConfigWidget::enableBox(int row) const
{
    return row >= 0 && row < kRows ? m_rows[row].enable : nullptr;
}

QCheckBox *CAlarmGlobalConfigWidget::soundBox(int row) const
{
    return row >= 0 && row < kRows ? m_rows[row].sound : nullptr;
}

QLineEdit *CAlarmGlobalConfigWidget::soundFileEdit(int row) const
{
    return row >= 0 && row < kRows ? m_rows[row].file : nullptr;
}

QToolButton *CAlarmGlobalConfigWidget::playButton(int row) const
{
    return row >= 0 && row < kRows ? m_rows[row].play : nullptr;
}

QToolButton *CAlarmGlobalConfigWidget::browseButton(int row) const
{
    return row >= 0 && row < kRows ? m_rows[row].browse : nullptr;
}

// Counts without removing: finished sounds may still be in the list, because playRow() clears them
// out on its next call. The pointers need no null test, since playRow() does not store a null one.
int CAlarmGlobalConfigWidget::playingSounds() const
{
    return int(std::count_if(m_sounds.begin(), m_sounds.end(),
        [](const std::unique_ptr<IAlarmSound> &sound) { return !sound->isFinished(); }));
}

// Runs on each show, so switches changed without Apply go back to the stored values, and a path
// picked with Browse goes back to the row's default file.
void CAlarmGlobalConfigWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    for (int i = 0; i < kRows; ++i) {
        m_rows[i].enable->setChecked(kRowSettings[i].getEnable());
        m_rows[i].sound->setChecked(kRowSettings[i].getSound());
    }
    // If this changes the box, stateChanged calls onAlarmRecordStateChanged(), which enables or
    // disables the pre-record edit to match.
    m_alarmRecord->setChecked(CMainIni::getAlarmRecord());
    m_preRecord->setText(QString::number(CMainIni::getPreRecordTime()));
    // The link frame and the address and ID widgets are hidden from here on; the lines in the grid
    // remain, so the other lines keep their row numbers.
    m_linkFrame->hide();
    m_alarmId->hide();
    m_alarmAddress->hide();
    m_alarmAddressLabel->hide();
    m_alarmIdLabel->hide();
    // Folder and file name are joined as they are, so the folder has to end with a separator:
    // "sounds/" and "motion.wav" give "sounds/motion.wav".
    const QString folder = CGlobalData::Instance()->getSoundPath();
    for (int i = 0; i < kRows; ++i)
        m_rows[i].file->setText(folder + QLatin1String(kRowSettings[i].soundFile));
}

// Writes both switches of each row, then the record settings. The file paths are not written.
void CAlarmGlobalConfigWidget::onApply()
{
    for (int i = 0; i < kRows; ++i) {
        kRowSettings[i].setEnable(m_rows[i].enable->isChecked());
        kRowSettings[i].setSound(m_rows[i].sound->isChecked());
    }
    CMainIni::setAlarmRecord(m_alarmRecord->isChecked());
    // toInt() gives 0 for an empty or unreadable text, so an empty edit is stored as 0.
    CMainIni::setPreRecordTime(m_preRecord->text().toInt());
    showFancyMessage(tr("Success!"));
}

// Plays whatever path the row's edit shows, so a file picked with Browse can be heard at once. The
// row is used as an index without a check; the slots below pass RowIndex values. Several sounds
// may play at the same time, including the same one twice.
void CAlarmGlobalConfigWidget::playRow(int row)
{
    // Sounds that have ended go; the others play on.
    m_sounds.erase(std::remove_if(m_sounds.begin(), m_sounds.end(),
                       [](const std::unique_ptr<IAlarmSound> &sound) { return sound->isFinished(); }),
        m_sounds.end());
    // Without a factory, or when it returns null, the call ends silently.
    if (!m_soundFactory)
        return;
    std::unique_ptr<IAlarmSound> sound = m_soundFactory(m_rows[row].file->text());
    if (!sound)
        return;
    sound->play();
    // The list takes ownership; left in the local pointer, the player would be destroyed on
    // return, just after play() was called.
    m_sounds.push_back(std::move(sound));
}

// Puts a chosen path into the row's edit, where playRow() reads it. The row is not range-checked.
void CAlarmGlobalConfigWidget::browseRow(int row)
{
    // Gives "Sound File(*.wav)" untranslated; the pattern is kept out of the translated text, so a
    // translation cannot alter it.
    const QString filter = tr("Sound File") + QStringLiteral("(*.wav)");
    const QString chosen = m_fileChooser
        ? m_fileChooser(this)
        : QFileDialog::getOpenFileName(this, tr("Select Sound File"), QString(), filter);
    // A cancelled dialog returns an empty string, and the row then keeps its path.
    if (!chosen.isEmpty())
        m_rows[row].file->setText(chosen);
}

// This and the following play slots only fix the row number. They are separate methods so that the
// constructor can list them in an array by row.
void CAlarmGlobalConfigWidget::onPlaySoundMD()
{
    playRow(MD);
}
void CAlarmGlobalConfigWidget::onPlaySoundVL()
{
    playRow(VL);
}
void CAlarmGlobalConfigWidget::onPlaySoundBD()
{
    playRow(BD);
}
void CAlarmGlobalConfigWidget::onPlaySoundIOAlarm()
{
    playRow(IOA);
}
void CAlarmGlobalConfigWidget::onPlaySoundVA()
{
    playRow(VA);
}
void CAlarmGlobalConfigWidget::onPlaySoundDE()
{
    playRow(DE);
}
void CAlarmGlobalConfigWidget::onPlaySoundDF()
{
    playRow(DF);
}
void CAlarmGlobalConfigWidget::onPlaySoundFD()
{
    playRow(FD);
}
void CAlarmGlobalConfigWidget::onPlaySoundHumanDetect()
{
    playRow(HD);
}
// The browse slots follow the same pattern with browseRow(). Their order here does not matter; the
// array in the constructor decides which button calls which slot.
void CAlarmGlobalConfigWidget::onBrowseSoundMD()
{
    browseRow(MD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundVL()
{
    browseRow(VL);
}
void CAlarmGlobalConfigWidget::onBrowseSoundBD()
{
    browseRow(BD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundIOAlarm()
{
    browseRow(IOA);
}
void CAlarmGlobalConfigWidget::onBrowseSoundDF()
{
    browseRow(DF);
}
void CAlarmGlobalConfigWidget::onBrowseSoundFD()
{
    browseRow(FD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundDE()
{
    browseRow(DE);
}
void CAlarmGlobalConfigWidget::onBrowseSoundHumanDetect()
{
    browseRow(HD);
}

// Runs for clicks and for the setChecked() in showEvent() alike, so the pre-record time can be
// edited only while the box is checked.
void CAlarmGlobalConfigWidget::onAlarmRecordStateChanged(int state)
{
    m_preRecord->setEnabled(state == Qt::Checked);
}
