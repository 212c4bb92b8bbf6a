// Edits the camera's own image settings of one channel, kept in the device as
// configuration record 356 (204 bytes): brightness, contrast, saturation,
// hue, gain and sharpness for both states of the infrared-cut filter, and the
// mirror and flip flags. Only the fields of the form are changed; the rest of
// the record goes back to the device as it came.
//
// Reads and writes are asynchronous. Each request has a buffer of its own
// that the library fills or reads on its thread until it answers; an answer is
// taken only when it is the answer to this dialog's latest read for its
// device and channel, so a late answer for another channel never lands in
// the form. OK stays disabled until a read succeeded (saving a zeroed record
// would wipe the fields the form does not show). Writing needs user right 3.
#pragma once

#include "ui/CDialogWidget.h"

#include <QByteArray>

#include <memory>
#include <vector>

class CSliderWithLabel;
class QCheckBox;
class QFrame;
class QPushButton;
class QToolButton;

class CVideoColorDlg : public CDialogWidget
{
    Q_OBJECT

public:
    static constexpr int kCommand = 356;
    static constexpr int kRecordSize = 204;

    explicit CVideoColorDlg(QWidget *parent = nullptr);
    ~CVideoColorDlg() override;

    // Stores the channel, zeroes the record and asks the device for it; the
    // result of the request (> 0 once posted). The answer arrives through
    // onGetDevConfig.
    int requestVideoColor(long device, int channel);

    long device() const { return m_device; }
    int channel() const { return m_channel; }
    // The dialog's copy of the record (what OK sends, after the form).
    const QByteArray &record() const { return m_record; }

    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }
    QPushButton *defaultButton() const { return m_default; }

public Q_SLOTS:
    void onDefault();
    void onApply();
    void onCancel();
    void onGetDevConfig(long device, int channel, int command, const char *data, int size, int result);
    void onDeviceConfigSaved(long device, int channel, int command, int result);

private:
    struct Column
    {
        CSliderWithLabel *light = nullptr;
        CSliderWithLabel *contrast = nullptr;
        CSliderWithLabel *saturation = nullptr;
        CSliderWithLabel *hue = nullptr;
        CSliderWithLabel *gain = nullptr;
        CSliderWithLabel *ha = nullptr;
        CSliderWithLabel *va = nullptr;
    };
    struct Pending
    {
        long device = 0;
        int channel = 0;
        std::unique_ptr<char[]> buffer;
    };

    void setupUi();
    void retranslateUi();
    void showRecord();
    void readForm();

    QFrame *m_content = nullptr;
    Column m_columns[2];
    QCheckBox *m_mirror = nullptr;
    QCheckBox *m_flip = nullptr;
    QPushButton *m_default = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;

    long m_device = -1;
    int m_channel = -1;
    QByteArray m_record;
    // Buffers the library still owns until it answers.
    std::vector<Pending> m_reads;
    std::vector<Pending> m_writes;
    const char *m_latestRead = nullptr;
};
