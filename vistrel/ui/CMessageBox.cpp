/*
 * Shows a modal message as two windows: the dialog itself, which paints a dimmed picture of what
 * it covers, and a separate panel with the icon, text and buttons. The static functions all go
 * through showMessage(), which builds a box, adds the buttons, runs it and returns the result.
 * Showing the dialog takes the picture, then shows, sizes and centres the panel; hiding it hides
 * the panel. The panel's own events reach the dialog through eventFilter(), and m_clickedButton
 * tells a button press from a plain close.
 */
#include "CMessageBox.h"

#include "CSkinManager.h"
#include "ScaledPixels.h"
#include "core/CMainIni.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

namespace {

QString iconFile(int icon)
{
    switch (icon) {
    case CMessageBox::Information:
        return QStringLiteral("/icons/information.png");
    case CMessageBox::Warning:
        return QStringLiteral("/icons/warning.png");
    case CMessageBox::Question:
        return QStringLiteral("/icons/question.png");
    default:
        return QString();
    }
}

// A rectangle of the given size centred on another one.
QRect centredOn(const QRect &outer, const QSize &size)
{
    // The origin of the outer rectangle counts: on a 1920 x 1080 screen that starts at x = 1920, a
    // size of 300 x 120 lands at 2730, 480.
    return QRect(outer.left() + (outer.width() - size.width()) / 2, outer.top() + (outer.height() - size.height()) / 2,
        size.width(), size.height());
}

} // namespace

int CMessageBox::question(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
    const QString &button1Text, const QString &button2Text, int defaultButtonNumber, int escapeButtonNumber,
    bool center)
{
    return showMessage(parent, Question, title, text, button0Text, button1Text, button2Text, defaultButtonNumber,
        escapeButtonNumber, center);
}

int CMessageBox::information(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
    const QString &button1Text, const QString &button2Text, int defaultButtonNumber, int escapeButtonNumber,
    bool center)
{
    return showMessage(parent, Information, title, text, button0Text, button1Text, button2Text, defaultButtonNumber,
        escapeButtonNumber, center);
}

int CMessageBox::warning(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
    const QString &button1Text, const QString &button2Text, int defaultButtonNumber, int escapeButtonNumber,
    bool center)
{
    return showMessage(parent, Warning, title, text, button0Text, button1Text, button2Text, defaultButtonNumber,
        escapeButtonNumber, center);
}

// The result is the position of the clicked button among those added, not the number of its
// parameter: with button1Text empty, the button for button2Text returns 1. An empty first caption
// becomes the translated OK, so there is at least one button.
int CMessageBox::showMessage(QWidget *parent, int icon, const QString &title, const QString &text,
    const QString &button0Text, const QString &button1Text, const QString &button2Text, int, int, bool center)
{
    CMessageBox box(icon, title, text, QDialogButtonBox::NoButton, parent, center);
    const QString first = button0Text.isEmpty() ? QCoreApplication::translate("QDialogButtonBox", "OK") : button0Text;
    box.addButton(first);
    if (!button1Text.isEmpty())
        box.addButton(button1Text);
    if (!button2Text.isEmpty())
        box.addButton(button2Text);
    const int result = box.exec();
    return box.clickedButton() ? result : Rejected;
}

// buildPanel() must run first, since the text, icon and size all need its widgets. With a parent
// and center off, the dialog covers the whole parent; otherwise it takes just the panel's wished
// size, centred on the parent or the primary screen. Buttons added later do not matter to the
// panel, which fitPanel() measures again when shown.
CMessageBox::CMessageBox(int icon, const QString &title, const QString &text, QDialogButtonBox::StandardButtons buttons,
    QWidget *parent, bool center)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    buildPanel();
    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        setText(text);
    }
    setModal(true);
    setIcon(icon);

    if (parent && !center) {
        setGeometry(QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size()));
    } else {
        const QSize size = m_panel->sizeHint().expandedTo(m_panel->minimumSize());
        QRect outer;
        if (parent) {
            outer = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            outer = screen->geometry();
        }
        setGeometry(centredOn(outer, size));
    }
    m_buttonBox->setStandardButtons(buttons);
}

CMessageBox::CMessageBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    buildPanel();
    setModal(true);
    if (parent)
        setGeometry(QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size()));
}

CMessageBox::~CMessageBox() = default;

void CMessageBox::buildPanel()
{
    // The window flag makes the panel a top-level window although the dialog owns it. It may
    // therefore be larger than the dialog, but it has to be shown, hidden and moved explicitly.
    m_panel = new QFrame(this, Qt::Window | Qt::FramelessWindowHint);
    m_panel->setObjectName(QStringLiteral("CMessageBox"));
    m_panel->installEventFilter(this);
    m_panel->setMinimumSize(scaledPixels(250), scaledPixels(80));

    m_label = new QLabel(m_panel);
    m_label->setObjectName(QStringLiteral("qt_msgbox_label"));
    // Texts often carry device and operator names: never rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->setOpenExternalLinks(true);
    m_label->setContentsMargins(scaledPixels(2), 0, scaledPixels(30), 0);
    m_label->setIndent(9);

    m_iconLabel = new QLabel(m_panel);
    m_iconLabel->setObjectName(QStringLiteral("msgboxex_icon_label"));
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_iconLabel->setFixedSize(scaledPixels(32), scaledPixels(32));

    m_buttonBox = new QDialogButtonBox(m_panel);
    m_buttonBox->setObjectName(QStringLiteral("msgbox_buttonbox"));
    m_buttonBox->setCenterButtons(true);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CMessageBox::_q_buttonClicked);

    auto *line = new QFrame(m_panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *grid = new QGridLayout(m_panel);
    const int gap = scaledPixels(10);
    grid->setContentsMargins(gap, gap, gap, gap);
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(gap);
    // Leaves the size to fitPanel(), which may have to make the panel smaller than the layout
    // would like.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->addWidget(m_iconLabel, 0, 0, Qt::AlignVCenter);
    grid->addWidget(m_label, 0, 1, Qt::AlignVCenter);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttonBox, 3, 0, 1, 2);
}

// Only rich text wraps from the start. Plain text keeps its own line breaks until fitPanel() finds
// it wider than the screen; setting the text again drops that wrapping.
void CMessageBox::setText(const QString &text)
{
    m_label->setText(text);
    const Qt::TextFormat format = m_label->textFormat();
    m_label->setWordWrap(format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)));
}

QString CMessageBox::text() const
{
    return m_label->text();
}

void CMessageBox::setIcon(int icon)
{
    const QString file = iconFile(icon);
    if (file.isEmpty())
        return;
    setIconPixmap(QPixmap(skinPath() + file));
}

void CMessageBox::setIconPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        m_iconLabel->clear();
        return;
    }
    m_iconLabel->setPixmap(pixmap.scaled(m_iconLabel->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

QPushButton *CMessageBox::addButton(const QString &text, QDialogButtonBox::ButtonRole role)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    button->setFixedSize(scaledPixels(70), scaledPixels(22));
    addButton(button, role);
    return button;
}

// Removing the button first keeps it from standing twice in m_customButtons, where its position is
// its result. Adding it again moves it to the end. A null button is ignored.
void CMessageBox::addButton(QAbstractButton *button, QDialogButtonBox::ButtonRole role)
{
    if (!button)
        return;
    removeButton(button);
    m_buttonBox->addButton(button, role);
    m_customButtons.append(button);
}

// The button is taken out but not deleted, so it then belongs to the caller. Later custom buttons
// move up: of three with results 0, 1 and 2, removing the first leaves 0 and 1.
void CMessageBox::removeButton(QAbstractButton *button)
{
    m_customButtons.removeAll(button);
    m_buttonBox->removeButton(button);
}

// A standard button gives its enum value, for example 1024 for Ok, a custom one its position in
// the order of adding, and a button that is neither gives -1.
int CMessageBox::buttonResult(QAbstractButton *button) const
{
    const QDialogButtonBox::StandardButton standard = m_buttonBox->standardButton(button);
    if (standard != QDialogButtonBox::NoButton)
        return standard;
    return m_customButtons.indexOf(button);
}

// The button is recorded before done() ends the box, so that code running after exec() can see
// that one was clicked.
void CMessageBox::_q_buttonClicked(QAbstractButton *button)
{
    m_panel->hide();
    m_clickedButton = button;
    done(buttonResult(button));
}

bool CMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        const int radius = CMainIni::getBoxDialogTitleArcR();
        switch (event->type()) {
        // Draws the rounded background before the panel's own painting, which still follows
        // because the event is not consumed. The braces end the painter first, as a widget takes
        // only one active painter at a time.
        case QEvent::Paint: {
            QPainter painter(m_panel);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(skinColor(SkinMessageBoxBack));
            painter.drawRoundedRect(m_panel->rect().adjusted(0, 0, -1, -1), radius, radius, Qt::AbsoluteSize);
            break;
        }
        case QEvent::Resize:
            updatePanelMask();
            break;
        case QEvent::KeyPress:
            // The panel holds the focus; Escape there closes the box like
            // Escape on the dialog, clicking no button.
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            break;
        // The window system can close the panel on its own; the dialog must then end too, or it
        // would stay up with no buttons.
        case QEvent::Close:
            if (!m_clickedButton && isVisible())
                reject();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Only pixels drawn in color1 remain visible. Each corner is a quarter arc in a box of twice the
// radius: with r = 10, the first runs in a 20 x 20 box from (10, 0) to (0, 10).
void CMessageBox::updatePanelMask()
{
    const int r = CMainIni::getBoxDialogTitleArcR();
    const int w = m_panel->width();
    const int h = m_panel->height();
    QBitmap mask(m_panel->size());
    mask.fill(Qt::color0);
    QPainterPath path;
    path.moveTo(r, 0);
    path.arcTo(0, 0, 2 * r, 2 * r, 90, 90);
    path.lineTo(0, h - r);
    path.arcTo(0, h - 2 * r, 2 * r, 2 * r, 180, 90);
    path.lineTo(w, h);
    path.arcTo(w - 2 * r, h - 2 * r, 2 * r, 2 * r, 270, 90);
    path.lineTo(w, r);
    path.arcTo(w - 2 * r, 0, 2 * r, 2 * r, 0, 90);
    path.lineTo(r, 0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawPath(path);
    painter.end();
    m_panel->setMask(mask);
}

void CMessageBox::paintEvent(QPaintEvent *)
{
    // The dim is painted over a picture of what the dialog covers rather than
    // left to window opacity: without a compositing window manager opacity is
    // ignored and the box would blank the whole window behind it.
    QPainter painter(this);
    if (m_behind.isNull()) {
        painter.fillRect(rect(), skinColor(SkinMessageBoxBack));
        return;
    }
    painter.drawPixmap(0, 0, m_behind);
    painter.setOpacity(0.5);
    painter.fillRect(rect(), skinColor(SkinMessageBoxBack));
}

// Clears the old picture first, so that each early return leaves paintEvent() with its solid fill.
// Parts of the dialog that reach beyond the owner window keep the background colour.
void CMessageBox::grabBehind()
{
    m_behind = QPixmap();
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    const QRect covered = QRect(owner->mapFromGlobal(geometry().topLeft()), size()) & owner->rect();
    if (covered.isEmpty())
        return;
    QPixmap picture(size());
    picture.fill(skinColor(SkinMessageBoxBack));
    QPainter painter(&picture);
    // Turns owner coordinates into dialog coordinates: if the dialog starts 50 pixels left of the
    // owner, its corner maps to x = -50, the covered part begins at 0 and is drawn at 50.
    painter.drawPixmap(covered.topLeft() - owner->mapFromGlobal(geometry().topLeft()), owner->grab(covered));
    painter.end();
    m_behind = picture;
}

// The picture has to exist before the dialog first paints. The panel is sized after show(), which
// would otherwise give it a default size, and centred after that because its position depends on
// its size. Activating it last brings the keyboard to it, so Escape reaches eventFilter().
void CMessageBox::showEvent(QShowEvent *event)
{
    grabBehind();
    QDialog::showEvent(event);
    m_panel->show();
    fitPanel();
    centrePanel();
    m_panel->raise();
    m_panel->activateWindow();
}

void CMessageBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_panel->isVisible())
        centrePanel();
}

// As a window of its own the panel does not vanish with the dialog, so it is hidden here for every
// way of closing.
void CMessageBox::hideEvent(QHideEvent *event)
{
    m_panel->hide();
    QDialog::hideEvent(event);
}

void CMessageBox::fitPanel()
{
    // The toolkit keeps a new window within two thirds of the screen; the
    // panel instead grows to its text, up to the whole screen.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize size = m_panel->sizeHint().expandedTo(m_panel->minimumSize());
    if (size.width() > available.width() && !m_label->wordWrap()) {
        // A plain text wider than the screen wraps rather than run off it.
        m_label->setWordWrap(true);
        // Wrapping changes the wished size, so it is measured again: a text 2400 wide on a screen
        // 1920 wide becomes narrower and taller, and the resize below cuts off whatever still
        // exceeds the screen.
        size = m_panel->sizeHint().expandedTo(m_panel->minimumSize());
    }
    m_panel->resize(size.boundedTo(available));
}

void CMessageBox::centrePanel()
{
    // Prefers the screen that holds the dialog and falls back to the primary one. Centring uses
    // the full screen area, while fitPanel() limits the size to the part left free by task bars.
    const QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centred on the screen that holds the dialog, origin included, so a
    // second screen is handled too.
    m_panel->move(centredOn(screen->geometry(), m_panel->size()).topLeft());
}
