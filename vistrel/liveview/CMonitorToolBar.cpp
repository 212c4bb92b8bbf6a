/*
 * Lays out twelve tool buttons and turns clicks into two signals. The six layout buttons and the
 * two menu entries share one exclusive action group, and each action carries its window count as
 * data, so a single slot serves them all. Stop, Capture and Record share another slot, which tells
 * them apart by sender. In the other direction, SetShowWndNo and setWndBtnState only set check
 * marks, which triggers neither slot.
 */
#include "CMonitorToolBar.h"

#include "CVoiceControl.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// The position in this table also selects the button (5 + i) and its image (i + 1), so a change of
// order here has to be matched there.
const int kLayoutCounts[] = { 1, 4, 6, 8, 9, 16 };

} // namespace

struct CMonitorToolBar::Widgets
{
    QToolButton *buttons[12] = {};
    QActionGroup *group = nullptr;
    QAction *layoutActions[6] = {};
    QAction *moreActions[2] = {}; // 25, 36
    // The layout button last chosen through SetShowWndNo, null before that; a click alone does not
    // change it.
    QToolButton *current = nullptr;
    CVoiceControl *voice = nullptr;
};

CMonitorToolBar::CMonitorToolBar(QWidget *parent)
    : QFrame(parent)
    , m_ui(new Widgets)
{
    for (QToolButton *&button : m_ui->buttons)
        button = new QToolButton(this);
    m_ui->group = new QActionGroup(this);
    m_ui->group->setExclusive(true);
    for (int i = 0; i < 6; ++i) {
        // Having the group as its parent is enough to make the action a member of it.
        auto *action = new QAction(m_ui->group);
        action->setCheckable(true);
        action->setData(kLayoutCounts[i]);
        m_ui->layoutActions[i] = action;
    }
    auto *more = new QMenu(this);
    for (int i = 0; i < 2; ++i) {
        const int count = i == 0 ? 25 : 36;
        QAction *action = more->addAction(QString::number(count));
        action->setCheckable(true);
        action->setData(count);
        // The parent of this action is the menu, so it has to join the group explicitly. Otherwise
        // 25 and 36 would not clear the other choices or reach onFrameButtonClick.
        m_ui->group->addAction(action);
        m_ui->moreActions[i] = action;
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 5; ++i)
        layout->addWidget(m_ui->buttons[i]);
    // The stretch keeps the volume button and those before it on the left, and pushes the layouts
    // and More to the right.
    layout->addStretch();
    for (int i = 5; i < 12; ++i)
        layout->addWidget(m_ui->buttons[i]);
    setFixedHeight(25);

    const struct
    {
        const char *text;
        const char *icon;
        int width;
        bool checkable;
    } functions[] = { { "Stop", ":/resources/images/stop.png", 75, false },
        { "Capture", ":/resources/images/snapshot.png", 80, false },
        { "Record", ":/resources/images/unrecord.png", 75, true },
        { "Audio", ":/resources/images/audio.png", 75, true } };
    for (int i = 0; i < 4; ++i) {
        QToolButton *button = m_ui->buttons[i];
        button->setText(QLatin1String(functions[i].text));
        button->setIcon(QIcon(QLatin1String(functions[i].icon)));
        button->setFixedSize(functions[i].width, 25);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The bar keeps its pixel sizes at every interface scale, so its text
        // keeps a pixel size that fits them.
        QFont font = button->font();
        font.setBold(true);
        font.setPixelSize(12);
        button->setFont(font);
        // A click flips a checkable button before clicked is emitted; the owner can correct the
        // mark through setWndBtnState.
        button->setCheckable(functions[i].checkable);
    }
    m_ui->voice = new CVoiceControl;
    m_ui->buttons[4]->setFixedSize(15, 25);
    m_ui->buttons[4]->setMenu(m_ui->voice);
    m_ui->buttons[4]->setPopupMode(QToolButton::InstantPopup);
    for (int i = 0; i < 6; ++i) {
        QToolButton *button = m_ui->buttons[5 + i];
        button->setFixedSize(41, 25);
        // The button mirrors its action, including the check mark, so the group's exclusive choice
        // shows in the row and selects the "press" image below.
        button->setDefaultAction(m_ui->layoutActions[i]);
        button->setStyleSheet(QStringLiteral("QToolButton{background-image:url(:/resources/images/button%1 normal.png)}"
                                             "QToolButton:checked{background-image:url(:/resources/images/button%1 "
                                             "press.png)}")
                                  .arg(i + 1));
    }
    QToolButton *moreButton = m_ui->buttons[11];
    moreButton->setText(QStringLiteral("More"));
    QFont moreFont = moreButton->font();
    moreFont.setPixelSize(12);
    moreButton->setFont(moreFont);
    moreButton->setFixedSize(50, 25);
    moreButton->setMenu(more);
    moreButton->setPopupMode(QToolButton::InstantPopup);
    moreButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator {image: None;}"));

    setStyleSheet(QStringLiteral(
        "QWidget{border-bottom:1px solid #cccccc;background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
        "stop:0 rgba(249, 249, 249, 255),stop:1 rgba(221, 218, 217, 255));}QToolButton{border-top:0px;border-left:"
        "1px outset #dddddd;border-right:1px outset #cccccc}QToolButton:checked{border-left:1px inset "
        "#dddddd;border-right:1px inset #cccccc}"
        // Dark text on the light bar, whatever the skin's text colour.
        "QToolButton{color:#202428;}"));

    connect(m_ui->group, &QActionGroup::triggered, this, &CMonitorToolBar::onFrameButtonClick);
    for (int i = 0; i < 3; ++i)
        connect(m_ui->buttons[i], &QToolButton::clicked, this, &CMonitorToolBar::OnWndBtnClicked);
}

CMonitorToolBar::~CMonitorToolBar()
{
    // The volume menu has no parent; the button only points at it.
    delete m_ui->voice;
    // Frees only the table of pointers. The buttons, the group and the More menu are descendants
    // of the bar and are deleted with it.
    delete m_ui;
}

QToolButton *CMonitorToolBar::button(int index) const
{
    return index >= 0 && index < 12 ? m_ui->buttons[index] : nullptr;
}

QAction *CMonitorToolBar::layoutAction(int count) const
{
    // Searching the group rather than the table also finds the two menu entries.
    for (QAction *action : m_ui->group->actions()) {
        if (action->data().toInt() == count)
            return action;
    }
    return nullptr;
}

QToolButton *CMonitorToolBar::currentLayoutButton() const
{
    return m_ui->current;
}

CVoiceControl *CMonitorToolBar::voiceControl() const
{
    return m_ui->voice;
}

void CMonitorToolBar::setButtonsEnabled(bool enabled)
{
    // The layout buttons and More are left out, so the grid can still be changed while these are
    // disabled.
    for (int i = 0; i < 5; ++i)
        m_ui->buttons[i]->setEnabled(enabled);
}

void CMonitorToolBar::onFrameButtonClick(QAction *action)
{
    if (action)
        Q_EMIT changePageNum(action->data().toInt());
}

void CMonitorToolBar::OnWndBtnClicked()
{
    // sender() is null when the slot is called directly instead of by a signal; nothing is emitted
    // then.
    QObject *from = sender();
    if (!from)
        return;
    // Stop has no branch of its own: its value is what remains when no other button matches.
    Btn_Type_EX type = BTN_CLOSE;
    if (from == m_ui->buttons[2])
        type = BTN_RECORD;
    else if (from == m_ui->buttons[1])
        type = BTN_CAPTURE;
    else if (from == m_ui->buttons[3])
        type = BTN_AUDIO;
    Q_EMIT wndBtnClicked(type);
}

void CMonitorToolBar::setWndBtnState(Btn_Type_EX type, int state)
{
    // Types other than these two are ignored. setChecked does not emit clicked, so the owner gets
    // no signal back.
    if (type == BTN_RECORD)
        m_ui->buttons[2]->setChecked(state != 0);
    else if (type == BTN_AUDIO)
        m_ui->buttons[3]->setChecked(state != 0);
}

void CMonitorToolBar::SetShowWndNo(int count)
{
    if (m_ui->current)
        m_ui->current->setChecked(false);
    for (int i = 0; i < 6; ++i) {
        // For 9 windows i is 4, so buttons[9] becomes the current one. Checking an action does not
        // trigger it, so changePageNum stays silent.
        if (kLayoutCounts[i] == count) {
            m_ui->layoutActions[i]->setChecked(true);
            m_ui->buttons[5 + i]->setChecked(true);
            m_ui->current = m_ui->buttons[5 + i];
            return;
        }
    }
    // These two have no button in the row, so their menu entry is checked. A count found in
    // neither place checks nothing.
    if (count == 25 || count == 36)
        m_ui->moreActions[count == 25 ? 0 : 1]->setChecked(true);
}
