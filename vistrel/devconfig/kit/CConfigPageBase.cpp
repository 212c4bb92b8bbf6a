/*
 * Moves one record between a page and the configuration window. Showing the page emits getConfig
 * with the record buffer, and saving emits saveConfig with the same buffer. Both raise m_waiting,
 * which refuses further saves until an answer with the page's config id reaches endWaiting. The
 * id, buffer and length must be set before the first show, because showEvent requests with
 * whatever is stored. A WhileShown record is allocated again in showEvent and freed by a call that
 * hideEvent queues.
 */
#include "CConfigPageBase.h"

#include "CConfigWindowBase.h"
#include "ConfigPageRows.h"
#include "core/CGlobalLogic.h"
#include "core/IPageHost.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QtEndian>

#include <cstring>

long g_configLogin = 0;
int g_configChannel = 0;
int g_configDeviceType = 0;
int g_configAnalogChannels = 0;
int g_configDigitalChannels = 0;
int g_configAlarmInputs = 0;
int g_configAlarmOutputs = 0;
char g_configDeviceSerial[64] = {};
Tesra_DeviceAbility *g_deviceAbility = nullptr;

namespace {

// The name is dereferenced unchecked, so it must not be null; rowsWhole guarantees that for the
// table's rows. Translation uses the CConfigPageBase context, the same one the table's NAME macro
// marks.
QString pageName(const configpages::Row *row, const char *name)
{
    if (!row || !*name)
        return QString();
    return row->names == configpages::Names::Verbatim ? QString::fromLatin1(name) : CConfigPageBase::tr(name);
}

// Page names of failed reads and of save results; the two differ.
QString readName(int id)
{
    const configpages::Row *row = configpages::rowOf(id);
    if (id == tesraconfig::kEncodeConfig && row) {
        // The first arg fills %1 with the channel counted from 1, then the pair fills %2 and %3:
        // channel index 0 gives "Channel 1 Encode", and so does -1.
        return QStringLiteral("%2 %1 %3")
            .arg(g_configChannel == -1 ? 1 : g_configChannel + 1)
            .arg(CConfigPageBase::tr("Channel"), pageName(row, row->readName));
    }
    return row ? pageName(row, row->readName) : QString();
}

QString saveName(int id)
{
    const configpages::Row *row = configpages::rowOf(id);
    return row ? pageName(row, row->saveName) : QString();
}

} // namespace

int32_t swapByteOrder32(int32_t value)
{
    uchar bytes[4];
    qToBigEndian<qint32>(value, bytes);
    int32_t swapped = 0;
    std::memcpy(&swapped, bytes, 4);
    return swapped;
}

CConfigPageBase::CConfigPageBase(QWidget *parent)
    : CLoadingWidget(parent)
{
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);
}

CConfigPageBase::~CConfigPageBase()
{
    delete[] m_configBuffer;
    m_configBuffer = nullptr;
}

// `given` is tested before the cast pointer is used; when false, the current record stays as it
// is. Otherwise the old buffer is freed, so pointers into it are dead afterwards. A negative
// length allocates zero bytes but still yields a non-null buffer. Nothing is requested here, even
// on a visible page: the read comes with the next show.
void CConfigPageBase::setRawConfigBuffer(int configId, char **address, int length, bool given, RecordKept kept)
{
    if (!given)
        return;
    delete[] m_configBuffer;
    m_configBuffer = nullptr;
    m_pageAddress = kept == RecordKept::WhileShown ? address : nullptr;
    m_configLength = length;
    m_configId = configId;
    // A WhileShown record waits for the page's show.
    if (!m_pageAddress || isVisible())
        m_configBuffer = new char[size_t(std::max(length, 0))]();
    *address = m_configBuffer;
}

void CConfigPageBase::freeRecordWhenHidden()
{
    // An Always record has no m_pageAddress and so is never freed here. m_freeQueued folds several
    // hides before the event loop runs into one queued call.
    if (!m_pageAddress || !m_configBuffer || m_freeQueued)
        return;
    m_freeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the early returns, otherwise a page shown again in time could never
            // queue another free.
            m_freeQueued = false;
            if (isVisible() || !m_configBuffer)
                return;
            // A read still out is dropped by the window instead of being
            // copied in; the next show reads again. A save went as a copy.
            if (m_waiting) {
                // m_waiting does not tell a read from a save, so forgetRead is called for either.
                // Without a window the record is kept, as a read might still be written into it; a
                // later hide tries again.
                IPageHost *host = IPageHost::Peek();
                auto *window = host ? qobject_cast<CConfigWindowBase *>(host->existingPage(13)) : nullptr;
                if (!window)
                    return;
                // Must come before the delete, since the window knows the read by this address.
                window->forgetRead(m_configBuffer);
            }
            delete[] m_configBuffer;
            m_configBuffer = nullptr;
            *m_pageAddress = nullptr;
        },
        Qt::QueuedConnection);
}

void CConfigPageBase::hideEvent(QHideEvent *event)
{
    CLoadingWidget::hideEvent(event);
    freeRecordWhenHidden();
}

void CConfigPageBase::showEvent(QShowEvent *event)
{
    CLoadingWidget::showEvent(event);
    // Allocation comes before getConfig is emitted, so the request carries a live buffer. A page
    // shown again before the queued free ran still has its record and reuses it.
    if (m_pageAddress && !m_configBuffer) {
        m_configBuffer = new char[size_t(std::max(m_configLength, 0))]();
        *m_pageAddress = m_configBuffer;
    }
    setDisabled(true);
    // For these two ids hideLoading follows the disabling at once; the page itself stays disabled
    // until its answer.
    if (m_configId == 0 || m_configId == 75)
        Q_EMIT hideLoading();
    connectToWindow();
    // Set before the emit: a directly connected slot could answer within it, and setting the flag
    // afterwards would leave the page waiting.
    m_waiting = true;
    Q_EMIT getConfig(m_configId, m_configBuffer, m_configLength);
}

void CConfigPageBase::connectToWindow()
{
    IPageHost *host = IPageHost::Instance();
    auto *window = host ? qobject_cast<CConfigWindowBase *>(host->getPage(13)) : nullptr;
    if (!window)
        return;
    // showEvent runs this at each show. Without the disconnects every further show would add a
    // connection, and each request and answer would then be handled several times.
    disconnect(this, &CConfigPageBase::getConfig, window, &CConfigWindowBase::onGetDeviceConfig);
    disconnect(this, &CConfigPageBase::saveConfig, window, &CConfigWindowBase::onSaveDeviceConfig);
    disconnect(window, &CConfigWindowBase::updateConfig, this, &CConfigPageBase::onUpdateConfig);
    disconnect(window, &CConfigWindowBase::notifySaveConfigResult, this, &CConfigPageBase::onNotifySavedResult);
    disconnect(window, &CConfigWindowBase::notifyUpdateConfigResult, this, &CConfigPageBase::onNotifyUpdateResult);
    connect(this, &CConfigPageBase::getConfig, window, &CConfigWindowBase::onGetDeviceConfig);
    connect(this, &CConfigPageBase::saveConfig, window, &CConfigWindowBase::onSaveDeviceConfig);
    connect(window, &CConfigWindowBase::updateConfig, this, &CConfigPageBase::onUpdateConfig);
    connect(window, &CConfigWindowBase::notifySaveConfigResult, this, &CConfigPageBase::onNotifySavedResult);
    connect(window, &CConfigWindowBase::notifyUpdateConfigResult, this, &CConfigPageBase::onNotifyUpdateResult);
}

void CConfigPageBase::endWaiting()
{
    m_waiting = false;
    setDisabled(false);
}

// Only the id is compared here. An override that must not let another channel's answer end the
// wait checks isForThisPage before calling this.
void CConfigPageBase::onUpdateConfig(int cmd, long, int, char *, int)
{
    if (cmd == m_configId)
        endWaiting();
}

// Sends the buffer as it stands, so an override writes its widgets into the record before calling
// this.
void CConfigPageBase::onSaveConfig()
{
    // The record may still be the previous binding's or already be on its
    // way to the device: nothing is sent until the answer is in.
    if (m_waiting)
        return;
    m_waiting = true;
    Q_EMIT saveConfig(m_configId, m_configBuffer, m_configLength);
    setDisabled(true);
}

QString CConfigPageBase::readFailureText(int result) const
{
    return readName(m_configId) + QLatin1Char(' ') + tr("Get Config") + QLatin1Char(' ')
        + CGlobalLogic::errorText(result);
}

QString CConfigPageBase::saveResultText(int result) const
{
    // Must precede the text below: for id 2, result -4 then reads exactly like result 1.
    if (m_configId == 2 && result == -4)
        result = 1;
    if (result == -40 && m_configId == 37)
        return tr("this time  must be greater than 0 seconds");
    return saveName(m_configId) + QLatin1Char(' ') + tr("Save Config") + QLatin1Char(' ')
        + CGlobalLogic::errorText(result);
}

void CConfigPageBase::onNotifyUpdateResult(int cmd, int result)
{
    // The result signals carry no device or channel, so the id is all a page can match.
    if (cmd != m_configId)
        return;
    const QString text = readFailureText(result);
    endWaiting();
    showFancyMessage(text);
}

void CConfigPageBase::onNotifySavedResult(int cmd, int result)
{
    if (cmd != m_configId)
        return;
    endWaiting();
    showFancyMessage(saveResultText(result));
}

bool CConfigPageBase::readComboItemMask(uint8_t mask[128], const QComboBox *combo)
{
    std::memset(mask, 0, 128);
    if (!combo)
        return false;
    bool any = false;
    const int count = std::min(combo->count(), 128);
    for (int i = 0; i < count; ++i) {
        // Only the low eight bits are kept, so 300 is stored as 44 and 256 as 0. The test below is
        // signed: 200 is stored but counts as -56, so a mask can hold non-zero bytes and still
        // return false.
        mask[i] = uint8_t(combo->itemData(i, Qt::UserRole).toInt());
        any = any || int8_t(mask[i]) > 0;
    }
    return any;
}

int CConfigPageBase::setComboCurrentByData(int value, QComboBox *combo)
{
    // With duplicates the first match wins. An item without user data reads as 0 and so matches
    // value 0.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, Qt::UserRole).toInt() == value) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    // Item 0 becomes current although -1 is returned, so a caller learns of the miss from the
    // return value and not from the combo.
    combo->setCurrentIndex(0);
    return -1;
}

int CConfigPageBase::comboCurrentData(const QComboBox *combo)
{
    // An empty combo also gives 0, the same as an item whose data is 0.
    return combo->currentData(Qt::UserRole).toInt();
}

int CConfigPageBase::setComboCurrentByDataText(const QString &text, QComboBox *combo)
{
    for (int i = 0; i < combo->count(); ++i) {
        // Data is compared as text, case-sensitively: an item holding the integer 5 matches "5".
        if (combo->itemData(i, Qt::UserRole).toString() == text) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    combo->setCurrentIndex(0);
    return -1;
}
