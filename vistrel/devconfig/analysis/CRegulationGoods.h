// The object rule dialog of the video analysis page: which of three object
// rules the device watches ("Goods stranded", "Move items stolen", "Illegal
// parking") and the watched area, a polygon of 4 to 8 corners over a picture
// captured from the channel. The dialog works on its own copy of the
// 2244-byte object rule record (setGoodsRule); after getStrPuleOSC() the page
// takes the three switches and the first enabled rule's area from rule().
//
// OK writes the label's corners into the first enabled rule only when the
// label holds an area given since the record was loaded; before any picture
// arrived the rule's corners stay as the record gave them. GUI thread only.
#pragma once

#include "AnalysisRuleLayout.h"
#include "ui/CBoxDialog.h"

#include <array>
#include <cstdint>

class CRuleGoodsMyLabel;
class QButtonGroup;
class QPushButton;
class QRadioButton;
class QToolButton;

class CRegulationGoods : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kRuleSize = analysis_layout::kGoodsSize;
    static constexpr int kAreaSize = analysis_layout::kGoodsAreaSize;

    explicit CRegulationGoods(QWidget *parent = nullptr);

    // level: 4 or more offers "Illegal parking".
    void setGoodsRule(const char *ruleRecord, int level);
    const char *rule() const { return m_rule.data(); }
    // The object rule area the dialog hands to its label.
    const char *workArea() const { return m_work.data(); }
    int loadedCount() const { return m_loadedCount; }

    CRuleGoodsMyLabel *picture() const { return m_picture; }
    QRadioButton *ruleButton(int rule) const { return m_rules[size_t(rule)]; }
    // The polygon button of n corners, 4 to 8.
    QToolButton *polygonButton(int n) const { return m_polygons[size_t(n - 4)]; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *cancelButton() const { return m_cancel; }

    static int polygonStart(int n) { return 180 - ((n - 2) * 180 / n) / 2; }
    static int polygonStep(int n) { return 360 / n; }

Q_SIGNALS:
    void getStrPuleOSC();
    void updateCapturePic(QString path);
    void returnToMainPanel();
    // Declared for the page's connections; the dialog never raises it.
    void catchRulePicture(int);

public Q_SLOTS:
    void onButtonOK();
    void onButtonClear();
    void onButtonCancel();
    void onUpdateGoodsCapturePic(QString path);
    void onChangedGoodsStrabdedStatus() { onRuleClicked(0); }
    void onChangedMoveStolenStatus() { onRuleClicked(1); }
    void onChangedIllegalParkStatus() { onRuleClicked(2); }
    void onDrawPolygonShape4() { showPolygon(4); }
    void onDrawPolygonShape5() { showPolygon(5); }
    void onDrawPolygonShape6() { showPolygon(6); }
    void onDrawPolygonShape7() { showPolygon(7); }
    void onDrawPolygonShape8() { showPolygon(8); }

private:
    void buildForm();
    void showPolygon(int n);
    void onRuleClicked(int rule);
    void writeSwitches();
    int firstEnabledRule() const;
    void giveLabel(const char *area);

    std::array<char, kRuleSize> m_rule {};
    int m_loadedCount = 0;
    QString m_path;
    std::array<char, kAreaSize> m_work {};
    std::array<int16_t, 2 * analysis_layout::kMaxPoints> m_loadedCorners {};
    // The label holds an area given since the record was loaded.
    bool m_labelHoldsArea = false;

    CRuleGoodsMyLabel *m_picture = nullptr;
    QButtonGroup *m_group = nullptr;
    std::array<QRadioButton *, analysis_layout::kGoodsRules> m_rules {};
    std::array<QToolButton *, 5> m_polygons {};
    QPushButton *m_ok = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_cancel = nullptr;
};
