// One video window of a window panel: a thin frame with a 1-pixel border
// (skin colour 25 when active, 26 otherwise), a title bar with a title label
// and the buttons a subclass adds, and inside it the video surface
// (QSubWidget) whose main drop frame the player paints into.
//
// The base owns the structure, the activation border, the relay of the
// surface's events as window-level signals and the virtual operations the
// panel calls on every window; subclasses (live, playback, tour overlays) add
// buttons and answer those operations. Every window-level signal carries the
// window handle: the address of the surface's main frame.
//
// With a parent panel the overlay connects itself to the panel by name; the
// panel offers those signals and slots (see connectToPanel in the source).
// Calls that change buttons and texts go through own signals connected to
// the virtual slots, so subclass code runs from the event loop's thread.
//
// GUI thread only.
#pragma once

#include "VideoWndTypes.h"

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QString>

class QHBoxLayout;
class QLabel;
class QSubWidget;
class QVBoxLayout;

class CVideoWidget : public QFrame
{
    Q_OBJECT

public:
    // titleStyle above 5 gives a see-through title bar; mode is the panel
    // mode (0 live, 2 playback, 3 and 4 local file and previews, 6 tour).
    CVideoWidget(QWidget *parent, int position, int titleStyle, int mode = 0);
    ~CVideoWidget() override;

    void setBtnCheck(Btn_Type_EX type, bool check);
    void setBtnVisible(Btn_Type_EX type, bool visible);
    void resetWnd();
    void setWndMessage(WndMessage_type type, int value, const QString &text);
    void setWndStatus(int status);
    // 0 off, 1 mouse PTZ, anything else digital zoom.
    void setMouseMode(int mode);
    bool isDigitalZoom() const;
    bool hasVideo() const;
    void setAudioOn(bool on) { m_audioOn = on; }
    bool isAudioOn() const { return m_audioOn; }
    void setKeepProportion(bool keep);
    // Width / height; 0 fills the window.
    void setProportion(double proportion);
    void setRealProportion(double proportion);
    void setUseRealProportion(bool use);
    void showScaleSlider(bool show);
    void setScaleSliderValue(float value);
    void updateScaleSliderPos();
    void setBackPicture(const QString &path);
    void clearBackPicture();
    bool showSubPicture(const QString &path, int value, const QString &secondText, const QString &firstText, bool show);
    // Shows a picture file in the main frame; ownFile hands the file to the
    // frame, which deletes it once another picture replaces it.
    bool setFramePicture(const QString &path, bool ownFile = false);
    void getFrameGeometry(QRect &geometry, QPoint &globalTopLeft) const;
    bool isFloating() const;
    // While active: the title bar to the surface's point (2, 1).
    void moveTitleBar();
    void updateSurface();
    // The window handle: the main frame's address.
    void *windowHandle() const { return m_windowHandle; }

    int position() const { return m_position; }
    bool isActive() const { return m_active; }
    // The panel's value for this window (the channel key it plays).
    void setWndValue(int value) { m_wndValue = value; }
    int wndValue() const { return m_wndValue; }
    QSubWidget *surface() const { return m_surface; }
    QWidget *titleBar() const { return m_titleBar; }
    // A CTitleLabel: it shows the title shortened where the bar is narrow.
    QLabel *titleLabel() const { return m_titleLabel; }

public Q_SLOTS:
    virtual void OnActive(bool bActive, bool bShow);
    virtual void setFrameAcceptDrops(bool accept);
    virtual void installFrameEventFilter(QObject *filter);
    virtual void setFishModes(bool show, int mountType);
    virtual void setProportionIndex(int index);
    virtual void setTitle(const QString &title);
    virtual void slot_setBtnCheck(Btn_Type_EX type, bool check);
    virtual void slot_setBtnVisible(Btn_Type_EX type, bool visible);
    virtual void slot_resetWnd();
    virtual void slot_wndMesInfo(WndMessage_type type, int value, QString text);

    void setSubFloating(bool floating);
    void slot_onMousePress(QSubWidget *surface);
    void slot_OnMouseRightClick();
    void slot_dbVideoWidget();
    void slot_sendPtzCommand(int direction, int stop);
    void slot_RectanglePoint(QPoint start, QPoint current);
    void slot_OnFloatingChanged(bool floating);
    void slot_OnChangeProtortion(int index);
    void slot_OnChangeFishMode(int index);
    void slot_OnOpenVideoByDrag(long device, int channel);
    void slot_OnChangeWndByDrag(int window);
    void slot_OnStartDrag();

Q_SIGNALS:
    void hideFunction(bool hide);
    void sig_colorBtnClicked();
    void sig_ptzBtnClicked();
    void sig_activWnd(void *handle);
    void sig_OnMouseRightBtnClick(void *handle);
    void sig_OnBtnClick(void *handle, Btn_Type_EX type);
    void sig_dbWndclick(void *handle);
    void sig_setBtnCheck(Btn_Type_EX type, bool check);
    void sig_setBtnVisible(Btn_Type_EX type, bool visible);
    void sig_resetWnd();
    void sig_wndMesInfo(WndMessage_type type, int value, QString text);
    void sig_sendPtzCommand(void *handle, int direction, int stop);
    void sig_RectanglePoint(void *handle, QPoint start, QPoint current);
    void sig_ChangeProtortion(void *handle, int index);
    void floatingChanged(void *handle, bool floating);
    void sig_ChangeFishMode(void *handle, int index);
    void sig_openVideoByDrag(void *handle, long device, int channel);
    void sig_changeWndByDrag(void *handle, int window);
    void sig_startDragFrame(void *handle);
    void sig_SetScaleTwoLensTimes(float times);

protected:
    // Set by a subclass before it changes its proportion selector itself.
    void setSkipNextActivation(bool skip) { m_skipNextActivation = skip; }
    bool skipNextActivation() const { return m_skipNextActivation; }
    QHBoxLayout *titleLayout() const { return m_titleLayout; }
    QVBoxLayout *mainLayout() const { return m_mainLayout; }
    int mode() const { return m_mode; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectToPanel(QWidget *panel);

    QSubWidget *m_surface = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QHBoxLayout *m_titleLayout = nullptr;
    QVBoxLayout *m_surfaceLayout = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    int m_position = 0;
    bool m_active = false;
    bool m_audioOn = false;
    void *m_windowHandle = nullptr;
    bool m_skipNextActivation = false;
    int m_wndValue = 0;
    int m_mode = 0;
    bool m_translucentTitle = false;
};
