// The video area of a viewing page: one CVideoWnd panel whose windows it
// registers with the library under their window numbers (page base +
// position), the library's per-window state kept in step with the overlays,
// the overlays' buttons and context menu turned into library calls, and the
// draw callback that paints a device's detection region and the frame-rate
// line into the video.
//
// Threads: everything runs on the GUI thread except drawCallback, which the
// library calls on its players' display threads. It reads only the
// CDisplayDrawState (regions, flags, a copy of the main frames' sizes), found
// by the key the library was given; it never touches a widget, and once the
// widget is destroyed the key finds nothing.
#pragma once

#include "VideoWndTypes.h"

#include <QPen>
#include <QPoint>
#include <QSet>
#include <QWidget>

#include <cstdint>
#include <memory>

class CDisplayDrawState;
class CVideoWnd;
class QAction;
class QPainter;

class CDisplayWidget : public QWidget
{
    Q_OBJECT

public:
    // mode 0 live, 2 playback; base is the page's first window number.
    CDisplayWidget(QWidget *parent, int mode, int base, int count);
    // Unregisters the draw callback and the idle windows it registered last.
    ~CDisplayWidget() override;

    // The library's draw callback; user is drawUser(). Any thread.
    static int drawFrame(
        int window, void *dc, uintptr_t handle, int width, int height, int frameRate, int bitRate, intptr_t user);
    static void drawCallback(
        int window, void *dc, uintptr_t handle, int width, int height, int frameRate, int bitRate, intptr_t user);
    // The frame-rate line the draw callback paints.
    static QString rateText(int frameRate, int bitRate);

    void setRecordStatus(int position, bool on);
    void setRecordBtnVisible(int position, bool shown);
    void setSelectRegion(int window, int x, int y, int width, int height);
    int getWndChannelKey(int position) const;
    void activeNext(bool on);
    bool isActiveWndOpened() const;
    bool isChannelOpen(long device, int channel) const;
    bool isWndOpened(int window) const;
    void setActiveWnd(int window);
    void showScaleSlider(int position, bool show);
    void setSliderValue(int position, float value);
    void updateScaleSliderPos(int position);
    int getWndMode() const;
    void dbClickWnd(int position);
    void setFishModeList(int window, bool show, int mountType);

    CVideoWnd *panel() const { return m_panel; }
    int base() const { return m_base; }
    int registeredCount() const { return m_registered; }
    bool isFullScreen() const { return m_fullScreen; }
    bool hasRegion(int position) const;
    // The draw callback's user value: a key of the draw-state table.
    intptr_t drawUser() const { return m_drawKey; }

public Q_SLOTS:
    void setWindowMode(int n);
    int getWindowMode() const;
    void onShowFullScreen(bool full);
    void onOpenVideo(int window, long key);
    void onCloseVideo(int window);
    void showPlaybackPicture(int window, char *path);
    void onVideoOpration(void *handle, Btn_Type_EX kind);
    void onColorChanged(int brightness, int contrast, int saturation, int hue);
    void onActiveWnd(int position);
    void onSoundWndChanged(void *previous, void *current);
    void onMouseRightClicked(void *handle);
    void onMenuTriggered(QAction *action);
    void closeAllVideo();
    void slot_RectanglePoint(void *handle, QPoint start, QPoint end);
    void slot_SelectRegion(void *handle, QPoint start, QPoint end, int a, int b);
    void slot_PtzClicked();
    void hideFunctionTool(bool hide);
    void onSetRender(int window, bool on);
    void OnChangeFishMode(void *handle, int mode);
    void onOpenVideoByDrag(void *handle, long device, int channel);
    void onChangeWndByDrag(void *handle, int dragWindow);
    void onDragFrameStart(void *handle);
    void onDoubleClickChangedStreamType(void *handle, int layoutState);
    void onDoubleClickGetScaleTwoLensAbility(void *handle);

Q_SIGNALS:
    void changeWindowMode(int n);
    void activeWnd(int position);
    void stopVideo(int window);
    void stop();
    void multiLensJoin(int window);
    void ptzControl(int command, int value);
    void cruiseControl(int command, int cruise, int preset, int stayTime);
    void changeRealResolution(int position, int width, int height);
    void videoProportionChanged(int position, bool on);
    void gotoFunctionWidget(int id);
    void showPtzWidget(bool show);
    void setWndModeNum();
    void changeFishMode(int window, int mode);
    void changeStream(long device, int channel, int stream, int source);
    void openVideoByDrag(long device, int channel, int window);
    void dragFrameStart(int window);
    void changeWindow(int dragWindow, int window);
    void fullScreenChanged(bool full, int windows);
    void menuSignal(int kind, long device, int channel, int command);
    void sig_GetScaleTwoLensAbility(long device, int window);
    void sig_SetScaleTwoLensTimes(float times);
    void capture(int window);
    void startRecord(int window);
    void stopRecord(int window);
    void openSound(int window);
    void closeSound(int window);
    void maximizeWindow(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void registerWindow(int window, bool withRecordStatus);
    // Copies a window's main-frame size for the draw threads.
    void cacheFrameSize(int position);
    // The disk question of a record toggle; false when no disk is set.
    void askForDisk(void *handle);
    // The record button's and menu's switch of the window's recording.
    void switchRecord(void *handle, int window);
    bool windowPlays(int position) const;
    bool isShownPosition(int position) const;
    // Stops the stream of a window of this page that the grid does not show;
    // true when it stopped.
    bool stopIfUnseen(int window);
    // After the count changed: windows hidden stop streaming, windows shown
    // again start.
    void followShownWindows();

    QPen m_bandPen;
    std::shared_ptr<CDisplayDrawState> m_draw;
    intptr_t m_drawKey = 0;
    CVideoWnd *m_panel = nullptr;
    int m_registered = 0;
    int m_base = 0;
    int m_mode = 0;
    bool m_fullScreen = false;
    QWidget *m_parent = nullptr;
    class QRubberBand *m_band = nullptr;
    // Windows whose streams stopped while hidden; they start again when shown.
    QSet<int> m_unseen;
};
