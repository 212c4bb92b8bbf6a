// The width a table column needs to show its header text whole, for columns
// that share the table's width but must not cut their headers.
#pragma once

#include <QHeaderView>
#include <QString>
#include <QStyle>

// The header's text plus the margins the header draws beside it.
inline int headerTextWidth(const QHeaderView *header, int section)
{
    const int margins = 2 * (header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 1);
    const QString text
        = header->model() ? header->model()->headerData(section, header->orientation()).toString() : QString();
    return header->fontMetrics().horizontalAdvance(text) + margins;
}
