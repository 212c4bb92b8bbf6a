/*
 * Builds one video window around a QSubWidget surface and stands between that surface and the
 * panel. Events travel outward: the surface emits a signal, a relay slot here adds m_windowHandle,
 * and the panel receives the result through connections made by name in the constructor.
 * Operations travel inward: plain calls are handed to the surface, while button, reset and text
 * calls are emitted as signals of this class and answered by virtual slots that a subclass can
 * override. The constructor creates the surface first, because the title bar, the handle and the
 * relays are all taken from it. Activation, held in m_active, decides the border colour and
 * whether the title bar may be moved.
 */
#include "CVideoWidget.h"

#include "CTitleLabel.h"
#include "CVideoFrame.h"
#include "QSubWidget.h"
#include "ui/CSkinManager.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Connects only when both ends offer the methods: a window without a panel
// (or with another kind of parent) raises nothing to it.
void connectIfOffered(QObject *sender, const char *signal, QObject *receiver, const char *method)
{
    // SIGNAL() and SLOT() put a one-character code in front of the signature, so + 1 skips it.
    // Normalizing then removes needless blanks: "sig_activWnd(void *)" becomes
    // "sig_activWnd(void*)", the form the meta-object lookup expects.
    const QByteArray from = QMetaObject::normalizedSignature(signal + 1);
    const QByteArray to = QMetaObject::normalizedSignature(method + 1);
    // indexOfMethod finds signals as well as slots, so the receiving end may be a signal that
    // passes the event on.
    if (sender->metaObject()->indexOfSignal(from.constData()) < 0
        || receiver->metaObject()->indexOfMethod(to.constData()) < 0)
        return;
    // The string form of connect needs the code character, so it gets the untouched arguments and
    // not the normalized names.
    QObject::connect(sender, signal, receiver, method);
}

} // namespace

// Order matters here: the surface supplies the title bar and the frame handle, and the panel is
// connected last, when the window is complete.
CVideoWidget::CVideoWidget(QWidget *parent, int position, int titleStyle, int mode)
    : QFrame(parent)
    , m_position(position)
    , m_mode(mode)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("CVideoWidget"));

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(1);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    m_surface = new QSubWidget(this, position);
    m_titleBar = m_surface->titleBar();
    // The filter lets eventFilter paint behind the title without subclassing the bar, which
    // belongs to the surface.
    m_titleBar->installEventFilter(this);
    m_titleBar->hide();

    m_surface->setOverlayMode(mode);
    if (mode == 6)
        m_surface->setMessageText(tr("Unbinding Channel"));
    if (titleStyle > 5) {
        // See-through band over the picture, painted with alpha.
        m_titleBar->setAttribute(Qt::WA_TranslucentBackground);
        // Only this flag makes eventFilter paint the band; a titleStyle of 5 leaves it false, 6
        // sets it.
        m_translucentTitle = true;
    }

    m_titleLayout = new QHBoxLayout(m_titleBar);
    m_titleLayout->setSpacing(1);
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLabel = new CTitleLabel(m_titleBar);
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{color:white;background:rgba(0,0,0,0)}"));
    m_titleLayout->addWidget(m_titleLabel);

    m_surfaceLayout = new QVBoxLayout;
    // The one-pixel margin keeps the surface off the border that paintEvent draws along this
    // widget's edge.
    m_surfaceLayout->setContentsMargins(1, 1, 1, 1);
    m_surfaceLayout->addWidget(m_surface);
    m_mainLayout->addLayout(m_surfaceLayout);
    m_active = false;
    // Read once and kept, so each relay below reports the same address for the life of the window.
    m_windowHandle = m_surface->frameHandle();

    connect(m_surface, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
    connect(m_surface, &QSubWidget::sig_sendPtzCommand, this, &CVideoWidget::slot_sendPtzCommand);
    connect(m_surface, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
    connect(m_surface, &QSubWidget::floatingChanged, this, &CVideoWidget::slot_OnFloatingChanged);
    // These four loop back to this object. Connecting to a virtual slot still calls the subclass's
    // override, and a call from the GUI thread runs it before the emitting method returns.
    connect(this, &CVideoWidget::sig_setBtnCheck, this, &CVideoWidget::slot_setBtnCheck);
    connect(this, &CVideoWidget::sig_setBtnVisible, this, &CVideoWidget::slot_setBtnVisible);
    connect(this, &CVideoWidget::sig_resetWnd, this, &CVideoWidget::slot_resetWnd);
    connect(this, &CVideoWidget::sig_wndMesInfo, this, &CVideoWidget::slot_wndMesInfo);
    connect(m_surface, &QSubWidget::sig_openVideoByDrag, this, &CVideoWidget::slot_OnOpenVideoByDrag);
    connect(m_surface, &QSubWidget::sig_changeWndByDrag, this, &CVideoWidget::slot_OnChangeWndByDrag);
    connect(m_surface, &QSubWidget::sig_startDrag, this, &CVideoWidget::slot_OnStartDrag);
    // Forwarded signal to signal, as it carries no window handle that a relay slot would have to
    // add.
    connect(m_surface, &QSubWidget::sig_SetScaleTwoLensTimes, this, &CVideoWidget::sig_SetScaleTwoLensTimes);

    if (parent)
        connectToPanel(parent);
}

CVideoWidget::~CVideoWidget() = default;

// The panel's side of a window: the signals and slots a CVideoWnd offers.
void CVideoWidget::connectToPanel(QWidget *panel)
{
    // Names and argument types are compared as text, including case, and a mismatch is skipped
    // silently. Renaming a signal, a slot or a type such as Btn_Type_EX on one side therefore
    // drops the connection without a message. This signal and the next go straight from the
    // surface to the panel, past the relay slots.
    connectIfOffered(m_surface, SIGNAL(sig_RectanglePoint(void *, QPoint, QPoint)), panel,
        SIGNAL(sig_RectanglePoint(void *, QPoint, QPoint)));
    connectIfOffered(m_surface, SIGNAL(sig_selectRegion(void *, QPoint, QPoint, int, int)), panel,
        SIGNAL(sig_SelectRegion(void *, QPoint, QPoint, int, int)));
    connectIfOffered(this, SIGNAL(sig_activWnd(void *)), panel, SLOT(slot_setActiveWnd(void *)));
    connectIfOffered(
        this, SIGNAL(sig_OnBtnClick(void *, Btn_Type_EX)), panel, SLOT(slot_OnWndBtnClicked(void *, Btn_Type_EX)));
    connectIfOffered(this, SIGNAL(sig_dbWndclick(void *)), panel, SLOT(slot_dbWndClick(void *)));
    connectIfOffered(
        this, SIGNAL(sig_sendPtzCommand(void *, int, int)), panel, SIGNAL(sig_SendPtzCommand(void *, int, int)));
    connectIfOffered(this, SIGNAL(sig_OnMouseRightBtnClick(void *)), panel, SLOT(slot_OnRightMouseClick(void *)));
    connectIfOffered(this, SIGNAL(sig_RectanglePoint(void *, QPoint, QPoint)), panel,
        SIGNAL(sig_RectanglePoint(void *, QPoint, QPoint)));
    connectIfOffered(this, SIGNAL(sig_colorBtnClicked()), panel, SLOT(slot_ColorBtnClicked()));
    connectIfOffered(this, SIGNAL(sig_ptzBtnClicked()), panel, SLOT(slot_PtzBtnClicked()));
    connectIfOffered(
        this, SIGNAL(sig_openVideoByDrag(void *, long, int)), panel, SLOT(slot_OnOpenVideoByDrag(void *, long, int)));
    connectIfOffered(
        this, SIGNAL(sig_changeWndByDrag(void *, int)), panel, SLOT(slot_OnChangeVideoByDrag(void *, int)));
    connectIfOffered(this, SIGNAL(sig_startDragFrame(void *)), panel, SLOT(slot_OnStartDragFrame(void *)));
    connectIfOffered(this, SIGNAL(sig_SetScaleTwoLensTimes(float)), panel, SIGNAL(sig_SetScaleTwoLensTimes(float)));
    // The one connection in the other direction: the panel emits, and this window repeats it for
    // whatever a subclass connects.
    connectIfOffered(panel, SIGNAL(hideFunction(bool)), this, SIGNAL(hideFunction(bool)));
}

// ---- Virtual operations ----

void CVideoWidget::OnActive(bool bActive, bool bShow)
{
    // A call that doesn't change the state ends here, so bShow reaches the surface only together
    // with a real change of activation.
    if (bActive == m_active)
        return;
    // Set before the repaint is requested, since paintEvent picks the border colour from it.
    m_active = bActive;
    m_surface->setActive(bActive, bShow);
    // Only the border ring changes.
    update(QRegion(rect()).subtracted(QRegion(rect().adjusted(1, 1, -1, -1))));
}

void CVideoWidget::setFrameAcceptDrops(bool accept)
{
    m_surface->mainFrame()->setAcceptDrops(accept);
}

void CVideoWidget::installFrameEventFilter(QObject *filter)
{
    m_surface->mainFrame()->installEventFilter(filter);
}

// The base window has no control for this, so the arguments are dropped; the method exists so that
// the panel can call it on any window, whatever its subclass. The same holds for
// setProportionIndex and the two button slots below.
void CVideoWidget::setFishModes(bool show, int mountType)
{
    Q_UNUSED(show);
    Q_UNUSED(mountType);
}

void CVideoWidget::setProportionIndex(int index)
{
    Q_UNUSED(index);
}

void CVideoWidget::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
    // The label may shorten a long title, so the tool tip keeps the full text readable.
    m_titleLabel->setToolTip(title);
}

void CVideoWidget::slot_setBtnCheck(Btn_Type_EX type, bool check)
{
    Q_UNUSED(type);
    Q_UNUSED(check);
}

void CVideoWidget::slot_setBtnVisible(Btn_Type_EX type, bool visible)
{
    Q_UNUSED(type);
    Q_UNUSED(visible);
}

// Mouse mode 0 switches off both mouse PTZ and digital zoom. Activation, the window value and the
// audio flag are left as they are.
void CVideoWidget::slot_resetWnd()
{
    m_surface->setMouseMode(0);
    m_surface->update();
    m_titleLabel->clear();
}

// Message types other than these two do nothing in the base class, and value is left to overrides.
void CVideoWidget::slot_wndMesInfo(WndMessage_type type, int value, QString text)
{
    Q_UNUSED(value);
    if (type == WND_MES_TITLE)
        m_titleLabel->setText(text);
    else if (type == WND_MES_TEXT)
        m_surface->setMessageText(text);
}

// ---- Non-virtual operations ----

void CVideoWidget::setBtnCheck(Btn_Type_EX type, bool check)
{
    // Emitted instead of calling the slot directly; the constructor's connection brings it to the
    // most derived slot_setBtnCheck.
    Q_EMIT sig_setBtnCheck(type, check);
}

void CVideoWidget::setBtnVisible(Btn_Type_EX type, bool visible)
{
    Q_EMIT sig_setBtnVisible(type, visible);
}

void CVideoWidget::resetWnd()
{
    Q_EMIT sig_resetWnd();
}

void CVideoWidget::setWndMessage(WndMessage_type type, int value, const QString &text)
{
    Q_EMIT sig_wndMesInfo(type, value, text);
}

void CVideoWidget::setWndStatus(int status)
{
    m_surface->SetWndStatus(status);
}

void CVideoWidget::setMouseMode(int mode)
{
    m_surface->setMouseMode(mode);
}

bool CVideoWidget::isDigitalZoom() const
{
    return m_surface->isDigitalZoom();
}

bool CVideoWidget::hasVideo() const
{
    return m_surface->hasVideo();
}

void CVideoWidget::setKeepProportion(bool keep)
{
    m_surface->setKeepProportion(keep);
}

void CVideoWidget::setProportion(double proportion)
{
    m_surface->setProportion(proportion);
}

void CVideoWidget::setRealProportion(double proportion)
{
    m_surface->setRealProportion(proportion);
}

void CVideoWidget::setUseRealProportion(bool use)
{
    m_surface->setUseRealProportion(use);
}

void CVideoWidget::showScaleSlider(bool show)
{
    m_surface->showScaleSlider(show);
}

void CVideoWidget::setScaleSliderValue(float value)
{
    m_surface->setScaleSliderValue(value);
}

void CVideoWidget::updateScaleSliderPos()
{
    m_surface->updateScaleSliderPos();
}

void CVideoWidget::setBackPicture(const QString &path)
{
    m_surface->setBackPicture(path);
}

void CVideoWidget::clearBackPicture()
{
    m_surface->clearBackPicture();
}

bool CVideoWidget::showSubPicture(
    const QString &path, int value, const QString &secondText, const QString &firstText, bool show)
{
    return m_surface->showSubPicture(path, value, secondText, firstText, show);
}

bool CVideoWidget::setFramePicture(const QString &path, bool ownFile)
{
    return m_surface->setFramePicture(path, ownFile);
}

void CVideoWidget::getFrameGeometry(QRect &geometry, QPoint &globalTopLeft) const
{
    m_surface->getFrameGeometry(geometry, globalTopLeft);
}

bool CVideoWidget::isFloating() const
{
    return m_surface->isFloating();
}

void CVideoWidget::moveTitleBar()
{
    // The bar is a child of the surface: the point is in the surface's coordinates.
    if (m_active)
        m_titleBar->move(2, 1);
}

void CVideoWidget::updateSurface()
{
    m_surface->update();
}

void CVideoWidget::setSubFloating(bool floating)
{
    m_surface->setFloating(floating);
}

// ---- Relays ----

void CVideoWidget::slot_onMousePress(QSubWidget *surface)
{
    // A window has a single surface, so the argument adds nothing; the panel knows the window by
    // its handle.
    Q_UNUSED(surface);
    Q_EMIT sig_activWnd(m_windowHandle);
}

void CVideoWidget::slot_OnMouseRightClick()
{
    // Activation goes first, so that the panel has already been told of this window when it
    // handles the right click.
    Q_EMIT sig_activWnd(m_windowHandle);
    Q_EMIT sig_OnMouseRightBtnClick(m_windowHandle);
}

void CVideoWidget::slot_dbVideoWidget()
{
    Q_EMIT sig_dbWndclick(m_windowHandle);
}

void CVideoWidget::slot_sendPtzCommand(int direction, int stop)
{
    Q_EMIT sig_sendPtzCommand(m_windowHandle, direction, stop);
}

void CVideoWidget::slot_RectanglePoint(QPoint start, QPoint current)
{
    Q_EMIT sig_RectanglePoint(m_windowHandle, start, current);
}

void CVideoWidget::slot_OnFloatingChanged(bool floating)
{
    Q_EMIT floatingChanged(m_windowHandle, floating);
}

// The skip flag works once. After setSkipNextActivation(true), the first index change clears the
// flag and reports only the proportion; the second one activates the window again. The proportion
// signal itself is sent in both cases.
void CVideoWidget::slot_OnChangeProtortion(int index)
{
    if (m_skipNextActivation)
        m_skipNextActivation = false;
    else
        Q_EMIT sig_activWnd(m_windowHandle);
    Q_EMIT sig_ChangeProtortion(m_windowHandle, index);
    setFocus();
}

void CVideoWidget::slot_OnChangeFishMode(int index)
{
    Q_EMIT sig_activWnd(m_windowHandle);
    Q_EMIT sig_ChangeFishMode(m_windowHandle, index);
    setFocus();
}

void CVideoWidget::slot_OnOpenVideoByDrag(long device, int channel)
{
    // The window that received the drop is activated before the request to open the channel goes
    // out.
    Q_EMIT sig_activWnd(m_windowHandle);
    Q_EMIT sig_openVideoByDrag(m_windowHandle, device, channel);
}

// Here the handle names the window dropped on and the number names the window the drag came from.
// Unlike an opened channel, an exchange does not activate the window.
void CVideoWidget::slot_OnChangeWndByDrag(int window)
{
    Q_EMIT sig_changeWndByDrag(m_windowHandle, window);
}

void CVideoWidget::slot_OnStartDrag()
{
    Q_EMIT sig_startDragFrame(m_windowHandle);
}

// ---- Events ----

bool CVideoWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Runs before the title bar handles its own paint event, so the band ends up beneath whatever
    // the bar draws afterwards.
    if (watched == m_titleBar && event->type() == QEvent::Paint && m_translucentTitle) {
        // The painter must be gone before the bar paints itself, as a widget takes only one active
        // painter at a time; the block's end sees to that.
        QPainter painter(m_titleBar);
        // Alpha 128 of 255 leaves about half of the picture's brightness visible.
        painter.fillRect(m_titleBar->rect(), QColor(0, 0, 0, 128));
    }
    // The base returns false, so the event still reaches the title bar.
    return QFrame::eventFilter(watched, event);
}

void CVideoWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(skinColor(m_active ? SkinVideoWidgetSelected : SkinVideoWidgetUnSelected));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel past the rectangle's width and height. For a 200 x 100
    // widget the 199 x 99 rectangle covers pixels 0 to 199 and 0 to 99; the full rect would lose
    // its right and bottom edges.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CVideoWidget::resizeEvent(QResizeEvent *event)
{
    // At width 300 the surface is 298 wide after its margins, and a bar of 296 placed at x = 2 by
    // moveTitleBar ends exactly at its right edge. The lower bound of 0 covers widths below 4.
    m_titleBar->setFixedSize(std::max(0, width() - 4), m_titleBar->height());
    QFrame::resizeEvent(event);
}

void CVideoWidget::showEvent(QShowEvent *event)
{
    // The surface leaves the layout while it floats as a window of its own.
    if (!m_surface->isFloating() && m_surfaceLayout->indexOf(m_surface) < 0)
        m_surfaceLayout->addWidget(m_surface);
    QFrame::showEvent(event);
}

void CVideoWidget::hideEvent(QHideEvent *event)
{
    // Hiding the parent alone would bring the bar back with the next show; an explicit hide keeps
    // it hidden until someone shows it.
    m_titleBar->hide();
    QFrame::hideEvent(event);
}

void CVideoWidget::closeEvent(QCloseEvent *event)
{
    if (isWindow()) {
        // Closing a floating window docks its surface instead.
        event->ignore();
        // Returning without the base handler leaves the event ignored, so the window is not
        // closed.
        setSubFloating(false);
        return;
    }
    QFrame::closeEvent(event);
}
