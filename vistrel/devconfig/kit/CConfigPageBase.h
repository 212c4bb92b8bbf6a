// The base of every device configuration page: one fixed-size record of the
// device, named by its config id, read when the page is shown and saved by
// its Apply or OK. The page talks to the configuration window (function page
// 13) only through signals: getConfig and saveConfig go up with the config
// id, the record buffer and its length; the window answers every page it
// reaches with updateConfig and the two result notifications, so a page acts
// only on answers of its own config id (and, in its override, its own device
// and channel in the configuration context below).
//
// While a read or a save is out the page is disabled (the loading overlay
// shows) and takes no further save: a page that waits for the record of one
// channel cannot send widgets still showing another's.
//
// The configuration context is written by the button panel when the operator
// binds a device or channel and read by every page. GUI thread only.
#pragma once

#include "ui/CLoadingWidget.h"

#include <cstdint>

class QComboBox;

// The device's ability record (config id 0): one byte per function item,
// 1 when the device has it. Byte numbers are fixed by the device's function
// list; the pages read single bytes.
struct Tesra_DeviceAbility
{
    static constexpr int kSize = 230;
    uint8_t Flags[kSize];

    bool has(int index) const { return index >= 0 && index < kSize && Flags[index] != 0; }
};
static_assert(sizeof(Tesra_DeviceAbility) == Tesra_DeviceAbility::kSize, "the ability record is 230 bytes");

// The configuration context: the bound device and channel (-1 for the device
// itself) and the device's counts.
extern long g_configLogin;
extern int g_configChannel;
extern int g_configDeviceType;
extern int g_configAnalogChannels;
extern int g_configDigitalChannels;
extern int g_configAlarmInputs;
extern int g_configAlarmOutputs;
extern char g_configDeviceSerial[64];
// The ability record of the bound device; the panel's record buffer.
extern Tesra_DeviceAbility *g_deviceAbility;

// The maker's own device kinds (vendor types 0, 8, 9 and 10): only they are
// configured here.
inline bool isMakersDevice(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// The four bytes of an IPv4 address between the record's order and the
// order shown.
int32_t swapByteOrder32(int32_t value);

class CConfigPageBase : public CLoadingWidget
{
    Q_OBJECT

public:
    explicit CConfigPageBase(QWidget *parent = nullptr);
    ~CConfigPageBase() override;

    // How long a page keeps its record. Every show reads the record afresh,
    // so a page whose record is touched only while it is shown (its answer,
    // its widgets, its save) holds it only while shown: the record is
    // allocated at the page's show, freed once the page is hidden (a read
    // still out is dropped), and the page's pointer is null meanwhile, from
    // construction to the first show too. The window builds every page at
    // once, and most are never shown.
    enum class RecordKept { Always, WhileShown };

    // Sets the record of `length` bytes for `configId`: allocated and zeroed
    // at once for Always, at each show for WhileShown, its address stored
    // through `address` as well; a null `address` does nothing. With
    // WhileShown, `address` must be a member of the page: the base writes
    // through it whenever the record is freed or allocated again.
    template <typename T>
    void setConfigBuffer(int configId, T **address, int length, RecordKept kept = RecordKept::Always)
    {
        setRawConfigBuffer(configId, reinterpret_cast<char **>(address), length, address != nullptr, kept);
    }

    int configId() const { return m_configId; }
    char *configBuffer() const { return m_configBuffer; }
    int configLength() const { return m_configLength; }
    // A read or a save of this page is out.
    bool isWaiting() const { return m_waiting; }
    // The page holds its record: always, but for a WhileShown page while it
    // is hidden.
    bool holdsRecord() const { return m_configBuffer != nullptr; }

    // Item i's user data (as a byte) into byte i, for the first 128 items;
    // true when any stored byte is positive.
    static bool readComboItemMask(uint8_t mask[128], const QComboBox *combo);
    // Makes the first item with that user data current and returns its
    // index; item 0 and -1 when none has it.
    static int setComboCurrentByData(int value, QComboBox *combo);
    static int comboCurrentData(const QComboBox *combo);
    static int setComboCurrentByDataText(const QString &text, QComboBox *combo);

    // The toast texts of a failed read and of a save result.
    QString readFailureText(int result) const;
    QString saveResultText(int result) const;

public Q_SLOTS:
    virtual void onUpdateConfig(int cmd, long login, int channel, char *record, int ok);
    virtual void onSaveConfig();
    virtual void onNotifyUpdateResult(int cmd, int result);
    virtual void onNotifySavedResult(int cmd, int result);

Q_SIGNALS:
    void getConfig(int cmd, char *record, int length);
    void saveConfig(int cmd, char *record, int length);

protected:
    // An answer of this page's config id for the bound device and channel
    // of the configuration context: the only answers a page takes. A page
    // whose record is freed takes none; its next show reads it again.
    bool isForThisPage(int cmd, long login, int channel) const
    {
        return cmd == m_configId && login == g_configLogin && channel == g_configChannel && m_configBuffer;
    }

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Connects this page to the configuration window, once per kind.
    void connectToWindow();

private:
    void setRawConfigBuffer(int configId, char **address, int length, bool given, RecordKept kept);
    void endWaiting();
    // Frees a WhileShown record once the page is hidden; queued, so that
    // the code that hid the page has finished with it, and skipped when the
    // page is shown again meanwhile.
    void freeRecordWhenHidden();

    int m_configId = 0;
    char *m_configBuffer = nullptr;
    int m_configLength = 0;
    // The page's own pointer to a WhileShown record; null for Always.
    char **m_pageAddress = nullptr;
    bool m_waiting = false;
    bool m_freeQueued = false;
};
