/*
 * Builds a dialog with one painted bar per weekday and moves a week of time sections between its
 * caller and those bars. setAlarmPeriod fills m_period, its backup and the bars; mouse strokes
 * then change only the bars, and m_period lags behind until onbtnOK collects all seven days.
 * Cancel puts m_period back but leaves the painted cells alone, so setAlarmPeriod has to come
 * before a show that must start from the caller's week.
 */
#include "CAlarmPeriod.h"

#include "CAlarmPeriodWeekDayWidget.h"
#include "core/VistrelLog.h"
#include "ui/CTimePeriodTextWidget.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

CAlarmPeriod::CAlarmPeriod(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("BoxDialog_PeriodSettingDlg"));
    setWindowTitle(tr("CAlarmPeriod"));
    setFixedSize(scaledPixels(600), scaledPixels(400));
    // This dialog's title gradient runs over 65 pixels at every scale.
    setTitleGradientHeight(65);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setContentsMargins(scaledPixels(20), scaledPixels(50), scaledPixels(20), scaledPixels(20));

    auto *timeWidget = new QWidget(this);
    timeWidget->setObjectName(QStringLiteral("timeWidget"));
    timeWidget->setFixedSize(scaledPixels(550), scaledPixels(210));
    grid->addWidget(timeWidget, 0, 0, 1, 4);

    m_toolButtonOK = new QToolButton(this);
    m_toolButtonOK->setText(tr("OK"));
    m_toolButtonOK->setFixedSize(scaledPixels(75), scaledPixels(25));
    m_toolButtonCancel = new QToolButton(this);
    m_toolButtonCancel->setText(tr("Cancel"));
    m_toolButtonCancel->setFixedSize(scaledPixels(75), scaledPixels(25));
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addWidget(m_toolButtonOK, 1, 1);
    grid->addWidget(m_toolButtonCancel, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);

    auto *days = new QGridLayout(timeWidget);
    days->setVerticalSpacing(0);
    auto *title = new QLabel(tr("Week Plan"), timeWidget);
    title->setFixedSize(scaledPixels(80), scaledPixels(20));
    auto *ruler = new CTimePeriodTextWidget(timeWidget);
    ruler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ruler->setFixedHeight(scaledPixels(20));
    days->addWidget(title, 0, 0);
    days->addWidget(ruler, 0, 1);
    // The position in this list is the day index used throughout: entry 0, Sunday, labels
    // m_days[0], which edits m_period[0]. Reordering the names alone would put a label beside
    // another day's sections.
    const QString names[7]
        = { tr("Sunday"), tr("Monday"), tr("Tuesday"), tr("Wednesday"), tr("Thursday"), tr("Friday"), tr("Saturday") };
    for (int d = 0; d < 7; ++d) {
        auto *name = new QLabel(names[d], timeWidget);
        name->setFixedSize(scaledPixels(80), scaledPixels(25));
        // The bar starts as a child of the dialog; adding it to the days layout makes it a child
        // of timeWidget. All seven are created here, so the other methods use m_days without a
        // null test.
        auto *bar = new CAlarmPeriodWeekDayWidget(d, this);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->setTopMargin(0);
        // The bar is its row: the row height follows the screen's width.
        bar->setFixedHeight(bar->rowHeight());
        days->addWidget(name, d + 1, 0);
        days->addWidget(bar, d + 1, 1);
        m_days[d] = bar;
    }

    // The style sheet's selector for the dialog's buttons, once they are set
    // up.
    m_toolButtonOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_toolButtonCancel->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_toolButtonOK, &QToolButton::clicked, this, &CAlarmPeriod::onbtnOK);
    connect(m_toolButtonCancel, &QToolButton::clicked, this, &CAlarmPeriod::onbtnCancel);

    // Centred on its own screen once; a later show keeps the place.
    if (const QScreen *screen = this->screen()) {
        // The screen's own origin is added because a second screen need not start at 0. On a
        // screen 1920 wide, a dialog 600 wide lands 660 from the left edge.
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

CAlarmPeriodWeekDayWidget *CAlarmPeriod::dayWidget(int day) const
{
    return day >= 0 && day < 7 ? m_days[day] : nullptr;
}

// A non-null week must hold seven full days, since the copy takes the size of m_period whatever
// the caller passed.
void CAlarmPeriod::setAlarmPeriod(const Tesra_TimeSection week[][NET_N_TSECT], int mode)
{
    Q_UNUSED(mode);
    if (week)
        std::memcpy(m_period, week, sizeof(m_period));
    else
        std::memset(m_period, 0, sizeof(m_period));
    std::memcpy(m_periodBackup, m_period, sizeof(m_period));
    for (int d = 0; d < 7; ++d)
        m_days[d]->setSections(m_period[d]);
}

// The bars are read before the signal goes out, so a slot connected directly finds the finished
// week in m_period. The result of getSections is not needed here: a day over the section limit
// still writes its loaded sections.
void CAlarmPeriod::onbtnOK()
{
    for (int d = 0; d < 7; ++d)
        m_days[d]->getSections(m_period[d]);
    accept();
    Q_EMIT getAlarmPeriod();
}

void CAlarmPeriod::onbtnCancel()
{
    std::memcpy(m_period, m_periodBackup, sizeof(m_period));
    reject();
}

void CAlarmPeriod::paintEvent(QPaintEvent *event)
{
    qCDebug(lcVistrelDevConfig) << "calarmperiod::paintevent()";
    CBoxDialog::paintEvent(event);
}
