#include "CPlayBackViewWidget.h"

#include "OverlayButtons.h"
#include "core/VistrelLog.h"
#include "ui/ScaledPixels.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using OverlayButtons::makeButton;

CPlayBackViewWidget::CPlayBackViewWidget(QWidget *parent, int position, int titleStyle, int mode)
    : CVideoWidget(parent, position, titleStyle, mode)
{
    QWidget *bar = titleBar();
    const int s20 = scaledPixels(20);
    m_textLabel = OverlayButtons::makeTextLabel(bar);
    m_record = makeButton(bar, s20, QStringLiteral("Record_Btn"), tr("Record"), QStringLiteral("unrecord.png"),
        QStringLiteral("record.png"), true);
    m_record->setCheckable(true);
    m_snapshot = makeButton(bar, s20, QStringLiteral("Snapshot_Btn"), tr("Snapshot"), QStringLiteral("snapshot.png"),
        QStringLiteral("snapshot2.png"), true);
    m_audio = makeButton(bar, s20, QStringLiteral("Audio_Btn"), tr("Audio"), QStringLiteral("unaudio.png"),
        QStringLiteral("audio.png"), false);
    m_audio->setCheckable(true);
    m_close = makeButton(bar, scaledPixels(18), QStringLiteral("Close_Btn"), tr("Close"), QStringLiteral("close.png"),
        QStringLiteral("close.png"), false);
    for (QWidget *w : std::initializer_list<QWidget *> { m_textLabel, m_record, m_snapshot, m_audio, m_close })
        titleLayout()->addWidget(w, 0);

    if (mode != 2) {
        m_snapshot->hide();
        m_audio->hide();
        m_record->hide();
        bar->hide();
    }
    // Playback stops from the page, never from a window.
    m_close->hide();

    connect(m_snapshot, &QToolButton::clicked, this, &CPlayBackViewWidget::slot_onCaptureClick);
    connect(m_close, &QToolButton::clicked, this, &CPlayBackViewWidget::slot_onStopClick);
    connect(m_audio, &QToolButton::clicked, this, &CPlayBackViewWidget::slot_onAudioClick);
    connect(m_record, &QToolButton::clicked, this, &CPlayBackViewWidget::slot_onRecordClick);
}

CPlayBackViewWidget::~CPlayBackViewWidget()
{
    qCDebug(lcVistrelLive) << "CPlayBackViewWidget Delete**************************************";
}

void CPlayBackViewWidget::click(Btn_Type_EX type)
{
    Q_EMIT sig_activWnd(windowHandle());
    Q_EMIT sig_OnBtnClick(windowHandle(), type);
}

void CPlayBackViewWidget::slot_onStopClick()
{
    click(BTN_CLOSE);
}
void CPlayBackViewWidget::slot_onCaptureClick()
{
    click(BTN_CAPTURE);
}
void CPlayBackViewWidget::slot_onAudioClick()
{
    click(BTN_AUDIO);
}
void CPlayBackViewWidget::slot_onRecordClick()
{
    click(BTN_RECORD);
}

void CPlayBackViewWidget::OnActive(bool bActive, bool)
{
    CVideoWidget::OnActive(bActive, false);
}

void CPlayBackViewWidget::slot_setBtnCheck(Btn_Type_EX type, bool check)
{
    if (type == BTN_AUDIO)
        m_audio->setChecked(check);
    else if (type == BTN_RECORD)
        m_record->setChecked(check);
}

void CPlayBackViewWidget::slot_setBtnVisible(Btn_Type_EX type, bool visible)
{
    if (type == BTN_RECORD)
        m_record->setVisible(visible);
}

void CPlayBackViewWidget::slot_resetWnd()
{
    m_audio->setChecked(false);
    m_record->setChecked(false);
    CVideoWidget::slot_resetWnd();
}

void CPlayBackViewWidget::showEvent(QShowEvent *event)
{
    // The base only docks the surface back; its title-bar handling is not ours.
    CVideoWidget::showEvent(event);
}

void CPlayBackViewWidget::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
}
