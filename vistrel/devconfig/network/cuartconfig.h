// The serial port page (config id 67): which function the device's port
// serves, picked from the list the device offers, and the line settings
// (baud rate, data bits, stop bits, parity). The page works on the device
// and channel the window has bound and sends every byte it does not show
// back as the device gave it; a box without a selection keeps the record's
// value.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <cstddef>
#include <cstdint>

class QComboBox;
class QToolButton;

// The device's serial port settings, 3308 bytes, little-endian.
struct UART_CONFIG_INFO
{
    static constexpr int kNameSize = 32;
    static constexpr int kMaxFunctions = 100;

    char Function[kNameSize]; // the function the port serves now
    char Reserved32[4];
    int32_t DataBits; // 5 to 8
    int32_t StopBits; // 1 or 2
    int32_t Parity; // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int32_t BaudRate; // bit/s
    char Reserved52[52];
    int32_t FunctionCount; // valid entries of FunctionList
    char FunctionList[kMaxFunctions][kNameSize];
};

static_assert(sizeof(UART_CONFIG_INFO) == 3308, "the serial port record is 3308 bytes");
static_assert(offsetof(UART_CONFIG_INFO, DataBits) == 36, "data bits at 36");
static_assert(offsetof(UART_CONFIG_INFO, BaudRate) == 48, "baud rate at 48");
static_assert(offsetof(UART_CONFIG_INFO, FunctionCount) == 104, "function count at 104");
static_assert(offsetof(UART_CONFIG_INFO, FunctionList) == 108, "function list at 108");

class cuartconfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kUartConfig;
    static constexpr int kLength = tesraconfig::kUartConfigLength;

    explicit cuartconfig(QWidget *parent = nullptr);

    UART_CONFIG_INFO *record() const { return m_record; }

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();

    QComboBox *m_function = nullptr;
    QComboBox *m_baudRate = nullptr;
    QComboBox *m_dataBits = nullptr;
    QComboBox *m_stopBits = nullptr;
    QComboBox *m_parity = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;

    UART_CONFIG_INFO *m_record = nullptr;
};
