/*
 * Shows short texts in one shared toast window whose opacity is animated. An atomic pointer lets
 * other threads find the toast, while creating and changing it stays on the GUI thread. Text from
 * another thread arrives through a queued signal or, while no toast exists yet, through a call
 * queued on the application object.
 */
#include "FancyMessageBox.h"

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
const int kHeight = 50;

std::atomic<FancyMessageBox *> g_instance { nullptr };

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QFont toastFont()
{
    QFont font;
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

} // namespace

FancyMessageBox *FancyMessageBox::instance()
{
    FancyMessageBox *box = g_instance.load();
    // Widgets must live on the GUI thread, so another thread gets null here instead of creating
    // one; this also rules out two threads creating a toast at once.
    if (box || !onGuiThread())
        return box;
    box = new FancyMessageBox;
    g_instance.store(box);
    return box;
}

void FancyMessageBox::destroyInstance()
{
    if (onGuiThread())
        delete g_instance.exchange(nullptr);
}

FancyMessageBox::FancyMessageBox()
    : QLabel(nullptr)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(kHeight);

    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(0.0);
    setGraphicsEffect(m_effect);

    m_animation = new QPropertyAnimation(this, "opacity", this);
    m_animation->setDuration(kFadeMs);
    m_animation->setStartValue(0.0);
    // Of the 3000 ms, the fade-in takes the first 1200, the toast stays opaque until 2700, and the
    // fade-out takes the last 300.
    m_animation->setKeyValueAt(0.4, 1.0);
    m_animation->setKeyValueAt(0.9, 1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);
    // Queued into the GUI thread when emitted from another one.
    connect(this, &FancyMessageBox::signal_message, this, &FancyMessageBox::slot_message);
}

FancyMessageBox::~FancyMessageBox()
{
    FancyMessageBox *self = this;
    // Clears the pointer only if it still names this object; after destroyInstance() it is already
    // null and stays so.
    g_instance.compare_exchange_strong(self, nullptr);
}

double FancyMessageBox::opacity() const
{
    return m_effect->opacity();
}

void FancyMessageBox::setOpacity(double opacity)
{
    m_effect->setOpacity(opacity);
}

void FancyMessageBox::slot_message(const QString &text)
{
    setText(text);
    // Measured in the font paintEvent() draws with; the extra 20 pixels leave 10 on each side of
    // the centred text.
    resize(QFontMetrics(toastFont()).horizontalAdvance(text) + 20, kHeight);
    // start() does nothing on a running animation, so without this stop a new text would only get
    // the rest of the old one's time.
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    show();
    setOpacity(0.0);
    m_animation->start();
}

void FancyMessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(170, 170, 170));
    gradient.setColorAt(1, QColor(100, 100, 100));
    painter.setPen(QColor(127, 127, 127));
    painter.setBrush(gradient);
    // A one-pixel outline falls just outside the right and bottom edges of its rectangle, hence
    // the one pixel less.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(222, 222, 222));
    painter.setFont(toastFont());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void showFancyMessage(const QString &text)
{
    if (onGuiThread()) {
        FancyMessageBox::instance()->slot_message(text);
        return;
    }
    if (FancyMessageBox *box = FancyMessageBox::instance()) {
        Q_EMIT box->signal_message(text);
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // The lambda holds its own copy of the text because it runs later, when the caller's
        // string may be gone; on the GUI thread instance() can create the toast.
        QMetaObject::invokeMethod(
            app,
            [text]() {
                if (FancyMessageBox *box = FancyMessageBox::instance())
                    box->slot_message(text);
            },
            Qt::QueuedConnection);
    }
}
