// A line edit for one line of OSD text: after every change it keeps only the
// characters that fit a width budget, an ideograph (U+4E00 to U+9FA5) taking
// two units and any other character one; the first character that does not
// fit and everything after it are dropped.
#pragma once

#include <QLineEdit>

class COSDInfoLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    COSDInfoLineEdit(QWidget *parent, int budget);

    int budget() const { return m_budget; }
    // The part of text that fits the budget.
    static QString fitted(const QString &text, int budget);

public Q_SLOTS:
    void slotFilter(const QString &text);

private:
    int m_budget = 0;
};
