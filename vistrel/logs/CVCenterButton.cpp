/*
 * Shows the button through three style sheets, for the frame, the icon label and the text label,
 * which applyLook swaps together. setChecked stores the selected state and picks the matching
 * look; in the mode without selectOnHover, the enter and leave handlers lay a passing look over an
 * unselected button. With selectOnHover, entering the button emits clicked instead. The button
 * never selects itself: clicked only reports the index, and m_selected changes in setChecked
 * alone.
 */
#include "CVCenterButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The # selectors match object names, so these texts must agree with the names set in the
// constructor. They also keep the frame's rules from spreading to the labels inside it.
const char kIconStyle[] = "#BtnLabelIcon{border:0px;border-image:url(%1);}";
const char kTextBlack[] = "#BtnLabelText{border:0px;color:rgb(0,0,0);}";
const char kTextBlue[] = "#BtnLabelText{border:0px;color:rgb(77,90,255);}";
const char kTextWhite[] = "#BtnLabelText{border:0px;color:rgb(255,255,255);}";
const char kFrameWhite[] = "#EnterButton{background-color:rgb(255,255,255);border:0px;}";
const char kFrameGrey[] = "#EnterButton{background-color:rgb(232,233,236);border:0px;}";
// In this mode the :hover rule recolours the frame by itself, so the enter and leave handlers need
// no frame style for it.
const char kFrameHoverSelected[] = "#EnterButton{background-color:rgb(77,90,255);border:1px solid rgb(112,112,112);}"
                                   "#EnterButton:hover{background-color:rgb(138,146,255);border:1px solid "
                                   "rgb(98,114,180);}";
const char kFrameHoverNormal[] = "#EnterButton{background-color:rgb(255,255,255);border:1px solid rgb(112,112,112);}"
                                 "#EnterButton:hover{background-color:rgb(77,90,255);border:1px solid "
                                 "rgb(98,114,180);}";

} // namespace

// Only the labels are styled here; the frame gets its first look from applyLook, through
// setChecked or a pointer event.
CVCenterButton::CVCenterButton(QWidget *parent, int index, const QString &text, const QSize &iconSize,
    const QString &normalIcon, const QString &hoverIcon, bool selectOnHover)
    : QWidget(parent)
    , m_index(index)
    , m_selectOnHover(selectOnHover)
    , m_normalIcon(normalIcon)
    , m_hoverIcon(hoverIcon)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("EnterButton"));
    outer->addWidget(m_frame);

    auto *inner = new QVBoxLayout(m_frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->setAlignment(Qt::AlignHCenter);
    auto *iconRow = new QHBoxLayout;
    m_iconLabel = new QLabel(m_frame);
    m_iconLabel->setObjectName(QStringLiteral("BtnLabelIcon"));
    m_iconLabel->setFixedSize(iconSize);
    m_iconLabel->setStyleSheet(QString::fromLatin1(kIconStyle).arg(normalIcon));
    iconRow->addStretch();
    iconRow->addWidget(m_iconLabel);
    iconRow->addStretch();
    inner->addLayout(iconRow);
    m_textLabel = new QLabel(text, m_frame);
    m_textLabel->setObjectName(QStringLiteral("BtnLabelText"));
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setStyleSheet(QString::fromLatin1(kTextBlack));
    inner->addWidget(m_textLabel);
    // A hidden label takes no room in the layout, which leaves the space to the text. applyLook
    // changes only its style sheet, so the label stays hidden even when a hover icon is given.
    if (normalIcon.isEmpty())
        m_iconLabel->hide();
}

void CVCenterButton::applyLook(const QString &frameStyle, const QString &icon, const QString &textStyle)
{
    m_frame->setStyleSheet(frameStyle);
    m_iconLabel->setStyleSheet(QString::fromLatin1(kIconStyle).arg(icon));
    m_textLabel->setStyleSheet(textStyle);
}

// Emits nothing, so a slot connected to clicked can call it without starting a loop.
void CVCenterButton::setChecked(bool checked)
{
    m_selected = checked;
    if (m_selectOnHover) {
        applyLook(QString::fromLatin1(checked ? kFrameHoverSelected : kFrameHoverNormal),
            checked ? m_hoverIcon : m_normalIcon, QString::fromLatin1(checked ? kTextWhite : kTextBlack));
    } else {
        applyLook(QString::fromLatin1(checked ? kFrameWhite : kFrameGrey), checked ? m_hoverIcon : m_normalIcon,
            QString::fromLatin1(checked ? kTextBlue : kTextBlack));
    }
}

void CVCenterButton::setText(const QString &text)
{
    m_textLabel->setText(text);
}

QString CVCenterButton::text() const
{
    return m_textLabel->text();
}

void CVCenterButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_selectOnHover) {
        Q_EMIT clicked(m_index);
        return;
    }
    // A selected button already has its lasting look. An unselected one borrows the selected look
    // (white frame, hover icon, blue text) until leaveEvent puts the grey one back.
    if (m_selected)
        return;
    applyLook(QString::fromLatin1(kFrameWhite), m_hoverIcon, QString::fromLatin1(kTextBlue));
}

void CVCenterButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Restoring the grey look here would wipe out the selected state, or the style sheet whose
    // :hover rule the other mode relies on.
    if (m_selectOnHover || m_selected)
        return;
    applyLook(QString::fromLatin1(kFrameGrey), m_normalIcon, QString::fromLatin1(kTextBlack));
}

// Emits in both modes, so with selectOnHover one visit can report the same index twice, on entry
// and on release.
void CVCenterButton::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    Q_EMIT clicked(m_index);
}

void CVCenterButton::paintEvent(QPaintEvent *)
{
    // The frame and the two labels are what shows.
}
