// The mode buttons of a page with a week plan, 0 Close, 1 Manual and 2 Auto:
// the plan is editable only in Auto.
#pragma once

#include <QRadioButton>

// Checks the mode's button and enables the plan for Auto; a mode the page
// does not know changes nothing.
inline void showPlanMode(int mode, QRadioButton *autoMode, QRadioButton *manual, QRadioButton *closed, QWidget *plan)
{
    QRadioButton *const buttons[3] = { closed, manual, autoMode };
    if (mode < 0 || mode > 2)
        return;
    buttons[mode]->setChecked(true);
    plan->setEnabled(mode == 2);
}

// The mode of a clicked button; -1 for another sender.
inline int planModeOf(const QObject *button, QRadioButton *autoMode, QRadioButton *manual, QRadioButton *closed)
{
    return button == autoMode ? 2 : button == manual ? 1 : button == closed ? 0 : -1;
}
