/*
 * Builds a small bordered tile: a centred text that fills the space and, below it, a narrow strip
 * with a flat icon button, hidden at first. A click flips the local icon flag and then signals the
 * channel number; a listener can set the flag again through setDAStatus. Neither path touches the
 * icon itself: paintEvent derives it from the flag and the skin path, so a change shows at the
 * next repaint.
 */
#include "CChnDAModeWnd.h"

#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The # selector ties the border to one object name, so child widgets do not take it over; the
// name put in for %1 must equal the widget's objectName.
const char kBorder[] = "#%1{border:2px solid rgb(120,120,120);border-radius:0px;}";
}

CChnDAModeWnd::CChnDAModeWnd(QWidget *parent, int channel)
    : QWidget(parent)
    , m_channel(channel)
{
    setObjectName(QStringLiteral("CChnDAModeWnd"));
    setWindowTitle(QStringLiteral("CChnDAModeWnd"));
    resize(141, 135);
    setStyleSheet(QString::fromLatin1(kBorder).arg(QStringLiteral("CChnDAModeWnd")));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backFrame = new QFrame(this);
    backFrame->setObjectName(QStringLiteral("backFrame"));
    backFrame->setFrameShape(QFrame::StyledPanel);
    backFrame->setFrameShadow(QFrame::Raised);
    backFrame->setStyleSheet(QString::fromLatin1(kBorder).arg(QStringLiteral("backFrame")));
    outer->addWidget(backFrame);

    auto *inner = new QVBoxLayout(backFrame);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(2, 2, 2, 2);
    m_label = new QLabel(QStringLiteral("A"), backFrame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->setTextFormat(Qt::PlainText);
    inner->addWidget(m_label);

    m_switchArea = new QFrame(backFrame);
    m_switchArea->setObjectName(QStringLiteral("frame"));
    m_switchArea->setMinimumHeight(16);
    m_switchArea->setMaximumHeight(20);
    inner->addWidget(m_switchArea);
    auto *switchLayout = new QHBoxLayout(m_switchArea);
    switchLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    switchLayout->setSpacing(0);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setSpacing(0);
    buttonRow->addStretch();
    m_btnDAChange = new QToolButton(m_switchArea);
    m_btnDAChange->setObjectName(QStringLiteral("btnDAChange"));
    m_btnDAChange->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_btnDAChange->setMinimumSize(40, 16);
    buttonRow->addWidget(m_btnDAChange);
    switchLayout->addLayout(buttonRow);
    // Links the button's clicked signal to on_btnDAChange_clicked by object name, so the button
    // must already be a named child here; renaming it or the slot breaks the link without a
    // compile error.
    QMetaObject::connectSlotsByName(this);

    m_label->clear();
    m_switchArea->hide();
    m_btnDAChange->setStyleSheet(QStringLiteral("QToolButton{background:rgba(0,0,0,0);}"));
    m_switchArea->setFixedHeight(scaledPixels(18));
    m_btnDAChange->setFixedSize(scaledPixels(40), scaledPixels(16));
    m_btnDAChange->setIconSize(QSize(scaledPixels(40), scaledPixels(16)));
    buttonRow->setContentsMargins(0, 0, scaledPixels(5), scaledPixels(2));
}

void CChnDAModeWnd::setSwitchVisible(bool visible)
{
    m_switchArea->setVisible(visible);
}

bool CChnDAModeWnd::isSwitchVisible() const
{
    // isHidden reads the strip's own flag, so the answer also holds while the parent is not on
    // screen, where isVisible would be false.
    return !m_switchArea->isHidden();
}

void CChnDAModeWnd::setChannelText(const QString &text)
{
    m_label->setText(text);
}

QString CChnDAModeWnd::channelText() const
{
    return m_label->text();
}

void CChnDAModeWnd::on_btnDAChange_clicked()
{
    // Flips before the signal goes out, so a value that a directly connected listener sets with
    // setDAStatus is the one that stays.
    m_iconFlag = !m_iconFlag;
    Q_EMIT updateChannelMode(m_channel);
}

void CChnDAModeWnd::setDAStatus(bool nType)
{
    m_iconFlag = nType;
    update();
}

void CChnDAModeWnd::paintEvent(QPaintEvent *event)
{
    if (!m_switchArea->isHidden()) {
        // Rebuilt at each paint while the strip is shown, so a changed skin path is picked up as
        // well as a flipped flag.
        const QString path = QStringLiteral("%1/icons/%2.png")
                                 .arg(skinPath(), m_iconFlag ? QStringLiteral("toD") : QStringLiteral("toA"));
        // Only a change of icon: setting it repaints the button, not us.
        if (path != m_iconPath) {
            m_iconPath = path;
            m_btnDAChange->setIcon(QIcon(path));
        }
    }
    QWidget::paintEvent(event);
}
