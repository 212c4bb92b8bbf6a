/*
 * Shows a grid of numbered toggle buttons with an "All" button behind them and turns their states
 * to and from byte masks. Both setters go through rebuild, which makes missing buttons, lays out
 * the grid anew and lets the caller's function set each button's state. After that, clicks keep
 * "All" and the numbered buttons in step, and getCheckedMask reads the result.
 */
#include "CCheckGroupWidget.h"

#include "ScaledPixels.h"

#include <QGridLayout>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

const int kColumns = 32;

} // namespace

CCheckGroupWidget::CCheckGroupWidget(QWidget *parent)
    : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    m_spacer = new QWidget(this);
    m_spacer->setFixedHeight(scaledPixels(20));
    m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_checkAll = makeButton(tr("All"));
    connect(m_checkAll, &QToolButton::clicked, this, &CCheckGroupWidget::on_checkAll_stateChanged);
}

QToolButton *CCheckGroupWidget::makeButton(const QString &text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("CheckButton"));
    button->setFixedSize(scaledPixels(20), scaledPixels(20));
    button->setText(text);
    button->setCheckable(true);
    return button;
}

template <typename SetState> void CCheckGroupWidget::rebuild(int count, SetState setState)
{
    m_count = std::clamp(count, 0, static_cast<int>(MaxButtons));
    // Buttons are only added, never removed. After a smaller count the surplus ones stay in
    // m_buttons, hidden, and are used again later.
    while (m_buttons.size() < m_count) {
        const int index = static_cast<int>(m_buttons.size());
        QToolButton *button = makeButton(QString::number(index + 1));
        connect(button, &QToolButton::clicked, this, &CCheckGroupWidget::on_check_stateChanged);
        m_buttons.insert(index, button);
    }

    // A widget holds one layout at a time, so the old grid must go before the new one is set.
    // Deleting it leaves the buttons alive, as they are children of this widget.
    delete m_grid;
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);

    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const int i = it.key();
        QToolButton *button = it.value();
        // Called for surplus buttons too, so the function must check the index against m_count
        // before it reads a mask.
        setState(i, button);
        button->setVisible(i < m_count);
        m_grid->addWidget(button, i / kColumns, i % kColumns);
    }

    // Up to 32 buttons make one row with "All" after the last; more make one
    // row of 25 x scale per 32 buttons, "All" after the last button.
    if (m_count > kColumns) {
        // For 40 buttons "All" lands in row 39 / 32 = 1, column 7 + 1 = 8, and the height is (40 +
        // 31) / 32 = 2 rows.
        m_grid->addWidget(m_checkAll, (m_count - 1) / kColumns, (m_count - 1) % kColumns + 1);
        m_grid->addWidget(m_spacer, 0, kColumns);
        const int rows = (m_count + kColumns - 1) / kColumns;
        setFixedHeight(scaledPixels(25) * rows);
    } else {
        m_grid->addWidget(m_checkAll, 0, m_count);
        m_grid->addWidget(m_spacer, 0, m_count + 1);
        setFixedHeight(scaledPixels(25));
    }
    m_checkAll->setVisible(m_count > 1);
}

void CCheckGroupWidget::setButtonCount(int count, const unsigned char *mask)
{
    bool all = true;
    rebuild(count, [&](int i, QToolButton *button) {
        // Only the buttons in use have a byte in the mask.
        const bool checked = i < m_count && mask && mask[i] != 0;
        button->setChecked(checked);
        if (i < m_count && !checked)
            all = false;
    });
    m_checkAll->setChecked(all);
}

void CCheckGroupWidget::setButtonCountWithMask(int count, const unsigned char *enableMask)
{
    rebuild(count, [&](int i, QToolButton *button) {
        button->setEnabled(i < m_count && enableMask && enableMask[i] != 0);
        button->setChecked(false);
    });
}

bool CCheckGroupWidget::getCheckedMask(unsigned char *mask) const
{
    if (!mask)
        return false;
    // Clears MaxButtons bytes whatever the current count, so the caller's buffer must be at least
    // that long.
    std::memset(mask, 0, MaxButtons);
    bool any = false;
    for (int i = 0; i < m_count; ++i) {
        if (m_buttons.value(i)->isChecked()) {
            mask[i] = 1;
            any = true;
        }
    }
    return any;
}

void CCheckGroupWidget::on_checkAll_stateChanged(bool checked)
{
    for (int i = 0; i < m_count; ++i) {
        QToolButton *button = m_buttons.value(i);
        // isHidden is true only for a button hidden itself, so this also works while the whole
        // widget is not on screen. setChecked does not emit clicked, so the per-button slot is not
        // run for each change.
        if (!button->isHidden() && button->isEnabled())
            button->setChecked(checked);
    }
}

void CCheckGroupWidget::on_check_stateChanged(bool)
{
    bool all = true;
    for (int i = 0; i < m_count; ++i) {
        QToolButton *button = m_buttons.value(i);
        if (!button->isHidden() && !button->isChecked())
            all = false;
    }
    // Likewise emits no clicked, so updating "All" does not set the other buttons in turn.
    m_checkAll->setChecked(all);
}
