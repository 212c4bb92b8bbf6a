// A horizontal bar of fancy tool buttons, one per action.
#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;

class FancyActionBar : public QWidget
{
    Q_OBJECT

public:
    explicit FancyActionBar(QWidget *parent = nullptr);

    void appendAction(QAction *action);
    // The index counts buttons in the inner row; a negative one appends.
    void insertActionAt(int index, QAction *action);
    QHBoxLayout *actionsLayout() const { return m_actionsLayout; }
    // Equal to the size hint, so a layout does not squeeze the bar below its preferred size.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_actionsLayout = nullptr;
};
