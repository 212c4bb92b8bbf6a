// The tripwire and alert-area rule dialog of the video analysis page: over a
// picture captured from the channel the operator sets either a tripwire with
// its forbidden direction or an alert area of 3 to 8 points with the
// direction across its first edge. The dialog works on its own copy of the
// 268-byte perimeter rule record (setRuleData); after getStrRulePea() the
// page takes the two mode switches and the chosen block from rule().
//
// OK copies the label's shape back only when the label shows a shape of the
// chosen kind taken from this rule; otherwise the copy's block stays as the
// record gave it (no picture yet, or the record's mode bytes disagreed).
// GUI thread only.
#pragma once

#include "AnalysisRuleLayout.h"
#include "ui/CBoxDialog.h"

#include <array>
#include <cstdint>

class CRegulationPaintMyLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

class CRegulationPainting : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kRuleSize = analysis_layout::kPeaSize;

    // Tool buttons in form order.
    enum Tool {
        BanLeft,
        BanRight,
        BanDouble,
        Side3,
        Side4,
        Side5,
        Side6,
        Side7,
        Side8,
        AreaRight,
        AreaLeft,
        AreaDouble,
        ToolCount
    };

    explicit CRegulationPainting(QWidget *parent = nullptr);

    void setRuleData(const char *rule);
    const char *rule() const { return m_rule.data(); }

    CRegulationPaintMyLabel *picture() const { return m_picture; }
    QRadioButton *cordonButton() const { return m_cordon; }
    QRadioButton *alertAreaButton() const { return m_alertArea; }
    QToolButton *tool(Tool which) const { return m_tools[size_t(which)]; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString picturePath() const { return m_path; }

    // The regular polygon a polygon button starts: angles in whole degrees.
    static int polygonStart(int n) { return 270 - ((n - 2) * 180 / n) / 2; }
    static int polygonStep(int n) { return 360 / n; }

Q_SIGNALS:
    void getStrRulePea();
    void updateCapturePic(QString path);
    // Declared for the page's connections; the dialog never raises them.
    void returnToMainPanel();
    void saveBuf(int, char *, int);
    void catchRulePicture(int);
    void tripDirection();

public Q_SLOTS:
    void onButtonOK();
    void onButtonCancel();
    void onButtonClear();
    void onUpdateCapturePic(QString path);
    void onChangedCordonStatus();
    void onChangedAlertAreaStatus();
    void onUpdateLineForbidDirectionR();
    void onUpdateLineForbidDirectionL();
    void onUpdateLineForbidDirectionD();
    void onUpdateRectForbidDirectionR();
    void onUpdateRectForbidDirectionL();
    void onUpdateRectForbidDirectionD();
    void onDrawPolygonShape3() { generatePolygon(3); }
    void onDrawPolygonShape4() { generatePolygon(4); }
    void onDrawPolygonShape5() { generatePolygon(5); }
    void onDrawPolygonShape6() { generatePolygon(6); }
    void onDrawPolygonShape7() { generatePolygon(7); }
    void onDrawPolygonShape8() { generatePolygon(8); }

private:
    enum class LineSlot { Left, Right, Double };

    void buildForm();
    void showLineControls();
    void showAreaControls();
    void setModeBytes();
    void updateLineDirection(LineSlot slot);
    void setAreaDirection(int32_t value);
    void generatePolygon(int n);
    // Hands the rule copy to the label with the current picture.
    void giveLabelRule();

    std::array<char, kRuleSize> m_rule {};
    int m_lastGenerated = -1;
    int m_loadedCount = 0;
    // -1: the label shows no shape of this rule; 0 its tripwire; 1 its area.
    int m_labelShape = -1;
    QString m_path;
    std::array<int16_t, 2 * analysis_layout::kMaxPoints> m_loadedPoints {};

    CRegulationPaintMyLabel *m_picture = nullptr;
    QRadioButton *m_cordon = nullptr;
    QRadioButton *m_alertArea = nullptr;
    std::array<QToolButton *, ToolCount> m_tools {};
    QPushButton *m_ok = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_cancel = nullptr;
};
