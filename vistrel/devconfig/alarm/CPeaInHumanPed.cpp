/*
 * Lets the operator edit a rule entry kept as raw bytes and addressed by fixed offsets. setRule
 * loads the entry and the capabilities, checks the matching kind and shows the buttons it allows;
 * each direction or shape button then writes its fields into m_rule and has reloadLabel pass the
 * entry to the drawing label. What is drawn in the label comes back through lineRule and areaRule,
 * at the latest on OK. showEvent takes the snapshot that Cancel restores, so setRule belongs
 * before the dialog is shown.
 */
#include "CPeaInHumanPed.h"

#include "CPeaInHumanPedLabel.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rule entry offsets.
constexpr int kTracesAt = 4;
constexpr int kRegulationAt = 8;
// The label is handed the entry from this offset on, so it gets the kind, line and area fields but
// not the two display flags before them.
constexpr int kRuleSetAt = 20;
constexpr int kKindAt = 24;
// Four int16 values, x and y of each end; these 8 bytes reach up to the direction at 36.
constexpr int kLineAt = 28;
constexpr int kLineDirectionAt = 36;
constexpr int kAreaAt = 104;
// Eight slots of two int16 values, 32 bytes, which reach up to the direction at 140. The count
// before them says how many are in use.
constexpr int kAreaPointsAt = 108;
constexpr int kAreaDirectionAt = 140;
// Capability entry offsets.
constexpr int kCapRegulation = 0;
constexpr int kCapTraces = 1;
constexpr int kCapArea = 3;
constexpr int kCapLine = 4;
// From here on the values are int32 bit masks read through capI32; the entries above are single
// bytes read through caps().
constexpr int kCapShapesAt = 16;
constexpr int kCapLineDirectionsAt = 24;
constexpr int kCapAreaDirectionsAt = 32;

// Same order as m_tools and the slot table in the constructor: 0 to 2 line directions, 3 to 8
// polygons of as many points, 9 to 11 area directions. Changing one means changing all.
const char *const kIcons[12] = { "/icons/banLeft.bmp", "/icons/banRight.bmp", "/icons/banDouble.bmp",
    "/icons/selectSide3.bmp", "/icons/selectSide4.bmp", "/icons/selectSide5.bmp", "/icons/selectSide6.bmp",
    "/icons/selectSide7.bmp", "/icons/selectSide8.bmp", "/icons/rect1.bmp", "/icons/rect2.bmp", "/icons/rect3.bmp" };

} // namespace

CPeaInHumanPed::CPeaInHumanPed(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("BoxDialog_RregulationPainting"));
    setWindowTitle(tr("Regulation Painting"));
    buildForm();

    connect(m_ok, &QPushButton::clicked, this, &CPeaInHumanPed::onButtonOK);
    connect(m_clear, &QPushButton::clicked, this, &CPeaInHumanPed::onButtonClear);
    connect(m_cancel, &QPushButton::clicked, this, &CPeaInHumanPed::onButtonCancel);
    // clicked and not toggled: setChecked in setRule and restore must not run these handlers,
    // which rewrite the entry.
    connect(m_cordon, &QRadioButton::clicked, this, &CPeaInHumanPed::onChangedCordonStatus);
    connect(m_area, &QRadioButton::clicked, this, &CPeaInHumanPed::onChangedAlertAreaStatus);
    void (CPeaInHumanPed::*slots[12])()
        = { &CPeaInHumanPed::onUpdateLineForbidDirectionL, &CPeaInHumanPed::onUpdateLineForbidDirectionR,
              &CPeaInHumanPed::onUpdateLineForbidDirectionD, &CPeaInHumanPed::onDrawPolygonShape3,
              &CPeaInHumanPed::onDrawPolygonShape4, &CPeaInHumanPed::onDrawPolygonShape5,
              &CPeaInHumanPed::onDrawPolygonShape6, &CPeaInHumanPed::onDrawPolygonShape7,
              &CPeaInHumanPed::onDrawPolygonShape8, &CPeaInHumanPed::onUpdateRectForbidDirectionR,
              &CPeaInHumanPed::onUpdateRectForbidDirectionL, &CPeaInHumanPed::onUpdateRectForbidDirectionD };
    for (int i = 0; i < 12; ++i)
        connect(m_tools[size_t(i)], &QToolButton::clicked, this, slots[i]);

    // The size has to be settled before the dialog is centred, since the position is derived from
    // width() and height().
    adjustSize();
    layout()->activate();
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void CPeaInHumanPed::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(10));
    grid->setSpacing(scaledPixels(15));

    m_label = new CPeaInHumanPedLabel(this);
    m_label->setObjectName(QStringLiteral("labelVideo"));
    m_label->setFixedSize(scaledPixels(800), scaledPixels(450));
    m_label->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));
    grid->addWidget(m_label, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);

    auto *kinds = new QHBoxLayout;
    kinds->setSpacing(scaledPixels(15));
    m_cordon = new QRadioButton(tr("Cordon"), this);
    m_cordon->setObjectName(QStringLiteral("radioButtonCordon"));
    m_cordon->setFixedHeight(scaledPixels(30));
    m_area = new QRadioButton(tr("alertArea"), this);
    m_area->setObjectName(QStringLiteral("radioButtonalertArea"));
    m_area->setFixedHeight(scaledPixels(30));
    m_traces = new QCheckBox(tr("Show traces"), this);
    m_traces->setObjectName(QStringLiteral("checkBoxTraces"));
    m_traces->setFixedHeight(scaledPixels(25));
    m_regulation = new QCheckBox(tr("DisplayRegulation"), this);
    m_regulation->setObjectName(QStringLiteral("checkBoxRegulation"));
    for (QWidget *w : { static_cast<QWidget *>(m_cordon), static_cast<QWidget *>(m_area),
             static_cast<QWidget *>(m_traces), static_cast<QWidget *>(m_regulation) })
        kinds->addWidget(w);
    kinds->addStretch(1);
    grid->addLayout(kinds, 1, 0, 1, 2);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(scaledPixels(15));
    for (int i = 0; i < 12; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("toolButton_%1").arg(i + 1));
        button->setFixedSize(scaledPixels(48), scaledPixels(48));
        button->setIconSize(QSize(scaledPixels(48), scaledPixels(48)));
        button->setIcon(QIcon(QPixmap(skinPath() + QLatin1String(kIcons[i]))));
        m_tools[size_t(i)] = button;
        tools->addWidget(button);
    }
    tools->addStretch(1);
    grid->addLayout(tools, 2, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(15));
    buttons->addStretch(1);
    m_ok = new QPushButton(tr("OK"), this);
    m_clear = new QPushButton(tr("Clear"), this);
    m_clear->setObjectName(QStringLiteral("pushButtonClear"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton *b : { m_ok, m_clear, m_cancel }) {
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(b);
    }
    m_ok->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    grid->addLayout(buttons, 3, 0, 1, 2);

    // These are the numbers of the object names, one above the index in m_tools.
    for (int i : { 1, 2, 10, 11 })
        m_tools[size_t(i - 1)]->hide();
    m_traces->hide();
    m_regulation->hide();
}

int32_t CPeaInHumanPed::i32(int offset) const
{
    // Copied byte by byte, so any offset works without regard to alignment. The offset is not
    // checked: offset + 4 must stay within kRuleBytes.
    int32_t v;
    std::memcpy(&v, m_rule.data() + offset, 4);
    return v;
}

void CPeaInHumanPed::setI32(int offset, int32_t value)
{
    std::memcpy(m_rule.data() + offset, &value, 4);
}

int32_t CPeaInHumanPed::capI32(int offset) const
{
    int32_t v;
    std::memcpy(&v, m_caps.data() + offset, 4);
    return v;
}

void CPeaInHumanPed::reloadLabel()
{
    // Activated first so that geometry() is up to date even before the dialog has been shown.
    layout()->activate();
    m_label->loadRule(m_path, m_label->geometry(), m_rule.data() + kRuleSetAt);
}

// Loads an entry and brings the controls in line with it. A null rule keeps the present entry;
// null capabilities count as all zero, which hides both kinds.
void CPeaInHumanPed::setRule(const char *rule, const char *capabilities)
{
    m_label->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));
    if (!rule)
        return;
    // Reset before anything is drawn: otherwise setLineDirection would copy the line still in the
    // label over the one just loaded.
    m_directionChosen = false;
    std::memcpy(m_rule.data(), rule, kRuleBytes);
    if (capabilities)
        std::memcpy(m_caps.data(), capabilities, kCapabilityBytes);
    else
        m_caps.fill(0);
    m_cordon->setVisible(caps()[kCapLine] != 0);
    m_area->setVisible(caps()[kCapArea] != 0);
    if (i32(kKindAt) == 1) {
        // Eight point slots: a larger count from the device loads as 8.
        m_loadedCount = std::clamp(int(i32(kAreaAt)), 0, 8);
        // Checking comes first, because Qt refuses to uncheck the checked button of an
        // auto-exclusive group; checking one is what releases the other.
        m_area->setChecked(true);
        m_cordon->setChecked(false);
        showAreaControls();
        m_tools[11]->show();
        m_clear->hide();
        m_kindShown = 1;
        // Slots beyond the count must read as zero, as drawPolygonShape writes back all eight. A
        // count of 5 copies 20 bytes.
        m_loadedPoints.fill(0);
        std::memcpy(m_loadedPoints.data(), m_rule.data() + kAreaPointsAt, size_t(m_loadedCount) * 4);
        // Passing the loaded count selects the branch that restores the loaded points, so the
        // stored polygon appears and not a regular one.
        drawPolygonShape(m_loadedCount);
    } else {
        m_cordon->setChecked(true);
        m_area->setChecked(false);
        showLineControls();
        m_kindShown = 0;
        runLineDirection(i32(kLineDirectionAt));
    }
    m_traces->setVisible(caps()[kCapTraces] != 0);
    m_regulation->setVisible(caps()[kCapRegulation] != 0);
    m_traces->setChecked(i32(kTracesAt) != 0);
    m_regulation->setChecked(i32(kRegulationAt) != 0);
}

// Runs the slot of the stored direction, which also draws the line. Values other than 0 and 2 take
// the last branch and are stored as 1.
void CPeaInHumanPed::runLineDirection(int stored)
{
    if (stored == 2)
        onUpdateLineForbidDirectionD();
    else if (stored == 0)
        onUpdateLineForbidDirectionL();
    else
        onUpdateLineForbidDirectionR();
}

void CPeaInHumanPed::showLineControls()
{
    const bool line = caps()[kCapLine] != 0;
    const int32_t directions = capI32(kCapLineDirectionsAt);
    // Bit i allows button i: a mask of 5 shows the first and third direction.
    for (int i = 0; i < 3; ++i)
        m_tools[size_t(i)]->setVisible(line && (directions & (1 << i)));
    for (int i = 3; i < 12; ++i)
        m_tools[size_t(i)]->hide();
}

void CPeaInHumanPed::showAreaControls()
{
    const bool area = caps()[kCapArea] != 0;
    for (int i = 0; i < 3; ++i)
        m_tools[size_t(i)]->hide();
    const int32_t shapes = capI32(kCapShapesAt);
    // The index equals the number of points, while the bit is one lower: a mask of 12 has bits 2
    // and 3 and so offers 3 and 4 points.
    for (int n = 3; n <= 8; ++n)
        m_tools[size_t(n)]->setVisible(area && (shapes & (1 << (n - 1))));
    const int32_t directions = capI32(kCapAreaDirectionsAt);
    for (int i = 0; i < 3; ++i)
        m_tools[size_t(9 + i)]->setVisible(area && (directions & (1 << i)));
}

// Stores a direction and redraws the line with it. The first call after setRule works on the
// loaded line, later ones on the line as it stands in the label.
void CPeaInHumanPed::setLineDirection(int value)
{
    // Fetched before the direction is written, so that the reload below keeps the operator's line
    // and the new direction stands whatever the block contains.
    if (m_directionChosen)
        std::memcpy(m_rule.data() + kLineAt, m_label->lineRule(), CPeaInHumanPedLabel::kLineBlock);
    setI32(kLineDirectionAt, value);
    int16_t ends[4];
    std::memcpy(ends, m_rule.data() + kLineAt, sizeof ends);
    // Zero x at both ends counts as no line yet. The fresh one is vertical at x 4000, with y from
    // 0 to 8000, or from 8000 to 0 for direction 1.
    if (ends[0] == 0 && ends[2] == 0) {
        const int16_t fresh[4] = { 4000, int16_t(value == 1 ? 8000 : 0), 4000, int16_t(value == 1 ? 0 : 8000) };
        std::memcpy(m_rule.data() + kLineAt, fresh, sizeof fresh);
    }
    reloadLabel();
    m_directionChosen = true;
}

void CPeaInHumanPed::onUpdateLineForbidDirectionL()
{
    setLineDirection(0);
}

void CPeaInHumanPed::onUpdateLineForbidDirectionR()
{
    setLineDirection(1);
}

void CPeaInHumanPed::onUpdateLineForbidDirectionD()
{
    setLineDirection(2);
}

void CPeaInHumanPed::setAreaDirection(int value)
{
    setI32(kAreaDirectionAt, value);
    reloadLabel();
}

void CPeaInHumanPed::onUpdateRectForbidDirectionR()
{
    // The area directions are numbered the other way round from the line's: here R is 0 and L is
    // 1.
    setAreaDirection(0);
}

void CPeaInHumanPed::onUpdateRectForbidDirectionL()
{
    setAreaDirection(1);
}

void CPeaInHumanPed::onUpdateRectForbidDirectionD()
{
    setAreaDirection(2);
}

// Puts a polygon of n points into the entry and redraws it. Callers pass 3 to 8 or m_loadedCount;
// a loaded count of 0 takes the first branch, so the divisions by n in polygonStep and
// polygonStart never see 0.
void CPeaInHumanPed::drawPolygonShape(int n)
{
    // Choosing the shape the entry came with brings back its own points.
    if (n == m_loadedCount) {
        setI32(kAreaAt, m_loadedCount);
        std::memcpy(m_rule.data() + kAreaPointsAt, m_loadedPoints.data(), 32);
    } else {
        m_polygonCount = n;
        setI32(kAreaAt, n);
        layout()->activate();
        const QPoint c(m_label->width() / 2, m_label->height() / 2);
        const double s = CMainIni::getScale();
        const int step = polygonStep(n);
        const int start = polygonStart(n);
        int16_t points[16] = {};
        for (int i = 0; i < n && i < 8; ++i) {
            // For n = 4 at scale 1 in a label of 800 x 450, the centre is (400, 225), start 225
            // and step 90. Point 0 lands on pixel (293, 119), the upper left corner, and is stored
            // as (2930, 1785).
            const double a = (step * i + start) * 3.14 / 180;
            const int x = int(c.x() + std::cos(a) * 150 * s);
            const int y = int(c.y() + std::sin(a) * 150 * s);
            points[2 * i] = int16_t(x * 10 / s);
            points[2 * i + 1] = int16_t(y * 15 / s);
        }
        // All 32 bytes are written, so no points of an earlier, larger polygon remain behind the
        // count.
        std::memcpy(m_rule.data() + kAreaPointsAt, points, sizeof points);
    }
    reloadLabel();
}

// With neither radio checked the kind in the entry stays as it is.
void CPeaInHumanPed::setKindFromRadios()
{
    if (m_cordon->isChecked())
        setI32(kKindAt, 0);
    else if (m_area->isChecked())
        setI32(kKindAt, 1);
}

void CPeaInHumanPed::onChangedCordonStatus()
{
    m_cordon->setEnabled(true);
    showLineControls();
    m_clear->hide();
    // Has to precede the redraw, since the label is loaded from the entry and the kind is part of
    // what it gets.
    setKindFromRadios();
    runLineDirection(i32(kLineDirectionAt));
}

void CPeaInHumanPed::onChangedAlertAreaStatus()
{
    m_area->setEnabled(true);
    showAreaControls();
    m_clear->hide();
    setKindFromRadios();
    // Starts again from the loaded polygon, not from a shape picked earlier in this run.
    drawPolygonShape(m_loadedCount);
}

void CPeaInHumanPed::onButtonOK()
{
    if (m_cordon->isChecked()) {
        m_rule[kRuleSetAt] = 1;
        setI32(kKindAt, 0);
    } else if (m_area->isChecked()) {
        m_rule[kRuleSetAt] = 1;
        setI32(kKindAt, 1);
    }
    // Only the block of the chosen kind is taken from the label; the fields of the other kind keep
    // what the entry held.
    if (i32(kKindAt) == 0)
        std::memcpy(m_rule.data() + kLineAt, m_label->lineRule(), CPeaInHumanPedLabel::kLineBlock);
    else if (i32(kKindAt) == 1)
        std::memcpy(m_rule.data() + kAreaAt, m_label->areaRule(), CPeaInHumanPedLabel::kAreaBlock);
    setI32(kTracesAt, m_traces->isChecked() ? 1 : 0);
    setI32(kRegulationAt, m_regulation->isChecked() ? 1 : 0);
    // Taken once the entry is complete, so the accepted state becomes the one restore goes back
    // to.
    m_atShow = snapshot();
    accept();
    // Emitted last: a receiver that reads rule() finds the finished entry.
    Q_EMIT getStrRulePea();
}

void CPeaInHumanPed::onButtonClear()
{
    // Zeroes both line ends and leaves the direction; setLineDirection reads such ends as no line.
    std::memset(m_rule.data() + kLineAt, 0, 8);
    reloadLabel();
}

void CPeaInHumanPed::onButtonCancel()
{
    // The run is dropped whole: kind, directions, shapes and Clear chosen
    // in it go back to the entry the dialog was shown with.
    restore(m_atShow);
    m_path.clear();
    reloadLabel();
    // setRule puts the white background back at the next load.
    m_label->setStyleSheet(QString());
    m_label->clear();
    close();
}

void CPeaInHumanPed::onUpdateCapturePic(QString path)
{
    m_path = path;
    QPixmap probe;
    // The path is kept even when the file does not load, but the label is reloaded only for a
    // readable picture.
    if (probe.load(path))
        reloadLabel();
}

void CPeaInHumanPed::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window
    // returns. A snapshot then would make half-finished edits the state Cancel restores.
    if (!event->spontaneous())
        m_atShow = snapshot();
}

CPeaInHumanPed::Snapshot CPeaInHumanPed::snapshot() const
{
    Snapshot snap;
    snap.rule = m_rule;
    snap.kindShown = m_kindShown;
    snap.polygonCount = m_polygonCount;
    snap.directionChosen = m_directionChosen;
    snap.cordonChecked = m_cordon->isChecked();
    snap.areaChecked = m_area->isChecked();
    for (int i = 0; i < 12; ++i) {
        // isHidden reports the button's own state; isVisible would also be false whenever the
        // dialog itself is not on screen. The first three buttons alone give 7, with Clear 4103.
        if (!m_tools[size_t(i)]->isHidden())
            snap.shownButtons |= 1u << i;
    }
    if (!m_clear->isHidden())
        snap.shownButtons |= 1u << 12;
    return snap;
}

void CPeaInHumanPed::restore(const Snapshot &snap)
{
    m_rule = snap.rule;
    m_kindShown = snap.kindShown;
    m_polygonCount = snap.polygonCount;
    m_directionChosen = snap.directionChosen;
    // Auto-exclusion is lifted for the moment, because with it a checked radio could not be
    // unchecked and a state with neither checked could not be restored.
    m_cordon->setAutoExclusive(false);
    m_area->setAutoExclusive(false);
    m_cordon->setChecked(snap.cordonChecked);
    m_area->setChecked(snap.areaChecked);
    m_cordon->setAutoExclusive(true);
    m_area->setAutoExclusive(true);
    for (int i = 0; i < 12; ++i)
        m_tools[size_t(i)]->setVisible(snap.shownButtons & (1u << i));
    m_clear->setVisible(snap.shownButtons & (1u << 12));
}
