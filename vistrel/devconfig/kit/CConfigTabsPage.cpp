/*
 * Lays out tabs over a button row and turns clicks into a save of the current page and a return to
 * the panel. OK goes through the virtual onApply, so an override of that changes both buttons.
 */
#include "CConfigTabsPage.h"

#include "CConfigPageBase.h"

#include <QFrame>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>

CConfigTabsPage::CConfigTabsPage(const QSize &buttonSize, TabsLook look, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    if (look == TabsLook::Transparent)
        m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);

    // The expanding filler takes the spare width of column 0 and keeps the fixed-size buttons at
    // columns 1 to 3.
    auto *filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    auto button = [this, grid, &buttonSize](const QString &text, int column) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setFixedSize(buttonSize);
        grid->addWidget(b, 1, column);
        return b;
    };
    m_apply = button(tr("Apply"), 1);
    m_ok = button(tr("OK"), 2);
    m_cancel = button(tr("Cancel"), 3);
    connect(m_apply, &QToolButton::clicked, this, &CConfigTabsPage::onApply);
    connect(m_ok, &QToolButton::clicked, this, &CConfigTabsPage::onOk);
    connect(m_cancel, &QToolButton::clicked, this, [this] {
        onCancel();
        Q_EMIT returnToMainPanel();
    });
}

void CConfigTabsPage::onApply()
{
    // The cast is null without tabs or when the current one is no CConfigPageBase; Apply then does
    // nothing.
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CConfigTabsPage::onOk()
{
    // The save is only requested here; the return does not wait for its result.
    onApply();
    Q_EMIT returnToMainPanel();
}
