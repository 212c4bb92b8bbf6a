// The width a table column needs to show a text whole, for columns that share
// the table's width but must not cut their header or a fixed cell text.
#pragma once

#include <QHeaderView>
#include <QString>
#include <QStyle>

#include <algorithm>
#include <initializer_list>

// The header's text plus the margins the header draws beside it.
inline int headerTextWidth(const QHeaderView *header, int section)
{
    const int margins = 2 * (header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 1);
    const QString text = header->model()
        ? header->model()->headerData(section, header->orientation()).toString()
        : QString();
    return header->fontMetrics().horizontalAdvance(text) + margins;
}

// The widest of the cell texts in the view's font, with the same margins.
inline int cellTextWidth(const QWidget *view, std::initializer_list<QString> texts)
{
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view) + 1);
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, view->fontMetrics().horizontalAdvance(text));
    return widest + margins;
}
