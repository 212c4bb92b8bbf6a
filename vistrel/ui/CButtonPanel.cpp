/*
 * Lays out a row of picture buttons inside a group box and funnels their activations into one
 * btnClicked signal carrying the button's id. addButton gives each button its id, its caption and
 * its place in the button group, and setButtonHidden later finds it there by that id. The tip line
 * is driven by an event filter on each button, which reads the text that addButton stored as the
 * button's "what's this" text.
 */
#include "CButtonPanel.h"

#include "CFunToolButton.h"
#include "CSkinManager.h"
#include "ScaledPixels.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Shared by every panel of the program; only grows.
int g_nextButtonId = 1;
} // namespace

CButtonPanel::CButtonPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ButtonPannel"));
    setAcceptDrops(false);

    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // No spacing: the captions rely on the group box lying exactly 10 x scale in.
    outer->setSpacing(0);
    outer->addSpacing(scaledPixels(10));
    outer->addWidget(m_groupBox);

    auto *column = new QVBoxLayout(m_groupBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(scaledPixels(20));
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_filler = new QFrame(m_groupBox);
    m_filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_buttonRow->addWidget(m_filler);
    column->addLayout(m_buttonRow);

    auto *tipRow = new QHBoxLayout;
    tipRow->setContentsMargins(scaledPixels(30), 0, 0, 0);
    m_tipLabel = new QLabel(m_groupBox);
    m_tipLabel->setObjectName(QStringLiteral("ButtonPannelTip"));
    m_tipLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tipLabel->setFixedHeight(scaledPixels(20));
    tipRow->addWidget(m_tipLabel);
    column->addLayout(tipRow);

    m_group = new QButtonGroup(this);
    connect(m_group, &QButtonGroup::idClicked, this, &CButtonPanel::btnClicked);
}

// "Device Management" has 17 characters and its first space from position 5 on is at 6, so it
// becomes "Device", a line break and " Management": the space stays at the start of the second
// line. A long text with no such space is left whole.
QString CButtonPanel::captionText(const QString &text)
{
    if (text.size() <= 12)
        return text;
    const qsizetype space = text.indexOf(QLatin1Char(' '), 5);
    if (space < 0)
        return text;
    return text.left(space) + QLatin1Char('\n') + text.mid(space);
}

int CButtonPanel::addButton(
    const QString &text, const QString &tip, const QIcon &, int id, const QSize &size, const QString &pictureName)
{
    auto *button = new CFunToolButton(this, size);
    const QString folder = skinPath() + QStringLiteral("/buttons/");
    if (!pictureName.isEmpty()) {
        const QString press = folder + pictureName + QStringLiteral("_press.png");
        button->setImages(folder + pictureName + QStringLiteral("_normal.png"), press, press,
            folder + pictureName + QStringLiteral("_dis.png"), 1);
    } else {
        const QString none = folder + QStringLiteral(".png");
        button->setImages(none, none, none, none, 0);
    }
    button->setIconSize(size);
    button->setFixedSize(size);
    button->installEventFilter(this);
    button->setWhatsThis(tip);
    button->setContentsMargins(0, 0, 0, 0);

    // The row gets its top margin only once it holds a button; an empty panel has none.
    m_buttonRow->setContentsMargins(0, scaledPixels(20), 0, 0);
    // The expanding filler is taken out and put back behind the new button. It must stay last, as
    // it takes up the spare width and so keeps the buttons packed to the left.
    m_buttonRow->removeWidget(m_filler);
    m_buttonRow->addWidget(button);
    m_buttonRow->addWidget(m_filler);

    // The number is settled before the group sees it, because QButtonGroup would answer -1 with a
    // negative id of its own. An id given by the caller leaves the shared counter untouched.
    const int given = id == -1 ? g_nextButtonId++ : id;
    button->setFunction(given, captionText(text));
    connect(button, &CFunToolButton::btnClicked, this, &CButtonPanel::btnClicked);
    m_group->addButton(button, given);
    return given;
}

void CButtonPanel::setButtonHidden(int id, bool hidden)
{
    if (QAbstractButton *button = m_group->button(id))
        button->setHidden(hidden);
}

void CButtonPanel::setTitle(const QString &text)
{
    m_groupBox->setTitle(text);
}

void CButtonPanel::updateVisibility()
{
    const QList<QAbstractButton *> buttons = m_group->buttons();
    if (buttons.isEmpty())
        return;
    bool anyShown = false;
    // Asks isHidden, not isVisible: the buttons of a hidden panel are never visible, so with
    // isVisible a hidden panel could not be brought back.
    for (QAbstractButton *button : buttons)
        anyShown = anyShown || !button->isHidden();
    setVisible(anyShown);
}

bool CButtonPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        if (auto *button = qobject_cast<QWidget *>(watched))
            m_tipLabel->setText(button->whatsThis());
    } else if (event->type() == QEvent::Leave) {
        m_tipLabel->clear();
    }
    // The event is passed on, not consumed, so the button still gets its own enter and leave
    // handling.
    return QWidget::eventFilter(watched, event);
}
