// The main window's first page until the home page joins the program: the
// same interface (addFunction by group, signal selectedFuction), with plain
// buttons in three titled groups. "Monitor" (id 1) asks the page factory for
// the first free live page and emits its id (2-5; 5 when all are open).
#pragma once

#include <QIcon>
#include <QWidget>

class QGroupBox;

class CHomePlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit CHomePlaceholder(QWidget *parent = nullptr);

    // Group 0, 1 or 2; -1 for any other group, else the id.
    int addFunction(
        int group, const QString &text, const QString &tip, const QIcon &icon, int id, const QString &pictureName);

public Q_SLOTS:
    void onFuctionSelected(int id);

Q_SIGNALS:
    void selectedFuction(int id);

private:
    QGroupBox *m_groups[3] = { nullptr, nullptr, nullptr };
};
