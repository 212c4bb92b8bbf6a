#include "ConfigPlaceholderPages.h"

#include "core/CMainIni.h"

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The caption is looked up in the CDeviceConfigWidget context, so callers must mark their text for
// that same context or it stays untranslated.
QLabel *buildFrame(QWidget *page, const char *className, const char *caption, const std::function<void()> &back)
{
    page->setObjectName(QStringLiteral("DeviceConfigWidget_") + QLatin1String(className));
    const qreal scale = CMainIni::getScale();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(int(20 * scale), int(20 * scale), int(20 * scale), int(20 * scale));
    auto *label = new QLabel(QCoreApplication::translate("CDeviceConfigWidget", caption), page);
    label->setObjectName(QStringLiteral("PlaceholderCaption"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    auto *cancel = new QToolButton(page);
    cancel->setObjectName(QStringLiteral("CommonToolButton"));
    cancel->setText(QCoreApplication::translate("CDeviceConfigWidget", "Cancel"));
    cancel->setMinimumSize(int(80 * scale), int(28 * scale));
    layout->addWidget(cancel, 0, Qt::AlignRight);
    // With the page as context object, Qt drops the connection when the page is destroyed, so the
    // callback cannot run on a dead page.
    QObject::connect(cancel, &QToolButton::clicked, page, back);
    return label;
}

} // namespace

CConfigPlaceholderPage::CConfigPlaceholderPage(
    QWidget *parent, const char *className, const char *caption, int configId, int length)
    : CConfigPageBase(parent)
{
    m_caption = buildFrame(this, className, caption, [this] { returnToPanel(); });
    char *record = nullptr;
    setConfigBuffer(configId, &record, length);
}

CConfigPlaceholderContainer::CConfigPlaceholderContainer(QWidget *parent, const char *className, const char *caption)
    : QWidget(parent)
{
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);
    buildFrame(this, className, caption, [this] { returnToPanel(); });
}

CFaceMotionDetectConfig::CFaceMotionDetectConfig(QWidget *parent)
    : CConfigPlaceholderPage(parent, "CFaceMotionDetectConfig", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Face Detect"), kConfigId, kLength)
{
}

