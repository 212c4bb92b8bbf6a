// A tree view that always shows its model through its own filter proxy,
// filters it by a typed pattern (patternChanged: a "." matches only a full
// stop, everything else is a regular expression, case-insensitive; an
// invalid pattern shows no rows), expands the top level, and reports left and
// right presses on the current row and clicks on check boxes (a release in
// the 26-pixel strip at a checkable row's left edge toggles it).
//
// setModel hands the model to the proxy; every index the signals carry is an
// index of the proxy.
#pragma once

#include <QTreeView>

class CMyFilterProxyModel;

class CMyFilterTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit CMyFilterTreeView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;
    CMyFilterProxyModel *proxy() const { return m_proxy; }
    void setHideAll(bool on);

public Q_SLOTS:
    void expand();
    void onexpand_collapse();
    void patternChanged(const QString &pattern);
    void searchActived(const QString &text);

Q_SIGNALS:
    void leftClicked(const QModelIndex &index);
    void rightClicked(const QModelIndex &index);
    void checkChanged(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    CMyFilterProxyModel *m_proxy = nullptr;
};
