/*
 * Edits a dome tracking rule held as raw bytes, with controls laid over fixed offsets in it.
 * setDomeRule() copies the record in and fills the controls; the type box then decides which half
 * of the form shows. Cruise points are written into the copy as they are edited, while the other
 * settings stay in their controls until onSaveDomeConfigInfo() writes them and emits the signal
 * that tells the owner to read the result. The shelter entry travels separately, through the
 * preset dialog and back.
 */
#include "CRegulationDomeCamera.h"

#include "CDomeCameraPresetPoint.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Fields of the dome tracking record.
constexpr int kEnable = 4;
// 0 is preset point tracking and 1 is cruise tracking, matching the item order of the type box.
constexpr int kType = 8;
constexpr int kSpeed = 12;
constexpr int kTargetSize = 16;
// Stored from 1 to 18, so one more than the index of its box.
constexpr int kChangeLimit = 20;
constexpr int kKeepWatch = 24;
// Each tracking type has its own over time; one box shows whichever belongs to the chosen type.
constexpr int kPresetOverTime = 28;
constexpr int kCruiseOverTime = 56;
constexpr int kCurrentLine = 64;
constexpr int kCruiseLines = 68;
// 20 slots of two bytes. Six lines take 240 bytes from offset 68, so they end at 308, inside the
// 388-byte record.
constexpr int kLineBytes = 40;

} // namespace

CRegulationDomeCamera::CRegulationDomeCamera(QWidget *parent)
    : CBoxDialog(parent)
    , m_rule(kRuleSize, '\0')
    , m_shelter(CDomeCameraPresetPoint::kEntrySize, '\0')
{
    setWindowFlags(Qt::Dialog);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("BoxDialog_RegulationDomeCamera"));
    setWindowTitle(tr("Regulation Dome Camera"));
    // The default runner blocks until the dialog closes, and ignores a widget that is not a
    // QDialog.
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };

    m_preset = new CDomeCameraPresetPoint(this);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({ tr("No."), tr("PresetPoint"), tr("TimeInterval") });

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));
    auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(scaledPixels(100));
        l->setFixedHeight(scaledPixels(22));
        return l;
    };
    // Filling an empty combo box selects its first item, so every box starts at index 0 until
    // setDomeRule() sets it.
    auto box = [&](const char *name, const QStringList &items, bool fixedWidth = true) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        if (fixedWidth)
            c->setFixedSize(scaledPixels(100), scaledPixels(22));
        else
            c->setFixedHeight(scaledPixels(22));
        return c;
    };
    auto numbers = [](int from, int to) {
        QStringList all;
        for (int i = from; i <= to; ++i)
            all << QString::number(i);
        return all;
    };
    auto push = [&](const char *name, const QString &text, int width, int height) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        if (width > 0)
            b->setFixedSize(scaledPixels(width), scaledPixels(height));
        else
            b->setFixedHeight(scaledPixels(height));
        return b;
    };

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedSize(scaledPixels(100), scaledPixels(22));
    m_speed = box("comboBoxTrackSpeed", { tr("quick"), tr("mid"), tr("slow") });
    grid->addWidget(m_enable, 0, 0);
    grid->addWidget(label("labelTrackSpeed", tr("TrackSpeed")), 0, 2);
    grid->addWidget(m_speed, 0, 3);

    m_size = box("comboBoxTargetSize", { tr("big"), tr("mid"), tr("small") });
    m_limit = box("comboBoxChangedLimet", numbers(1, 18));
    grid->addWidget(label("labelTargetSize", tr("TargetSize")), 1, 0);
    grid->addWidget(m_size, 1, 1);
    grid->addWidget(label("labelChangedLimet", tr("ChangedLimet")), 1, 2);
    grid->addWidget(m_limit, 1, 3);

    m_type = box("comboBoxType", { tr("Presetpoint tracking"), tr("cruise tracking") }, false);
    grid->addWidget(label("labelType", tr("Type")), 2, 0);
    grid->addWidget(m_type, 2, 1, 1, 3);

    m_overTime = box("comboBoxOverTime", numbers(10, 29));
    m_keepWatchLabel = label("labelKeepWatch", tr("Keep Watch"));
    m_keepWatch = box("comboBoxKeepWatch", numbers(1, 32));
    grid->addWidget(label("labelOverTime", tr("OverTime")), 3, 0);
    grid->addWidget(m_overTime, 3, 1);
    grid->addWidget(m_keepWatchLabel, 3, 2);
    grid->addWidget(m_keepWatch, 3, 3);

    m_regionalBlock = push("CommonToolButton", tr("Regional Block"), 0, 25);
    grid->addWidget(m_regionalBlock, 4, 0, 1, 2);

    m_lineLabel = label("labelCruiseLine", tr("Cruise line"));
    m_lineBox = box("comboBoxCruiseLine", numbers(1, kLines));
    grid->addWidget(m_lineLabel, 5, 0);
    grid->addWidget(m_lineBox, 5, 1);

    m_presetLabel = label("labelPresetPoint", tr("Preset point"));
    m_presetBox = box("comboBoxPresetPoint", numbers(1, 32));
    m_stayLabel = label("labelTimeInterVal", tr("TimeInterVal"));
    m_stay = new QLineEdit(this);
    m_stay->setObjectName(QStringLiteral("lineEditTimeInterVal"));
    m_stay->setFixedSize(scaledPixels(100), scaledPixels(22));
    grid->addWidget(m_presetLabel, 6, 0);
    grid->addWidget(m_presetBox, 6, 1);
    grid->addWidget(m_stayLabel, 6, 2);
    grid->addWidget(m_stay, 6, 3);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewCruise"));
    m_table->setModel(m_model);
    m_table->setFixedHeight(scaledPixels(100));
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setColumnWidth(0, scaledPixels(40));
    m_table->setColumnWidth(1, scaledPixels(95));
    m_table->setColumnWidth(2, scaledPixels(100));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_addPoint = push("CommonToolButton", tr("AddPresetPoint"), 120, 25);
    m_deletePoint = push("CommonToolButton", tr("DeletePRPoint"), 120, 25);
    auto *tableButtons = new QVBoxLayout();
    tableButtons->addWidget(m_addPoint);
    tableButtons->addWidget(m_deletePoint);
    tableButtons->addStretch(1);
    grid->addWidget(m_table, 7, 0, 2, 3);
    grid->addLayout(tableButtons, 7, 3, 2, 1);

    auto *ok = push("CommonToolButton", tr("OK"), 75, 25);
    auto *cancel = push("CommonToolButton", tr("Cancel"), 75, 25);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 9, 0, 1, 4);

    setFixedSize(scaledPixels(600), scaledPixels(420));
    centreOnScreen();

    // Connected only after the boxes are filled; otherwise the first item selected by addItems()
    // would already run these slots, and the preset slot would write into the record.
    connect(
        m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &CRegulationDomeCamera::onComboBoxTypeChanged);
    connect(m_lineBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CRegulationDomeCamera::onComboBoxCruiseChanged);
    connect(m_presetBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CRegulationDomeCamera::onComboBoxPresetChanged);
    connect(m_addPoint, &QPushButton::clicked, this, &CRegulationDomeCamera::onAddPresetPoint);
    connect(m_deletePoint, &QPushButton::clicked, this, &CRegulationDomeCamera::onDeletaDataRow);
    connect(m_regionalBlock, &QPushButton::clicked, this, &CRegulationDomeCamera::onOpenPresetPointSetting);
    connect(ok, &QPushButton::clicked, this, &CRegulationDomeCamera::onSaveDomeConfigInfo);
    connect(cancel, &QPushButton::clicked, this, &CRegulationDomeCamera::close);
    connect(
        m_preset, &CDomeCameraPresetPoint::savePresetPointInfo, this, &CRegulationDomeCamera::onSavePresetPointInfo);
    // Forwards the picture path, so the owner needs to know only this dialog.
    connect(this, &CRegulationDomeCamera::updateCapturePic, m_preset, &CDomeCameraPresetPoint::updateCapturePic);
}

// Reads a 32-bit field in the machine's own byte order. The memcpy avoids an unaligned or wrongly
// typed access; the offset must leave four bytes inside the record, as there is no check.
int CRegulationDomeCamera::word(int at) const
{
    int32_t v;
    std::memcpy(&v, m_rule.constData() + at, 4);
    return v;
}

void CRegulationDomeCamera::setWord(int at, int value)
{
    const int32_t v = value;
    std::memcpy(m_rule.data() + at, &v, 4);
}

uint8_t *CRegulationDomeCamera::slot(int line, int s)
{
    return reinterpret_cast<uint8_t *>(m_rule.data()) + kCruiseLines + kLineBytes * line + 2 * s;
}

// Loads a record of at least kRuleSize bytes. Without a record nothing changes at all; without a
// shelter entry the one already held stays.
void CRegulationDomeCamera::setDomeRule(const char *domeRecord, int channel, const char *shelterEntry)
{
    if (!domeRecord)
        return;
    m_channel = channel;
    std::memcpy(m_rule.data(), domeRecord, kRuleSize);
    if (shelterEntry)
        std::memcpy(m_shelter.data(), shelterEntry, CDomeCameraPresetPoint::kEntrySize);

    m_enable->setChecked(word(kEnable) != 0);
    // A stored value no box offers leaves that box without a selection.
    m_speed->setCurrentIndex(word(kSpeed));
    m_size->setCurrentIndex(word(kTargetSize));
    m_limit->setCurrentIndex(word(kChangeLimit) - 1);
    m_type->setCurrentIndex(word(kType));
    // The type slot sets this box too, but it runs only when the type index changes, so it is set
    // here for a type that was already selected. The list starts at 10: a stored 15 selects index
    // 5.
    m_overTime->setCurrentIndex((word(kType) == 1 ? word(kCruiseOverTime) : word(kPresetOverTime)) - 10);
    m_keepWatch->setCurrentIndex(word(kKeepWatch) - 1);

    const int line = word(kCurrentLine);
    m_line = line >= 0 && line < kLines ? line : 0;
    {
        // m_line is already set and the table is rebuilt once at the end, so the slot has nothing
        // to add.
        const QSignalBlocker block(m_lineBox);
        m_lineBox->setCurrentIndex(m_line);
    }
    {
        // Showing slot 0's preset must not write it back.
        const QSignalBlocker block(m_presetBox);
        // An empty line shows preset 1, which an add then uses.
        m_presetBox->setCurrentIndex(std::max(0, int(*slot(m_line, 0)) - 1));
    }
    // The stay byte is read as signed; the values onAddPresetPoint() accepts, 6 to 119, read the
    // same either way.
    m_stay->setText(QString::number(int(int8_t(slot(m_line, 0)[1]))));

    showPresetModeControls(word(kType) == 0);
    refreshCruiseTable();
}

// Swaps the two halves of the form. The keep-watch preset and the shelter button belong to preset
// tracking, the line, point and table controls to cruise tracking; speed, target size, change
// limit and over time serve both and stay visible.
void CRegulationDomeCamera::showPresetModeControls(bool presetMode)
{
    m_keepWatchLabel->setVisible(presetMode);
    m_keepWatch->setVisible(presetMode);
    m_regionalBlock->setVisible(presetMode);
    for (QWidget *w : std::initializer_list<QWidget *> { m_lineLabel, m_lineBox, m_presetLabel, m_presetBox,
             m_stayLabel, m_stay, m_table, m_addPoint, m_deletePoint })
        w->setVisible(!presetMode);
}

// Rebuilds the table from the current line, so the record stays the only source of its contents.
// The first column is the slot number plus one, not a count of the rows shown.
void CRegulationDomeCamera::refreshCruiseTable()
{
    m_model->removeRows(0, m_model->rowCount());
    for (int s = 0; s < kSlots; ++s) {
        const uint8_t *p = slot(m_line, s);
        // Preset 0 means an empty slot, which gets no row.
        if (p[0] == 0)
            continue;
        QList<QStandardItem *> row;
        for (const int value : { s + 1, int(int8_t(p[0])), int(int8_t(p[1])) }) {
            auto *item = new QStandardItem(QString::number(value));
            item->setTextAlignment(Qt::AlignCenter);
            row << item;
        }
        m_model->appendRow(row);
    }
}

// Shows the over time stored for the new type. The box is written to the record only on OK, so a
// switch of type reads the stored value again.
void CRegulationDomeCamera::onComboBoxTypeChanged(int type)
{
    m_overTime->setCurrentIndex((type == 0 ? word(kPresetOverTime) : word(kCruiseOverTime)) - 10);
    showPresetModeControls(type == 0);
}

void CRegulationDomeCamera::onComboBoxCruiseChanged(int index)
{
    // A cleared selection arrives as -1. Refusing it keeps m_line a valid line for slot(), which
    // does not check.
    if (index < 0 || index >= kLines)
        return;
    m_line = index;
    refreshCruiseTable();
}

// Writes the choice straight into the first slot of the current line, index 0 being preset 1.
void CRegulationDomeCamera::onComboBoxPresetChanged(int index)
{
    // No selection would come out as preset 0, the mark of an empty slot.
    if (index < 0)
        return;
    slot(m_line, 0)[0] = uint8_t(index + 1);
}

// Puts the chosen preset and stay into the first empty slot of the current line. When all 20 slots
// are taken, the line stays as it is.
void CRegulationDomeCamera::onAddPresetPoint()
{
    if (m_presetBox->currentIndex() < 0)
        return;
    // Text that is not a number reads as 0 and so fails the range check too. The limits themselves
    // are refused: 6 to 119 pass.
    const int minutes = m_stay->text().toInt();
    if (minutes <= 5 || minutes >= 120) {
        showFancyMessage(tr("The time interval must be more than 5 and less than 120 minutes"));
        return;
    }
    for (int s = 0; s < kSlots; ++s) {
        uint8_t *p = slot(m_line, s);
        if (p[0] == 0) {
            p[0] = uint8_t(m_presetBox->currentIndex() + 1);
            p[1] = uint8_t(minutes);
            break;
        }
    }
    refreshCruiseTable();
}

// Removes the selected point and closes the gap. The row is used as the slot number, which agrees
// while the filled slots run from 0 without a gap; adding to the first empty slot and moving the
// rest down here both keep it so.
void CRegulationDomeCamera::onDeletaDataRow()
{
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Selecting a row yields an index for each of its columns. With single selection they share
    // one row, so the last one serves as well as the first.
    const int row = selected.last().row();
    if (row < 0 || row >= kSlots)
        return;
    m_model->removeRow(row);
    // Each later point moves down one slot. With points in slots 0 to 2, deleting row 1 copies
    // slot 2 into slot 1 and the empty slot 3 into slot 2.
    for (int s = row; s < kSlots - 1; ++s) {
        slot(m_line, s)[0] = slot(m_line, s + 1)[0];
        slot(m_line, s)[1] = slot(m_line, s + 1)[1];
    }
    // Nothing follows the last slot to overwrite it, so it is cleared by hand; on a full line the
    // twentieth point would otherwise stand twice.
    slot(m_line, kSlots - 1)[0] = 0;
    slot(m_line, kSlots - 1)[1] = 0;
    refreshCruiseTable();
}

// The order must go out before the dialog runs, because the default runner does not return until
// the dialog is closed. Preset and speed are sent counting from 1, so "quick" goes out as speed 1.
void CRegulationDomeCamera::onOpenPresetPointSetting()
{
    Q_EMIT ptzControllOrder(19, m_keepWatch->currentIndex() + 1, m_channel, m_speed->currentIndex() + 1, 4);
    m_preset->setPresetInfo(m_shelter.constData());
    m_runDialog(m_preset);
}

// Takes the edited areas into this dialog's own copy, which the owner gets through shelterEntry().
// Opening the preset dialog again starts from them.
void CRegulationDomeCamera::onSavePresetPointInfo()
{
    std::memcpy(m_shelter.data(), m_preset->entry(), CDomeCameraPresetPoint::kEntrySize);
}

void CRegulationDomeCamera::onUpdateCapturePic(const QString &path)
{
    m_preset->setPresetInfo(m_shelter.constData());
    m_runDialog(m_preset);
    Q_UNUSED(path);
}

// Completes the record from the controls; the cruise points are already in it. The dialog is
// accepted before the signal, so it has its result by the time the owner reads the rule.
void CRegulationDomeCamera::onSaveDomeConfigInfo()
{
    // A box left without a selection (its stored value was outside its list)
    // writes the stored value back.
    auto put = [this](int at, const QComboBox *box, int offset) {
        // The offset turns an index back into the stored value: index 4 of the change limit, with
        // offset 1, is written as 5.
        if (box->currentIndex() >= 0)
            setWord(at, box->currentIndex() + offset);
    };
    // The type decides which over time field takes the box's value; the field of the other type
    // keeps what it had.
    const int type = m_type->currentIndex() >= 0 ? m_type->currentIndex() : word(kType);
    put(type == 0 ? kPresetOverTime : kCruiseOverTime, m_overTime, 10);
    setWord(kEnable, m_enable->isChecked() ? 1 : 0);
    put(kSpeed, m_speed, 0);
    put(kTargetSize, m_size, 0);
    put(kChangeLimit, m_limit, 1);
    put(kType, m_type, 0);
    put(kKeepWatch, m_keepWatch, 1);
    setWord(kCurrentLine, m_line);
    accept();
    Q_EMIT getStrRuleBCT();
}
