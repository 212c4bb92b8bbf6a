// The video diagnosis rule dialog: the diagnosis sensitivity and which
// picture faults the device checks for, on a 40-byte copy of the rule
// (little-endian int32 fields). The owner hands the rule in with setRule,
// runs the dialog and reads the copy back after getStrRuleAVD().
#pragma once

#include "AnalysisRuleLayout.h"
#include "ui/CBoxDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;

class CRegulationdiagnosis : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kRuleSize = analysis_layout::kDiagnosisSize;

    // Check boxes in form order.
    enum Check {
        SceneChange,
        Sharpness,
        Noise,
        PartialColor,
        ScreenFreeze,
        LackSignal,
        IntensityAnomaly,
        HumanDisturbance,
        PtzControl,
        CheckCount
    };

    explicit CRegulationdiagnosis(QWidget *parent = nullptr);

    // Loads the rule (a null rule clears the copy); with showAll false only
    // the sensitivity and the scene change check are shown.
    void setRule(const char *rule, bool showAll);
    // The dialog's copy of the rule.
    const char *rule() const { return m_rule.data(); }

    QComboBox *sensitivity() const { return m_sensitivity; }
    QCheckBox *check(Check which) const { return m_checks[size_t(which)]; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void getStrRuleAVD();

public Q_SLOTS:
    void onbtnOK();
    void onbtnCancel();

private:
    std::array<char, kRuleSize> m_rule {};
    QComboBox *m_sensitivity = nullptr;
    std::array<QCheckBox *, CheckCount> m_checks {};
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
