// The alarm input and output pages as two tabs with one row of Apply, OK
// and Cancel below them. Every show puts two new pages in the tabs (each
// reads its record when it is shown) and deletes the ones shown before.
// Apply saves the page of the current tab.
#pragma once

#include "devconfig/kit/CConfigTabsPage.h"

class CAlarmIOConfig : public CConfigTabsPage
{
    Q_OBJECT

public:
    explicit CAlarmIOConfig(QWidget *parent = nullptr);
    ~CAlarmIOConfig() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Takes the pages out of the tabs and deletes them; a read one of them
    // still waits for is dropped by the window, whose answer would land in
    // the page's record.
    void dropPages();
};
