/*
 * Keeps a scrolling column of alarm buttons in step with the sensor alarm widget, which sends
 * signals to add, clear or mark them. Clearing saves each button's previewed flag by key in
 * m_states, and a button added later under the same key takes it up again, so the column can be
 * rebuilt without old alarms flashing anew. The clear button removes the previewed rows and
 * reports their keys back to the sensor widget. m_lock guards the button list and the saved
 * states.
 */
#include "CAlarmDevice.h"

#include "CALarmDeviceInfoNum.h"
#include "CSensorAlarmWidget.h"

#include <QMutexLocker>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

CAlarmDevice::CAlarmDevice(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("SensorAlarmDeviceBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("ButtonPanelGroup"));
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    m_contentWidget = new QWidget(area);
    m_contentWidget->setObjectName(QStringLiteral("ButtonPanelContent"));
    m_content = new QVBoxLayout(m_contentWidget);
    m_content->setContentsMargins(20, 0, 0, 0);
    m_content->setSpacing(0);
    // The expanding spacer stays last in the column and pushes the buttons to the top.
    m_spacer = new QFrame(m_contentWidget);
    m_spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_content->addWidget(m_spacer);
    area->setWidget(m_contentWidget);
    layout->addWidget(area);

    m_clear = new QToolButton(this);
    m_clear->setText(tr("Clear all previewed alarm"));
    m_clear->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_clear);

    CSensorAlarmWidget *sensor = CSensorAlarmWidget::Instance();
    connect(sensor, &CSensorAlarmWidget::addSensorAlarmDevice, this, &CAlarmDevice::onAddSensorAlarmDevice);
    connect(sensor, &CSensorAlarmWidget::clearAlarmInfoDevice, this, &CAlarmDevice::onClearSensorAlarmDevice);
    connect(sensor, &CSensorAlarmWidget::clearBtnStateMap, this, &CAlarmDevice::onClearBtnStateMap);
    connect(sensor, &CSensorAlarmWidget::searchBtnToStopFlash, this, &CAlarmDevice::onSearchBtnToStopFlash);
    connect(this, &CAlarmDevice::clearFinishedAlarmDevice, sensor, &CSensorAlarmWidget::onClearFinishedAlarmDevice);
    connect(this, &CAlarmDevice::updataAfterClearFnishiedDevices, sensor,
        &CSensorAlarmWidget::onUpdataAfterClearFnishiedDevices);
    connect(m_clear, &QToolButton::clicked, this, &CAlarmDevice::onClearAllFinishedButtons);
}

CAlarmDevice::~CAlarmDevice() = default;

// Answers a copy of the list taken under the lock, leaving out buttons that have been deleted,
// whose QPointer is null.
QList<CALarmDeviceInfoNum *> CAlarmDevice::buttons() const
{
    QMutexLocker locker(&m_lock);
    QList<CALarmDeviceInfoNum *> list;
    for (const QPointer<CALarmDeviceInfoNum> &button : m_buttons) {
        if (button)
            list.append(button.data());
    }
    return list;
}

// Takes the button out of view at once, while its deletion waits for the event loop. Removing the
// entry from m_buttons is left to the caller.
void CAlarmDevice::detach(CALarmDeviceInfoNum *button)
{
    m_content->removeWidget(button);
    button->hide();
    // Its own click may be what brought us here.
    button->deleteLater();
}

void CAlarmDevice::onAddSensorAlarmDevice(QString name, QString key)
{
    CALarmDeviceInfoNum *button = nullptr;
    {
        QMutexLocker locker(&m_lock);
        // Taken out and added again below so that the new button lands above the spacer.
        m_content->removeWidget(m_spacer);
        // An unknown key counts as not previewed, so a new alarm starts with the animated tip.
        button = new CALarmDeviceInfoNum(true, m_states.value(key, false), name, key, m_contentWidget);
        m_buttons.append(button);
        m_content->addWidget(button);
        m_content->addWidget(m_spacer);
    }
    CSensorAlarmWidget *sensor = CSensorAlarmWidget::Instance();
    // Slots run in the order they were connected, so the preview comes before the combo box
    // change.
    connect(button, &CALarmDeviceInfoNum::doubleClicked, sensor, &CSensorAlarmWidget::onPreviewDevice);
    connect(button, &CALarmDeviceInfoNum::doubleClicked, sensor, &CSensorAlarmWidget::setComboBoxIndex);
    connect(button, &CALarmDeviceInfoNum::stopAlarmByKey, sensor, &CSensorAlarmWidget::onStopAlarmByKey);
    connect(sensor, &CSensorAlarmWidget::alarmInfoNumChanged, button, &CALarmDeviceInfoNum::onAlarmInfoNumChanged);
}

void CAlarmDevice::onClearSensorAlarmDevice()
{
    QMutexLocker locker(&m_lock);
    for (const QPointer<CALarmDeviceInfoNum> &button : m_buttons) {
        if (!button)
            continue;
        // The state must be read before the button goes. If two buttons share a key, the later
        // one's state is kept.
        m_states.insert(button->alarmKey(), button->isPreviewed());
        detach(button);
    }
    m_buttons.clear();
}

// Forgets the saved states, so buttons added from here on start as not previewed; those already in
// the column keep theirs.
void CAlarmDevice::onClearBtnStateMap()
{
    QMutexLocker locker(&m_lock);
    m_states.clear();
}

void CAlarmDevice::onSearchBtnToStopFlash(QString key)
{
    QMutexLocker locker(&m_lock);
    // Goes through the whole list without stopping at a match, so several buttons with the same
    // key are all marked.
    for (const QPointer<CALarmDeviceInfoNum> &button : m_buttons) {
        if (button && button->alarmKey() == key)
            button->setPreviewed(true);
    }
}

// Removes the previewed buttons first and tells the sensor widget afterwards. With A and C
// previewed and B not, B stays, and the signals are A, C and then one update.
void CAlarmDevice::onClearAllFinishedButtons()
{
    QStringList keys;
    {
        QMutexLocker locker(&m_lock);
        for (auto it = m_buttons.begin(); it != m_buttons.end();) {
            CALarmDeviceInfoNum *button = it->data();
            if (button && button->isPreviewed()) {
                keys.append(button->alarmKey());
                detach(button);
                // erase answers the next entry, so the iterator advances only in the other branch.
                it = m_buttons.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Sent after the lock is released, so a receiver whose own signals lead back into this bar
    // finds m_lock free.
    for (const QString &key : keys)
        Q_EMIT clearFinishedAlarmDevice(key);
    // Sent once after the keys, even when no button was removed.
    Q_EMIT updataAfterClearFnishiedDevices();
}
