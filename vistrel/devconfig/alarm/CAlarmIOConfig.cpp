#include "CAlarmIOConfig.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "core/IPageHost.h"
#include "devconfig/kit/CConfigWindowBase.h"

#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CAlarmIOConfig::CAlarmIOConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmIOConfig"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);

    auto *grid = new QGridLayout(this);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabWidget, 0, 0, 1, 4);

    auto *filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    auto *apply = new QToolButton(this);
    apply->setText(tr("Apply"));
    auto *ok = new QToolButton(this);
    ok->setText(tr("OK"));
    auto *cancel = new QToolButton(this);
    cancel->setText(tr("Cancel"));
    int column = 1;
    for (QToolButton *button : { apply, ok, cancel }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(80, 35);
        grid->addWidget(button, 1, column++);
    }
    connect(apply, &QToolButton::clicked, this, &CAlarmIOConfig::onApply);
    connect(ok, &QToolButton::clicked, this, &CAlarmIOConfig::onOk);
    connect(cancel, &QToolButton::clicked, this, &CAlarmIOConfig::returnToMainPanel);
}

CAlarmIOConfig::~CAlarmIOConfig()
{
    dropPages();
}

void CAlarmIOConfig::dropPages()
{
    IPageHost *host = IPageHost::Peek();
    auto *window = host ? qobject_cast<CConfigWindowBase *>(host->existingPage(13)) : nullptr;
    // The last tab first: taking out the current one would bring the next
    // page up, and a page that comes up reads its record.
    while (m_tabWidget->count() > 0) {
        const int last = m_tabWidget->count() - 1;
        QWidget *page = m_tabWidget->widget(last);
        m_tabWidget->removeTab(last);
        auto *configPage = qobject_cast<CConfigPageBase *>(page);
        if (window && configPage && configPage->isWaiting())
            window->forgetRead(configPage->configBuffer());
        delete page;
    }
}

void CAlarmIOConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show) {
        dropPages();
        m_tabWidget->addTab(new CAlarmInputConfig(this), tr("Alarm Input"));
        m_tabWidget->addTab(new CAlarmOutputConfig(this), tr("Alarm Output"));
        m_tabWidget->setCurrentIndex(0);
    }
    QWidget::showEvent(event);
}

void CAlarmIOConfig::onApply()
{
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabWidget->currentWidget()))
        page->onSaveConfig();
}

void CAlarmIOConfig::onOk()
{
    onApply();
    Q_EMIT returnToMainPanel();
}
