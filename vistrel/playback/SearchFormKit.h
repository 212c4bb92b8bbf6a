// Pieces the two record search forms build alike: the span edits, the type
// swatches, the labels and the "Search" button.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QIcon>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QToolButton;
class QWidget;

namespace SearchFormKit {

// Today at 00:00:00 (begin) or 23:59:59 (end).
QDateTime todayAt(bool end);
// A span edit: "yyyy-MM-dd hh:mm:ss", day section current, calendar in the
// program's language, 25 px high.
QDateTimeEdit *makeSpanEdit(QWidget *parent, const QDateTime &value);
// A swatch of the skin's button image size filled wholly with `color`.
QIcon swatch(const QColor &color);
// The type box's settings shared by both forms (icon size, width policy).
void setUpTypeBox(QComboBox *box);
// A fixed-width row label.
QLabel *makeLabel(const QString &text, QWidget *parent);
QToolButton *makeSearchButton(const QString &text, QWidget *parent);
// Sets the end edit's date to the begin edit's, keeping its time of day.
void pullEndToBeginDate(QDateTimeEdit *begin, QDateTimeEdit *end);

} // namespace SearchFormKit
