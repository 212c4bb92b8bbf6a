#include "CToolManagerConfig.h"

#include "COtherToolFunctionConfig.h"
#include "CResumeDefaultConfig.h"
#include "CUserManagerConfig.h"

#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>

CToolManagerConfig::CToolManagerConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CToolManagerConfig"));
    auto *grid = new QGridLayout(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);

    m_resumeDefault = new CResumeDefaultConfig(this);
    m_userManager = new CUserManagerConfig(this);
    m_otherFunction = new COtherToolFunctionConfig(this);
    m_tabs->addTab(m_resumeDefault, tr("Resume Default"));
    m_tabs->addTab(m_userManager, tr("User Manager"));
    m_tabs->addTab(m_otherFunction, tr("Other Function"));

    auto *filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    auto button = [this, grid](const QString &text, int column) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setFixedSize(scaledPixels(80), scaledPixels(35));
        grid->addWidget(b, 1, column);
        return b;
    };
    m_btnApply = button(tr("Apply"), 1);
    m_btnOK = button(tr("OK"), 2);
    m_btnCancel = button(tr("Cancel"), 3);

    connect(this, &CToolManagerConfig::updateUserManagerResult, m_userManager,
        &CUserManagerConfig::onUpdateUserManagerResult);
    connect(
        this, &CToolManagerConfig::updateUserManagerInfo, m_userManager, &CUserManagerConfig::onUpdateUserManagerInfo);
    connect(this, &CToolManagerConfig::updateDeviceExportConfig, m_otherFunction,
        &COtherToolFunctionConfig::onUpdateExportDeviceConfig);
    connect(m_otherFunction, &COtherToolFunctionConfig::startUpgrade, this, &CToolManagerConfig::startUpgrade);
    connect(
        m_otherFunction, &COtherToolFunctionConfig::returnToMainPanel, this, &CToolManagerConfig::returnToMainPanel);
    connect(this, &CToolManagerConfig::updateDeviceImportConfigResult, m_otherFunction,
        &COtherToolFunctionConfig::onUpdateDeviceImportConfigResult);
    connect(m_btnApply, &QToolButton::clicked, this, &CToolManagerConfig::onApply);
    connect(m_btnOK, &QToolButton::clicked, this, &CToolManagerConfig::onOk);
    connect(m_btnCancel, &QToolButton::clicked, this, &CToolManagerConfig::onCancel);
    connect(m_btnCancel, &QToolButton::clicked, this, &CToolManagerConfig::returnToMainPanel);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CToolManagerConfig::onTabChanged);
}

void CToolManagerConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_tabs->setCurrentIndex(0);
}

void CToolManagerConfig::onApply()
{
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CToolManagerConfig::onOk()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CToolManagerConfig::onCancel()
{
    // Cancel's second connection returns to the panel.
}

void CToolManagerConfig::onTabChanged(int)
{
    // The tab shown reads its own record; changing tabs saves nothing.
}
