// A combo box whose items carry a check mark. Each item's user data is the
// text "first:second:flag" (two integer identifiers and "1" or "0"); its icon
// is the skin's check.png or uncheck.png to match. The item whose identifiers
// are both -100 is the select-all item: flipping it sets every other item.
//
// A press on the icon column of the closed box flips the current item without
// opening the list; in the open list, a row picked with the pointer over the
// icon column (measured from the box's left edge) is flipped and the list
// stays open. Fill the box only through addCheckItem.
#pragma once

#include <QComboBox>

class CCheckCombox : public QComboBox
{
    Q_OBJECT

public:
    explicit CCheckCombox(QWidget *parent = nullptr);

    void addCheckItem(const QString &text, bool checked, int first, int second);
    // Flips one item; the select-all item also sets all others.
    void toggleItem(int index);
    // Sets one item only (the select-all item included); emits nothing.
    void setItemChecked(int index, bool checked);

Q_SIGNALS:
    void checkedStateChange(int index, bool bChecked);

public Q_SLOTS:
    void onCheckedStateChange(int index, bool bChecked);

public:
    void hidePopup() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setItemState(int index, const QString &first, const QString &second, bool checked);
};
