/*
 * Builds the playback page's tool bar and turns clicks into signals, remembering only the record
 * source, the last split and the sync state. The speed and play faces are set by the slots that
 * receive the playback state, not by the click handler. Several signals serve as inputs: the
 * constructor ties them to a box or slot, so emitting one moves the control, and the control's own
 * change signal carries the effect on. A change of source refills the play-mode box, and its index
 * changes then decide which extra controls show and which record panel the page uses.
 */
#include "CPlaybackToolBtnPanel.h"

#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace {

// %1 skin image folder, %2 face name.
const char kCheckedFace[]
    = "QToolButton:checked{border:0px;border-image:url(%1/buttons/%2Normal.png)}"
      "QToolButton:hover{border:0px;border-image:url(%1/buttons/%2Normal.png);color:rgb(250,250,250)}"
      "QToolButton:pressed{border:0px;border-image:url(%1/buttons/%2Normal.png);color:rgb(250,250,250)}";
// Unlike kCheckedFace, this sheet has a plain rule, so an unchecked button keeps its image at
// rest. onPlayOrPauseState pairs each sheet with the matching checked state.
const char kUncheckedFace[]
    = "QToolButton{border:0px;border-image:url(%1/buttons/%2Normal.png);}"
      "QToolButton:hover{border:0px;border-image:url(%1/buttons/%2Normal.png);color:rgb(250,250,250)}"
      "QToolButton:pressed{border:0px;border-image:url(%1/buttons/%2Normal.png);color:rgb(250,250,250)}";
// Hovered and pressed states load a separate "Press" image, so each speed name needs two files:
// "Fast_2X_" loads Fast_2X_Normal.png and Fast_2X_Press.png.
const char kSpeedFace[]
    = "QToolButton{border:0px;border-image:url(%1/buttons/%2Normal.png)}"
      "QToolButton:hover{border:0px;border-image:url(%1/buttons/%2Press.png);color:rgb(250,250,250)}"
      "QToolButton:pressed{border:0px;border-image:url(%1/buttons/%2Press.png);color:rgb(250,250,250)}";

// The longest file path the record's file-name field holds with its NUL.
constexpr int kMaxRecordPathBytes = 107;

QString face(const char *sheet, const QString &name)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the skin path is
    // not taken for a marker.
    return QString::fromLatin1(sheet).arg(skinPath(), name);
}

} // namespace

CPlaybackToolBtnPanel::CPlaybackToolBtnPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The play-mode box is connected before its entries go in, so adding
    // "File" runs onPlayModeChanged(0): the widgets it touches exist first.
    m_playModeBox = new QComboBox(this);
    m_playModeBox->setFixedSize(scaledPixels(80), scaledPixels(25));
    m_syncPlayBox = new QCheckBox(tr("Sync Play"), this);
    m_syncPlayBox->setFixedSize(scaledPixels(100), scaledPixels(25));
    m_selectAllBox = new QCheckBox(tr("SelectAll"), this);
    m_selectAllBox->setFixedSize(scaledPixels(80), scaledPixels(25));
    m_downloadButton = new QToolButton(this);
    m_downloadButton->setText(tr("Download"));
    m_downloadButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_downloadButton->setFixedSize(scaledPixels(90), scaledPixels(25));
    m_gapLabel = new QLabel(this);
    m_gapLabel->setFixedWidth(scaledPixels(100));

    // Connected ahead of the panel's own slot, so the page switches its record panel first. The
    // signal sent while the box is filled here reaches no one, as the page can connect only after
    // construction.
    connect(m_playModeBox, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::emitChangeRecordPanelType);
    connect(m_playModeBox, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::onPlayModeChanged);
    connect(this, &CPlaybackToolBtnPanel::setCurrentIndex, m_playModeBox, &QComboBox::setCurrentIndex);
    // Source 1 matches the initial m_playSource, so the box starts with all three modes and a
    // first onPlaySourceChanged(1) refills nothing.
    fillPlayModes(1);

    layout->addWidget(m_playModeBox, 0, Qt::AlignBottom);
    layout->addSpacing(scaledPixels(10));
    layout->addWidget(m_syncPlayBox, 0, Qt::AlignBottom);
    layout->addWidget(m_selectAllBox, 0, Qt::AlignBottom);
    layout->addSpacing(scaledPixels(10));
    layout->addWidget(m_downloadButton, 0, Qt::AlignBottom);

    auto *leftFiller = new QFrame(this);
    leftFiller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(leftFiller);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    group->setFixedSize(scaledPixels(400), scaledPixels(52));
    group->setFocusPolicy(Qt::StrongFocus);
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(0, 2, 0, 2);
    m_buttonGroup = new QButtonGroup(this);
    // The group only maps buttons to ids. If it were exclusive, Qt would refuse to uncheck its
    // checked button, and onPlayOrPauseState(false) could not release the play button.
    m_buttonGroup->setExclusive(false);
    const QString none;
    groupLayout->addWidget(makeToolButton(OpenFileButton, QStringLiteral("OpenFile"), none, tr("Open File")));
    groupLayout->addWidget(
        makeToolButton(SlowButton, QStringLiteral("SlowNormal"), QStringLiteral("SlowDisabled"), tr("Slow")));
    groupLayout->addWidget(makeToolButton(
        PreFrameButton, QStringLiteral("PreFrameNormal"), QStringLiteral("PreFrameDisabled"), tr("Pre Frame")));
    groupLayout->addWidget(makeToolButton(PlayPauseButton, none, none, tr("Play")));
    groupLayout->addWidget(makeToolButton(
        NextFrameButton, QStringLiteral("NextFrameNormal"), QStringLiteral("NextFrameDisabled"), tr("Next Frame")));
    groupLayout->addWidget(
        makeToolButton(FastButton, QStringLiteral("FastNormal"), QStringLiteral("FastDisabled"), tr("Fast")));
    groupLayout->addWidget(
        makeToolButton(StopButton, QStringLiteral("StopNormal"), QStringLiteral("StopDisabled"), tr("Stop")));
    layout->addWidget(group);

    auto *rightFiller = new QFrame(this);
    rightFiller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(rightFiller);
    layout->addWidget(m_gapLabel);

    m_wndModeBox = new QComboBox(this);
    m_wndModeBox->setFixedSize(scaledPixels(80), scaledPixels(25));
    m_wndModeBox->addItems({ tr("Split 1"), tr("Split 4"), tr("Split 9"), tr("Split 16"), tr("Full Screen") });
    // Set before the box is connected, so no changeWindowMode goes out. Index 1 means four
    // windows, the mode the page gives its display at the start.
    m_wndModeBox->setCurrentIndex(1);
    m_splitIndex = 1;
    layout->addWidget(m_wndModeBox, 0, Qt::AlignBottom);

    // Stepping back is offered for local files only, and the panel starts on source 1;
    // onPlaySourceChanged applies the same rule later.
    toolButton(PreFrameButton)->setEnabled(false);
    QToolButton *play = toolButton(PlayPauseButton);
    play->setCheckable(true);
    play->setChecked(true);
    play->setStyleSheet(face(kCheckedFace, QStringLiteral("Play")));

    connect(m_syncPlayBox, &QCheckBox::stateChanged, this, &CPlaybackToolBtnPanel::changeSynPlayState);
    connect(m_syncPlayBox, &QCheckBox::stateChanged, this, &CPlaybackToolBtnPanel::onSynPlayStateChanged);
    connect(m_selectAllBox, &QCheckBox::stateChanged, this, &CPlaybackToolBtnPanel::changeSelectAllState);
    connect(m_downloadButton, &QToolButton::clicked, this, &CPlaybackToolBtnPanel::download);
    // idClicked follows clicks, not setChecked(), so the state reported back to the play button
    // does not send playOrPause again.
    connect(m_buttonGroup, &QButtonGroup::idClicked, this, [this](int id) {
        switch (id) {
        case OpenFileButton:
            // The page's own open-file slot, when the parent has one.
            if (QObject *page = this->parent(); page && page->metaObject()->indexOfMethod("onOpenFile()") >= 0)
                QMetaObject::invokeMethod(page, "onOpenFile");
            break;
        case SlowButton:
            Q_EMIT slow();
            break;
        case PreFrameButton:
            Q_EMIT preFrame();
            break;
        case PlayPauseButton:
            Q_EMIT playOrPause();
            break;
        case NextFrameButton:
            Q_EMIT nextFrame();
            break;
        case FastButton:
            Q_EMIT fast();
            break;
        case StopButton:
            Q_EMIT stop();
            break;
        default:
            break;
        }
    });
    connect(this, &CPlaybackToolBtnPanel::emitChangedPausedStyle, this, &CPlaybackToolBtnPanel::onPlayOrPauseState);
    connect(
        this, &CPlaybackToolBtnPanel::emitChangedPausedStyleFrame, this, &CPlaybackToolBtnPanel::onPlayOrPauseState);
    connect(this, &CPlaybackToolBtnPanel::emitChangedStopedStyle, toolButton(StopButton), &QToolButton::setEnabled);
    // Choosing a split here ends in onWndModeChanged, and so does an index set through
    // setCurWndMode, provided it differs from the current one.
    connect(m_wndModeBox, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::onWndModeChanged);
    connect(this, &CPlaybackToolBtnPanel::setCurWndMode, m_wndModeBox, &QComboBox::setCurrentIndex);
}

// Needs m_buttonGroup to exist, since the button is registered there under its id. The button is
// created as a child of the panel and moves to the group box when the caller adds it to that
// layout.
QToolButton *CPlaybackToolBtnPanel::makeToolButton(
    int id, const QString &normal, const QString &disabled, const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("VToolBtn"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int side = scaledPixels(48);
    button->setFixedSize(side, side);
    button->setToolTip(tip);
    const QString folder = skinPath() + QStringLiteral("/buttons/");
    QIcon icon;
    if (id == PlayPauseButton) {
        // Kept on the button but never applied: the face comes from the
        // style sheet.
        icon.addFile(folder + QStringLiteral("PlayNormal.png"), QSize(), QIcon::Normal, QIcon::On);
        icon.addFile(folder + QStringLiteral("PauseNormal.png"), QSize(), QIcon::Normal, QIcon::Off);
    } else {
        icon.addFile(folder + normal + QStringLiteral(".png"), QSize(), QIcon::Normal, QIcon::Off);
        // Without a disabled image, Qt derives a greyed one from the normal image.
        if (!disabled.isEmpty())
            icon.addFile(folder + disabled + QStringLiteral(".png"), QSize(), QIcon::Disabled, QIcon::Off);
        button->setIcon(icon);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setIconSize(QSize(side, side));
    }
    m_buttonGroup->addButton(button, id);
    return button;
}

// Returns null for an id that is not in the group, which the speed and state slots check before
// use.
QToolButton *CPlaybackToolBtnPanel::toolButton(int id) const
{
    return qobject_cast<QToolButton *>(m_buttonGroup->button(id));
}

// Clearing a filled box sends index -1, and adding the entries sends index 0. A refill therefore
// always ends in "File" mode and reports that to the page, which ignores the -1.
void CPlaybackToolBtnPanel::fillPlayModes(int source)
{
    m_playModeBox->clear();
    QStringList modes { tr("File"), tr("Time") };
    if (source == 1)
        modes << tr("Face");
    m_playModeBox->addItems(modes);
}

// Choosing the current mode again has no effect, because the box reports only a changed index.
void CPlaybackToolBtnPanel::selectPlayMode(int mode)
{
    Q_EMIT setCurrentIndex(mode);
}

void CPlaybackToolBtnPanel::onOpenFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open File"), QDir::currentPath(),
        tr("Record File") + QStringLiteral("(*.h264 *.h265 *.h265x *.avi)"));
    if (path.isEmpty())
        return;
    // The limit counts bytes in the local encoding, not characters. With UTF-8, 60 two-byte
    // characters make 120 bytes and are refused; 107 bytes still pass.
    if (path.toLocal8Bit().size() > kMaxRecordPathBytes) {
        showFancyMessage(tr("Open file failed, the record file path was too long"));
        return;
    }
    Q_EMIT emitPlayLocalFile(path);
}

void CPlaybackToolBtnPanel::onLocalStyle() { }

void CPlaybackToolBtnPanel::onRemoteStyle() { }

// Indexes 0 to 3 stand for square grids: index 2 gives (2+1)*(2+1) = 9 windows. Index 4 asks for
// full screen and leaves m_splitIndex alone, so onSetWndModeNum can return to the last grid. An
// empty box reports -1, which is ignored.
void CPlaybackToolBtnPanel::onWndModeChanged(int index)
{
    if (index < 0)
        return;
    if (index <= 3) {
        m_splitIndex = index;
        Q_EMIT changeWindowMode((index + 1) * (index + 1));
    } else if (index == 4) {
        Q_EMIT emitMaximizeWindow(true);
    }
}

// "Time" shows only the sync box, "File" only the download and select-all boxes, and "Face" none
// of them. The hidden flag set on the sync box is read again in onPlaySourceChanged.
void CPlaybackToolBtnPanel::onPlayModeChanged(int mode)
{
    m_syncPlayBox->setVisible(mode == 1);
    m_gapLabel->setVisible(true);
    m_downloadButton->setVisible(mode == 0);
    m_selectAllBox->setVisible(mode == 0);
}

// Acts only on leaving full screen. nMode is a window count, so 9 selects index 2; a count other
// than 4, 9 or 16 selects the single window. The box moves off "Full Screen", and that change
// makes onWndModeChanged send the grid size again.
void CPlaybackToolBtnPanel::onFullScreenChanged(bool bFull, int nMode)
{
    if (bFull)
        return;
    int index = 0;
    switch (nMode) {
    case 4:
        index = 1;
        break;
    case 9:
        index = 2;
        break;
    case 16:
        index = 3;
        break;
    default:
        break;
    }
    m_wndModeBox->setCurrentIndex(index);
}

// Speeds are counted against 1024 as normal, so 512 is half speed. Any other value, including 1024
// and the fast speeds, restores the plain "Slow" face, which lets the page send one speed to both
// buttons.
void CPlaybackToolBtnPanel::onSlowedSpeed(int speed)
{
    QToolButton *button = toolButton(SlowButton);
    if (!button)
        return;
    QString tip = tr("Slow");
    QString name = QStringLiteral("Slow");
    if (speed == 512) {
        tip += QStringLiteral(" X1/2");
        name = QStringLiteral("Slow_1_2X_");
    } else if (speed == 256) {
        tip += QStringLiteral(" X1/4");
        name = QStringLiteral("Slow_1_4X_");
    } else if (speed == 128) {
        tip += QStringLiteral(" X1/8");
        name = QStringLiteral("Slow_1_8X_");
    }
    button->setToolTip(tip);
    button->setStyleSheet(face(kSpeedFace, name));
}

// The counterpart of onSlowedSpeed: 4096 / 1024 gives "X4", while normal and slow speeds restore
// the plain "Fast" face.
void CPlaybackToolBtnPanel::onFastedSpeed(int speed)
{
    QToolButton *button = toolButton(FastButton);
    if (!button)
        return;
    QString tip = tr("Fast");
    QString name = QStringLiteral("Fast");
    if (speed == 2048) {
        tip += QStringLiteral(" X2");
        name = QStringLiteral("Fast_2X_");
    } else if (speed == 4096) {
        tip += QStringLiteral(" X4");
        name = QStringLiteral("Fast_4X_");
    } else if (speed == 8192) {
        tip += QStringLiteral(" X8");
        name = QStringLiteral("Fast_8X_");
    }
    button->setToolTip(tip);
    button->setStyleSheet(face(kSpeedFace, name));
}

// Puts the box back on the last grid, for example from "Full Screen" to index 1. If it already
// shows that grid, nothing is sent.
void CPlaybackToolBtnPanel::onSetWndModeNum()
{
    Q_EMIT setCurWndMode(m_splitIndex);
}

// Despite its name, bPause is true while playback runs: the button then offers "Pause". The
// checked state and the sheet must change together, because kCheckedFace has no image for an
// unchecked button at rest.
void CPlaybackToolBtnPanel::onPlayOrPauseState(bool bPause)
{
    QToolButton *button = toolButton(PlayPauseButton);
    if (!button)
        return;
    if (bPause) {
        button->setToolTip(tr("Pause"));
        button->setChecked(true);
        button->setStyleSheet(face(kCheckedFace, QStringLiteral("Pause")));
    } else {
        button->setToolTip(tr("Play"));
        button->setChecked(false);
        button->setStyleSheet(face(kUncheckedFace, QStringLiteral("Play")));
    }
}

// Source 1 is the device tab and 0 the local tab. It also runs with an unchanged source when sync
// play is toggled, and then must not refill the box, as that would throw the user out of "Time"
// mode.
void CPlaybackToolBtnPanel::onPlaySourceChanged(int source)
{
    if (source != m_playSource) {
        fillPlayModes(source);
        m_playModeBox->setCurrentIndex(0);
    }
    // Stored after the refill, so slots run by the box's index signals still see the old source.
    m_playSource = source;
    QToolButton *pre = toolButton(PreFrameButton);
    QToolButton *next = toolButton(NextFrameButton);
    if (!pre || !next)
        return;
    pre->setEnabled(source == 0);
    next->setEnabled(true);
    m_downloadButton->setHidden(true);
    m_selectAllBox->setHidden(true);
    // With a device source, sync play takes away single-frame stepping. A hidden sync box means
    // "Time" mode is off, so download and select-all come back; for local files both stay hidden.
    if (m_playSource == 1) {
        if (m_syncPlayState != 0)
            next->setEnabled(false);
        if (m_syncPlayBox->isHidden()) {
            m_downloadButton->setHidden(false);
            m_selectAllBox->setHidden(false);
        }
    }
}

// Any non-zero state counts as on. Running the source slot again with the same source updates the
// next-frame button and leaves the play mode alone.
void CPlaybackToolBtnPanel::onSynPlayStateChanged(int state)
{
    m_syncPlayState = state;
    onPlaySourceChanged(m_playSource);
}
