// Shows a device's name, its cloud identifier and the QR Code of that
// identifier, for a phone application to scan. Created once by its page,
// given a device with setDeviceId() before each exec(); the record is read
// and the code rebuilt at every showing. A device whose record cannot be read
// or whose identifier does not encode shows empty fields and no code.
#pragma once

#include "ui/CBoxDialog.h"

#include <QImage>

#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QrEncoder;

class CShowDimenCode : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CShowDimenCode(QWidget *parent = nullptr);
    ~CShowDimenCode() override;

    void setDeviceId(long id) { m_deviceId = static_cast<int>(id); }
    long deviceId() const { return m_deviceId; }

    QLineEdit *lineEditDeviceName() const { return m_lineEditDeviceName; }
    QLineEdit *labelSnQRCodeText() const { return m_labelSnQRCodeText; }
    QLabel *cloudCaption() const { return m_label; }
    QLabel *labelSnQRCode() const { return m_labelSnQRCode; }
    QToolButton *closeButton() const { return m_closeButton; }
    // The symbol's picture before scaling (null when nothing encoded) and
    // its modules per side (0 then).
    QImage symbolImage() const { return m_symbol; }
    int symbolSize() const { return m_symbolSize; }

public Q_SLOTS:
    void onBtnClose();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDevice();

    int m_deviceId = 0;
    std::unique_ptr<QrEncoder> m_encoder;
    int m_symbolSize = 0;
    QImage m_symbol;

    QGridLayout *m_gridLayout2 = nullptr;
    QLabel *m_labelDeviceName = nullptr;
    QLineEdit *m_lineEditDeviceName = nullptr;
    QLabel *m_label = nullptr;
    QLineEdit *m_labelSnQRCodeText = nullptr;
    QLabel *m_labelSnQRCode = nullptr;
    QToolButton *m_closeButton = nullptr;
};
