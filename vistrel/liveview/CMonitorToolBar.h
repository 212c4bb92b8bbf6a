// A one-row tool bar for a grid of video windows: Stop, Capture, Record,
// Audio and a volume pop-up for the active window, and the layout buttons
// (1, 4, 6, 8, 9, 16 windows; 25 and 36 from "More"). Choices come out as
// changePageNum(window count) and wndBtnClicked(Stop 0, Record 1, Capture 2);
// SetShowWndNo and setWndBtnState show the owner's state without a signal.
// Sizes are fixed pixels, not scaled.
#pragma once

#include "ui/video/VideoWndTypes.h"

#include <QFrame>

class CVoiceControl;
class QAction;
class QActionGroup;
class QToolButton;

class CMonitorToolBar : public QFrame
{
    Q_OBJECT

public:
    explicit CMonitorToolBar(QWidget *parent = nullptr);
    ~CMonitorToolBar() override;

    // Stop, Capture, Record, Audio and the volume button.
    void setButtonsEnabled(bool enabled);

    // 0 Stop, 1 Capture, 2 Record, 3 Audio, 4 volume, 5-10 layouts, 11 More.
    QToolButton *button(int index) const;
    // The action of a window count (1, 4, 6, 8, 9, 16, 25, 36), else null.
    QAction *layoutAction(int count) const;
    QToolButton *currentLayoutButton() const;
    CVoiceControl *voiceControl() const;

Q_SIGNALS:
    void changePageNum(int count);
    void wndBtnClicked(Btn_Type_EX type);
    void stopPlay();
    void capture();
    void record(bool on);

public Q_SLOTS:
    void SetShowWndNo(int count);
    void onFrameButtonClick(QAction *action);
    void OnWndBtnClicked();
    void setWndBtnState(Btn_Type_EX type, int state);

private:
    struct Widgets;
    Widgets *m_ui;
};
