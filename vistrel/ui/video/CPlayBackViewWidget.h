// The overlay of a playback window: record, snapshot and audio buttons (the
// close button exists but never shows). Built with another mode than 2 it
// shows neither title bar nor buttons.
//
// GUI thread only.
#pragma once

#include "CVideoWidget.h"

class QToolButton;

class CPlayBackViewWidget : public CVideoWidget
{
    Q_OBJECT

public:
    CPlayBackViewWidget(QWidget *parent, int position, int titleStyle, int mode);
    ~CPlayBackViewWidget() override;

    QToolButton *closeButton() const { return m_close; }
    QToolButton *recordButton() const { return m_record; }
    QToolButton *snapshotButton() const { return m_snapshot; }
    QToolButton *audioButton() const { return m_audio; }

public Q_SLOTS:
    void OnActive(bool bActive, bool bShow) override;
    void slot_setBtnCheck(Btn_Type_EX type, bool check) override;
    void slot_setBtnVisible(Btn_Type_EX type, bool visible) override;
    void slot_resetWnd() override;
    void slot_onStopClick();
    void slot_onCaptureClick();
    void slot_onAudioClick();
    void slot_onRecordClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void click(Btn_Type_EX type);

    QToolButton *m_close = nullptr;
    QToolButton *m_snapshot = nullptr;
    QToolButton *m_audio = nullptr;
    QToolButton *m_record = nullptr;
    QLabel *m_textLabel = nullptr;
};
