// Small pieces the log pages share: their tool buttons, date-time editors and
// the time text of a log record.
#pragma once

#include <QString>

struct Tesra_LogInfo;
class QDateTime;
class QDateTimeEdit;
class QStandardItem;
class QToolButton;
class QWidget;

namespace LogPageKit {

// A 100 x 30 (x scale) tool button with the common button look.
QToolButton *commonButton(const QString &text, QWidget *parent, float scale);
// A 220 x 25 (x scale) editor showing "yyyy-MM-dd hh:mm:ss" with a calendar
// pop-up in the program's locale and no context menu.
QDateTimeEdit *timeEdit(const QDateTime &value, QWidget *parent, float scale);
// The record's date and time as "yyyy-MM-dd hh:mm:ss"; empty when invalid.
QString recordTime(const Tesra_LogInfo &record);
// A table cell with its text centred.
QStandardItem *centred(const QString &text);

} // namespace LogPageKit
