/*
 * Fills a frameless dialog from one day of a private week and writes the controls back to it on
 * OK. The constructor copies the week and builds the controls, showEvent loads the day into them,
 * and onBtnOK accepts only if saveDay could store the six periods. Times are held as seconds of
 * the day and shown as QTime. The lists of edits and boxes share one index, so entry n of each
 * belongs to Period[n]. The window has no system frame, so it paints its own title, rounds its
 * corners with a mask and handles dragging itself.
 */
#include "CSkedraPeriodWidget.h"

#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QBitmap>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>

#include <cstring>

namespace {

// Turns seconds of the day into a QTime: 3661 gives 01:01:01 and 86399 gives 23:59:59. The input
// must lie in 0 to 86399, as QTime has no hour 24.
QTime timeOfDay(int seconds)
{
    return QTime(seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// The inverse of timeOfDay: 23:59:59 gives 82800 + 3540 + 59 = 86399.
int secondsOf(const QTime &time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

// A check box without text, centred in its cell between two spacers.
QCheckBox *centredBox(
    QGridLayout *grid, int row, int column, const QString &name, const QString &layoutName, QWidget *parent)
{
    auto *layout = new QHBoxLayout;
    layout->setObjectName(layoutName);
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setFixedHeight(scaledPixels(22));
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(box);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The grid takes over the layout, while the box stays a child of parent.
    grid->addLayout(layout, row, column);
    return box;
}

} // namespace

// A weekDay outside 0 to 6 becomes 0, so both -1 and 7 edit Sunday. This keeps m_weekDay valid as
// an index into m_week.Day and m_dayBoxes.
CSkedraPeriodWidget::CSkedraPeriodWidget(const SkedraWeekTime *week, int weekDay, QWidget *parent)
    : QDialog(parent)
    , m_weekDay(weekDay < 0 || weekDay > 6 ? 0 : weekDay)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Without a week the dialog starts from zeros, which loadDay shows as six periods from
    // 00:00:00 to 23:59:59 with no type ticked.
    if (week)
        std::memcpy(&m_week, week, sizeof(m_week));
    else
        std::memset(&m_week, 0, sizeof(m_week));
    // Must come before the lines below, which use the boxes and buttons it creates.
    buildForm();
    setWindowTitle(tr("Skedra Time"));
    // The edited day is always part of the result and never a copy target.
    m_dayBoxes.at(m_weekDay)->setChecked(true);
    m_dayBoxes.at(m_weekDay)->setEnabled(false);
    // Replaces the names given in buildForm, so that one style sheet rule on this name reaches
    // both buttons.
    m_ok->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_ok, &QToolButton::clicked, this, &CSkedraPeriodWidget::onBtnOK);
    connect(m_cancel, &QToolButton::clicked, this, &CSkedraPeriodWidget::onBtnCancel);
    connect(m_allWeek, &QCheckBox::stateChanged, this, &CSkedraPeriodWidget::onSelectAllWeek);
    adjustSize();
}

// Stacks three blocks in the outer grid: the period table, the weekday group and the buttons. The
// lists are filled in row and day order, which loadDay and saveDay rely on when they index them.
void CSkedraPeriodWidget::buildForm()
{
    resize(604, 456);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_5"));
    outer->setSpacing(6);
    outer->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(20));

    auto *periods = new QGridLayout;
    periods->setObjectName(QStringLiteral("gridLayout"));
    periods->setSpacing(20);
    // QT_TR_NOOP only marks the words for translation; tr(heads[c]) looks them up at run time.
    const char *heads[] = { QT_TR_NOOP("Normal"), QT_TR_NOOP("Smart alert"), QT_TR_NOOP("Alarm") };
    for (int c = 0; c < 3; ++c) {
        auto *label = new QLabel(tr(heads[c]), this);
        label->setObjectName(QStringLiteral("label_%1").arg(9 + c));
        label->setAlignment(Qt::AlignCenter);
        if (c == 2)
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        periods->addWidget(label, 0, 4 + c);
    }
    for (int n = 1; n <= 6; ++n) {
        auto *label = new QLabel(tr("Period%1").arg(n), this);
        label->setObjectName(QStringLiteral("labelPeriod_%1").arg(n));
        label->setFixedSize(scaledPixels(60), scaledPixels(22));
        periods->addWidget(label, n, 0);

        auto makeEdit = [this](const QString &name) {
            auto *edit = new QTimeEdit(this);
            edit->setObjectName(name);
            edit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
            // The latest end is 23:59:59, so a whole day is stored as 0 to 86399.
            edit->setTimeRange(QTime(0, 0, 0), QTime(23, 59, 59));
            edit->setFixedSize(scaledPixels(100), scaledPixels(22));
            return edit;
        };
        QTimeEdit *start = makeEdit(QStringLiteral("timeEditStartTime_%1").arg(n));
        QTimeEdit *end = makeEdit(QStringLiteral("timeEditEndTime_%1").arg(n));
        auto *dash = new QLabel(QStringLiteral("--"), this);
        // Gives label_3 to label_8, clear of label_9 to label_11 used by the column heads.
        dash->setObjectName(QStringLiteral("label_%1").arg(2 + n));
        periods->addWidget(start, n, 1);
        periods->addWidget(dash, n, 2);
        periods->addWidget(end, n, 3);
        m_startEdits.append(start);
        m_endEdits.append(end);
        m_normalBoxes.append(centredBox(periods, n, 4, QStringLiteral("checkBoxNormal_%1").arg(n),
            QStringLiteral("horizontalLayout_%1").arg(6 + n), this));
        // The layout names run from horizontalLayout to horizontalLayout_5 here, 7 to 12 in the
        // normal column and 13 to 18 in the alarm column, so none is used twice.
        m_motionBoxes.append(centredBox(periods, n, 5, QStringLiteral("checkBoxMontion_%1").arg(n),
            n == 1 ? QStringLiteral("horizontalLayout") : QStringLiteral("horizontalLayout_%1").arg(n - 1), this));
        m_alarmBoxes.append(centredBox(periods, n, 6, QStringLiteral("checkBoxAlarm_%1").arg(n),
            QStringLiteral("horizontalLayout_%1").arg(12 + n), this));
    }
    outer->addLayout(periods, 0, 0);

    auto *group = new QGroupBox(tr("Week Day"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    group->setMinimumSize(450, 100);
    auto *groupLayout = new QGridLayout(group);
    groupLayout->setObjectName(QStringLiteral("gridLayout_4"));
    groupLayout->setSpacing(6);
    groupLayout->setContentsMargins(11, 11, 11, 11);
    auto *days = new QGridLayout;
    days->setObjectName(QStringLiteral("gridLayout_2"));
    days->setSpacing(10);
    const char *dayNames[] = { QT_TR_NOOP("Sunday"), QT_TR_NOOP("Monday"), QT_TR_NOOP("Tuesday"),
        QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"), QT_TR_NOOP("Saturday") };
    const char *dayObjects[] = { "checkBoxSunday", "checkBoxMonday", "checkBoxTuesday", "checkBoxWednesday",
        "checkBoxThursday", "checkBoxFriday", "checkBoxSaturday" };
    for (int d = 0; d < 7; ++d) {
        auto *box = new QCheckBox(tr(dayNames[d]), group);
        box->setObjectName(QLatin1String(dayObjects[d]));
        box->setFixedHeight(scaledPixels(22));
        // Four days to a row, starting at column 1: Wednesday (3) lands in row 0, column 4 and
        // Thursday (4) in row 1, column 1. Saturday ends at row 1, column 3, which leaves column 4
        // for All Week.
        days->addWidget(box, d / 4, 1 + d % 4);
        m_dayBoxes.append(box);
    }
    m_allWeek = new QCheckBox(tr("All Week"), group);
    m_allWeek->setObjectName(QStringLiteral("checkBoxAllWeek"));
    m_allWeek->setFixedHeight(scaledPixels(22));
    days->addWidget(m_allWeek, 1, 4);
    days->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    days->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);
    groupLayout->addLayout(days, 0, 0);
    outer->addWidget(group, 1, 0);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_3"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 20, 0, 0);
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_ok->setFixedSize(scaledPixels(75), scaledPixels(25));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFixedSize(scaledPixels(75), scaledPixels(25));
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttons->addWidget(m_ok, 0, 1);
    buttons->addWidget(m_cancel, 0, 2);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    outer->addLayout(buttons, 2, 0);
}

// Edits reach m_week only through saveDay, so until OK is pressed this hands back the week as it
// came in. A null pointer is skipped and the result is still 1.
int CSkedraPeriodWidget::getWeekTime(SkedraWeekTime *week) const
{
    if (week)
        std::memcpy(week, &m_week, sizeof(m_week));
    return 1;
}

// Spreads each period over its two time edits and three boxes. RecordType is a bit mask, 4 normal,
// 2 smart alert and 1 alarm, so 5 ticks normal and alarm.
void CSkedraPeriodWidget::loadDay()
{
    const SkedraDayTime &day = m_week.Day[m_weekDay];
    for (int n = 0; n < 6; ++n) {
        const Tesra_SkedraPeriod &period = day.Period[n];
        const int begin = period.StartTime;
        // A period with both times zero counts as unset and is offered as the whole day; OK then
        // stores it as 0 to 86399.
        const int end = (period.StartTime == 0 && period.EndTime == 0) ? 86399 : period.EndTime;
        m_startEdits.at(n)->setTime(timeOfDay(begin));
        m_endEdits.at(n)->setTime(timeOfDay(end));
        m_normalBoxes.at(n)->setChecked(period.RecordType & 4);
        m_motionBoxes.at(n)->setChecked(period.RecordType & 2);
        m_alarmBoxes.at(n)->setChecked(period.RecordType & 1);
    }
}

// Writes the controls into the edited day, then copies that day to the ticked ones. It stops at
// the first period that fails the check, before any copying. Values written up to then stay in
// m_week, and the next OK writes all six periods again.
bool CSkedraPeriodWidget::saveDay()
{
    SkedraDayTime &day = m_week.Day[m_weekDay];
    for (int n = 0; n < 6; ++n) {
        Tesra_SkedraPeriod &period = day.Period[n];
        period.StartTime = secondsOf(m_startEdits.at(n)->time());
        period.EndTime = secondsOf(m_endEdits.at(n)->time());
        // Equal times pass; only a begin after the end is refused.
        if (period.StartTime > period.EndTime) {
            showFancyMessage(tr("The begin time should be earlier than the end time!"));
            return false;
        }
        // Rebuilds the mask that loadDay takes apart: alarm and normal ticked give 1 + 4 = 5.
        int mask = 0;
        if (m_alarmBoxes.at(n)->checkState() > Qt::Unchecked)
            mask += 1;
        if (m_motionBoxes.at(n)->checkState() > Qt::Unchecked)
            mask += 2;
        if (m_normalBoxes.at(n)->checkState() > Qt::Unchecked)
            mask += 4;
        period.RecordType = mask;
    }
    // Runs only once all six periods have passed, so no other day receives a half-checked one. The
    // whole day is replaced, not merged.
    for (int d = 0; d < 7; ++d) {
        if (d != m_weekDay && m_dayBoxes.at(d)->isChecked())
            m_week.Day[d] = day;
    }
    return true;
}

void CSkedraPeriodWidget::onBtnOK()
{
    if (saveDay())
        accept();
}

// Closing a visible QDialog rejects it, so exec() does not return 1 and the caller leaves its own
// week alone.
void CSkedraPeriodWidget::onBtnCancel()
{
    close();
}

// Ticks or clears the other six days together; the edited day's box stays ticked either way.
void CSkedraPeriodWidget::onSelectAllWeek(int state)
{
    for (int d = 0; d < 7; ++d) {
        if (d != m_weekDay)
            m_dayBoxes.at(d)->setChecked(state > 0);
    }
}

// Reloads the controls from m_week at every show, so entries not confirmed with OK are lost if the
// dialog is hidden and shown again.
void CSkedraPeriodWidget::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show)
        loadDay();
    QDialog::showEvent(event);
}

void CSkedraPeriodWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        const int h = CMainIni::getBoxDialogTitleHeight();
        const QRect band(1, 1, width() - 2, h);
        // The gradient spans a fixed 65 pixels whatever the band's height: a band 40 high would
        // stop about 60% of the way to the end colour.
        QLinearGradient gradient(0, 0, 0, 65);
        gradient.setColorAt(0, skinColor(SkinBoxDialogTitleBackBegin));
        gradient.setColorAt(1, skinColor(SkinBoxDialogTitleBackEnd));
        painter.fillRect(band, gradient);
        painter.setOpacity(0.6);
        painter.fillRect(QRect(1, h, width() - 2, 3), skinColor(SkinBoxDialogTitlePartBack));
        // Back to full opacity, or the title would be drawn as faint as the strip under the band.
        painter.setOpacity(1.0);
        QFont font;
        font.setPointSize(CMainIni::getBoxDialogTitleTextFontSize());
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(skinColor(SkinBoxDialogTitleText));
        painter.drawText(band, Qt::AlignCenter, windowTitle());
    }
    QDialog::paintEvent(event);
}

// Rebuilds the mask for each new size; with the old one, a dialog that grew would stay clipped to
// its former outline. Pixels set to color1 are visible and those left at color0 are cut away.
void CSkedraPeriodWidget::resizeEvent(QResizeEvent *event)
{
    QBitmap mask(size());
    mask.fill(Qt::color0);
    {
        // The inner block ends the painter before the bitmap is handed to setMask.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(rect(), 15, 15);
    }
    setMask(mask);
    QDialog::resizeEvent(event);
}

void CSkedraPeriodWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        m_dragging = true;
        // Keeps the distance from the window corner to the pointer. With the corner at (100, 100)
        // and a press at (130, 110) it is (30, 10), and a move to (200, 150) puts the corner at
        // (170, 140).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CSkedraPeriodWidget::mouseMoveEvent(QMouseEvent *event)
{
    // There is no release handler; the button state in each move event tells whether the drag
    // still runs.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    m_dragging = false;
    QDialog::mouseMoveEvent(event);
}
