// The inside of one video window, owned by its overlay (CVideoWidget).
//
// It holds the main drop frame the player paints into and places it with or
// without a fixed proportion below the title bar; it owns the title-bar
// widget the overlay fills, paints the empty-window picture and a centred
// message, and turns the mouse into window actions: click and double click,
// mouse PTZ by direction from the centre, a rubber band for digital zoom,
// dragging the window and the fisheye (VR) gestures of the client library's
// renderer. It also carries the fisheye tool button and tool, a small
// picture frame and the zoom slider of two-lens cameras; all of them are
// plain children, so they compose over the picture.
//
// Mouse events of the main frame reach the surface by propagation, in
// surface coordinates. The frame handle (the window handle) is the main
// frame's address.
//
// GUI thread only.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class CScaleSlider;
class CVRToolWidget;
class CVideoFrame;
class QTimer;
class QToolButton;

class QSubWidget : public QFrame
{
    Q_OBJECT

public:
    // Direction codes of the mouse PTZ.
    enum Direction {
        DirCenter = 0,
        DirUp = 1,
        DirDown = 2,
        DirLeft = 3,
        DirRight = 4,
        DirLeftUp = 5,
        DirLeftDown = 6,
        DirRightUp = 7,
        DirRightDown = 8
    };

    QSubWidget(QWidget *parent, int position);
    ~QSubWidget() override;

    // The direction of a pointer at (dx, dy) from the centre (y grows
    // downwards); the centre inside the dead zone.
    static int directionOf(int dx, int dy, int deadZoneX, int deadZoneY);

    // 0 off, 1 mouse PTZ, anything else digital zoom.
    void setMouseMode(int mode);
    bool isMousePtz() const { return m_mousePtz; }
    bool isDigitalZoom() const { return m_digitalZoom; }

    void setMessageText(const QString &text);
    QString messageText() const { return m_messageText; }

    void setKeepProportion(bool keep);
    bool keepProportion() const { return m_keepProportion; }
    void setProportion(double proportion);
    double proportion() const { return m_proportion; }
    void setUseRealProportion(bool use);
    bool useRealProportion() const { return m_useRealProportion; }
    void setRealProportion(double proportion);
    double realProportion() const { return m_realProportion; }

    // A non-empty path hides the main frame behind an empty placeholder;
    // clearBackPicture shows it again.
    void setBackPicture(const QString &path);
    void clearBackPicture();
    bool showSubPicture(const QString &path, int value, const QString &secondText, const QString &firstText, bool show);
    // ownFile: the main frame deletes the file once another picture replaces it.
    bool setFramePicture(const QString &path, bool ownFile = false);
    // The main frame's geometry and its top-left corner on the screen.
    void getFrameGeometry(QRect &geometry, QPoint &globalTopLeft) const;
    void setZoomRect(const QRect &rect) { m_zoomRect = rect; }
    QRect zoomRect() const { return m_zoomRect; }

    void showScaleSlider(bool show);
    void setScaleSliderValue(float value);
    void updateScaleSliderPos();

    bool isFloating() const { return m_floating; }
    bool hasVideo() const { return m_hasVideo; }
    bool isActive() const { return m_active; }
    bool isTitleHidden() const { return m_titleHidden; }
    int heightForWidth(int width) const override;

    // The panel's empty-window picture (not owned; it must outlive the surface).
    void setBackgroundPicture(const QImage *picture);
    // The overlay's mode (0 live, 2 playback, 3 and 4 local file and
    // previews, 6 tour): stored only.
    void setOverlayMode(int mode) { m_mode = mode; }
    // Stores the mode; modes other than 0, 2, 3 and 4 hide the main frame and
    // let the surface take drops itself.
    void setMode(int mode);
    int mode() const { return m_mode; }
    int position() const { return m_position; }
    void *frameHandle() const { return m_frameHandle; }
    CVideoFrame *mainFrame() const { return m_mainFrame; }
    CVideoFrame *smallFrame() const { return m_smallFrame; }
    QWidget *titleBar() const { return m_titleBar; }
    int fishType() const { return m_fishType; }
    QToolButton *vrToolButton() const { return m_vrButton; }
    CVRToolWidget *vrTool() const { return m_vrTool; }
    CScaleSlider *scaleSlider() const { return m_slider; }

public Q_SLOTS:
    void setFloating(bool floating);
    void setActive(bool bActive, bool bShow);
    void setActive(bool bActive);
    // 0 empty, 1 playing, 2 function tools hidden, 3 picture.
    void SetWndStatus(int status);
    void onTimeOut();
    void onBtnVRTool(bool checked);
    void onSetVRFishType(int type, int mount, int shape);
    void onOpenVideoByDrag(long device, int channel);
    void onChangeWndByDrag(int window);
    void onScaleSliderValueChanged(int value);

Q_SIGNALS:
    void action(QSubWidget *surface);
    void floatingChanged(bool floating);
    void sig_openVideoByDrag(long device, int channel);
    void sig_changeWndByDrag(int window);
    void sig_rightBtnClick();
    void DoubleClickVideoWidget(int position);
    // Direction code, 0 start or 1 stop.
    void sig_sendPtzCommand(int direction, int stop);
    // Frame handle, start and current point in frame coordinates.
    void sig_RectanglePoint(void *handle, QPoint start, QPoint current);
    // Frame handle, start and end in frame coordinates, frame width and height.
    void sig_selectRegion(void *handle, QPoint start, QPoint end, int width, int height);
    // 0 press, 1 release, 2 move inside, 3 drag, 4 wheel; then three values.
    void sig_vrMouseEventType(int type, int x, int y, int value);
    void sig_startDrag();
    void sig_SetScaleTwoLensTimes(float times);
    // Declared for the overlays; never emitted.
    void sig_mouseMovePoint();
    void sig_setText(QString text);
    void sig_setVRMountAndShapeType(int mount, int shape);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutFrame();
    void sizeFisheyeControls();
    void positionFisheyeControls();
    void deleteFisheyeControls();
    void setPtzCursor(int direction);
    void stopRectangleTimer();
    bool insideFrame(const QPoint &framePoint) const;

    QString m_messageText;
    std::unique_ptr<QImage> m_placeholder;
    const QImage *m_backgroundPicture = nullptr;
    bool m_titleHidden = false;
    CVideoFrame *m_mainFrame = nullptr;
    CVideoFrame *m_smallFrame = nullptr;
    bool m_floating = false;
    bool m_keepProportion = false;
    int m_rectTimerId = 0;
    QTimer *m_timer = nullptr;
    int m_position = 0;
    void *m_frameHandle = nullptr;
    bool m_mousePtz = false;
    bool m_digitalZoom = false;
    QRect m_zoomRect;
    bool m_leftPressed = false;
    int m_centerX = 0;
    int m_centerY = 0;
    int m_deadZoneX = 0;
    int m_deadZoneY = 0;
    bool m_active = false;
    int m_currentDirection = DirCenter;
    int m_runningDirection = DirCenter;
    bool m_hasVideo = false;
    double m_proportion = 0.0;
    double m_realProportion = 4.0 / 3.0;
    bool m_useRealProportion = false;
    QPoint m_currentPoint;
    QPoint m_startPoint;
    QWidget *m_titleBar = nullptr;
    QToolButton *m_vrButton = nullptr;
    CVRToolWidget *m_vrTool = nullptr;
    int m_mode = 0;
    int m_fishType = 0;
    QDateTime m_pressTime;
    QPoint m_dragStartPoint;
    CScaleSlider *m_slider = nullptr;
    // The background picture as last scaled to the surface.
    QImage m_scaledBackground;
    qint64 m_scaledBackgroundKey = 0;
};
