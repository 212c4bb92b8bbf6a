/*
 * Edits one perimeter rule record, a tripwire or an alert area, in the dialog's own copy m_rule.
 * setRuleData() fills the copy, the tools change it, and giveLabelRule() passes the result to the
 * label, which takes a shape only once a picture path has arrived. Dragged points stay in the
 * label until updateLineDirection() or onButtonOK() copies them back. m_labelShape tells which
 * block the label holds (0 tripwire, 1 alert area, -1 none), so that a block from an earlier
 * record is not copied over the current one. OK raises getStrRulePea() after the copy is complete;
 * Cancel does not raise it.
 */
#include "CRegulationPainting.h"

#include "AnalysisRuleLayout.h"
#include "CRegulationPaintMyLabel.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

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

namespace {

// These are offsets from the start of the whole record: the block's place plus the field's place
// inside the block. They fit m_rule, not the separate blocks that the label returns.
constexpr int kAreaCountAt = kPeaArea + kAreaCount;
constexpr int kAreaPointsAt = kPeaArea + kAreaPoints;
constexpr int kAreaDirectionAt = kPeaArea + kAreaDirection;
constexpr int kLineDirectionAt = kPeaLine + kLineDirection;
constexpr int kX1 = kPeaLine + kLinePoints + pointX(0);
constexpr int kY1 = kPeaLine + kLinePoints + pointY(0);
constexpr int kX2 = kPeaLine + kLinePoints + pointX(1);
constexpr int kY2 = kPeaLine + kLinePoints + pointY(1);

// The position in this table is the tool index. The slots table in the constructor uses the same
// order, so an entry moved here must move there too, or a button would show one tool and run
// another.
const char *const kIcons[CRegulationPainting::ToolCount]
    = { "/icons/banLeft.bmp", "/icons/banRight.bmp", "/icons/banDouble.bmp", "/icons/selectSide3.bmp",
          "/icons/selectSide4.bmp", "/icons/selectSide5.bmp", "/icons/selectSide6.bmp", "/icons/selectSide7.bmp",
          "/icons/selectSide8.bmp", "/icons/rect1.bmp", "/icons/rect2.bmp", "/icons/rect3.bmp" };

} // namespace

CRegulationPainting::CRegulationPainting(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("BoxDialog_RregulationPainting"));
    setWindowTitle(tr("Regulation Painting"));
    setTitleGradientHeight(65);
    // The form has to exist before the connections below, which use the buttons it creates.
    buildForm();
    setFixedSize(scaledPixels(820), scaledPixels(680));
    centreOnScreen();

    connect(m_ok, &QPushButton::clicked, this, &CRegulationPainting::onButtonOK);
    connect(m_clear, &QPushButton::clicked, this, &CRegulationPainting::onButtonClear);
    connect(m_cancel, &QPushButton::clicked, this, &CRegulationPainting::onButtonCancel);
    // clicked() is not raised by setChecked(), whereas toggled() would be; with toggled(), loading
    // a record would run the mode slots and overwrite its switches.
    connect(m_cordon, &QRadioButton::clicked, this, &CRegulationPainting::onChangedCordonStatus);
    connect(m_alertArea, &QRadioButton::clicked, this, &CRegulationPainting::onChangedAlertAreaStatus);
    void (CRegulationPainting::*slots[ToolCount])()
        = { &CRegulationPainting::onUpdateLineForbidDirectionL, &CRegulationPainting::onUpdateLineForbidDirectionR,
              &CRegulationPainting::onUpdateLineForbidDirectionD, &CRegulationPainting::onDrawPolygonShape3,
              &CRegulationPainting::onDrawPolygonShape4, &CRegulationPainting::onDrawPolygonShape5,
              &CRegulationPainting::onDrawPolygonShape6, &CRegulationPainting::onDrawPolygonShape7,
              &CRegulationPainting::onDrawPolygonShape8, &CRegulationPainting::onUpdateRectForbidDirectionR,
              &CRegulationPainting::onUpdateRectForbidDirectionL, &CRegulationPainting::onUpdateRectForbidDirectionD };
    for (int i = 0; i < ToolCount; ++i)
        connect(m_tools[size_t(i)], &QToolButton::clicked, this, slots[i]);
    // The dialog listens to its own signal, so emitting updateCapturePic() on it is enough to
    // deliver a picture path.
    connect(this, &CRegulationPainting::updateCapturePic, this, &CRegulationPainting::onUpdateCapturePic);
}

void CRegulationPainting::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));

    m_picture = new CRegulationPaintMyLabel(this);
    m_picture->setObjectName(QStringLiteral("labelPicture"));
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setFrameShadow(QFrame::Raised);
    m_picture->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));
    m_picture->setFixedSize(scaledPixels(800), scaledPixels(450));
    grid->addWidget(m_picture, 0, 0, 1, 2);

    auto *radios = new QVBoxLayout;
    // Both radio buttons have the dialog as parent, which makes them exclude each other without a
    // button group.
    m_cordon = new QRadioButton(tr("Cordon"), this);
    m_cordon->setObjectName(QStringLiteral("radioButtonCordon"));
    m_alertArea = new QRadioButton(tr("alertArea"), this);
    m_alertArea->setObjectName(QStringLiteral("radioButtonAlertArea"));
    radios->addWidget(m_cordon);
    radios->addWidget(m_alertArea);

    auto *tools = new QVBoxLayout;
    tools->setSpacing(scaledPixels(15));
    auto *upper = new QHBoxLayout;
    auto *lower = new QHBoxLayout;
    upper->setSpacing(scaledPixels(15));
    lower->setSpacing(scaledPixels(15));
    for (int i = 0; i < ToolCount; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("toolButton_%1").arg(i + 1));
        button->setText(QStringLiteral("..."));
        button->setFixedSize(scaledPixels(48), scaledPixels(48));
        button->setIconSize(QSize(scaledPixels(48), scaledPixels(48)));
        button->setIcon(QIcon(QPixmap(skinPath() + QLatin1String(kIcons[i]))));
        // Tools before AreaRight go in the upper row, the alert-area directions in the lower one.
        // Each mode hides the tools of the other.
        m_tools[size_t(i)] = button;
        (i < AreaRight ? upper : lower)->addWidget(button);
    }
    upper->addStretch(1);
    lower->addStretch(1);
    tools->addLayout(upper);
    tools->addLayout(lower);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(scaledPixels(15));
    controls->addLayout(radios);
    controls->addLayout(tools, 1);
    grid->addLayout(controls, 1, 0, 1, 2);

    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 2, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(15));
    buttons->addStretch(1);
    m_ok = new QPushButton(tr("OK"), this);
    m_clear = new QPushButton(tr("Clear"), this);
    m_clear->setObjectName(QStringLiteral("pushButtonClear"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton *button : { m_ok, m_clear, m_cancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(button);
    }
    m_ok->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 1);
    grid->setRowStretch(1, 1);
}

void CRegulationPainting::showLineControls()
{
    for (int i = 0; i < ToolCount; ++i)
        m_tools[size_t(i)]->setVisible(i <= BanDouble);
    m_clear->hide();
}

void CRegulationPainting::showAreaControls()
{
    for (int i = 0; i < ToolCount; ++i)
        m_tools[size_t(i)]->setVisible(i > BanDouble);
    m_clear->hide();
}

// Loads a record and shows its form. The caller must supply at least m_rule.size() bytes; they are
// copied, so the pointer is not kept. With null, the previous record stays.
void CRegulationPainting::setRuleData(const char *rule)
{
    // onButtonCancel() removes the style sheet, so the white background is set again for the next
    // use.
    m_picture->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));
    if (!rule)
        return;
    // This must be reset before a direction slot runs below: with a 0 left over,
    // updateLineDirection() would copy the previous record's tripwire from the label into the new
    // one.
    m_labelShape = -1;
    std::memcpy(m_rule.data(), rule, m_rule.size());

    // Setting the checks does not run the radio slots: the two mode switches
    // stay as the record gave them.
    if (readI32(m_rule.data(), kPeaAreaChosen) == 1) {
        // The new choice is checked first, because Qt refuses to uncheck the checked button of an
        // exclusive pair.
        m_alertArea->setChecked(true);
        m_cordon->setChecked(false);
        showAreaControls();
        const int32_t count = readI32(m_rule.data(), kAreaCountAt);
        // The count is limited to 0 to kMaxPoints before it serves as a loop bound: -1 becomes 0,
        // and anything above kMaxPoints becomes kMaxPoints.
        m_loadedCount = count < 0 ? 0 : (count > kMaxPoints ? kMaxPoints : int(count));
        for (int i = 0; i < m_loadedCount; ++i) {
            m_loadedPoints[size_t(2 * i)] = readI16(m_rule.data(), kAreaPointsAt + pointX(i));
            m_loadedPoints[size_t(2 * i + 1)] = readI16(m_rule.data(), kAreaPointsAt + pointY(i));
        }
        // The argument equals m_loadedCount, so this takes the restoring branch: the record's
        // corners stay, the limited count is written into m_rule, and the label is given the
        // result.
        generatePolygon(m_loadedCount);
        return;
    }
    m_cordon->setChecked(true);
    m_alertArea->setChecked(false);
    showLineControls();
    // Going through a direction slot also fills in a default line where there is none and hands
    // the record to the label. Without the double direction, the x order of the ends decides which
    // slot runs.
    if (readI32(m_rule.data(), kLineDirectionAt) == 1)
        onUpdateLineForbidDirectionD();
    else if (readI16(m_rule.data(), kX1) < readI16(m_rule.data(), kX2))
        onUpdateLineForbidDirectionL();
    else
        onUpdateLineForbidDirectionR();
}

// Gives the label m_rule itself, not a copy, so the label's change of a negative area direction to
// 0 lands in the record. m_labelShape is derived from the same switch that the label uses to pick
// its block; the two tests must stay alike. With an empty path the label takes no rule, hence -1.
void CRegulationPainting::giveLabelRule()
{
    m_picture->setPictureAndRule(m_path, m_picture->geometry(), m_rule.data());
    if (m_path.isEmpty())
        m_labelShape = -1;
    else
        m_labelShape = readI32(m_rule.data(), kPeaLineChosen) != 0 ? 0 : 1;
}

void CRegulationPainting::updateLineDirection(LineSlot slot)
{
    // Keep what the operator dragged since the label took the tripwire.
    if (m_labelShape == 0)
        std::memcpy(m_rule.data() + kPeaLine, m_picture->linePoints(), kLineSize);
    // The direction is written after the copy above, since the label's block carries the old
    // direction and would overwrite the new one.
    writeI32(m_rule.data(), kLineDirectionAt, slot == LineSlot::Double ? 1 : 0);

    const int16_t x1 = readI16(m_rule.data(), kX1);
    const int16_t y1 = readI16(m_rule.data(), kY1);
    const int16_t x2 = readI16(m_rule.data(), kX2);
    const int16_t y2 = readI16(m_rule.data(), kY2);
    auto setLine = [this](int16_t ax, int16_t ay, int16_t bx, int16_t by) {
        writeI16(m_rule.data(), kX1, ax);
        writeI16(m_rule.data(), kY1, ay);
        writeI16(m_rule.data(), kX2, bx);
        writeI16(m_rule.data(), kY2, by);
    };
    // Two zero x values, as onButtonClear() leaves them, count as no line, so the next direction
    // button brings back a default one.
    if (x1 == 0 && x2 == 0) {
        // No tripwire yet: a vertical line through the middle.
        if (slot == LineSlot::Right)
            setLine(4000, 8000, 4000, 0);
        else
            setLine(4000, 0, 4000, 8000);
    } else if ((slot == LineSlot::Left && x1 > x2 && y1 != y2) || (slot == LineSlot::Right && y1 <= y2)) {
        // The stored order of the ends decides where the arrow points, so swapping them reverses
        // it. Example: (1000,2000)-(6000,5000) with Right has y1 <= y2 and becomes
        // (6000,5000)-(1000,2000); Left then finds x1 > x2 and swaps it back. Double keeps the
        // order, as both arrows are drawn.
        setLine(x2, y2, x1, y1);
    }
    giveLabelRule();
}

void CRegulationPainting::onUpdateLineForbidDirectionL()
{
    updateLineDirection(LineSlot::Left);
}

void CRegulationPainting::onUpdateLineForbidDirectionR()
{
    updateLineDirection(LineSlot::Right);
}

void CRegulationPainting::onUpdateLineForbidDirectionD()
{
    updateLineDirection(LineSlot::Double);
}

void CRegulationPainting::setAreaDirection(int32_t value)
{
    // The label reads 1 as the arrow for the first edge as stored, 2 as the reverse and 0 as both.
    writeI32(m_rule.data(), kAreaDirectionAt, value);
    giveLabelRule();
}

void CRegulationPainting::onUpdateRectForbidDirectionR()
{
    setAreaDirection(1);
}

void CRegulationPainting::onUpdateRectForbidDirectionL()
{
    setAreaDirection(2);
}

void CRegulationPainting::onUpdateRectForbidDirectionD()
{
    setAreaDirection(0);
}

// Gives the alert area n corners. The number the record was loaded with brings back the loaded
// corners, so trying another shape does not lose them; any other number makes a regular polygon
// around the middle of the picture.
void CRegulationPainting::generatePolygon(int n)
{
    if (n == m_loadedCount) {
        writeI32(m_rule.data(), kAreaCountAt, m_loadedCount);
        for (int i = 0; i < kMaxPoints; ++i) {
            writeI16(m_rule.data(), kAreaPointsAt + pointX(i), m_loadedPoints[size_t(2 * i)]);
            writeI16(m_rule.data(), kAreaPointsAt + pointY(i), m_loadedPoints[size_t(2 * i + 1)]);
        }
    } else {
        m_lastGenerated = n;
        writeI32(m_rule.data(), kAreaCountAt, n);
        const float s = CMainIni::getScale();
        const int cx = m_picture->geometry().width() / 2;
        const int cy = m_picture->geometry().height() / 2;
        const int step = polygonStep(n);
        const int start = polygonStart(n);
        for (int i = 0; i < kMaxPoints; ++i) {
            int16_t x = 0;
            int16_t y = 0;
            // Slots past the n-th corner are set to zero, so no corner of a larger polygon remains
            // in the record.
            if (i < n) {
                const double angle = (step * i + start) * 3.14 / 180;
                const int px = int(std::cos(angle) * 150 * s + cx);
                const int py = int(std::sin(angle) * 150 * s + cy);
                // The radius grows with the scale s and the division by s takes it out again, so
                // the stored values hardly depend on the screen. Example for angle 0: with s = 1
                // and cx = 400, px is 550 and x is 5500; with s = 1.5 and cx = 600, px is 825 and
                // x is again 5500.
                x = int16_t(px * 10 / s);
                y = int16_t(py * 15 / s);
            }
            writeI16(m_rule.data(), kAreaPointsAt + pointX(i), x);
            writeI16(m_rule.data(), kAreaPointsAt + pointY(i), y);
        }
    }
    giveLabelRule();
}

// Writes both switches as int32 values from the radio buttons, so at most one of them is 1.
// Loading a record does not call this, so its own values last until a mode is clicked or OK is
// pressed.
void CRegulationPainting::setModeBytes()
{
    writeI32(m_rule.data(), kPeaAreaChosen, m_alertArea->isChecked() ? 1 : 0);
    writeI32(m_rule.data(), kPeaLineChosen, m_cordon->isChecked() ? 1 : 0);
}

void CRegulationPainting::onChangedCordonStatus()
{
    showLineControls();
    // The switches must be written before the line is handed over: the label picks its block by
    // kPeaLineChosen and would otherwise go on showing the alert area.
    setModeBytes();
    onUpdateLineForbidDirectionL();
}

void CRegulationPainting::onChangedAlertAreaStatus()
{
    showAreaControls();
    // Same order as for the tripwire: the switches first, then the shape, starting with four
    // corners.
    setModeBytes();
    onDrawPolygonShape4();
}

void CRegulationPainting::onUpdateCapturePic(QString path)
{
    // A file that does not load leaves the dialog and its label as they were.
    if (path.isEmpty() || QPixmap(path).isNull())
        return;
    m_path = path;
    // giveLabelRule() sets m_labelShape without asking whether the label took the picture. This is
    // why a path that does not load is stopped above; otherwise an older block in the label could
    // be taken for the current one.
    giveLabelRule();
}

void CRegulationPainting::onButtonOK()
{
    setModeBytes();
    if (readI32(m_rule.data(), kPeaLineChosen) != 0) {
        // The label's block is copied only if it is of the chosen kind. Example: a record with
        // both switches 0 opens as a tripwire form while the label takes the area block, so
        // m_labelShape is 1 and the tripwire in m_rule is kept.
        if (m_labelShape == 0)
            std::memcpy(m_rule.data() + kPeaLine, m_picture->linePoints(), kLineSize);
    } else if (readI32(m_rule.data(), kPeaAreaChosen) != 0) {
        if (m_labelShape == 1)
            std::memcpy(m_rule.data() + kPeaArea, m_picture->areaPoints(), kAreaSize);
    }
    accept();
    // The signal comes last, when m_rule is complete and the dialog has been accepted.
    Q_EMIT getStrRulePea();
}

void CRegulationPainting::onButtonCancel()
{
    // An empty path makes giveLabelRule() clear the shape and set m_labelShape to -1, so a new
    // picture is needed before the label shows a rule again. m_rule is not rolled back; its edits
    // stay until setRuleData() loads another record.
    m_path.clear();
    giveLabelRule();
    m_picture->setStyleSheet(QString());
    m_picture->clear();
    reject();
}

void CRegulationPainting::onButtonClear()
{
    // Only the corners of the kind chosen in the record become zero; the point count, the
    // direction and the switches stay. m_loadedPoints is not touched either, so generatePolygon()
    // can still restore the loaded corners.
    if (readI32(m_rule.data(), kPeaLineChosen) != 0) {
        for (int at : { kX1, kY1, kX2, kY2 })
            writeI16(m_rule.data(), at, 0);
    } else if (readI32(m_rule.data(), kPeaAreaChosen) != 0) {
        for (int i = 0; i < kMaxPoints; ++i) {
            writeI16(m_rule.data(), kAreaPointsAt + pointX(i), 0);
            writeI16(m_rule.data(), kAreaPointsAt + pointY(i), 0);
        }
    }
    giveLabelRule();
}
