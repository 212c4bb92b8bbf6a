/*
 * Builds preset widgets and table cells for the log pages and formats record times. The button and
 * the editor belong to the parent passed in; a cell from centred has no owner until it is put into
 * a model.
 */
#include "LogPageKit.h"

#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QStandardItem>
#include <QToolButton>

namespace LogPageKit {

QToolButton *commonButton(const QString &text, QWidget *parent, float scale)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    // The casts cut fractions off: a scale of 1.25 gives 125 x 37.
    button->setFixedSize(int(100 * scale), int(30 * scale));
    return button;
}

QDateTimeEdit *timeEdit(const QDateTime &value, QWidget *parent, float scale)
{
    auto *edit = new QDateTimeEdit(value, parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    edit->setCalendarPopup(true);
    // Needs setCalendarPopup(true) first, because without the pop-up calendarWidget() returns
    // null.
    edit->calendarWidget()->setLocale(CMainIni::getLocale());
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setFixedSize(int(220 * scale), int(25 * scale));
    return edit;
}

QString recordTime(const Tesra_LogInfo &record)
{
    // The year limits keep the text at four digits. Impossible values such as 30 February or
    // second 60 give an empty string instead of a misleading time.
    if (record.Year < 1 || record.Year > 9999 || !QDate::isValid(record.Year, record.Month, record.Day)
        || !QTime::isValid(record.Hour, record.Minute, record.Second))
        return QString();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", record.Year, record.Month, record.Day, record.Hour,
        record.Minute, record.Second);
}

QStandardItem *centred(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace LogPageKit
