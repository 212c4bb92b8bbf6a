/*
 * Builds and configures the widgets of the search forms, with pixel sizes passed through
 * scaledPixels. The makers hand back widgets owned by the given parent, and the caller places and
 * connects them.
 */
#include "SearchFormKit.h"

#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace SearchFormKit {

QDateTime todayAt(bool end)
{
    return QDateTime(QDate::currentDate(), end ? QTime(23, 59, 59) : QTime(0, 0, 0));
}

QDateTimeEdit *makeSpanEdit(QWidget *parent, const QDateTime &value)
{
    auto *edit = new QDateTimeEdit(value, parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The sections come from the display format, so the format is set first; the arrows then step
    // the day.
    edit->setCurrentSection(QDateTimeEdit::DaySection);
    edit->setCalendarPopup(true);
    // Qt gives a calendar widget only once the popup is on and the format shows a date, so this
    // must follow both calls.
    if (QCalendarWidget *calendar = edit->calendarWidget())
        calendar->setLocale(CMainIni::getLocale());
    edit->setFixedHeight(scaledPixels(25));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return edit;
}

QIcon swatch(const QColor &color)
{
    // The image gives the swatch its size only.
    QPixmap pixmap(skinPath() + QStringLiteral("/buttons/skin.png"));
    // Filling a null pixmap does nothing, so a missing skin image would otherwise leave an empty
    // icon.
    if (pixmap.isNull())
        pixmap = QPixmap(24, 24);
    pixmap.fill(color);
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    return icon;
}

void setUpTypeBox(QComboBox *box)
{
    const int side = scaledPixels(20);
    box->setIconSize(QSize(side, side));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setFixedWidth(scaledPixels(45));
    return label;
}

QToolButton *makeSearchButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(scaledPixels(30));
    return button;
}

void pullEndToBeginDate(QDateTimeEdit *begin, QDateTimeEdit *end)
{
    // With begin on the 5th at 08:00 and end on the 7th at 18:30, the end becomes the 5th at
    // 18:30.
    end->setDateTime(QDateTime(begin->date(), end->time()));
}

} // namespace SearchFormKit
