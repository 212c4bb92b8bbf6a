// The humanoid rule dialog: over a captured picture the operator draws a
// channel's rule, a cordon line with its forbidden direction or an alert
// area of 3 to 8 points with its own. The dialog owns a copy of the
// channel's 1056-byte rule entry (setRule) and the channel's 36-byte rule
// capabilities, which decide the kinds, shapes and directions offered; the
// motion page copies rule() back into its record when it saves.
//
// OK writes the drawing into the entry. Cancel puts the entry back as it was
// when the dialog was shown, so nothing chosen in a cancelled run is saved.
// GUI thread only.
#pragma once

#include "ui/CBoxDialog.h"

#include <array>
#include <cstdint>

class CPeaInHumanPedLabel;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QToolButton;

class CPeaInHumanPed : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kRuleBytes = 1056;
    static constexpr int kCapabilityBytes = 36;

    explicit CPeaInHumanPed(QWidget *parent = nullptr);

    void setRule(const char *rule, const char *capabilities);
    const char *rule() const { return m_rule.data(); }
    CPeaInHumanPedLabel *label() const { return m_label; }
    // toolButton_1 .. toolButton_12.
    QToolButton *toolButton(int number) const { return m_tools[size_t(number - 1)]; }
    int kindShown() const { return m_kindShown; }
    int loadedCount() const { return m_loadedCount; }
    // The regular polygon drawPolygonShape builds for n points, in the
    // units it stores (start angle and step in whole degrees).
    static int polygonStart(int n) { return 270 - ((n - 2) * 180 / n) / 2; }
    static int polygonStep(int n) { return 360 / n; }

public Q_SLOTS:
    void onUpdateCapturePic(QString path);
    void onButtonOK();
    void onButtonClear();
    void onButtonCancel();
    void onChangedCordonStatus();
    void onChangedAlertAreaStatus();
    void onUpdateLineForbidDirectionL();
    void onUpdateLineForbidDirectionR();
    void onUpdateLineForbidDirectionD();
    void onUpdateRectForbidDirectionR();
    void onUpdateRectForbidDirectionL();
    void onUpdateRectForbidDirectionD();
    void onDrawPolygonShape3() { drawPolygonShape(3); }
    void onDrawPolygonShape4() { drawPolygonShape(4); }
    void onDrawPolygonShape5() { drawPolygonShape(5); }
    void onDrawPolygonShape6() { drawPolygonShape(6); }
    void onDrawPolygonShape7() { drawPolygonShape(7); }
    void onDrawPolygonShape8() { drawPolygonShape(8); }

Q_SIGNALS:
    void getStrRulePea();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Snapshot
    {
        std::array<char, kRuleBytes> rule {};
        int kindShown = 0;
        int polygonCount = 0;
        bool directionChosen = false;
        bool cordonChecked = false;
        bool areaChecked = false;
        uint32_t shownButtons = 0; // bit i: toolButton_(i + 1); bit 12: Clear
    };

    void buildForm();
    void reloadLabel();
    void showLineControls();
    void showAreaControls();
    void setLineDirection(int value);
    void setAreaDirection(int value);
    void runLineDirection(int stored);
    void drawPolygonShape(int n);
    void setKindFromRadios();
    int32_t i32(int offset) const;
    void setI32(int offset, int32_t value);
    const uint8_t *caps() const { return reinterpret_cast<const uint8_t *>(m_caps.data()); }
    int32_t capI32(int offset) const;
    Snapshot snapshot() const;
    void restore(const Snapshot &snap);

    // Aligned as the record it copies, so the entry's fields may be read in place.
    alignas(8) std::array<char, kRuleBytes> m_rule {};
    std::array<char, kCapabilityBytes> m_caps {};
    QString m_path;
    int m_kindShown = 0;
    int m_loadedCount = 0;
    std::array<int16_t, 16> m_loadedPoints {};
    int m_polygonCount = 0;
    bool m_directionChosen = false;
    Snapshot m_atShow;

    QRadioButton *m_cordon = nullptr;
    QRadioButton *m_area = nullptr;
    QCheckBox *m_traces = nullptr;
    QCheckBox *m_regulation = nullptr;
    std::array<QToolButton *, 12> m_tools {};
    CPeaInHumanPedLabel *m_label = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_cancel = nullptr;
};
