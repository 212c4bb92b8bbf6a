/*
 * Edits the alarm sound settings kept in the logged-in user's config file. The constructor reads
 * the file once into the widgets, and only onApply writes back, so a path that was typed or
 * browsed is lost unless it is applied. One row number from 0 to 5 ties everything together: it
 * indexes kRowTexts, the path fields, both button arrays and the slot tables, and each slot hands
 * it to browse or listen. Listening uses the text now in the field, whether or not it has been
 * applied.
 */
#include "CAlarmPromptConfig.h"

#include "core/CSoundEffectPlayer.h"
#include "core/LoggedInUserFolder.h"
#include "platform/CIniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The label and filter are only marked for translation in the table and go through tr when used;
// the key is the entry's fixed name in the config file and must not be translated.
struct RowText
{
    const char *label;
    const char *key;
    const char *filter;
};

// The order sets the rows on the page and must match the numbers the slots pass to browse and
// listen. Moving an entry alone would make a button act on another alarm's path.
const RowText kRowTexts[CAlarmPromptConfig::kRows] = {
    { QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Camera Masking:"), "AlarmSoundPath/CameraMaskingPath",
        QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Camera Masking File") },
    { QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Motion Detect:"), "AlarmSoundPath/MotionDetectPath",
        QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Motion Detect File") },
    { QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Video Loss:"), "AlarmSoundPath/VideoLossPath",
        QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Video Loss File") },
    { QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Full:"), "AlarmSoundPath/DiskFullPath",
        QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Full File") },
    { QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Error:"), "AlarmSoundPath/DiskErrorPath",
        QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Error File") },
    { QT_TRANSLATE_NOOP("CAlarmPromptConfig", "External:"), "AlarmSoundPath/ExternalPath",
        QT_TRANSLATE_NOOP("CAlarmPromptConfig", "External File") },
};

QWidget *spacer(QWidget *parent, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    auto *w = new QWidget(parent);
    w->setSizePolicy(horizontal, vertical);
    return w;
}

} // namespace

// The file dialog and the sound player are held as replaceable functions, with the real ones as
// defaults. The settings are read here only, so a later change to the file does not show on a page
// that already exists.
CAlarmPromptConfig::CAlarmPromptConfig(QWidget *parent)
    : QWidget(parent)
    , m_chooseFile([](QWidget *dialogParent, const QString &filter) {
        return QFileDialog::getOpenFileName(dialogParent, CAlarmPromptConfig::tr("Open File"), QString(), filter);
    })
    , m_soundFactory(&CSoundEffectPlayer::create)
{
    const CIniFile settings(loggedInUserConfigPath());
    auto *grid = new QGridLayout(this);

    auto *linkLabel = new QLabel(tr("Link video type:"), this);
    linkLabel->setFixedSize(150, 25);
    grid->addWidget(linkLabel, 0, 0);
    m_linkVideoType = new QComboBox(this);
    m_linkVideoType->setFixedSize(100, 35);
    m_linkVideoType->addItems({ tr("Main Stream"), tr("Sub Stream") });
    // The items must be added before this check, because count() is the upper limit. With two
    // items, a stored 0 or 1 is kept, while 2 or -1 falls back to 0, the main stream.
    const int linkType = settings.Int(QStringLiteral("AlarmSoundPath/AlarmLinkVideoType"), 0);
    m_linkVideoType->setCurrentIndex(linkType >= 0 && linkType < m_linkVideoType->count() ? linkType : 0);
    grid->addWidget(m_linkVideoType, 0, 1);
    grid->addWidget(spacer(this, QSizePolicy::Expanding, QSizePolicy::Preferred), 0, 2, 1, 3);

    auto *gap = new QWidget(this);
    gap->setFixedSize(150, 25);
    grid->addWidget(gap, 1, 0);
    m_openVideo = new QCheckBox(tr("Open Video"), this);
    grid->addWidget(m_openVideo, 1, 1);
    m_loopPlay = new QCheckBox(tr("Loop Play"), this);
    // Any number but 0 ticks the box; onApply writes back just 1 or 0.
    m_loopPlay->setChecked(settings.Int(QStringLiteral("AlarmSoundPath/isLoop"), 0) != 0);
    grid->addWidget(m_loopPlay, 1, 2);
    grid->addWidget(spacer(this, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 3, 1, 3);

    // Grid rows 0 and 1 are taken by the stream choice and the check boxes, so alarm row 0 lands
    // in grid row 2 and row 5 in grid row 7. The stretching rows 8 and 9 and the buttons in row 10
    // follow, and another alarm row would have to move them.
    for (int row = 0; row < kRows; ++row) {
        auto *label = new QLabel(tr(kRowTexts[row].label), this);
        label->setFixedSize(150, 25);
        grid->addWidget(label, row + 2, 0);
        m_paths[row] = new QLineEdit(this);
        m_paths[row]->setText(settings.String(QLatin1String(kRowTexts[row].key)));
        grid->addWidget(m_paths[row], row + 2, 1, 1, 2);
        m_browse[row] = new QPushButton(tr("Browse"), this);
        m_browse[row]->setFixedSize(80, 35);
        grid->addWidget(m_browse[row], row + 2, 3);
        m_listen[row] = new QToolButton(this);
        m_listen[row]->setText(tr("Listen"));
        m_listen[row]->setFixedSize(80, 35);
        grid->addWidget(m_listen[row], row + 2, 4);
    }
    grid->addWidget(spacer(this, QSizePolicy::Expanding, QSizePolicy::Expanding), 8, 0, 1, 3);
    grid->addWidget(spacer(this, QSizePolicy::Expanding, QSizePolicy::Expanding), 9, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(spacer(this, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_apply = new QToolButton(this);
    m_apply->setText(tr("Apply"));
    m_default = new QToolButton(this);
    m_default->setText(tr("Default"));
    for (QToolButton *button : { m_apply, m_default }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(80, 35);
        buttons->addWidget(button);
    }
    buttons->addWidget(spacer(this, QSizePolicy::Expanding, QSizePolicy::Preferred));
    grid->addLayout(buttons, 10, 0, 1, 4);

    using Slot = void (CAlarmPromptConfig::*)();
    // Entry n of each table must be the slot that passes n on, since the loop below connects the
    // buttons by position.
    const Slot browseSlots[kRows]
        = { &CAlarmPromptConfig::onOpenCameraMaskingFilePath, &CAlarmPromptConfig::onOpenMotionDetectFilePath,
              &CAlarmPromptConfig::onOpenVideoLossFilePath, &CAlarmPromptConfig::onOpenDiskFullFilePath,
              &CAlarmPromptConfig::onOpenDiskErrorFilePath, &CAlarmPromptConfig::onOpenExternalFilePath };
    const Slot listenSlots[kRows]
        = { &CAlarmPromptConfig::onListenSoundCameraMasking, &CAlarmPromptConfig::onListenSoundMotionDetect,
              &CAlarmPromptConfig::onListenSoundVideoLoss, &CAlarmPromptConfig::onListenSoundDiskFull,
              &CAlarmPromptConfig::onListenSoundDiskError, &CAlarmPromptConfig::onListenSoundExternal };
    for (int row = 0; row < kRows; ++row) {
        connect(m_browse[row], &QPushButton::clicked, this, browseSlots[row]);
        connect(m_listen[row], &QToolButton::clicked, this, listenSlots[row]);
    }
    connect(m_apply, &QToolButton::clicked, this, &CAlarmPromptConfig::onApply);
    connect(m_default, &QToolButton::clicked, this, &CAlarmPromptConfig::onsettingDefault);
}

CAlarmPromptConfig::~CAlarmPromptConfig() = default;

// An empty chooser is allowed: browse then acts as if the dialog had been cancelled.
void CAlarmPromptConfig::setFileChooser(FileChooser chooser)
{
    m_chooseFile = std::move(chooser);
}

// An empty factory is allowed and makes listen return without a sound. A new factory serves the
// next listen; a sound already playing is not touched.
void CAlarmPromptConfig::setSoundFactory(IAlarmSound::Factory factory)
{
    m_soundFactory = std::move(factory);
}

// The filter joins the translated name and the pattern, so row 1 gives "Motion Detect
// File(*.wav)", and the dialog takes the pattern from the parentheses. A cancelled dialog returns
// an empty text, and the field then keeps its old path.
void CAlarmPromptConfig::browse(int row)
{
    const QString filter = tr(kRowTexts[row].filter) + QStringLiteral("(*.wav)");
    const QString chosen = m_chooseFile ? m_chooseFile(this, filter) : QString();
    if (!chosen.isEmpty())
        m_paths[row]->setText(chosen);
}

// One sound is kept for the whole page, so listening to a second row ends the first. The old sound
// is stopped before m_sound is replaced, and the new one stays in the member so that it can play
// on after this returns. The factory may return null, in which case nothing plays.
void CAlarmPromptConfig::listen(int row)
{
    const QString path = m_paths[row]->text();
    if (path.isEmpty() || !m_soundFactory)
        return;
    if (m_sound)
        m_sound->stop();
    m_sound = m_soundFactory(path);
    if (m_sound)
        m_sound->play();
}

// Collects all entries first and hands them over in one SetRaw call. Without a config path for the
// user, nothing is written and the widgets keep their values.
void CAlarmPromptConfig::onApply()
{
    const QString path = loggedInUserConfigPath();
    if (path.isEmpty())
        return;
    QList<QPair<QString, QString>> entries;
    entries.append(
        { QStringLiteral("AlarmSoundPath/AlarmLinkVideoType"), QString::number(m_linkVideoType->currentIndex()) });
    entries.append({ QStringLiteral("AlarmSoundPath/isLoop"),
        m_loopPlay->isChecked() ? QStringLiteral("1") : QStringLiteral("0") });
    // Empty fields are written too; skipping them would leave a path the user has cleared in the
    // file. The paths pass through FormatString because SetRaw takes values already in the file's
    // form, while the two numbers above need no such step.
    for (int row = 0; row < kRows; ++row)
        entries.append({ QLatin1String(kRowTexts[row].key), CIniFile::FormatString(m_paths[row]->text()) });
    CIniFile(path).SetRaw(entries);
}

void CAlarmPromptConfig::onsettingDefault()
{
    // Nothing to restore: the page has no factory values besides empty ones.
}

// This slot and the five after it differ only in the row number, which must be that of their alarm
// in kRowTexts.
void CAlarmPromptConfig::onOpenCameraMaskingFilePath()
{
    browse(0);
}
void CAlarmPromptConfig::onOpenMotionDetectFilePath()
{
    browse(1);
}
void CAlarmPromptConfig::onOpenVideoLossFilePath()
{
    browse(2);
}
void CAlarmPromptConfig::onOpenDiskFullFilePath()
{
    browse(3);
}
void CAlarmPromptConfig::onOpenDiskErrorFilePath()
{
    browse(4);
}
void CAlarmPromptConfig::onOpenExternalFilePath()
{
    browse(5);
}
// The listen slots follow the same numbering, so the sound played comes from the field beside the
// button pressed.
void CAlarmPromptConfig::onListenSoundCameraMasking()
{
    listen(0);
}
void CAlarmPromptConfig::onListenSoundMotionDetect()
{
    listen(1);
}
void CAlarmPromptConfig::onListenSoundVideoLoss()
{
    listen(2);
}
void CAlarmPromptConfig::onListenSoundDiskFull()
{
    listen(3);
}
void CAlarmPromptConfig::onListenSoundDiskError()
{
    listen(4);
}
void CAlarmPromptConfig::onListenSoundExternal()
{
    listen(5);
}
