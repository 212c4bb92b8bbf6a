// A configuration window of pages on tabs over one row of "Apply", "OK" and
// "Cancel". It owns no record: Apply saves the page on the current tab (the
// others keep their edits), OK saves it and returns to the button panel,
// Cancel returns without saving. Which pages go on the tabs, and when, is the
// window's own.
#pragma once

#include <QSize>
#include <QWidget>

class QTabWidget;
class QToolButton;

class CConfigTabsPage : public QWidget
{
    Q_OBJECT

public:
    // Transparent tabs show the window's background behind the pages.
    enum class TabsLook { Transparent, Plain };

    // `buttonSize` is the buttons' size in pixels at the current scale.
    CConfigTabsPage(const QSize &buttonSize, TabsLook look, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QToolButton *applyButton() const { return m_apply; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    virtual void onApply();
    virtual void onOk();

protected:
    // Cancel's own work, before the return to the panel.
    virtual void onCancel() { }

private:
    QTabWidget *m_tabs = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
