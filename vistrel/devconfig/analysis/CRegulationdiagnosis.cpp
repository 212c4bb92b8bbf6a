/*
 * Shows one diagnosis rule as a sensitivity list and nine check boxes, and edits it on a private
 * copy. setRule() fills the copy and the controls from it, OK writes the controls into the copy
 * and then raises getStrRuleAVD(), and Cancel leaves the copy as loaded. setRule() has to run
 * before each showing, because the controls keep the previous state otherwise.
 */
#include "CRegulationdiagnosis.h"

#include "AnalysisRuleLayout.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cstring>

using namespace analysis_layout;

namespace {

// Field of each check box, in the order of CRegulationdiagnosis::Check; the
// partial colour box has no field of its own and shows the scene change one.
constexpr int kFieldAt[CRegulationdiagnosis::CheckCount]
    = { kDiagnosisSceneChange, kDiagnosisSharpness, kDiagnosisNoise, -1, kDiagnosisFreeze, kDiagnosisLackSignal,
          kDiagnosisIntensity, kDiagnosisHumanDisturbance, kDiagnosisPtzControl };
constexpr int kPartialColorShows = kDiagnosisSceneChange;
// The list runs from the highest level down, so row and level convert both ways as 5 minus the
// other: row 0 is level 5, row 2 is level 3.
constexpr int kHighestLevel = 5;

} // namespace

CRegulationdiagnosis::CRegulationdiagnosis(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("BoxDialog_RegulationSettingDiagnosis"));
    setWindowTitle(tr("Regulation diagnosis"));
    setTitleGradientHeight(65);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setSpacing(scaledPixels(15));

    auto *label = new QLabel(tr("Sensitivity"), this);
    label->setFixedSize(scaledPixels(100), scaledPixels(22));
    m_sensitivity = new QComboBox(this);
    m_sensitivity->setObjectName(QStringLiteral("comboBoxSensitivity"));
    m_sensitivity->setFixedSize(scaledPixels(100), scaledPixels(22));
    m_sensitivity->addItem(tr("highter"), 0);
    m_sensitivity->addItem(tr("mid"), 1);
    m_sensitivity->addItem(tr("lower"), 2);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_sensitivity);
    row->addStretch();
    grid->addLayout(row, 0, 0, 1, 2);

    const QString texts[CheckCount] = { tr("Scene change detection"), tr("Sharpness detection"), tr("Noise detection"),
        tr("Partial color detection"), tr("Screen freezes detection"), tr("lack detection signal"),
        tr("Intensity anomaly detection"), tr("Human disturbance detection"), tr("PTZ control testing") };
    for (int i = 0; i < CheckCount; ++i) {
        m_checks[size_t(i)] = new QCheckBox(texts[i], this);
        // Two boxes to a row from grid row 1: box 8 lands in row 5, column 0, which is why the
        // buttons take row 6.
        grid->addWidget(m_checks[size_t(i)], 1 + i / 2, i % 2);
    }

    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : { m_ok, m_cancel }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 2);

    setFixedSize(scaledPixels(600), scaledPixels(400));
    centreOnScreen();

    connect(m_ok, &QPushButton::clicked, this, &CRegulationdiagnosis::onbtnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CRegulationdiagnosis::onbtnCancel);
}

void CRegulationdiagnosis::setRule(const char *rule, bool showAll)
{
    // A rule that is not null must have kRuleSize readable bytes.
    if (rule)
        std::memcpy(m_rule.data(), rule, kRuleSize);
    else
        m_rule.fill(0);

    const int index = kHighestLevel - readI32(m_rule.data(), kDiagnosisLevel);
    // Level 4 gives row 1. A level outside 3 to 5, such as the 0 of a cleared copy, gives no
    // selection instead of a wrong one.
    m_sensitivity->setCurrentIndex(index >= 0 && index < m_sensitivity->count() ? index : -1);
    for (int i = 0; i < CheckCount; ++i) {
        const int at = kFieldAt[i] >= 0 ? kFieldAt[i] : kPartialColorShows;
        m_checks[size_t(i)]->setChecked(readI32(m_rule.data(), at) != 0);
        // Hidden boxes are still loaded above, so OK writes back the on or off state they came
        // with.
        if (i != SceneChange)
            m_checks[size_t(i)]->setVisible(showAll);
    }
}

void CRegulationdiagnosis::onbtnOK()
{
    // With no sensitivity chosen the stored level stays as it was.
    const int index = m_sensitivity->currentIndex();
    if (index >= 0)
        writeI32(m_rule.data(), kDiagnosisLevel, kHighestLevel - index);
    for (int i = 0; i < CheckCount; ++i) {
        // The partial colour box has -1 here and is skipped; writing it would overwrite the scene
        // change field it only mirrors. Other nonzero values come back as 1.
        if (kFieldAt[i] >= 0)
            writeI32(m_rule.data(), kFieldAt[i], m_checks[size_t(i)]->isChecked() ? 1 : 0);
    }
    // The copy is complete before the signal goes out, so a directly connected slot can read
    // rule() at once, even before a running exec() returns.
    accept();
    Q_EMIT getStrRuleAVD();
}

void CRegulationdiagnosis::onbtnCancel()
{
    reject();
}
