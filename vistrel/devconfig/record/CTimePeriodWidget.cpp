/*
 * Lays out a week plan form: seven day bars under a time ruler, with three legend boxes to the
 * right. The form holds no plan data itself; it passes row d of a caller's week arrays to bar d
 * and asks that bar to write the row back. What it does keep is a record type mask, which loading
 * resets and which can be pushed to the bars again separately.
 */
#include "CTimePeriodWidget.h"

#include "ui/CSkinManager.h"
#include "ui/CTimePeriodTextWidget.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

namespace {

// The legend shows its type's picture whatever the box's state.
void setLegendIcon(QCheckBox *box, const QString &picture)
{
    const QString url = skinPath() + QStringLiteral("/icons/") + picture;
    // The path is quoted inside url() so that spaces in it do not break the style sheet.
    box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 5px; }"
                                      "QCheckBox::indicator:unchecked, QCheckBox::indicator:checked,"
                                      " QCheckBox::indicator:checked:disabled { image: url(\"%1\"); }")
                           .arg(url));
}

} // namespace

CTimePeriodWidget::CTimePeriodWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CTimePeriodWidget"));
    setWindowTitle(QStringLiteral("CTimePeriodWidget"));
    resize(scaledPixels(702), scaledPixels(507));

    auto *grid = new QGridLayout(this);
    grid->setSpacing(scaledPixels(6));
    grid->setContentsMargins(scaledPixels(11), scaledPixels(11), scaledPixels(11), scaledPixels(11));

    auto *timeWidget = new QFrame(this);
    timeWidget->setObjectName(QStringLiteral("timeWidget"));
    timeWidget->setFrameShape(QFrame::StyledPanel);
    timeWidget->setFrameShadow(QFrame::Raised);
    // The plan spans rows 0 to 3 of column 0. The legend fills rows 0 to 2 of column 1, and the
    // expanding spacer in row 3 keeps it at the top.
    grid->addWidget(timeWidget, 0, 0, 4, 1);

    m_checkBoxNormal = new QCheckBox(tr("Normal"), this);
    m_checkBoxNormal->setObjectName(QStringLiteral("checkBoxNormal"));
    m_checkBoxDetect = new QCheckBox(tr("Detection"), this);
    m_checkBoxDetect->setObjectName(QStringLiteral("checkBoxDetect"));
    m_checkBoxAlarm = new QCheckBox(tr("Alarm"), this);
    m_checkBoxAlarm->setObjectName(QStringLiteral("checkBoxAlarm"));
    setLegendIcon(m_checkBoxNormal, QStringLiteral("normal.png"));
    setLegendIcon(m_checkBoxDetect, QStringLiteral("motion.png"));
    setLegendIcon(m_checkBoxAlarm, QStringLiteral("alarm.png"));
    grid->addWidget(m_checkBoxNormal, 0, 1);
    grid->addWidget(m_checkBoxDetect, 1, 1);
    grid->addWidget(m_checkBoxAlarm, 2, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);

    auto *days = new QGridLayout(timeWidget);
    days->setVerticalSpacing(0);

    auto *title = new QLabel(tr("Week Plan"), timeWidget);
    title->setFixedSize(scaledPixels(80), scaledPixels(20));
    auto *ruler = new CTimePeriodTextWidget(timeWidget);
    ruler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ruler->setFixedHeight(scaledPixels(20));
    days->addWidget(title, 0, 0);
    days->addWidget(ruler, 0, 1);

    const QString names[7]
        = { tr("Sunday"), tr("Monday"), tr("Tuesday"), tr("Wednesday"), tr("Thursday"), tr("Friday"), tr("Saturday") };
    for (int d = 0; d < 7; ++d) {
        auto *name = new QLabel(names[d], timeWidget);
        name->setFixedSize(scaledPixels(80), scaledPixels(25));
        // The layout of timeWidget makes the bar a child of that frame when it is added, whatever
        // parent is given here.
        auto *bar = new CTimePeriodWeekDayWidget(d, this);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // 14 pixels between the days: every bar but the first has them above
        // its rows. The bars keep their own pixel rows at every scale.
        bar->setTopMargin(d == 0 ? 0 : 14);
        // Both heights leave 42 pixels for the rows: 42 - 0 on Sunday, 56 - 14 on the other days.
        // A change to the margin must change this height too.
        bar->setFixedHeight(d == 0 ? 42 : 56);
        days->addWidget(name, d + 1, 0);
        days->addWidget(bar, d + 1, 1);
        // All seven entries are set here, which is why the methods below use them without a null
        // check.
        m_days[d] = bar;
    }
    // Extra height goes below Saturday, so the days keep their 14 pixels.
    days->setRowStretch(8, 1);
}

CTimePeriodWeekDayWidget *CTimePeriodWidget::dayWidget(int day) const
{
    return day >= 0 && day < 7 ? m_days[day] : nullptr;
}

// A null array reaches the bars as null rows. The mask goes back to 4 at every load, replacing
// whatever was stored.
void CTimePeriodWidget::initData(Tesra_TimeSection timeSection[][NET_N_TSECT], uint typeMask[][NET_N_TSECT])
{
    m_recTypeMask = 4;
    for (int d = 0; d < 7; ++d) {
        m_days[d]->setSections(timeSection ? timeSection[d] : nullptr, typeMask ? typeMask[d] : nullptr);
        m_days[d]->setRecTypeMask(m_recTypeMask);
    }
}

// Both arrays are needed; if either is null, neither is touched.
void CTimePeriodWidget::getData(Tesra_TimeSection timeSection[][NET_N_TSECT], uint typeMask[][NET_N_TSECT])
{
    if (!timeSection || !typeMask)
        return;
    for (int d = 0; d < 7; ++d)
        m_days[d]->getSections(timeSection[d], typeMask[d]);
}

void CTimePeriodWidget::initTimeConfig(int nShowCount, int nBit[])
{
    for (CTimePeriodWeekDayWidget *bar : m_days)
        bar->initTimeConfig(nShowCount, 4, nBit);
}

// Hands the stored mask to the bars without reloading their sections. It is 0 until initData() has
// run.
void CTimePeriodWidget::setRecTypeMask()
{
    for (CTimePeriodWeekDayWidget *bar : m_days)
        bar->setRecTypeMask(m_recTypeMask);
}
