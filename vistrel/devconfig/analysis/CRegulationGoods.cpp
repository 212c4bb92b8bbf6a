/*
 * Edits which goods rule is on and the polygon it watches over a captured picture. setGoodsRule()
 * copies the record and puts the first enabled rule's area into a working copy; the shape buttons
 * change that copy, and giveLabel() hands it to the picture label together with the picture. On OK
 * the switches and the label's corners go back into the record, and a signal tells the owner to
 * fetch it. The record's switches, kept in step with the radio buttons on a click, decide which
 * rule's area is used.
 */
#include "CRegulationGoods.h"

#include "AnalysisRuleLayout.h"
#include "CRuleGoodsMyLabel.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

using namespace analysis_layout;

CRegulationGoods::CRegulationGoods(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("BoxDialog_RegulationGoods"));
    setWindowTitle(tr("Regulation Goods"));
    setTitleGradientHeight(65);
    buildForm();
    setFixedSize(scaledPixels(820), scaledPixels(680));
    centreOnScreen();

    connect(m_ok, &QPushButton::clicked, this, &CRegulationGoods::onButtonOK);
    connect(m_clear, &QPushButton::clicked, this, &CRegulationGoods::onButtonClear);
    connect(m_cancel, &QPushButton::clicked, this, &CRegulationGoods::onButtonCancel);
    connect(m_rules[0], &QRadioButton::clicked, this, &CRegulationGoods::onChangedGoodsStrabdedStatus);
    connect(m_rules[1], &QRadioButton::clicked, this, &CRegulationGoods::onChangedMoveStolenStatus);
    connect(m_rules[2], &QRadioButton::clicked, this, &CRegulationGoods::onChangedIllegalParkStatus);
    // Entry i belongs to the button for i + 4 sides, the order in which buildForm() stores them.
    void (CRegulationGoods::*slots[5])() = { &CRegulationGoods::onDrawPolygonShape4,
        &CRegulationGoods::onDrawPolygonShape5, &CRegulationGoods::onDrawPolygonShape6,
        &CRegulationGoods::onDrawPolygonShape7, &CRegulationGoods::onDrawPolygonShape8 };
    for (int i = 0; i < 5; ++i)
        connect(m_polygons[size_t(i)], &QToolButton::clicked, this, slots[i]);
    // The picture arrives while the dialog runs modally.
    connect(this, &CRegulationGoods::updateCapturePic, this, &CRegulationGoods::onUpdateGoodsCapturePic,
        Qt::QueuedConnection);
}

void CRegulationGoods::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));

    m_picture = new CRuleGoodsMyLabel(this);
    m_picture->setObjectName(QStringLiteral("labelPicture"));
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setFrameShadow(QFrame::Raised);
    m_picture->setFixedSize(scaledPixels(800), scaledPixels(450));
    grid->addWidget(m_picture, 0, 0, 1, 3);

    auto *radios = new QVBoxLayout;
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    const QString texts[3] = { tr("Goods stranded"), tr("Move items stolen"), tr("Illegal parking") };
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(texts[i], this);
        button->setObjectName(QStringLiteral("radioButtonRule%1").arg(i));
        button->setFixedHeight(scaledPixels(20));
        m_group->addButton(button, i);
        radios->addWidget(button);
        m_rules[size_t(i)] = button;
    }
    // Hidden until setGoodsRule() is given a level of 4 or more.
    m_rules[2]->hide();

    auto *row = new QHBoxLayout;
    row->setSpacing(scaledPixels(15));
    row->addLayout(radios);
    for (int n = 4; n <= 8; ++n) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("toolButtonSide%1").arg(n));
        button->setText(QStringLiteral("..."));
        button->setFixedSize(scaledPixels(48), scaledPixels(48));
        button->setIconSize(QSize(scaledPixels(48), scaledPixels(48)));
        button->setIcon(QIcon(QPixmap(skinPath() + QStringLiteral("/icons/selectSide%1.bmp").arg(n))));
        m_polygons[size_t(n - 4)] = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    grid->addLayout(row, 1, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(15));
    buttons->addStretch(1);
    m_ok = new QPushButton(tr("OK"), this);
    m_clear = new QPushButton(tr("Clear"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton *button : { m_ok, m_clear, m_cancel }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(button);
    }
    // The button is not shown, but its slot is still used: onRuleClicked() calls it for a rule
    // without corners.
    m_clear->hide();
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setRowStretch(1, 1);
}

// Returns the lowest rule whose switch in the record is not 0, or -1 when all are off. It reads
// the record, not the radio buttons, so the switches must be written before it is asked about a
// new choice.
int CRegulationGoods::firstEnabledRule() const
{
    for (int r = 0; r < kGoodsRules; ++r) {
        if (readI32(m_rule.data(), goodsSwitch(r)) != 0)
            return r;
    }
    return -1;
}

// Loads a rule record, which must hold at least as many bytes as m_rule; a null one changes
// nothing. Setting the checks from code does not emit clicked(), so the rule slots stay quiet
// while the dialog is filled.
void CRegulationGoods::setGoodsRule(const char *ruleRecord, int level)
{
    if (!ruleRecord)
        return;
    std::memcpy(m_rule.data(), ruleRecord, m_rule.size());
    // The label has not been given this record's area yet, so its corners must not be saved over
    // it.
    m_labelHoldsArea = false;

    const bool on0 = readI32(m_rule.data(), goodsSwitch(0)) != 0;
    const bool on1 = readI32(m_rule.data(), goodsSwitch(1)) != 0;
    const bool on2 = readI32(m_rule.data(), goodsSwitch(2)) != 0;
    // In the exclusive group a button set to checked takes the check from
    // the others; one that stays checked keeps it when no rule asks for one.
    m_rules[0]->setChecked(on0);
    // Two enabled rules cannot both be checked in the exclusive group; the lower one wins, as in
    // firstEnabledRule().
    m_rules[1]->setChecked(on1 && !on0);
    if (level >= 4)
        m_rules[2]->show();
    m_rules[2]->setChecked(level >= 4 && on2);

    const int rule = firstEnabledRule();
    if (rule < 0)
        return;
    std::memcpy(m_work.data(), m_rule.data() + goodsArea(rule), m_work.size());
    const int32_t count = readI32(m_work.data(), kCornerBlock + kCornerCount);
    // Eight corner slots: a larger count from the device reads as 8.
    m_loadedCount = count < 0 ? 0 : (count > kMaxPoints ? kMaxPoints : int(count));
    // The corners are kept apart from the working copy, so that showPolygon() can bring them back
    // after another shape was tried.
    for (int i = 0; i < m_loadedCount; ++i) {
        m_loadedCorners[size_t(2 * i)] = readI16(m_work.data(), kCornerBlock + kCornerPoints + pointX(i));
        m_loadedCorners[size_t(2 * i + 1)] = readI16(m_work.data(), kCornerBlock + kCornerPoints + pointY(i));
    }
    showPolygon(m_loadedCount);
}

// Hands the label the picture and an area. Only with a picture path does the label count as
// holding an area that OK may save.
void CRegulationGoods::giveLabel(const char *area)
{
    m_picture->setPictureAndArea(m_path, m_picture->geometry(), area);
    if (!m_path.isEmpty())
        m_labelHoldsArea = true;
}

// Puts a polygon of n corners into the working area and shows it. When n equals the loaded corner
// count, the loaded corners come back instead of a regular shape, so choosing that number of sides
// undoes a change of shape.
void CRegulationGoods::showPolygon(int n)
{
    constexpr int kCorners = kCornerBlock + kCornerPoints;
    if (n == m_loadedCount) {
        writeI32(m_work.data(), kCornerBlock + kCornerCount, m_loadedCount);
        for (int i = 0; i < kMaxPoints; ++i) {
            writeI16(m_work.data(), kCorners + pointX(i), m_loadedCorners[size_t(2 * i)]);
            writeI16(m_work.data(), kCorners + pointY(i), m_loadedCorners[size_t(2 * i + 1)]);
        }
    } else {
        // The corners lie on a circle of radius 150, times the scale, around the middle of the
        // label. Dividing by the scale again makes the stored values independent of it, apart from
        // rounding. At scale 1 with a label of 800 by 450, a corner at angle 0 is at pixel (550,
        // 225) and is stored as (5500, 3375).
        const float s = CMainIni::getScale();
        const int cx = m_picture->geometry().width() / 2;
        const int cy = m_picture->geometry().height() / 2;
        const int step = polygonStep(n);
        const int start = polygonStart(n);
        for (int i = 0; i < kMaxPoints; ++i) {
            // Slots past the last corner are written as zero, so no point of an earlier shape with
            // more corners remains.
            int16_t x = 0;
            int16_t y = 0;
            if (i < n) {
                const double angle = (step * i + start) * 3.14 / 180;
                const int px = int(std::cos(angle) * 150 * s + cx);
                const int py = int(std::sin(angle) * 150 * s + cy);
                x = int16_t(px * 10 / s);
                y = int16_t(py * 15 / s);
            }
            writeI16(m_work.data(), kCorners + pointX(i), x);
            writeI16(m_work.data(), kCorners + pointY(i), y);
        }
        writeI32(m_work.data(), kCornerBlock + kCornerCount, n);
    }
    giveLabel(m_work.data());
}

// Zeroes all the points in the working area and shows the result; the corner count and the record
// itself are not touched.
void CRegulationGoods::onButtonClear()
{
    for (int i = 0; i < kMaxPoints; ++i) {
        writeI16(m_work.data(), kCornerBlock + kCornerPoints + pointX(i), 0);
        writeI16(m_work.data(), kCornerBlock + kCornerPoints + pointY(i), 0);
    }
    giveLabel(m_work.data());
}

// Overwrites every switch from its button, a hidden one included. The group is exclusive, so at
// most one ends up as 1.
void CRegulationGoods::writeSwitches()
{
    for (int r = 0; r < kGoodsRules; ++r)
        writeI32(m_rule.data(), goodsSwitch(r), m_rules[size_t(r)]->isChecked() ? 1 : 0);
}

void CRegulationGoods::onRuleClicked(int rule)
{
    // Written at once rather than on OK, so that a picture arriving in between is shown with the
    // area of the rule now checked.
    writeSwitches();
    if (readI32(m_rule.data(), goodsArea(rule) + kCornerBlock + kCornerCount) != 0)
        showPolygon(m_loadedCount);
    else
        onButtonClear();
}

// Writes the switches first, since firstEnabledRule() reads them to find where the corners go.
// Only the corner block of that rule's area is replaced. Without a picture the label holds no
// area, and the record keeps its stored corners.
void CRegulationGoods::onButtonOK()
{
    writeSwitches();
    const int rule = firstEnabledRule();
    if (rule >= 0 && m_labelHoldsArea)
        std::memcpy(m_rule.data() + goodsArea(rule) + kCornerBlock, m_picture->areaPoints(), kCornerBlockSize);
    accept();
    Q_EMIT getStrPuleOSC();
}

// Leaves without getStrPuleOSC(), so the owner is not told to fetch the record.
void CRegulationGoods::onButtonCancel()
{
    Q_EMIT returnToMainPanel();
    reject();
}

void CRegulationGoods::onUpdateGoodsCapturePic(QString path)
{
    // A file that does not load leaves the dialog and its label as they were.
    if (path.isEmpty() || QPixmap(path).isNull())
        return;
    // Kept even when no rule is enabled: the next giveLabel() then shows this picture.
    m_path = path;
    const int rule = firstEnabledRule();
    if (rule >= 0)
        giveLabel(m_rule.data() + goodsArea(rule));
}
