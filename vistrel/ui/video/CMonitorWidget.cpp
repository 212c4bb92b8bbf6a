/*
 * Fills a video window's title bar with a label, two combo boxes and a row of buttons, and turns
 * clicks on them into signals. Nothing here records, plays sound or closes a stream: a button
 * click first announces its window as active and then emits the request, while the combo boxes
 * report straight to slots of the base class. State travels back through the setters, which update
 * check marks, visibility and selections. The operator's wish to hide the title bar is remembered,
 * so that a later show event respects it.
 */
#include "CMonitorWidget.h"

#include "OverlayButtons.h"
#include "QSubWidget.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>

using OverlayButtons::makeButton;

CMonitorWidget::CMonitorWidget(QWidget *parent, int position, int titleStyle)
    : CVideoWidget(parent, position, titleStyle, 0)
{
    QWidget *bar = titleBar();
    const int s20 = scaledPixels(20);

    m_textLabel = OverlayButtons::makeTextLabel(bar);

    m_fishMode = new QComboBox(bar);
    m_fishMode->setToolTip(tr("Fish Mode"));
    m_fishMode->setMinimumWidth(20);
    m_fishMode->setMaximumWidth(80);
    m_fishMode->view()->setFixedWidth(80);
    m_fishMode->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_fishMode->setStyleSheet(OverlayButtons::comboStyle());
    m_fishMode->setFocusPolicy(Qt::NoFocus);
    // Stays hidden and empty until setFishModes fills it.
    m_fishMode->hide();
    setSkipNextActivation(false);

    m_proportion = new QComboBox(bar);
    m_proportion->setToolTip(tr("Video Proportion"));
    m_proportion->addItems({ tr("Auto"), tr("Original"), QStringLiteral("4:3"), QStringLiteral("16:9") });
    m_proportion->setMinimumWidth(scaledPixels(30));
    m_proportion->setMaximumWidth(scaledPixels(100));
    m_proportion->view()->setFixedWidth(scaledPixels(100));
    m_proportion->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_proportion->setCurrentIndex(0);
    m_proportion->setStyleSheet(OverlayButtons::comboStyle());
    m_proportion->setFocusPolicy(Qt::NoFocus);

    m_multiLens = makeButton(bar, 18, QStringLiteral("MultiLensJoin_Btn"), tr("MultiLensJoin"),
        QStringLiteral("unmulti.png"), QStringLiteral("multi.png"), false);
    m_record = makeButton(bar, s20, QStringLiteral("Record_Btn"), tr("Record"), QStringLiteral("unrecord.png"),
        QStringLiteral("record.png"), true);
    // A click flips a checkable button before clicked is emitted, so the mark shows only the
    // request; slot_setBtnCheck sets it to the state the caller reports.
    m_record->setCheckable(true);
    m_snapshot = makeButton(bar, s20, QStringLiteral("Snapshot_Btn"), tr("Snapshot"), QStringLiteral("snapshot.png"),
        QStringLiteral("snapshot2.png"), true);
    m_audio = makeButton(bar, s20, QStringLiteral("Audio_Btn"), tr("Audio"), QStringLiteral("unaudio.png"),
        QStringLiteral("audio.png"), true);
    m_audio->setCheckable(true);
    m_ptz = makeButton(
        bar, s20, QStringLiteral("PTZ_Btn"), tr("PTZ"), QStringLiteral("ptz.png"), QStringLiteral("ptz2.png"), true);
    m_color = makeButton(bar, s20, QStringLiteral("Color_Btn"), tr("Video Color"), QStringLiteral("color.png"),
        QStringLiteral("color2.png"), true);
    m_color->setFixedSize(s20, s20);
    m_close = makeButton(bar, s20, QStringLiteral("Close_Btn"), tr("Close"), QStringLiteral("close.png"),
        QStringLiteral("close.png"), false);

    // The order of this list is the order in the layout. The element type is spelled out because a
    // label, combo boxes and buttons have no common type to deduce.
    for (QWidget *w : std::initializer_list<QWidget *> { m_textLabel, m_fishMode, m_proportion, m_multiLens, m_record,
             m_snapshot, m_audio, m_ptz, m_color, m_close })
        titleLayout()->addWidget(w, 0);

    bar->setFixedHeight(scaledPixels(22));
    bar->raise();
    bar->hide();
    // Only the horizontal policy changes; the vertical one is read back and kept.
    surface()->setSizePolicy(QSizePolicy::Expanding, surface()->sizePolicy().verticalPolicy());

    // Connected last, so the index change from -1 to 0 that addItems causes above does not reach
    // slot_OnChangeProtortion as a choice.
    connect(m_fishMode, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
    connect(m_proportion, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeProtortion);
    connect(m_record, &QToolButton::clicked, this, &CMonitorWidget::slot_onRecordClick);
    connect(m_close, &QToolButton::clicked, this, &CMonitorWidget::slot_onStopClick);
    connect(this, &CVideoWidget::hideFunction, this, &CMonitorWidget::hideWndTitle);
    connect(m_audio, &QToolButton::clicked, this, &CMonitorWidget::slot_onAudioClick);
    connect(m_snapshot, &QToolButton::clicked, this, &CMonitorWidget::slot_onCaptureClick);
    connect(m_ptz, &QToolButton::clicked, this, &CMonitorWidget::onPtzClick);
    connect(m_color, &QToolButton::clicked, this, &CMonitorWidget::onColorClick);
    connect(m_multiLens, &QToolButton::clicked, this, &CMonitorWidget::slot_onMultiLensJoinClicked);
}

QList<QToolButton *> CMonitorWidget::buttons() const
{
    return { m_multiLens, m_record, m_snapshot, m_audio, m_ptz, m_color, m_close };
}

void CMonitorWidget::click(Btn_Type_EX type)
{
    Q_EMIT sig_activWnd(windowHandle());
    Q_EMIT sig_OnBtnClick(windowHandle(), type);
}

void CMonitorWidget::slot_onStopClick()
{
    click(BTN_CLOSE);
}
void CMonitorWidget::slot_onRecordClick()
{
    click(BTN_RECORD);
}
void CMonitorWidget::slot_onCaptureClick()
{
    click(BTN_CAPTURE);
}
void CMonitorWidget::slot_onAudioClick()
{
    click(BTN_AUDIO);
}
void CMonitorWidget::slot_onMultiLensJoinClicked()
{
    click(BTN_MULTILENS_JOIN);
}

// The second signal carries no handle, so the activation before it is what tells receivers which
// window is meant. onColorClick relies on the same order.
void CMonitorWidget::onPtzClick()
{
    Q_EMIT sig_activWnd(windowHandle());
    Q_EMIT sig_onPtzClicked();
}

void CMonitorWidget::onColorClick()
{
    Q_EMIT sig_activWnd(windowHandle());
    Q_EMIT sig_colorBtnClicked();
}

void CMonitorWidget::onShowPtzWidget(bool show)
{
    if (show)
        Q_EMIT sig_ptzBtnClicked();
}

void CMonitorWidget::hideWndTitle(bool hide)
{
    m_titleHiddenByOperator = hide;
    titleBar()->setVisible(!hide);
}

// Drops the caller's second argument; the base always receives false.
void CMonitorWidget::OnActive(bool bActive, bool)
{
    CVideoWidget::OnActive(bActive, false);
}

// Rebuilds the list for a mount type and selects its entry. Types 0 to 3 share four ceiling modes
// and the type is also the index: 2 selects "Ceil_2P". Type 4 offers the single wall mode, -1
// hides the box even when show is true, and other values leave the list empty.
void CMonitorWidget::setFishModes(bool show, int mountType)
{
    m_fishMode->setVisible(show);
    // clear, the first addItem and setCurrentIndex can each emit currentIndexChanged;
    // disconnected, the refill is not taken for an operator's choice. Every branch must reach the
    // reconnect at the end.
    disconnect(m_fishMode, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
    m_fishMode->clear();
    if (mountType == -1) {
        m_fishMode->hide();
    } else if (mountType >= 0 && mountType <= 3) {
        const QString ceil = tr("Ceil");
        for (const char *suffix : { "1O+3R", "4R", "2P", "1O" })
            m_fishMode->addItem(ceil + QLatin1Char('_') + QLatin1String(suffix));
        m_fishMode->setCurrentIndex(mountType);
    } else if (mountType == 4) {
        m_fishMode->addItem(tr("Wall") + QStringLiteral("_P180"));
        m_fishMode->setCurrentIndex(0);
    }
    connect(m_fishMode, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
}

void CMonitorWidget::setProportionIndex(int index)
{
    // Must come before setCurrentIndex, which runs slot_OnChangeProtortion before it returns when
    // the index changes.
    setSkipNextActivation(true);
    m_proportion->setCurrentIndex(index);
}

// setChecked does not emit clicked, so updating a mark sends no new request. Types other than
// audio and record are ignored.
void CMonitorWidget::slot_setBtnCheck(Btn_Type_EX type, bool check)
{
    if (type == BTN_AUDIO)
        m_audio->setChecked(check);
    else if (type == BTN_RECORD)
        m_record->setChecked(check);
}

void CMonitorWidget::slot_setBtnVisible(Btn_Type_EX type, bool visible)
{
    if (type == BTN_RECORD)
        m_record->setVisible(visible);
    else if (type == BTN_MULTILENS_JOIN)
        m_multiLens->setVisible(visible);
}

void CMonitorWidget::slot_resetWnd()
{
    m_audio->setChecked(false);
    CVideoWidget::slot_resetWnd();
}

// With video present, the bar follows the operator's last choice; without video, its visibility is
// left as it was.
void CMonitorWidget::showEvent(QShowEvent *event)
{
    if (surface()->hasVideo())
        titleBar()->setVisible(!m_titleHiddenByOperator);
    // The base only docks the surface back; its title-bar handling is not ours.
    CVideoWidget::showEvent(event);
}

void CMonitorWidget::hideEvent(QHideEvent *event)
{
    // Calls QFrame directly, so any hide handling in CVideoWidget is bypassed.
    QFrame::hideEvent(event);
}
