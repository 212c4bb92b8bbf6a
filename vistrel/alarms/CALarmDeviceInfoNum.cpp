/*
 * Lays out one row of the alarm bar with a counter, a finish button and an animated tip, of which
 * one shows at a time. The constructor picks it from the mode and the previewed flag, and
 * setPreviewed later swaps the tip for the finish button. User actions change nothing here: they
 * go out as signals carrying m_key, and the receivers act on the alarm.
 */
#include "CALarmDeviceInfoNum.h"

#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>

CALarmDeviceInfoNum::CALarmDeviceInfoNum(
    bool mode, bool previewed, const QString &text, const QString &key, QWidget *parent)
    : QToolButton(parent)
    , m_mode(mode)
    , m_previewed(previewed)
    , m_key(key)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(0);

    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("label"));
    m_count->setFixedWidth(scaledPixels(60));
    m_count->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_count);

    m_finish = new QToolButton(this);
    m_finish->setObjectName(QStringLiteral("processSensorAlarm"));
    m_finish->setStyleSheet(QStringLiteral("#processSensorAlarm{border-image:url(%1);border:0px;}")
                                .arg(skinPath() + QStringLiteral("/image/finish.png")));
    m_finish->setFixedSize(scaledPixels(22), scaledPixels(22));
    layout->addWidget(m_finish);

    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("DesktopInfoForwordMovie"));
    m_tip->setFixedSize(scaledPixels(22), scaledPixels(22));
    m_tip->setScaledContents(true);
    // QLabel does not own its movie, so the row is made its parent and deletes it.
    m_movie = new QMovie(skinPath() + QStringLiteral("/image/alarmtip-RN.gif"), QByteArray(), this);
    m_tip->setMovie(m_movie);
    m_movie->start();
    layout->addWidget(m_tip);

    auto *spacer = new QFrame(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(spacer);

    setText(text);
    setFixedHeight(scaledPixels(23));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Exactly one of the three is visible: the counter without mode, otherwise the tip before the
    // preview and the finish button after it.
    m_count->setVisible(!m_mode);
    m_tip->setVisible(m_mode && !m_previewed);
    m_finish->setVisible(m_mode && m_previewed);
    if (m_mode) {
        setObjectName(QStringLiteral("SensorAlarmDeviceToolButton"));
        // The selector by object name keeps border and hover colour off the child widgets.
        setStyleSheet(QStringLiteral("#SensorAlarmDeviceToolButton{border-bottom:1px solid "
                                     "gray;border-top:0px;background-color:transparent;}#SensorAlarmDeviceToolButton:"
                                     "hover,#SensorAlarmDeviceToolButton:selected{background-color:rgb(50,153,255);}"));
    }
    connect(m_finish, &QToolButton::clicked, this, &CALarmDeviceInfoNum::onClicked);
}

// Works one way only. Switching off, a counter row and a repeated call are all ignored, so a
// previewed row never goes back to the animation.
void CALarmDeviceInfoNum::setPreviewed(bool on)
{
    if (!on || !m_mode || m_previewed)
        return;
    m_finish->show();
    m_tip->hide();
    m_previewed = true;
}

void CALarmDeviceInfoNum::onAlarmInfoNumChanged(int count)
{
    m_count->setText(QStringLiteral("%1").arg(count));
}

void CALarmDeviceInfoNum::onClicked()
{
    Q_EMIT stopAlarmByKey(m_key);
}

// The base handler is left out, as it would treat the second press as an ordinary button press.
void CALarmDeviceInfoNum::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    Q_EMIT doubleClicked(m_key);
}
