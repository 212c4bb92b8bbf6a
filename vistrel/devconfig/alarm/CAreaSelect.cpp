/*
 * Lets the user mark cells of a grid over a picture and keeps the marks as one 32-bit mask per
 * row. The base class owns the masks, the buttons and the exchange with the grid, while the two
 * derived forms arrange the controls and supply their own kind of grid. A caller sets the region,
 * shows the dialog and reads the region back; showing copies masks to cells, and only OK copies
 * cells to masks. Between those two points the grid alone holds the user's edits.
 */
#include "CAreaSelect.h"

#include "CMotionDetectArea.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <cstring>

// Creates the shared controls without a layout or button texts; the derived constructor lays them
// out and then calls placeGrid, which finishes the setup.
CRegionSelectDialog::CRegionSelectDialog(QWidget *parent, const char *objectName)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QString::fromLatin1(objectName));

    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("labelSelectArea"));
    m_placeholder->setFixedSize(scaledPixels(700), scaledPixels(400));
    m_swatch = new QLabel(this);
    m_swatch->setObjectName(QStringLiteral("labelSelectColor"));
    auto makeButton = [this](const char *name) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        return button;
    };
    m_selectAll = makeButton("toolButtonSelectAll");
    m_ok = makeButton("toolButtonOK");
    m_cancel = makeButton("toolButtonCancel");
    setFixedSize(scaledPixels(720), scaledPixels(550));
}

// Must run in each derived constructor, since setPicture, the show handler and the buttons use
// m_grid without a null test.
void CRegionSelectDialog::placeGrid(CMotionGridBase *grid)
{
    // metaObject() is virtual, and inside a base constructor it would still name the base class.
    // Called from the derived constructor's body, it can give the form's own class, under which
    // its translations are looked up.
    const char *context = metaObject()->className();
    setWindowTitle(QCoreApplication::translate(context, "Area Selection Setting"));
    m_selectAll->setText(QCoreApplication::translate(context, "Select All"));
    m_ok->setText(QCoreApplication::translate(context, "OK"));
    m_cancel->setText(QCoreApplication::translate(context, "Cancel"));

    // Centred on the screen that holds the dialog.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    // The placeholder is not laid out yet: the grid sits at (10, 40) scaled,
    // with the placeholder's size, outside the layout.
    const QRect place = m_placeholder->geometry();
    m_grid = grid;
    m_grid->move(place.x() + scaledPixels(10), place.y() + scaledPixels(40));
    m_placeholder->hide();

    connect(m_ok, &QToolButton::clicked, this, &CRegionSelectDialog::onbtnOK);
    connect(m_cancel, &QToolButton::clicked, this, &CRegionSelectDialog::onbtnCancel);
    connect(m_selectAll, &QToolButton::clicked, this, &CRegionSelectDialog::onSelectAll);
    // The three buttons give up their separate object names here, so a lookup by a name such as
    // toolButtonOK no longer finds one.
    for (QToolButton *button : { m_selectAll, m_ok, m_cancel })
        button->setObjectName(QStringLiteral("CommonToolButton"));
}

// Bit j of masks[i] stands for row i, column j, so a mask of 5 marks columns 0 and 2. With masks
// given, a row count out of range leaves the earlier region wholly unchanged. Null clears every
// mask and takes the row count unchecked, which is why the loops below cap it again. A dialog
// already on screen does not follow a call; the grid is loaded on show.
void CRegionSelectDialog::setRegion(short rows, short columns, const uint32_t *masks)
{
    if (masks) {
        if (rows < 1 || rows > kMaxRows)
            return;
        // Clearing first leaves zeros in the rows past the given count, and getRegion hands those
        // out too.
        std::memset(m_masks, 0, sizeof m_masks);
        std::memcpy(m_masks, masks, size_t(rows) * sizeof(uint32_t));
    } else {
        std::memset(m_masks, 0, sizeof m_masks);
    }
    m_rows = rows;
    m_columns = std::min<int>(columns, kMaxColumns);
}

// Copies the whole of m_masks whatever the row count, so the caller's buffer must have room for
// all of it and not just for the rows in use.
void CRegionSelectDialog::getRegion(uint32_t *masks) const
{
    if (masks)
        std::memcpy(masks, m_masks, sizeof m_masks);
}

void CRegionSelectDialog::setPicture(const QString &path)
{
    m_grid->setPicture(path);
}

// Each show reloads the grid from m_masks, so marks left behind by a cancelled session disappear.
void CRegionSelectDialog::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    if (event->type() != QEvent::Show)
        return;
    m_grid->setGridSize(short(m_rows), short(m_columns));
    const int rows = std::min(m_rows, int(kMaxRows));
    for (int i = 0; i < rows; ++i) {
        // The value passed is the bit itself, 8 for column 3, where onSelectAll passes 1; onbtnOK
        // tests only for nonzero. The shift needs a column below 32, so kMaxColumns must not
        // exceed 32.
        for (int j = 0; j < m_columns; ++j)
            m_grid->setCellValue(i, j, int(m_masks[i] & (uint32_t(1) << j)));
    }
    m_grid->drawCells();
}

// Marks the cells in the grid only; m_masks stays as it was until OK, so Cancel still undoes this.
void CRegionSelectDialog::onSelectAll()
{
    const int rows = std::min(m_rows, int(kMaxRows));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < m_columns; ++j)
            m_grid->setCellValue(i, j, 1);
    }
    m_grid->update();
}

void CRegionSelectDialog::onbtnOK()
{
    const int rows = std::min(m_rows, int(kMaxRows));
    for (int i = 0; i < rows; ++i) {
        // Each mask is rebuilt from zero, so a cell the user cleared loses its bit. Marks in
        // columns 0 and 3 give 1 | 8 = 9.
        uint32_t mask = 0;
        for (int j = 0; j < m_columns; ++j) {
            if (m_grid->cellValue(i, j) != 0)
                mask |= uint32_t(1) << j;
        }
        m_masks[i] = mask;
    }
    // Comes after the masks are complete, so whoever reacts to the dialog being accepted can call
    // getRegion at once.
    accept();
}

// m_masks is not touched, so getRegion still returns the region last set or last confirmed with
// OK.
void CRegionSelectDialog::onbtnCancel()
{
    close();
}

// --- the two forms --------------------------------------------------------

CAreaSelect::CAreaSelect(QWidget *parent)
    : CRegionSelectDialog(parent, "BoxDialog_CAreaSelect")
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(20));
    grid->addWidget(m_placeholder, 0, 0, 1, 6);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    grid->addWidget(m_selectAll, 2, 0, 2, 1);
    grid->addWidget(m_ok, 2, 2, 3, 1);
    grid->addWidget(m_cancel, 2, 3, 3, 1);
    auto *legendRow = new QHBoxLayout;
    m_swatch->setFixedSize(scaledPixels(60), scaledPixels(25));
    auto *legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("labelSelect"));
    legendRow->addWidget(m_swatch);
    legendRow->addWidget(legend);
    grid->addLayout(legendRow, 2, 5);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 1, 2, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 4, 2, 1);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 0);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 5);

    // The legend swatch takes its colour from the skin when the form is built, and a later skin
    // change does not reach it. Its alpha of 100 out of 255 lets the background show through.
    const QColor colour = skinColor(36);
    m_swatch->setStyleSheet(QStringLiteral("QLabel{background-color:rgba(%1,%2,%3,100);}")
                                .arg(colour.red())
                                .arg(colour.green())
                                .arg(colour.blue()));
    // The placeholder's fixed size already applies before any layout pass, so its width and height
    // can size the grid here.
    placeGrid(new CMotionDetectArea(this, m_placeholder->width(), m_placeholder->height()));
    legend->show();
    legend->setText(tr("Select"));
}

CBraskAreaSelect::CBraskAreaSelect(QWidget *parent)
    : CRegionSelectDialog(parent, "BoxDialog_CBraskAreaSelect")
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(20));
    grid->addWidget(m_placeholder, 0, 0, 2, 5);
    grid->addWidget(m_swatch, 1, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 3);
    grid->addWidget(m_selectAll, 3, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(40));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 4);

    // The same skin colour as in CAreaSelect, but this swatch is opaque.
    const QColor colour = skinColor(36);
    m_swatch->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(%1,%2,%3);}")
                                .arg(colour.red())
                                .arg(colour.green())
                                .arg(colour.blue()));
    // The base class works with either grid through CMotionGridBase, so only this line decides
    // which kind the form shows.
    placeGrid(new CBraskMotionDetectArea(this, m_placeholder->width(), m_placeholder->height()));
}
