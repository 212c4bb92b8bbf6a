// The overlay of a live-view window: title label, fisheye mode and picture
// proportion selectors, and the multi-lens join, record, snapshot, audio,
// PTZ, colour and close buttons. Every press activates the window and goes
// to the panel as a button kind or its own signal; the panel's owner acts.
//
// GUI thread only.
#pragma once

#include "CVideoWidget.h"

class QComboBox;
class QToolButton;

class CMonitorWidget : public CVideoWidget
{
    Q_OBJECT

public:
    CMonitorWidget(QWidget *parent, int position, int titleStyle);

    QComboBox *fishModeSelector() const { return m_fishMode; }
    QComboBox *proportionSelector() const { return m_proportion; }
    // Title-bar buttons, left to right.
    QList<QToolButton *> buttons() const;

public Q_SLOTS:
    void OnActive(bool bActive, bool bShow) override;
    void setFishModes(bool show, int mountType) override;
    void setProportionIndex(int index) override;
    void slot_setBtnCheck(Btn_Type_EX type, bool check) override;
    void slot_setBtnVisible(Btn_Type_EX type, bool visible) override;
    void slot_resetWnd() override;

    void slot_onStopClick();
    void slot_onRecordClick();
    void slot_onCaptureClick();
    void slot_onAudioClick();
    void slot_onMultiLensJoinClicked();
    void onPtzClick();
    void onColorClick();
    void onShowPtzWidget(bool show);
    void hideWndTitle(bool hide);

Q_SIGNALS:
    void sig_onPtzClicked();
    void sig_onSetRender(int window, bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void click(Btn_Type_EX type);

    QToolButton *m_audio = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_record = nullptr;
    QToolButton *m_snapshot = nullptr;
    QToolButton *m_ptz = nullptr;
    QToolButton *m_color = nullptr;
    QToolButton *m_multiLens = nullptr;
    QComboBox *m_proportion = nullptr;
    QComboBox *m_fishMode = nullptr;
    QLabel *m_textLabel = nullptr;
    bool m_titleHiddenByOperator = false;
};
