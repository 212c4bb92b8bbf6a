#include "FancyMessageBox.h"

#include "CSkinManager.h"
#include "CWindowPlacement.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <utility>

namespace {

// Fade in, hold, fade out: 3 s in all for a short text.
const int kFadeInMs = 1200;
const int kHoldMs = 1500;
const int kFadeOutMs = 300;
// Time to read a character of a longer text, and the longest hold.
const int kReadMsPerCharacter = 60;
const int kLongestHoldMs = 12000;
const int kReferenceCaptionHeight = 22;
// Room between the text and the toast's edges, and between the toast and
// the window's edges.
const int kPadding = 10;
const int kMargin = 20;

// Created and deleted on the GUI thread only; other threads read it.
std::atomic<FancyMessageBox *> g_instance { nullptr };

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

float scale()
{
    return CMainIni::getScale();
}

// The point size the toast paints with: the font size relative to the
// system's caption height.
int paintPointSize()
{
    int caption = CMainIni::screenMetrics().captionHeight;
    if (caption <= 0)
        caption = kReferenceCaptionHeight;
    return CMainIni::getFontSize() * kReferenceCaptionHeight / caption;
}

QFont boldFont(int pointSize)
{
    QFont font;
    font.setBold(true);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

// Each new facade, still on the GUI thread and before the library starts,
// makes the toast there (library threads may ask for one at once) and
// toasts through it.
void setUpFacade(CGlobalLogic *facade)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        FancyMessageBox::instance();
    facade->setToastSink(showFancyMessage);
}

struct FacadeHook
{
    FacadeHook() { CGlobalLogic::setCreationHook(setUpFacade); }
} g_facadeHook;

} // namespace

FancyMessageBox *FancyMessageBox::instance()
{
    FancyMessageBox *box = g_instance.load();
    if (box || !onGuiThread())
        return box;
    box = new FancyMessageBox;
    g_instance.store(box);
    return box;
}

void FancyMessageBox::destroyInstance()
{
    if (!onGuiThread())
        return;
    delete g_instance.exchange(nullptr);
}

FancyMessageBox::FancyMessageBox()
    : QLabel(nullptr)
{
    setUp();
}

FancyMessageBox::FancyMessageBox(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setUp();
}

FancyMessageBox::~FancyMessageBox()
{
    FancyMessageBox *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

void FancyMessageBox::setUp()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(static_cast<int>(50 * scale()));
    m_textFlags = Qt::AlignCenter;

    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(0.0);
    setGraphicsEffect(m_effect);

    m_animation = new QPropertyAnimation(this, "opacity", this);
    timeFade(text());
    connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);

    // Queued into this (the GUI) thread when emitted from another one.
    connect(this, &FancyMessageBox::signal_message, this, &FancyMessageBox::slot_message);

    // Its first appearance is over the main window; it never moves after.
    CWindowPlacement::install(this, CWindowPlacement::Once);
    // Modal boxes coming and going anywhere in the program.
    qApp->installEventFilter(this);
}

bool FancyMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched != this && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal()) {
            // Once the box has its place, or is gone.
            QTimer::singleShot(0, this, [this, shown = type == QEvent::Show] {
                if (shown) {
                    keepOffModalBox();
                } else if (!m_waiting.isEmpty() && !QApplication::activeModalWidget()) {
                    const QString text = std::exchange(m_waiting, QString());
                    showText(text);
                }
            });
        }
    }
    return QLabel::eventFilter(watched, event);
}

void FancyMessageBox::keepOffModalBox()
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!isVisible() || !modal || !modal->isVisible() || modal == this)
        return;
    const QRect box = modal->frameGeometry();
    if (!frameGeometry().intersects(box))
        return;
    const int margin = static_cast<int>(kMargin * scale());
    const QScreen *screen = modal->screen() ? modal->screen() : QGuiApplication::primaryScreen();
    const QRect within = area();
    const QRect room = screen ? screen->availableGeometry() : within;
    // Below the box, else above it: within the toast's window where it has
    // room, else on the screen.
    for (const QRect &bounds : { within, room }) {
        for (const int y : { box.bottom() + 1 + margin, box.top() - margin - height() }) {
            const QRect placed(QPoint(x(), y), size());
            if (bounds.isValid() && bounds.contains(placed)) {
                move(placed.topLeft());
                return;
            }
        }
    }
    // No room beside it: the text waits for the box to go.
    m_waiting = text();
    m_animation->stop();
    hide();
}

double FancyMessageBox::opacity() const
{
    return m_effect->opacity();
}

void FancyMessageBox::setOpacity(double opacity)
{
    m_effect->setOpacity(opacity);
}

void FancyMessageBox::fadeIn()
{
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    show();
    setOpacity(0.0);
    m_animation->start();
}

int FancyMessageBox::holdMs(const QString &text)
{
    return std::clamp(int(text.size()) * kReadMsPerCharacter, kHoldMs, kLongestHoldMs);
}

void FancyMessageBox::slot_message(const QString &text)
{
    showText(text);
}

QRect FancyMessageBox::area() const
{
    if (const QWidget *anchor = CWindowPlacement::anchorOf(this))
        return anchor->frameGeometry();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void FancyMessageBox::showText(const QString &text)
{
    setText(text);
    // Measured with the font that paints it, so that it is never cut.
    const QFontMetrics metrics(boldFont(paintPointSize()));
    const int sides = static_cast<int>(20 * scale());
    const int least = static_cast<int>(50 * scale());
    const QRect within = area();
    // A text wider than the window is broken into lines (within a word
    // where one word is wider still).
    const int margin = static_cast<int>(kMargin * scale());
    const int widest = within.isValid() ? std::max(within.width() - 2 * margin, least) : INT_MAX;
    int width = static_cast<int>(sides + static_cast<float>(metrics.horizontalAdvance(text)));
    int height = least;
    m_textFlags = Qt::AlignCenter;
    if (width > widest) {
        m_textFlags = Qt::AlignCenter | Qt::TextWordWrap;
        QRect lines = metrics.boundingRect(QRect(0, 0, widest - sides, INT_MAX / 2), m_textFlags, text);
        if (lines.width() > widest - sides) {
            m_textFlags = Qt::AlignCenter | Qt::TextWrapAnywhere;
            lines = metrics.boundingRect(QRect(0, 0, widest - sides, INT_MAX / 2), m_textFlags, text);
        }
        width = widest;
        height = std::max(least, lines.height() + 2 * static_cast<int>(kPadding * scale()));
    }
    // The toast keeps its place (the first show centres it on its window),
    // unless a wider text would take it over the window's edge: then it moves
    // in just so far, and a margin more.
    setFixedSize(width, height);
    if (testAttribute(Qt::WA_Moved) && within.isValid()) {
        const QRect inside = within.width() >= width + 2 * margin ? within.adjusted(margin, 0, -margin, 0) : within;
        QPoint placed = pos();
        if (placed.x() + width > inside.right() + 1 || placed.x() < within.left())
            placed.setX(std::max(inside.left(), std::min(placed.x(), inside.right() + 1 - width)));
        placed.setY(std::max(within.top(), std::min(placed.y(), within.bottom() + 1 - height)));
        move(placed);
    }
    m_animation->stop();
    timeFade(text);
    m_waiting.clear();
    fadeIn();
    keepOffModalBox();
}

void FancyMessageBox::timeFade(const QString &text)
{
    // Long enough to read.
    const int hold = holdMs(text);
    const int duration = kFadeInMs + hold + kFadeOutMs;
    m_animation->setKeyValues({ { 0.0, 0.0 }, { double(kFadeInMs) / duration, 1.0 },
        { double(kFadeInMs + hold) / duration, 1.0 }, { 1.0, 0.0 } });
    m_animation->setDuration(duration);
}

void FancyMessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor textColor = skinColor(SkinFancyMessageBoxTitleTextColor);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, skinColor(SkinFancyMessageBoxTitleBackBegin));
    gradient.setColorAt(1, skinColor(SkinFancyMessageBoxTitleBackEnd));
    painter.setPen(textColor);
    painter.setBrush(gradient);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    painter.setFont(boldFont(paintPointSize()));
    const int sides = static_cast<int>(10 * scale());
    painter.drawText(rect().adjusted(sides, 0, -sides, 0), m_textFlags, text());
}

void FancyMessageBox::showEvent(QShowEvent *) { }

void showFancyMessage(const QString &text)
{
    if (!onGuiThread()) {
        emitFancyMessage(text);
        return;
    }
    FancyMessageBox::instance()->showText(text);
}

void emitFancyMessage(const QString &text)
{
    if (FancyMessageBox *box = FancyMessageBox::instance()) {
        Q_EMIT box->signal_message(text);
        return;
    }
    // No toast yet and not on the GUI thread: let the GUI thread create it.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [text]() {
                if (FancyMessageBox *box = FancyMessageBox::instance())
                    box->slot_message(text);
            },
            Qt::QueuedConnection);
    }
}
