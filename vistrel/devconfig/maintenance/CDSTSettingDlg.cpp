/*
 * Edits two daylight saving points, each held either as month, week and weekday or as a calendar
 * date. setDstPoints copies the points into the dialog and fills the widgets, the Week button's
 * toggled signal switches which widgets are shown, and onSaveConfig reads the widgets back into
 * the copies that getDstPoints hands out. A Week value of zero marks the date form, where Day is a
 * day of the month; otherwise Day is a weekday counted from Sunday as zero. The copies must be set
 * before the widgets are filled, because the fill methods read them.
 */
#include "CDSTSettingDlg.h"

#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The order is part of the record format: position plus one is the stored month, so January is 1.
// QT_TRANSLATE_NOOP only marks the texts; the constructor translates them under the same context
// name.
const char *const kMonths[]
    = { QT_TRANSLATE_NOOP("CDSTSettingDlg", "January"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "February"),
          QT_TRANSLATE_NOOP("CDSTSettingDlg", "March"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "April"),
          QT_TRANSLATE_NOOP("CDSTSettingDlg", "May"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "June"),
          QT_TRANSLATE_NOOP("CDSTSettingDlg", "July"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "August"),
          QT_TRANSLATE_NOOP("CDSTSettingDlg", "September"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "October"),
          QT_TRANSLATE_NOOP("CDSTSettingDlg", "November"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "December") };
// Position plus one is the stored Week, so First is 1 and Last is 5; 0 is left free to mean the
// date form.
const char *const kIndexes[] = { QT_TRANSLATE_NOOP("CDSTSettingDlg", "First"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Second"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "Third"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Fourth"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "Last") };
// The position itself is the stored Day in the week form, from Sunday as 0 to Saturday as 6.
const char *const kWeekdays[] = { QT_TRANSLATE_NOOP("CDSTSettingDlg", "Sunday"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Monday"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "Tuesday"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Wednesday"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "Thursday"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Friday"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "Saturday") };

// A function-local static is built on first use, so setToday works whatever the order in which
// other static objects are set up. It is shared by every dialog in the process.
std::function<QDate()> &todaySource()
{
    static std::function<QDate()> source;
    return source;
}

QDate today()
{
    return todaySource() ? todaySource()() : QDate::currentDate();
}

// A point's calendar date, a day of 0 read as the first; an impossible date
// gives the fallback day of the current year.
QDate pointDate(const DST_POINT &p, int fallbackMonth)
{
    // In the week form Day is a weekday, and Sunday's 0 is no valid day: year 2024, month 3, day 0
    // becomes 1 March 2024. Month 0 gives an invalid date and so the fallback.
    const QDate date(p.Year, p.Month, p.Day == 0 ? 1 : p.Day);
    return date.isValid() ? date : QDate(today().year(), fallbackMonth, 1);
}

// The combo position of a stored value, -1 (no current item) when outside.
int positionIn(const QComboBox *combo, int position)
{
    return position >= 0 && position < combo->count() ? position : -1;
}

} // namespace

CDSTSettingDlg::CDSTSettingDlg(QWidget *parent)
    : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CDSTSettingDlg"));
    setWindowTitle(tr("DST Setting"));
    resize(521, 234);

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(6);
    outer->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(20));

    auto *modes = new QHBoxLayout;
    modes->setObjectName(QStringLiteral("horizontalLayout"));
    modes->setSpacing(6);
    m_radioWeek = new QRadioButton(tr("Week"), this);
    m_radioWeek->setObjectName(QStringLiteral("radioButtonWeek"));
    m_radioDate = new QRadioButton(tr("Date"), this);
    m_radioDate->setObjectName(QStringLiteral("radioButtonDate"));
    for (QRadioButton *r : { m_radioWeek, m_radioDate }) {
        r->setFixedHeight(scaledPixels(25));
        modes->addWidget(r);
    }
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_radioWeek);
    group->addButton(m_radioDate);
    outer->addLayout(modes);

    // Builds one row and hands the new widgets back through the pointers to the member pointers.
    // The suffix keeps object names apart, as in comboBoxMonthBegin and comboBoxMonthEnd.
    auto row = [this, outer](const char *layoutName, const char *labelName, const QString &caption, const char *suffix,
                   QComboBox **month, QComboBox **index, QComboBox **weekday, QDateEdit **date, QTimeEdit **time) {
        auto *h = new QHBoxLayout;
        h->setObjectName(QLatin1String(layoutName));
        h->setSpacing(6);
        auto *label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(labelName));
        label->setMinimumWidth(80);
        h->addWidget(label);
        auto combo = [this, h, suffix](const char *base) {
            auto *c = new QComboBox(this);
            c->setObjectName(QString::fromLatin1(base) + QLatin1String(suffix));
            c->setFixedSize(scaledPixels(90), scaledPixels(25));
            h->addWidget(c);
            return c;
        };
        *month = combo("comboBoxMonth");
        *index = combo("comboBoxIndex");
        *weekday = combo("comboBoxWeek");
        *date = new QDateEdit(this);
        (*date)->setObjectName(QStringLiteral("dateEdit") + QLatin1String(suffix));
        (*date)->setFixedSize(scaledPixels(120), scaledPixels(25));
        h->addWidget(*date);
        *time = new QTimeEdit(this);
        (*time)->setObjectName(QStringLiteral("timeEdit") + QLatin1String(suffix));
        (*time)->setFixedSize(scaledPixels(120), scaledPixels(25));
        (*time)->setDisplayFormat(QStringLiteral("hh:mm"));
        h->addWidget(*time);
        outer->addLayout(h);
    };
    row("horizontalLayout_2", "label", tr("Begin"), "Begin", &m_monthBegin, &m_indexBegin, &m_weekBegin, &m_dateBegin,
        &m_timeBegin);
    row("horizontalLayout_3", "label_2", tr("End"), "End", &m_monthEnd, &m_indexEnd, &m_weekEnd, &m_dateEnd,
        &m_timeEnd);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
    buttons->setSpacing(6);
    buttons->addStretch();
    m_btnOK = new QToolButton(this);
    m_btnOK->setText(tr("OK"));
    m_btnCancel = new QToolButton(this);
    m_btnCancel->setText(tr("Cancel"));
    for (QToolButton *b : { m_btnOK, m_btnCancel }) {
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        b->setObjectName(QStringLiteral("CommonToolButton"));
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(m_btnOK, &QToolButton::clicked, this, &CDSTSettingDlg::accept);
    connect(m_btnCancel, &QToolButton::clicked, this, &CDSTSettingDlg::reject);
    // Only the Week button is connected: in the exclusive group it toggles whenever the mode
    // changes, so one slot sees both directions.
    connect(m_radioWeek, &QRadioButton::toggled, this, &CDSTSettingDlg::onSelectWeek);

    // The names are translated once per run and kept for later dialogs.
    static const QStringList months = [] {
        QStringList l;
        for (const char *m : kMonths)
            l << QCoreApplication::translate("CDSTSettingDlg", m);
        return l;
    }();
    static const QStringList indexes = [] {
        QStringList l;
        for (const char *m : kIndexes)
            l << QCoreApplication::translate("CDSTSettingDlg", m);
        return l;
    }();
    static const QStringList weekdays = [] {
        QStringList l;
        for (const char *m : kWeekdays)
            l << QCoreApplication::translate("CDSTSettingDlg", m);
        return l;
    }();
    for (QComboBox *c : { m_monthBegin, m_monthEnd }) {
        for (int i = 0; i < months.size(); ++i)
            c->addItem(months.at(i), i + 1);
    }
    for (QComboBox *c : { m_indexBegin, m_indexEnd }) {
        for (int i = 0; i < indexes.size(); ++i)
            c->addItem(indexes.at(i), i + 1);
    }
    for (QComboBox *c : { m_weekBegin, m_weekEnd }) {
        for (int i = 0; i < weekdays.size(); ++i)
            c->addItem(weekdays.at(i), i);
    }
    centreOnScreen();
}

void CDSTSettingDlg::setToday(std::function<QDate()> today)
{
    todaySource() = std::move(today);
}

void CDSTSettingDlg::setDstPoints(const DST_POINT *start, const DST_POINT *end)
{
    if (start && end) {
        // Copied first because the setChecked calls below can run onSelectWeek, which fills the
        // widgets from m_start and m_end.
        m_start = *start;
        m_end = *end;
        const bool week = m_start.Week != 0;
        // Set both so that the toggle signal shows the mode's widgets and dates.
        m_radioWeek->setChecked(week);
        // The checked button of an exclusive group cannot be unchecked directly, so leaving the
        // week form needs this call: checking Date is what unchecks Week.
        m_radioDate->setChecked(!week);
        // Called directly as well, since a Week button already in the wanted state sends no
        // toggled signal, as when date points come in while it is still unchecked.
        showModeWidgets(week);
        m_monthBegin->setCurrentIndex(positionIn(m_monthBegin, m_start.Month - 1));
        m_monthEnd->setCurrentIndex(positionIn(m_monthEnd, m_end.Month - 1));
        if (week) {
            m_indexBegin->setCurrentIndex(positionIn(m_indexBegin, m_start.Week - 1));
            m_indexEnd->setCurrentIndex(positionIn(m_indexEnd, m_end.Week - 1));
            showWeekdays();
        }
        showDates();
        m_timeBegin->setTime(QTime(m_start.Hour, m_start.Minute, 0));
        m_timeEnd->setTime(QTime(m_end.Hour, m_end.Minute, 0));
    }
    // Hidden widgets take no room in the layout, so the fitting size depends on the mode chosen
    // above.
    adjustSize();
}

// Returns the stored copies, not the current widget contents; edits reach the copies through
// onSaveConfig.
void CDSTSettingDlg::getDstPoints(DST_POINT *start, DST_POINT *end) const
{
    if (!start || !end)
        return;
    *start = m_start;
    *end = m_end;
}

void CDSTSettingDlg::showModeWidgets(bool week)
{
    m_dateBegin->setVisible(!week);
    m_dateEnd->setVisible(!week);
    for (QComboBox *c : { m_monthBegin, m_indexBegin, m_weekBegin, m_monthEnd, m_indexEnd, m_weekEnd })
        c->setVisible(week);
}

void CDSTSettingDlg::showWeekdays()
{
    // A weekday past Saturday shows as Saturday; a negative one as none.
    // The record is packed: its fields are read by value, never bound by reference.
    const int startDay = m_start.Day;
    const int endDay = m_end.Day;
    m_weekBegin->setCurrentIndex(startDay < 0 ? -1 : std::min(startDay, 6));
    m_weekEnd->setCurrentIndex(endDay < 0 ? -1 : std::min(endDay, 6));
}

// Runs in both forms, because readRow takes the year from the date editors even while they are
// hidden. The fallback dates are 1 May for the begin and 1 October for the end.
void CDSTSettingDlg::showDates()
{
    m_dateBegin->setDate(pointDate(m_start, 5));
    m_dateEnd->setDate(pointDate(m_end, 10));
}

void CDSTSettingDlg::onSelectWeek(bool week)
{
    showModeWidgets(week);
    if (week)
        showWeekdays();
    showDates();
}

// Reverses the fill. With Week checked, March, Last and Sunday give Month 3, Week 5 and Day 0;
// with Date checked, 31 March gives Month 3, Week 0 and Day 31. A month combo with no current
// item, at -1, is stored as 0.
void CDSTSettingDlg::readRow(DST_POINT *point, bool begin) const
{
    const bool week = m_radioWeek->isChecked();
    const QDate date = dateEdit(begin)->date();
    const QTime time = timeEdit(begin)->time();
    point->Month = week ? monthCombo(begin)->currentIndex() + 1 : date.month();
    point->Hour = time.hour();
    point->Week = week ? indexCombo(begin)->currentIndex() + 1 : 0;
    point->Day = week ? weekdayCombo(begin)->currentIndex() : date.day();
    point->Year = date.year();
    point->Minute = time.minute();
}

// Both rows are stored before accept, so code that runs on acceptance finds the new values in
// getDstPoints.
void CDSTSettingDlg::onSaveConfig()
{
    readRow(&m_start, true);
    readRow(&m_end, false);
    accept();
}
