/*
 * Edits one shelter entry on top of a still picture. setPresetInfo copies the entry in and passes
 * its switch through the check box to showShelterAreas, which creates the area widgets and places
 * them; getCapturePictureInfo loads the picture and places them again. The widgets hold the
 * operator's changes until onSaveRegionMask turns their geometry back into words of the entry.
 * Until then the entry keeps the last loaded or saved state, so a redisplay from it drops unsaved
 * moves.
 */
#include "CDomeCameraPresetPoint.h"

#include "CRegionalCoverageWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// A coordinate of 8192 stands for the full picture side, so 4096 is the middle of either axis.
constexpr int kUnit = 8192;
// Words of the shelter entry.
constexpr int kSwitch = 0;
// Words 1 to 6, one for each area: 1 means shown, and a save writes 2 for hidden.
constexpr int kStateFirst = 1;
// Words 7 to 30, four for each area in the order x, y, width, height. Area 2 starts at word 7 + 4
// * 2 = 15.
constexpr int kRectFirst = 7;

} // namespace

CDomeCameraPresetPoint::CDomeCameraPresetPoint(QWidget *parent)
    : CBoxDialog(parent)
    , m_entry(kEntrySize, '\0')
{
    setWindowFlags(Qt::Dialog);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("CDomeCameraPresetPoint"));
    setWindowTitle(QStringLiteral("CDomeCameraPresetPoint"));
    resize(661, 457);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(20, 45, 20, 20);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("labelPicture"));
    m_picture->setFixedSize(500, 350);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setFrameShadow(QFrame::Raised);
    grid->addWidget(m_picture, 0, 0);

    auto *side = new QVBoxLayout();
    side->setSpacing(6);
    side->addItem(new QSpacerItem(20, 28, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    side->addWidget(m_enable);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("CommonToolButton"));
    m_add->setText(tr("AddShelterArea"));
    m_add->setMinimumHeight(30);
    side->addWidget(m_add);
    side->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton *b : { m_ok, m_cancel }) {
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setMinimumHeight(30);
        side->addWidget(b);
    }
    side->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(side, 0, 1);

    connect(m_enable, &QCheckBox::stateChanged, this, &CDomeCameraPresetPoint::onEnableCheckStatusChanged);
    connect(m_add, &QToolButton::clicked, this, &CDomeCameraPresetPoint::onAddReginMask);
    connect(m_ok, &QPushButton::clicked, this, &CDomeCameraPresetPoint::onSaveRegionMask);
    connect(m_cancel, &QPushButton::clicked, this, &CDomeCameraPresetPoint::close);
    connect(this, &CDomeCameraPresetPoint::updateCapturePic, this, &CDomeCameraPresetPoint::getCapturePictureInfo);
}

// Valid indices are 0 to 30 (31 words of 4 bytes make the 124) and are not checked here. memcpy
// avoids any alignment demand on the byte buffer.
int CDomeCameraPresetPoint::word(int index) const
{
    int32_t v;
    std::memcpy(&v, m_entry.constData() + 4 * index, 4);
    return v;
}

void CDomeCameraPresetPoint::setWord(int index, int value)
{
    const int32_t v = value;
    std::memcpy(m_entry.data() + 4 * index, &v, 4);
}

// The label is a direct child of the dialog, as the area widgets are, so this rectangle and their
// geometry share one coordinate system.
QRect CDomeCameraPresetPoint::pictureRect() const
{
    return m_picture->geometry();
}

// A null entry keeps the present copy and only displays it again.
void CDomeCameraPresetPoint::setPresetInfo(const char *entry)
{
    if (entry)
        std::memcpy(m_entry.data(), entry, kEntrySize);
    const bool on = word(kSwitch) == 1;
    // setChecked raises stateChanged only on a real change. When the box already matches, the slot
    // is called directly; otherwise the areas would still show the previous entry.
    if (m_enable->isChecked() == on)
        onEnableCheckStatusChanged(on ? Qt::Checked : Qt::Unchecked);
    else
        m_enable->setChecked(on);
}

void CDomeCameraPresetPoint::showShelterAreas(bool on)
{
    {
        // Without the blocker, setChecked would come back here through onEnableCheckStatusChanged.
        const QSignalBlocker block(m_enable);
        m_enable->setChecked(on);
    }
    m_add->setEnabled(on);
    if (!on) {
        for (CRegionalCoverageWidget *a : m_areas) {
            if (a)
                a->hide();
        }
        return;
    }
    const QRect picture = pictureRect();
    for (int k = 0; k < kAreas; ++k) {
        // Areas are created the first time the switch is on, then reused. The dialog is their
        // parent and deletes them.
        if (!m_areas[k])
            m_areas[k] = new CRegionalCoverageWidget(picture, this, true);
        if (word(kStateFirst + k) == 1) {
            const double x = word(kRectFirst + 4 * k), y = word(kRectFirst + 4 * k + 1);
            const double w = word(kRectFirst + 4 * k + 2), h = word(kRectFirst + 4 * k + 3);
            // On the 500 pixel wide picture a stored x of 2048 gives 125. The operands are
            // doubles, so the product cannot overflow an int before the division.
            m_areas[k]->setGeometry(
                QRect(picture.x() + int(picture.width() * x / kUnit), picture.y() + int(picture.height() * y / kUnit),
                    int(picture.width() * w / kUnit), int(picture.height() * h / kUnit)));
            m_areas[k]->show();
            m_areas[k]->raise();
        } else {
            m_areas[k]->hide();
        }
    }
}

void CDomeCameraPresetPoint::onEnableCheckStatusChanged(int state)
{
    showShelterAreas(state != 0);
}

void CDomeCameraPresetPoint::getCapturePictureInfo(const QString &path)
{
    if (path.isEmpty())
        return;
    QPixmap pixmap;
    if (!pixmap.load(path))
        return;
    // Stretching to the whole label keeps a fraction of the label equal to the same fraction of
    // the captured image.
    m_picture->setPixmap(
        pixmap.scaled(m_picture->width(), m_picture->height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Places everything from the entry again, so the check box and areas return to the stored
    // state.
    showShelterAreas(word(kSwitch) == 1);
}

// Reveals the first hidden area, in index order, at the picture's top left corner. With all six on
// show the loop ends and nothing happens.
void CDomeCameraPresetPoint::onAddReginMask()
{
    const QRect picture = pictureRect();
    for (CRegionalCoverageWidget *a : m_areas) {
        if (!a)
            return; // never switched on here: no areas yet
        if (a->isHidden()) {
            a->setGeometry(QRect(picture.x(), picture.y(), 60, 80));
            a->show();
            a->raise();
            return;
        }
    }
}

void CDomeCameraPresetPoint::onSaveRegionMask()
{
    if (m_enable->isChecked()) {
        setWord(kSwitch, 1);
        const QRect picture = pictureRect();
        for (int k = 0; k < kAreas; ++k) {
            CRegionalCoverageWidget *a = m_areas[k];
            if (!a)
                continue;
            const int rect = kRectFirst + 4 * k;
            if (!a->isHidden() && picture.width() > 0 && picture.height() > 0) {
                const QRect g = a->geometry();
                setWord(kStateFirst + k, 1);
                // The reverse of showShelterAreas in integer arithmetic: 125 pixels from the left
                // of a 500 pixel picture give 125 * 8192 / 500 = 2048. The size check above keeps
                // the divisor from being zero.
                setWord(rect, (g.x() - picture.x()) * kUnit / picture.width());
                setWord(rect + 1, (g.y() - picture.y()) * kUnit / picture.height());
                setWord(rect + 2, g.width() * kUnit / picture.width());
                setWord(rect + 3, g.height() * kUnit / picture.height());
            } else {
                // A removed area loses its rectangle as well as its state.
                setWord(kStateFirst + k, 2);
                for (int i = 0; i < 4; ++i)
                    setWord(rect + i, 0);
            }
        }
    } else {
        // Switching off changes this word alone; states and rectangles stay in the entry for the
        // next time it is switched on.
        setWord(kSwitch, 2);
    }
    // The entry is complete and the dialog result set before the signal, so a directly connected
    // slot can read entry() at once.
    accept();
    Q_EMIT savePresetPointInfo();
}
