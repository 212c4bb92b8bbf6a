// The form the human detection and vehicle-shape pages share: the channel
// row, Enable, the sensitivity, the period row with the alarm lights, the
// wandering time and the interval, the linkage rows (bound by name by the
// alarm linkage panel) and the Apply, OK and Cancel buttons. The vehicle-shape
// form has a buzzer switch where the human form has the alarm sound row.
#pragma once

#include "devconfig/alarm/CAlarmLinkagePanel.h"

class CConfigPageBase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

struct HumanDetectForm
{
    QComboBox *channel = nullptr;
    QCheckBox *enable = nullptr;
    QLabel *sensitivityLabel = nullptr;
    QComboBox *sensitivity = nullptr;
    QCheckBox *alarmLights = nullptr;
    QSpinBox *wanderingTime = nullptr;
    QLineEdit *interval = nullptr;
    // Vehicle-shape form only.
    QLabel *buzzerLabel = nullptr;
    QComboBox *buzzer = nullptr;
    QPushButton *apply = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

// Builds the form as direct children of `page` (vehicleShape: the buzzer in
// place of the sound rows) and fills the page's own fixed items.
HumanDetectForm buildHumanDetectForm(CConfigPageBase *page, bool vehicleShape);
// The index of a stored 1-based sensitivity; -1 (no item) outside 1 to 6.
int sensitivityIndex(int stored);
