/*
 * Builds three rows of caption and value in a grid and fills them in two steps. setupUi creates
 * the labels and ends with retranslateUi, which sets the captions and first texts; the constructor
 * then overwrites the three values from the CAppVersionInfo record and kMaxChannels. The order
 * matters, because the texts set last are the ones shown.
 */
#include "CSkedraVersionWidget.h"

#include "core/CAppVersionInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

namespace {

const int kMaxChannels = 36;

} // namespace

CSkedraVersionWidget::CSkedraVersionWidget(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    const AppVersionRecord &skedra = CAppVersionInfo::Instance()->skedraVersionInfo();
    m_name->setText(skedra.appName);
    m_channels->setText(QStringLiteral("%1").arg(kMaxChannels));
    m_version->setText(skedra.versionText);
}

void CSkedraVersionWidget::setupUi()
{
    setObjectName(QStringLiteral("CSkedraVersionWidget"));
    setWindowTitle(QStringLiteral("CSkedraVersionWidget"));
    resize(603, 472);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(20);
    grid->setContentsMargins(40, 40, 20, 20);
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        // Values come from a file: never read as rich text.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    m_nameCaption = label("labelName");
    m_name = label("labelName2");
    m_channelsCaption = label("labelMaxSupportChannels");
    m_channels = label("labelMaxSupportChannels2");
    m_versionCaption = label("labelVersion");
    m_version = label("labelVersion2");
    grid->addWidget(m_nameCaption, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_channelsCaption, 1, 0);
    grid->addWidget(m_channels, 1, 1);
    grid->addWidget(m_versionCaption, 2, 0);
    grid->addWidget(m_version, 2, 1);
    // The two spacers take the spare width in column 2 and the spare height in row 3, which keeps
    // the rows together at the top left.
    grid->addItem(new QSpacerItem(320, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    grid->addItem(new QSpacerItem(20, 302, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    retranslateUi();
}

// Sets the value labels as well as the captions, so a call after construction would put "Skedra"
// and "V1.1" back over the texts from the version record. All six labels must exist before it
// runs.
void CSkedraVersionWidget::retranslateUi()
{
    m_nameCaption->setText(tr("Name"));
    m_name->setText(tr("Skedra"));
    m_channelsCaption->setText(tr("Max Support Channels"));
    m_channels->setText(QStringLiteral("36"));
    m_versionCaption->setText(tr("Version"));
    m_version->setText(QStringLiteral("V1.1"));
}
