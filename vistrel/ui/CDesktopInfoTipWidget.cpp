/*
 * Switches the alarm tip between two looks: a still picture on a clear background, and a running
 * picture with a number beside it on a grey band. The constructor builds the labels, measures the
 * picture and leaves the tip idle; after that onUpdateUnprocessedInfoNum picks the look by the
 * count. Both looks derive the tip's size from the stored picture height, so the picture has to be
 * measured before either is applied.
 */
#include "CDesktopInfoTipWidget.h"

#include "CSkinManager.h"
#include "ScaledPixels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>

namespace {

const char kIdleStyle[] = "#NoColorGroup{background-color:rgba(0,0,0,0);border:0px;}";

} // namespace

CDesktopInfoTipWidget::CDesktopInfoTipWidget(QWidget *parent)
    : QWidget(parent)
{
    // The form.
    resize(94, 51);
    m_outerBox = new QHBoxLayout(this);
    m_outerBox->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_outerBox->setSpacing(0);
    const QMargins styleMargins = m_outerBox->contentsMargins();
    m_outerBox->setContentsMargins(0, 0, styleMargins.right(), 0);
    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_groupBox->setTitle(QString());
    m_innerBox = new QHBoxLayout(m_groupBox);
    m_innerBox->setObjectName(QStringLiteral("horizontalLayout"));
    m_innerBox->setSpacing(0);
    m_innerBox->setContentsMargins(0, 0, 0, 0);
    m_labelMovie = new QLabel(QStringLiteral("Movie"), m_groupBox);
    m_labelMovie->setObjectName(QStringLiteral("labelMovie"));
    m_labelMovie->setAlignment(Qt::AlignCenter);
    m_labelInfo = new QLabel(QStringLiteral("0"), m_groupBox);
    m_labelInfo->setObjectName(QStringLiteral("labelInfo"));
    m_labelInfo->setAlignment(Qt::AlignCenter);
    m_innerBox->addWidget(m_labelMovie);
    m_innerBox->addWidget(m_labelInfo);
    m_outerBox->addWidget(m_groupBox);
    setWindowTitle(QString());

    // 1. the idle look of the band
    m_groupBox->setObjectName(QStringLiteral("NoColorGroup"));
    // The rule selects by object name, so the name is set first; setting the sheet is what makes
    // Qt match the rules again. The later switches between the looks keep this order.
    m_groupBox->setStyleSheet(QLatin1String(kIdleStyle));
    // The group box measured its frame when it was made, by the platform's
    // look; measured again under the style sheet, so the frame cuts nothing
    // off the picture.
    m_groupBox->ensurePolished();
    QEvent styleChanged(QEvent::StyleChange);
    QCoreApplication::sendEvent(m_groupBox, &styleChanged);
    m_innerBox->setSpacing(scaledPixels(10));
    m_innerBox->setContentsMargins(0, 0, 0, 0);

    // 2. the picture, measured by its first frame
    m_movie = new QMovie(skinPath() + QStringLiteral("/image/alarmtip.gif"), QByteArray(), this);
    // A QMovie has no current pixmap until a frame has been read, so it is started to load the
    // first one, then stopped. If the picture cannot be read, the size is 0 x 0 and the tip
    // becomes 10 x 10.
    m_movie->start();
    m_movieSize = m_movie->currentPixmap().size();
    m_movie->stop();
    const int h = m_movieSize.height();

    // 3. sizes
    m_groupBox->setFixedHeight(h);
    m_groupBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFixedSize(h + 10, h + 10);

    // 4. labels
    m_labelMovie->setMovie(m_movie);
    m_labelMovie->setObjectName(QStringLiteral("DesktopInfoForwordMovie"));
    m_labelMovie->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_labelInfo->hide();
    m_labelInfo->setObjectName(QStringLiteral("BtnAbout"));

    // 5. double clicks anywhere on the tip reach the widget
    setToolTip(tr("Double click to see the messages"));
    m_groupBox->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CDesktopInfoTipWidget::showIdle()
{
    const int h = m_movieSize.height();
    m_labelInfo->hide();
    m_movie->stop();
    // Back to the still first frame: a stop alone keeps whatever frame rang last.
    m_movie->jumpToFrame(0);
    m_innerBox->setContentsMargins(0, 0, 0, 0);
    m_groupBox->setObjectName(QStringLiteral("NoColorGroup"));
    m_groupBox->setStyleSheet(QLatin1String(kIdleStyle));
    setFixedSize(h + 10, h + 10);
}

void CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum(int, int count)
{
    if (count <= 0) {
        showIdle();
        return;
    }
    const int h = m_movieSize.height();
    const float scale = CMainIni::getScale();
    const QString text = QStringLiteral("%1").arg(count);
    m_labelInfo->setText(text);
    m_labelInfo->show();
    m_movie->start();
    // Rounds up to a multiple of 8 with at least one spare pixel: a width of 17 gives 24, and so
    // does 16. Small differences between numbers thus leave the tip's size alone.
    const int textWidth = QFontMetrics(m_labelInfo->font()).horizontalAdvance(text) / 8 * 8 + 8;
    m_innerBox->setContentsMargins(0, 0, scaledPixels(15), 0);
    m_groupBox->setObjectName(QStringLiteral("ColorGroup"));
    m_groupBox->setStyleSheet(
        QStringLiteral("#ColorGroup{background-color:rgb(150,150,150);border:0px;border-radius:%1px}").arg(h / 2));
    // The 25 is the label spacing of 10 plus the right margin of 15, and the picture's height also
    // serves as its width. With scale 1, height 30 and text width 24 the tip is 25 + 30 + 24 + 10
    // = 89 wide.
    const int width = static_cast<int>(25.0f * scale + float(h) + float(textWidth) + 10.0f);
    setFixedSize(width, h + 10);
}

void CDesktopInfoTipWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The count is not looked at, so an idle tip emits the signal too.
    if (event->buttons() & Qt::LeftButton)
        Q_EMIT showFunction(12);
}
