#include "CRegulationdiagnosis.h"

#include "core/CMainIni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kLevelAt = 0;
// Field of each check box, in the order of CRegulationdiagnosis::Check; the
// partial colour box has no field of its own and shows the scene change one.
constexpr int kFieldAt[CRegulationdiagnosis::CheckCount] = { 28, 8, 12, -1, 20, 24, 4, 32, 36 };
constexpr int kPartialColorShows = 28;
constexpr int kHighestLevel = 5;

int scaled(int pixels)
{
    return int(float(pixels) * CMainIni::getScale());
}

int32_t readInt(const char *rule, int at)
{
    int32_t value = 0;
    std::memcpy(&value, rule + at, sizeof value);
    return value;
}

void writeInt(char *rule, int at, int32_t value)
{
    std::memcpy(rule + at, &value, sizeof value);
}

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
    grid->setContentsMargins(scaled(40), scaled(40), scaled(40), scaled(40));
    grid->setSpacing(scaled(15));

    auto *label = new QLabel(tr("Sensitivity"), this);
    label->setFixedSize(scaled(100), scaled(22));
    m_sensitivity = new QComboBox(this);
    m_sensitivity->setObjectName(QStringLiteral("comboBoxSensitivity"));
    m_sensitivity->setFixedSize(scaled(100), scaled(22));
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
        grid->addWidget(m_checks[size_t(i)], 1 + i / 2, i % 2);
    }

    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : { m_ok, m_cancel }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(scaled(75), scaled(25));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 2);

    setFixedSize(scaled(600), scaled(400));
    centreOnScreen();

    connect(m_ok, &QPushButton::clicked, this, &CRegulationdiagnosis::onbtnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CRegulationdiagnosis::onbtnCancel);
}

void CRegulationdiagnosis::setRule(const char *rule, bool showAll)
{
    if (rule)
        std::memcpy(m_rule.data(), rule, kRuleSize);
    else
        m_rule.fill(0);

    const int index = kHighestLevel - readInt(m_rule.data(), kLevelAt);
    m_sensitivity->setCurrentIndex(index >= 0 && index < m_sensitivity->count() ? index : -1);
    for (int i = 0; i < CheckCount; ++i) {
        const int at = kFieldAt[i] >= 0 ? kFieldAt[i] : kPartialColorShows;
        m_checks[size_t(i)]->setChecked(readInt(m_rule.data(), at) != 0);
        if (i != SceneChange)
            m_checks[size_t(i)]->setVisible(showAll);
    }
}

void CRegulationdiagnosis::onbtnOK()
{
    // With no sensitivity chosen the stored level stays as it was.
    const int index = m_sensitivity->currentIndex();
    if (index >= 0)
        writeInt(m_rule.data(), kLevelAt, kHighestLevel - index);
    for (int i = 0; i < CheckCount; ++i) {
        if (kFieldAt[i] >= 0)
            writeInt(m_rule.data(), kFieldAt[i], m_checks[size_t(i)]->isChecked() ? 1 : 0);
    }
    accept();
    Q_EMIT getStrRuleAVD();
}

void CRegulationdiagnosis::onbtnCancel()
{
    reject();
}
