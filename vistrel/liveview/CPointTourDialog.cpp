/*
 * Collects a tour number, a preset and a stay time and emits them with a command number through
 * cruiseControl; it contacts no device itself and stays open after each command. The input fields
 * are the only store, and the handlers read them again on every click. Because the window has no
 * system frame, the class also paints its title band, rounds its corners with a mask, supplies a
 * close button and lets the user drag it by an empty spot.
 */
#include "CPointTourDialog.h"

#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"

#include <QBitmap>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QWindow>

namespace {

// An empty or unreadable field counts as 0.
int fieldNumber(const QString &text)
{
    return text.toInt(nullptr, 10);
}

} // namespace

CPointTourDialog::CPointTourDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BoxDialog_CPointTourDialog"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(20, 40, 20, 20);

    auto *cruiseLabel = new QLabel(tr("Cruise:"), this);
    cruiseLabel->setObjectName(QStringLiteral("label"));
    m_leCruise = new QLineEdit(QStringLiteral("1"), this);
    m_leCruise->setObjectName(QStringLiteral("m_leCruise"));
    // The operator cannot edit the number; it changes through setTourNumber.
    m_leCruise->setEnabled(false);
    grid->addWidget(cruiseLabel, 0, 0);
    grid->addWidget(m_leCruise, 0, 1, 1, 4);

    auto *presetLabel = new QLabel(tr("Preset:"), this);
    presetLabel->setObjectName(QStringLiteral("label_2"));
    m_cmbPreset = new QComboBox(this);
    m_cmbPreset->setObjectName(QStringLiteral("m_cmbPreset"));
    // The handlers read the item's text, not its index, so the first entry is sent as 1 and not as
    // 0.
    for (int i = 1; i <= 255; ++i)
        m_cmbPreset->addItem(QString::number(i));
    grid->addWidget(presetLabel, 1, 0);
    grid->addWidget(m_cmbPreset, 1, 1, 1, 4);

    auto *stayLabel = new QLabel(tr("Stay Time"), this);
    stayLabel->setObjectName(QStringLiteral("label_3"));
    auto *stayRow = new QHBoxLayout;
    stayRow->setObjectName(QStringLiteral("horizontalLayout"));
    stayRow->setSpacing(6);
    m_leStayTime = new QLineEdit(QStringLiteral("5"), this);
    m_leStayTime->setObjectName(QStringLiteral("m_leStayTime"));
    // The pattern accepts 10 to 99. A single digit counts as an unfinished entry that can remain
    // in the field, so onAddPreset checks the value itself.
    m_leStayTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]")), m_leStayTime));
    auto *unit = new QLabel(tr("S"), this);
    unit->setObjectName(QStringLiteral("label_4"));
    stayRow->addWidget(m_leStayTime);
    stayRow->addWidget(unit);
    grid->addWidget(stayLabel, 2, 0);
    grid->addLayout(stayRow, 2, 1, 1, 4);

    auto makeButton = [this](const QString &text) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The style sheet's selector for the dialog's buttons.
        button->setObjectName(QStringLiteral("CommonToolButton"));
        return button;
    };
    m_btnAdd = makeButton(tr("Add"));
    m_btnRemove = makeButton(tr("Remove"));
    m_btnClear = makeButton(tr("Clear"));
    grid->addWidget(m_btnAdd, 3, 0);
    grid->addWidget(m_btnRemove, 3, 2);
    grid->addWidget(m_btnClear, 3, 4);

    setWindowTitle(tr("CPointTourDialog"));
    // The size must be fixed before the close button is placed, because its position uses width():
    // 278 - 25 gives x = 253.
    setFixedSize(278, 177);

    m_btnClose = new QToolButton(this);
    m_btnClose->setObjectName(QStringLiteral("SysClose"));
    m_btnClose->setToolTip(tr("Close"));
    m_btnClose->setFixedSize(20, 20);
    m_btnClose->setIconSize(QSize(20, 20));
    m_btnClose->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    // Centres the 20-pixel button in the title height: a height of 30 gives y = 5.
    m_btnClose->move(width() - 25, (CMainIni::getBoxDialogTitleHeight() - 20) / 2);

    connect(m_btnAdd, &QToolButton::clicked, this, &CPointTourDialog::onAddPreset);
    connect(m_btnRemove, &QToolButton::clicked, this, &CPointTourDialog::onRemovePreset);
    connect(m_btnClear, &QToolButton::clicked, this, &CPointTourDialog::onClearPreset);
    connect(m_btnClose, &QToolButton::clicked, this, &CPointTourDialog::onBtnClose);
}

void CPointTourDialog::setTourNumber(int number)
{
    m_leCruise->setText(QString::number(number));
}

void CPointTourDialog::onAddPreset()
{
    const int stay = fieldNumber(m_leStayTime->text());
    // A stay of 5 passes. 4, or an empty field read as 0, shows the message and emits nothing.
    if (stay < 5) {
        showFancyMessage(tr("Stay time must be more than 5 seconds"));
        return;
    }
    Q_EMIT cruiseControl(19, fieldNumber(m_leCruise->text()), fieldNumber(m_cmbPreset->currentText()), stay);
}

void CPointTourDialog::onRemovePreset()
{
    // The stay time goes along without a lower limit here, so an empty field is sent as 0.
    Q_EMIT cruiseControl(20, fieldNumber(m_leCruise->text()), fieldNumber(m_cmbPreset->currentText()),
        fieldNumber(m_leStayTime->text()));
}

void CPointTourDialog::onClearPreset()
{
    // Clearing names only the tour, so preset and stay time go out as 0.
    Q_EMIT cruiseControl(21, fieldNumber(m_leCruise->text()), 0, 0);
}

void CPointTourDialog::onBtnClose()
{
    close();
}

void CPointTourDialog::paintEvent(QPaintEvent *event)
{
    const int h = CMainIni::getBoxDialogTitleHeight();
    const int w = width();
    {
        // The inner block ends this painter before the base handler runs, since a widget allows
        // one active painter at a time.
        QPainter painter(this);
        // The colours run over 65 pixels whatever the title height is, so a band of 30 shows less
        // than the first half of the change.
        QLinearGradient band(0, 0, 0, 65);
        band.setColorAt(0, skinColor(SkinBoxDialogTitleBackBegin));
        band.setColorAt(1, skinColor(SkinBoxDialogTitleBackEnd));
        const QRect bandRect(1, 1, w - 2, h);
        painter.fillRect(bandRect, band);
        painter.setOpacity(0.6);
        painter.fillRect(QRect(1, h, w - 2, 3), skinColor(SkinBoxDialogTitlePartBack));
        // Opacity has to return to 1, or the title text would be drawn at 0.6 like the strip
        // above.
        painter.setOpacity(1);
        QFont font = painter.font();
        font.setBold(true);
        font.setPointSize(CMainIni::getBoxDialogTitleTextFontSize());
        painter.setFont(font);
        painter.setPen(skinColor(SkinBoxDialogTitleText));
        painter.drawText(bandRect, Qt::AlignCenter, windowTitle());
    }
    QWidget::paintEvent(event);
}

void CPointTourDialog::resizeEvent(QResizeEvent *event)
{
    const int a = CMainIni::getBoxDialogTitleArcR();
    QBitmap shape(size());
    // A new bitmap has undefined content. Clearing sets it to color0, which the mask hides; the
    // path drawn in color1 is the part that stays visible.
    shape.clear();
    {
        QPainter painter(&shape);
        QPainterPath path;
        const qreal w = width();
        const qreal h = height();
        path.moveTo(a, 0);
        // Angles count counterclockwise from three o'clock, so each sweep of -90 goes clockwise
        // round one corner, and arcTo draws the straight edge leading to it. With a = 5 and w =
        // 278 the first box starts at x = 268 and its arc at (273, 0).
        path.arcTo(QRectF(w - 2 * a, 0, 2 * a, 2 * a), 90, -90);
        path.arcTo(QRectF(w - 2 * a, h - 2 * a, 2 * a, 2 * a), 0, -90);
        path.arcTo(QRectF(0, h - 2 * a, 2 * a, 2 * a), 270, -90);
        path.arcTo(QRectF(0, 0, 2 * a, 2 * a), 180, -90);
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawPath(path);
    }
    setMask(shape);
    QDialog::resizeEvent(event);
}

// An empty spot works as the caption: the window system moves the dialog where
// it can, by hand otherwise (no window manager, offscreen).
void CPointTourDialog::mousePressEvent(QMouseEvent *event)
{
    m_movingByHand = false;
    // childAt is null only where no child widget lies under the pointer, so presses on labels and
    // fields do not start a drag.
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint())) {
        QDialog::mousePressEvent(event);
        return;
    }
    QWindow *handle = windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_movingByHand = true;
    // Remembers where in the window it was gripped. With the window at (100, 100) and a press at
    // (150, 110) the offset is (50, 10); moving the pointer to (200, 130) then puts the window at
    // (150, 120).
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CPointTourDialog::mouseMoveEvent(QMouseEvent *event)
{
    // The button is tested as well as the flag, so the dialog does not follow the pointer once the
    // left button is up.
    if (m_movingByHand && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CPointTourDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_movingByHand = false;
    QDialog::mouseReleaseEvent(event);
}
