/*
 * Shows a modal message as two windows: the dialog paints the black sheet, and a frame it owns
 * carries icon, text and buttons. Both constructors take the parent's geometry and then call init,
 * which creates the widgets that the setters and event handlers use. A click hides the frame and
 * ends the dialog with a code: a standard button's value, or a custom button's place in
 * m_customButtons. The static calls build such a box on the stack, run it and return its code.
 */
#include "util/CMessageBox.h"

#include <QBitmap>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

namespace tesralink {

CMessageBox::CMessageBox(QWidget *parent)
    : QDialog(parent)
{
    setGeometry(parent->geometry());
    init(QString(), QString());
}

CMessageBox::CMessageBox(int icon, const QString &title, const QString &text, int buttons, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setGeometry(parent->geometry());
    // Icon and buttons come after init, which creates the widgets they go to. The parent's
    // geometry is read untested, so parent must not be null.
    init(title, text);
    setIcon(icon);
    m_buttonBox->setStandardButtons(QDialogButtonBox::StandardButtons(buttons));
}

CMessageBox::~CMessageBox() = default;

void CMessageBox::init(const QString &title, const QString &text)
{
    // Qt::Window makes this child a window of its own, so the dialog's opacity does not dim the
    // message. It also has to be placed in screen coordinates and shown and hidden by itself.
    m_content = new QFrame(this, Qt::Window | Qt::FramelessWindowHint);
    m_content->installEventFilter(this);
    m_content->setMinimumWidth(250);

    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("qt_msgbox_label"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Messages may carry outside text: show it as it stands and follow no link.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setOpenExternalLinks(false);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setContentsMargins(2, 0, 30, 0);
    m_label->setIndent(9);

    m_iconLabel = new QLabel;
    m_iconLabel->setObjectName(QStringLiteral("msgboxex_icon_label"));
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_buttonBox = new QDialogButtonBox;
    m_buttonBox->setObjectName(QStringLiteral("msgbox_buttonbox"));
    m_buttonBox->setCenterButtons(true);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CMessageBox::_q_buttonClicked);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *grid = new QGridLayout;
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->addWidget(m_iconLabel, 0, 0, 1, 1, Qt::AlignTop);
    grid->addWidget(m_label, 0, 1, 1, 1);
    // Row 1 holds no widget and takes the spare height, which keeps the line and the buttons at
    // the bottom.
    grid->setRowStretch(1, 100);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttonBox, 3, 0, 1, 2);
    m_content->setLayout(grid);

    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        setText(text);
    }
    setModal(true);
    setWindowOpacity(0.5);
}

void CMessageBox::setText(const QString &text)
{
    m_label->setText(text);
    const Qt::TextFormat format = m_label->textFormat();
    // The PlainText format set in init makes this false, so lines break only where the text itself
    // has a line break.
    m_label->setWordWrap(format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)));
}

void CMessageBox::setIcon(int icon)
{
    // The style's standard message icons: 1 information, 2 warning, 3 critical, 4 question.
    QStyle::StandardPixmap kind;
    switch (icon) {
    case 1:
        kind = QStyle::SP_MessageBoxInformation;
        break;
    case 2:
        kind = QStyle::SP_MessageBoxWarning;
        break;
    case 3:
        kind = QStyle::SP_MessageBoxCritical;
        break;
    case 4:
        kind = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        // Any other number clears the icon instead of keeping the last one.
        setIconPixmap(QPixmap());
        return;
    }
    const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    setIconPixmap(style()->standardIcon(kind, nullptr, this).pixmap(extent, extent));
}

void CMessageBox::setIconPixmap(const QPixmap &pixmap)
{
    m_iconLabel->setPixmap(pixmap);
}

void CMessageBox::addButton(QAbstractButton *button, int role)
{
    if (!button)
        return;
    // Taken out first, so that a button is listed once; adding it again moves it to the end and
    // shifts the codes of those behind it.
    removeButton(button);
    m_buttonBox->addButton(button, static_cast<QDialogButtonBox::ButtonRole>(role));
    m_customButtons.append(button);
}

QPushButton *CMessageBox::addButton(const QString &text, int role)
{
    auto *button = new QPushButton(text);
    addButton(button, role);
    return button;
}

void CMessageBox::removeButton(QAbstractButton *button)
{
    m_customButtons.removeAll(button);
    m_buttonBox->removeButton(button);
}

int CMessageBox::execReturnCode(QAbstractButton *button) const
{
    const int standard = m_buttonBox->standardButton(button);
    // A button that is not a standard one gives 0 here, and its place in the list counts instead:
    // the second custom button returns 1, an unknown button -1.
    if (standard != 0)
        return standard;
    return static_cast<int>(m_customButtons.indexOf(button));
}

QAbstractButton *CMessageBox::clickedButton() const
{
    return m_clickedButton;
}

bool CMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_content);
            painter.setBrush(QColor(28, 28, 28));
            painter.drawRoundedRect(m_content->rect().adjusted(0, 0, -1, -1), 5, 5, Qt::AbsoluteSize);
        } else if (event->type() == QEvent::Resize) {
            const QSize size = m_content->size();
            QBitmap mask(size);
            mask.fill(Qt::color0);
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            const qreal w = size.width();
            const qreal h = size.height();
            const qreal r = 6;
            // The outline runs counter-clockwise. Each arcTo takes the square around a corner's
            // circle, a start angle and a sweep in degrees: 90 and 90 lead from (6, 0) on the top
            // edge to (0, 6) on the left one.
            QPainterPath path(QPointF(r, 0));
            path.arcTo(0, 0, 2 * r, 2 * r, 90, 90);
            path.lineTo(0, h - r);
            path.arcTo(0, h - 2 * r, 2 * r, 2 * r, 180, 90);
            path.lineTo(w - r, h);
            path.arcTo(w - 2 * r, h - 2 * r, 2 * r, 2 * r, 270, 90);
            path.lineTo(w, r);
            path.arcTo(w - 2 * r, 0, 2 * r, 2 * r, 0, 90);
            path.closeSubpath();
            painter.fillPath(path, Qt::color1);
            // The painter must let go of the bitmap before it is used as the mask; color1 pixels
            // stay visible, color0 pixels are cut off.
            painter.end();
            m_content->setMask(mask);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CMessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void CMessageBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Qt holds back a hidden widget's resize event until it is shown, so m_content exists here
    // although the constructors set the geometry before init. With the sheet at x 100, 800 wide,
    // and a frame 250 wide, the frame goes to 100 + 550 / 2 = 375.
    const QRect box = geometry();
    m_content->move(
        box.x() + (box.width() - m_content->width()) / 2, box.y() + (box.height() - m_content->height()) / 2);
}

void CMessageBox::showEvent(QShowEvent *)
{
    m_content->show();
}

void CMessageBox::_q_buttonClicked(QAbstractButton *button)
{
    m_content->hide();
    // Stored before done, so that clickedButton already answers when exec returns; it is null
    // until a click.
    m_clickedButton = button;
    done(execReturnCode(button));
}

int CMessageBox::showMessage(QWidget *parent, int icon, const QString &title, const QString &text,
    const QString &button0, const QString &button1, const QString &button2, int, int)
{
    CMessageBox box(icon, title, text, 0, parent);
    // The first button is there even without a text, so the box can be answered by a click. Codes
    // count the buttons really added: with button1 empty, button2 returns 1.
    const QString first = button0.isEmpty() ? QDialogButtonBox::tr("OK") : button0;
    box.addButton(first, QDialogButtonBox::ActionRole);
    if (!button1.isEmpty())
        box.addButton(button1, QDialogButtonBox::ActionRole);
    if (!button2.isEmpty())
        box.addButton(button2, QDialogButtonBox::ActionRole);
    return box.exec();
}

int CMessageBox::information(QWidget *parent, const QString &title, const QString &text, const QString &button0,
    const QString &button1, const QString &button2, int defaultButton, int escapeButton)
{
    return showMessage(parent, 1, title, text, button0, button1, button2, defaultButton, escapeButton);
}

int CMessageBox::warning(QWidget *parent, const QString &title, const QString &text, const QString &button0,
    const QString &button1, const QString &button2, int defaultButton, int escapeButton)
{
    return showMessage(parent, 2, title, text, button0, button1, button2, defaultButton, escapeButton);
}

int CMessageBox::critical(QWidget *parent, const QString &title, const QString &text, const QString &button0,
    const QString &button1, const QString &button2, int defaultButton, int escapeButton)
{
    return showMessage(parent, 3, title, text, button0, button1, button2, defaultButton, escapeButton);
}

int CMessageBox::question(QWidget *parent, const QString &title, const QString &text, const QString &button0,
    const QString &button1, const QString &button2, int defaultButton, int escapeButton)
{
    return showMessage(parent, 4, title, text, button0, button1, button2, defaultButton, escapeButton);
}

} // namespace tesralink
