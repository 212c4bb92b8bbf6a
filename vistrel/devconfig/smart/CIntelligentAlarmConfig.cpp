#include "CIntelligentAlarmConfig.h"

#include "CBlurCheckAlarmConfig.h"
#include "CFaceDetectConfig.h"
#include "CLPRDetectConfig.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

namespace {

enum : int { kBlurAbility = 31, kPlateAbility = 178, kFaceAbility = 181 };

bool offered(int byte)
{
    return g_deviceAbility && g_deviceAbility->has(byte);
}

} // namespace

CIntelligentAlarmConfig::CIntelligentAlarmConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CIntelligentAlarmConfig"));
    auto *grid = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);
    auto *pusher = new QFrame(this);
    pusher->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(pusher, 1, 0);
    auto button = [this, grid](const QString &text, int column) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setFixedSize(scaledPixels(80), scaledPixels(35));
        b->setObjectName(QStringLiteral("CommonToolButton"));
        grid->addWidget(b, 1, column);
        return b;
    };
    m_apply = button(tr("Apply"), 1);
    m_ok = button(tr("OK"), 2);
    m_cancel = button(tr("Cancel"), 3);
    connect(m_apply, &QToolButton::clicked, this, &CIntelligentAlarmConfig::onApply);
    connect(m_ok, &QToolButton::clicked, this, &CIntelligentAlarmConfig::onOk);
    connect(m_cancel, &QToolButton::clicked, this, &CIntelligentAlarmConfig::returnToMainPanel);
}

void CIntelligentAlarmConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show) {
        // Removing a tab keeps its page.
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        if (offered(kBlurAbility)) {
            if (!m_blur)
                m_blur = new CBlurCheckAlarmConfig(this);
            m_tabs->addTab(m_blur, tr("Blur Detect"));
        }
        if (offered(kPlateAbility)) {
            if (!m_plate) {
                m_plate = new CLPRDetectConfig(this);
                connect(m_plate, &CLPRDetectConfig::catchPicture, this, &CIntelligentAlarmConfig::catchPicture);
                connect(
                    this, &CIntelligentAlarmConfig::updateCapturePic, m_plate, &CLPRDetectConfig::onUpdateCapturePic);
            }
            m_tabs->addTab(m_plate, tr("Plate Detect"));
        }
        if (offered(kFaceAbility)) {
            if (!m_face) {
                m_face = new CFaceDetectConfig(this);
                connect(m_face, &CFaceDetectConfig::catchPicture, this, &CIntelligentAlarmConfig::catchPicture);
                connect(
                    this, &CIntelligentAlarmConfig::updateCapturePic, m_face, &CFaceDetectConfig::onUpdateCapturePic);
            }
            m_tabs->addTab(m_face, tr("Face Detect"));
        }
        m_tabs->setCurrentIndex(0);
    }
    QWidget::showEvent(event);
}

void CIntelligentAlarmConfig::onApply()
{
    // Only the current tab's page is saved; the others keep their edits.
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CIntelligentAlarmConfig::onOk()
{
    onApply();
    Q_EMIT returnToMainPanel();
}
