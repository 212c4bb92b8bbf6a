// The panel that holds a grid of video windows: a pool of overlays (one per
// window, the class chosen by the panel mode), the layout frame that places
// them, the active window, a colour panel and a PTZ panel, and the routing
// of every window event to one set of panel signals. It calls nothing in the
// library itself; its owner turns the signals into actions.
//
// Set-up order: constructor, optionally setWndEventFilter, init, then
// SetShowWndNum. Windows are made lazily up to the maximum and never
// destroyed; a smaller count only hides them.
//
// GUI thread only. A handle is the address of a window's main frame.
#pragma once

#include "VideoWndTypes.h"

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

class CColorControlWidget;
class CPtzCtrlPanel;
class CVideoWidget;
class CVideoWindow;
class QStackedWidget;
class QVBoxLayout;

class CVideoWnd : public QFrame
{
    Q_OBJECT

public:
    explicit CVideoWnd(QWidget *parent = nullptr);
    ~CVideoWnd() override;

    void init(int mode, int maximum, int overlayParameter);
    // The window event filter of windows made afterwards (drops and keys).
    void setWndEventFilter(QObject *filter);
    // Other pages' name for setWndEventFilter.
    void setPtzPanelOwner(QObject *filter) { setWndEventFilter(filter); }

    void *getWndHandle(int position) const;
    void *getWndHandleByNo(int position) const { return getWndHandle(position); }
    int wndIndex(void *handle) const;
    void *activeWndHandle() const { return m_activeHandle; }
    int activeWndIndex() const { return wndIndex(m_activeHandle); }
    CVideoWidget *wndAt(int position) const;
    CVideoWidget *wndOf(void *handle) const { return m_table.value(handle); }

    void updateWnd(void *handle);
    void resetWnd(void *handle);
    void setWndStatus(void *handle, int status);
    void setWndValue(void *handle, int key);
    int getWndValue(void *handle) const;
    void setWndTitle(void *handle, const QString &title);
    void setWndFlag(void *handle, bool on);
    bool getWndFlag(void *handle) const;
    void setBtnCheck(void *handle, int kind, bool check);
    void setBtnVisible(void *handle, int kind, bool visible);
    void setRecordCheck(void *handle, bool check) { setBtnCheck(handle, BTN_RECORD, check); }
    void setSoundCheck(void *handle, bool check) { setBtnCheck(handle, BTN_AUDIO, check); }
    void showWndMessage(void *handle, const QString &text);
    void setWndZoomMode(void *handle, int mode);
    bool setWndPicture(void *handle, const QString &path);
    void setWndFishModes(void *handle, bool show, int mountType);
    bool isChannelOpen(long device, int channel) const;
    bool isActiveWndOpened() const;
    // The main frame's geometry and its global top-left; null when unknown.
    void getPictureRect(QRect &rect, void *handle, QPoint &topLeft) const;
    void getPictureRect(QRect &rect, int position, QPoint &topLeft) const;
    void setColorValues(int brightness, int contrast, int saturation, int hue);
    void setAllWndsOption(bool on);
    int getWndCount(int page) const;
    int windowsPlaced() const { return m_placed.size(); }
    int windowsCreated() const { return m_created; }
    int windowsShown() const { return m_shown; }
    int maximum() const { return m_maximum; }
    QHash<void *, CVideoWidget *> getAllWnds() const { return m_table; }
    void dbClickWnd(int position);
    CColorControlWidget *colorPanel() const { return m_colorPanel; }
    CPtzCtrlPanel *ptzPanel() const { return m_ptzPanel; }
    CVideoWindow *layoutFrame() const { return m_frames.value(0); }

public Q_SLOTS:
    void SetShowWndNum(int n);
    void SetActiveWnd(int position);
    void SetActiveWnd(void *handle, bool send);
    void SetActiveWnd(void *handle) { SetActiveWnd(handle, false); }
    void ActiveNext(bool) { ActiveNext(); }
    void ActiveNext();
    int getWndMode() const;
    void onRealResolutionChanged(int position, int width, int height);
    void onChangeVideoProportion(int position, bool on);
    void ShowScaleSlider(int position, bool show);
    void SetSliderValue(int position, float value);
    void UpdateScaleSliderPos(int position);

private Q_SLOTS:
    void slot_setActiveWnd(void *handle);
    void slot_OnRightMouseClick(void *handle);
    void slot_OnWndBtnClicked(void *handle, Btn_Type_EX kind);
    void slot_OnWndBtnClicked(Btn_Type_EX kind);
    void slot_dbWndClick(void *handle);
    void slot_SliderMoved(int value);
    void slot_OnChangeProtortion(void *handle, int choice);
    void onRClickedTab(int) { }
    void slot_ColorBtnClicked();
    void slot_PtzBtnClicked();
    void slot_OnChangeFishMode(void *handle, int mode);
    void slot_OnOpenVideoByDrag(void *handle, long device, int channel);
    void slot_OnChangeVideoByDrag(void *handle, int window);
    void slot_OnStartDragFrame(void *handle);

Q_SIGNALS:
    void sig_wndNumberChanged(int);
    void sig_activeWnd(void *handle);
    void sig_OnRightMouseClick(void *handle);
    void wndBtnClicked(void *handle, Btn_Type_EX kind);
    void sig_OnDbWndClick(void *handle);
    void sig_SliderMoved(void *handle, int value);
    void sig_SendPtzCommand(void *handle, int direction, int stop);
    void sig_RectanglePoint(void *handle, QPoint start, QPoint current);
    void sig_SelectRegion(void *handle, QPoint start, QPoint end, int a, int b);
    void sig_SetScaleTwoLensTimes(float times);
    void floatingChanged(void *handle, bool floating);
    void colorChanged(int brightness, int contrast, int saturation, int hue);
    void colorDefault(int brightness, int contrast, int saturation, int hue);
    void defaultColor();
    void ptzContral(int command, int value);
    void cruiseControl(int command, int cruise, int preset, int stayTime);
    void wndClosed(void *handle);
    void soundWndChanged(void *previous, void *current);
    void sig_onPtzClicked();
    void sig_onSetRender(int window, bool on);
    void showPtzWidget(bool show);
    void sig_ChangeFishMode(void *handle, int mode);
    void sig_DoubleClickChangedStreamType(void *handle, int layoutState);
    void sig_DoubleClickChangedWndType(void *handle, int layoutState);
    void sig_onOpenVideoByDrag(void *handle, long device, int channel);
    void sig_on_ChangeWndByDrag(void *handle, int window);
    void sig_onDragFrameStart(void *handle);
    void sig_DoubleClickGetScaleTwoLensAbility(void *handle);
    void activeWnd(int position);
    void hideFunction(bool hide);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void addPage();
    CVideoWidget *createWindow();
    // Monitor/AutoStream of the logged-in operator's own settings.
    bool autoStream() const;

    QImage m_background;
    CColorControlWidget *m_colorPanel = nullptr;
    CPtzCtrlPanel *m_ptzPanel = nullptr;
    int m_created = 0;
    void *m_activeHandle = nullptr;
    int m_shown = 0;
    int m_mode = 0;
    int m_pages = 0;
    int m_currentPage = 0;
    int m_maximum = 0;
    int m_overlayParameter = 0;
    bool m_keepProportion = false;
    QList<CVideoWindow *> m_frames;
    QHash<void *, CVideoWidget *> m_table;
    QList<CVideoWidget *> m_placed;
    QList<CVideoWidget *> m_pool;
    QObject *m_filter = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QStackedWidget *m_stack = nullptr;
};
