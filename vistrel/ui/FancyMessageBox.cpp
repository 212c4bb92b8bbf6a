#include "FancyMessageBox.h"

#include "CSkinManager.h"
#include "CWindowPlacement.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QThread>

#include <atomic>

namespace {

const int kFadeMs = 3000;
const int kReferenceCaptionHeight = 22;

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

    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(0.0);
    setGraphicsEffect(m_effect);

    m_animation = new QPropertyAnimation(this, "opacity", this);
    m_animation->setDuration(kFadeMs);
    m_animation->setStartValue(0.0);
    m_animation->setKeyValueAt(0.4, 1.0);
    m_animation->setKeyValueAt(0.9, 1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);

    // Queued into this (the GUI) thread when emitted from another one.
    connect(this, &FancyMessageBox::signal_message, this, &FancyMessageBox::slot_message);

    // Its first appearance is over the main window; it never moves after.
    CWindowPlacement::install(this, CWindowPlacement::Once);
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

void FancyMessageBox::slot_message(const QString &text)
{
    showText(text, paintPointSize());
}

void FancyMessageBox::showText(const QString &text, int pointSize)
{
    setText(text);
    const QFontMetrics metrics(boldFont(pointSize));
    const int width = static_cast<int>(20 * scale() + static_cast<float>(metrics.horizontalAdvance(text)));
    resize(width, static_cast<int>(50 * scale()));
    fadeIn();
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
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void FancyMessageBox::showEvent(QShowEvent *) { }

void showFancyMessage(const QString &text)
{
    if (!onGuiThread()) {
        emitFancyMessage(text);
        return;
    }
    FancyMessageBox *box = FancyMessageBox::instance();
    box->showText(text, CMainIni::getFontSize());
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
