// Two small classes of the TV wall that the program does not create:
// CDecoderFuncBar, a bar of three icon buttons (save the scheme, save it
// under a new name, add a tour plan) on a rounded, shaded background whose
// clicks come out as the bar's signals; and SheetDelegate, which paints the
// top-level rows of a tree view as shaded header strips with centred text and
// leaves child rows to the standard delegate.
//
// GUI thread only.
#pragma once

#include <QFrame>
#include <QItemDelegate>

class QToolButton;
class QTreeView;

class CDecoderFuncBar : public QFrame
{
    Q_OBJECT

public:
    explicit CDecoderFuncBar(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QToolButton *saveButton() const { return m_save; }
    QToolButton *saveAsButton() const { return m_saveAs; }
    QToolButton *addTourPlanButton() const { return m_addTourPlan; }

Q_SIGNALS:
    void savePreProgram();
    void saveAsPreProgram();
    void addTourPlan();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_save;
    QToolButton *m_saveAs;
    QToolButton *m_addTourPlan;
};

class SheetDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    SheetDelegate(QTreeView *view, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text a header row shows: the display text elided in the middle to
    // the text rectangle of the option.
    static QString headerText(const QStyleOptionViewItem &option, const QModelIndex &index);

private:
    QTreeView *m_view;
};
