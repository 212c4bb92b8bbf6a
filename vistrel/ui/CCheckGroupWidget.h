// A grid of numbered checkable buttons (32 a row) with an "All" button, for
// picking the channels of an alarm linkage. The page hands over one byte per
// channel (nonzero: checked, or enabled for setButtonCountWithMask) and reads
// the bytes back with getCheckedMask. Neither the buttons nor "All" emit
// anything: pages read the mask when they save.
//
// The group holds at most MaxButtons buttons; a larger count is cut to it.
// The setters read a mask byte only for the buttons in use (count bytes).
#pragma once

#include <QMap>
#include <QWidget>

class QGridLayout;
class QToolButton;

class CCheckGroupWidget : public QWidget
{
    Q_OBJECT

public:
    enum { MaxButtons = 128 };

    explicit CCheckGroupWidget(QWidget *parent = nullptr);

    // Shows buttons 1 to count, checked where the mask byte is nonzero; "All"
    // starts checked when every button in use is. A null mask checks none.
    void setButtonCount(int count, const unsigned char *mask);
    // Shows buttons 1 to count, all unchecked, enabled where the mask byte is
    // nonzero (a null mask enables none).
    void setButtonCountWithMask(int count, const unsigned char *enableMask);
    // Fills MaxButtons bytes (byte i for button i + 1, 1 when checked);
    // true when at least one button is checked.
    bool getCheckedMask(unsigned char *mask) const;

    int buttonCount() const { return m_count; }
    QToolButton *button(int index) const { return m_buttons.value(index); }
    QToolButton *checkAllButton() const { return m_checkAll; }
    QGridLayout *grid() const { return m_grid; }

public Q_SLOTS:
    void on_checkAll_stateChanged(bool checked);
    void on_check_stateChanged(bool checked);

private:
    QToolButton *makeButton(const QString &text);
    // Creates missing buttons, rebuilds the grid and places every button;
    // `setState` sets each button's state.
    template <typename SetState> void rebuild(int count, SetState setState);

    QMap<int, QToolButton *> m_buttons;
    int m_count = 0;
    QGridLayout *m_grid = nullptr;
    QWidget *m_spacer = nullptr;
    QToolButton *m_checkAll = nullptr;
};
