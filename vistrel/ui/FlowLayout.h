// A layout that places its items left to right in their preferred sizes and
// starts a new row when the next item would pass the right edge, like words
// in a paragraph; its height depends on the width it gets. Items are never
// stretched or shrunk: an item wider than the row stays alone in it.
//
// A spacing or margin of -1 takes the style's value.
#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int itemSpacingX() const;
    int itemSpacingY() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QLayoutItem *takeAt(int index) override;

private:
    // Places the items on the rectangle (or only measures, in test mode) and
    // returns the height used.
    int placeItems(const QRect &rect, bool testOnly) const;
    int styleSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
