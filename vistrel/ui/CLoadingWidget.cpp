/*
 * Keeps one overlay over a page and switches it between a loading animation and an upgrade
 * display. The signals showLoading and hideLoading do the switching through connections made in
 * the constructor, so changeEvent and outside emitters take the same path. Upgrade reports enter
 * at setUpgradeProgress, which either shows the bar or raises a toast and ends the display. Show
 * and hide events start and stop the movie and leave the overlay's own state alone.
 */
#include "CLoadingWidget.h"

#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "ScaledPixels.h"
#include "core/CGlobalLogic.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// One reader is shared by all widgets of the class; the local static is built on first use.
CLoadingWidget::DeviceAddressReader &addressReader()
{
    static CLoadingWidget::DeviceAddressReader reader;
    return reader;
}

// The address in the facade's record of the device; empty without a facade
// or when the record cannot be read.
QString facadeDeviceAddress(long deviceId)
{
    CGlobalLogic *facade = CGlobalLogic::Peek();
    if (!facade)
        return QString();
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    if (facade->getDeviceInfo(deviceId, &info) <= 0)
        return QString();
    // The length is bounded by the array, so an address that fills it without a terminating zero
    // is not read past its end.
    return QString::fromLocal8Bit(info.Address, qstrnlen(info.Address, sizeof info.Address));
}

} // namespace

void CLoadingWidget::setDeviceAddressReader(DeviceAddressReader reader)
{
    // Replaces the reader for widgets that already exist too, since it is looked up at each toast.
    addressReader() = std::move(reader);
}

CLoadingWidget::CLoadingWidget(QWidget *parent)
    : QWidget(parent)
{
    m_overlay = new QWidget(this);
    m_overlay->raise();
    auto *box = new QVBoxLayout(m_overlay);
    box->setAlignment(Qt::AlignCenter);

    m_loadingLabel = new QLabel(m_overlay);
    m_loadingLabel->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    m_loadingLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_loadingLabel->setFixedSize(scaledPixels(124), scaledPixels(124));
    m_loadingLabel->setBaseSize(scaledPixels(124), scaledPixels(124));
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    // The picture starts with the page's show (showEvent): a window builds
    // many pages at once, most never shown, and each running movie decodes
    // its frames on a timer and keeps them.
    m_movie = new QMovie(skinPath() + QStringLiteral("/image/loading_124_124.gif"), QByteArray(), this);
    if (m_movie->isValid())
        m_loadingLabel->setMovie(m_movie);
    box->addWidget(m_loadingLabel, 0, Qt::AlignCenter);

    m_upgradeLabel = new QLabel(tr("Upgrade"), m_overlay);
    m_upgradeLabel->setAlignment(Qt::AlignCenter);
    box->addWidget(m_upgradeLabel, 0, Qt::AlignCenter);

    m_progressBar = new QProgressBar(m_overlay);
    m_progressBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_progressBar->setFixedSize(scaledPixels(300), scaledPixels(30));
    m_progressBar->setValue(100);
    box->addWidget(m_progressBar, 0, Qt::AlignCenter);

    // Only the upgrade parts start hidden. The overlay itself is left showing, so a new page
    // begins with the loading picture.
    m_upgradeLabel->hide();
    m_progressBar->hide();

    connect(this, &CLoadingWidget::showLoading, this, [this]() {
        m_overlay->show();
        // A page disabled while off screen only marks its overlay as shown; showEvent starts the
        // movie later.
        if (isVisible())
            m_movie->start();
    });
    connect(this, &CLoadingWidget::hideLoading, this, [this]() {
        m_overlay->hide();
        m_movie->stop();
    });
    // The loading picture and the upgrade parts share the overlay, so the picture gives way while
    // an upgrade is displayed and returns afterwards.
    connect(this, &CLoadingWidget::showUpgrading, m_loadingLabel, &QLabel::hide);
    connect(this, &CLoadingWidget::hideUpgrading, m_loadingLabel, &QLabel::show);
}

void CLoadingWidget::onShowUpgrading()
{
    m_overlay->show();
    m_upgradeLabel->show();
    m_progressBar->show();
    Q_EMIT showUpgrading();
}

void CLoadingWidget::onHideUpgrading()
{
    Q_EMIT hideUpgrading();
    m_overlay->hide();
    m_upgradeLabel->hide();
    m_progressBar->hide();
}

void CLoadingWidget::setUpgradeProgress(long deviceId, long, int, int progress, int state, int)
{
    auto showProgress = [this, progress](const QString &text, int minimum, int maximum) {
        m_upgradeLabel->setText(text);
        // The range must come before the value, because QProgressBar ignores a value outside its
        // current range.
        m_progressBar->setRange(minimum, maximum);
        m_progressBar->setValue(progress);
        onShowUpgrading();
    };
    // Called only in the two toast cases, so progress reports do not look up the device.
    auto address = [deviceId]() {
        const DeviceAddressReader &reader = addressReader();
        return reader ? reader(deviceId) : facadeDeviceAddress(deviceId);
    };
    switch (state) {
    case 0:
        showFancyMessage(tr("Device:") + address() + QLatin1Char(' ') + tr("Upgrade Failed"));
        onHideUpgrading();
        break;
    case 1:
        showFancyMessage(tr("Device:") + address() + QLatin1Char(' ') + tr("Upgrade Success"));
        onHideUpgrading();
        break;
    case 3:
        showProgress(tr("Downloading"), 0, 100);
        break;
    case 4:
        showProgress(tr("SendData"), 0, 100);
        break;
    case 5:
        // With a range of 1 to 99 the bar is already full at a progress of 99.
        showProgress(tr("Upgrading"), 1, 99);
        break;
    default:
        break;
    }
}

void CLoadingWidget::showEvent(QShowEvent *event)
{
    // Children that a derived page adds after this constructor lie above the overlay, so it is
    // brought to the front again at each show.
    m_overlay->raise();
    // isHidden() tells the overlay's own setting, which outlasts the page being hidden, so a page
    // that was loading resumes its animation.
    if (!m_overlay->isHidden() && m_movie->isValid())
        m_movie->start();
    QWidget::showEvent(event);
}

void CLoadingWidget::hideEvent(QHideEvent *event)
{
    m_movie->stop();
    QWidget::hideEvent(event);
}

void CLoadingWidget::resizeEvent(QResizeEvent *event)
{
    // The overlay is in no layout of the page and must be sized by hand to keep covering it.
    m_overlay->resize(event->size());
}

void CLoadingWidget::changeEvent(QEvent *event)
{
    // Qt also sends this event when a parent's enabled state changes the page's, so disabling a
    // whole window brings up the loading picture here as well.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            Q_EMIT hideLoading();
        else
            Q_EMIT showLoading();
    }
    QWidget::changeEvent(event);
}
