// The "Version Info" page (function 34): what a recorder reports about itself
// (version record, config id 1), read only. A device reached by its cloud
// UUID gets the cloud rows (firmware, name, model, UUID, version number) and a
// QR code of the UUID; every other device the normal rows.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"
#include "tesralink/TesraDeviceRecords.h"

#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QToolButton;
class QrEncoder;

class CSystemVersion : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kSystemVersion;
    static constexpr int kLength = tesraconfig::kSystemVersionLength;
    // Pixels of the QR image buffer: 200 x 200 RGB, symbols of up to 37 modules.
    static constexpr int kImageBytes = 120000;
    static constexpr int kMaxModules = 37;

    explicit CSystemVersion(QWidget *parent = nullptr);
    ~CSystemVersion() override;

    SYSTEM_VIRSION_INFO *record() const { return reinterpret_cast<SYSTEM_VIRSION_INFO *>(configBuffer()); }

    // "V%1.%2.%3.%4" of a version word (its hexadecimal digits in pairs).
    static QString versionNumberText(uint32_t word);

    // The value label of a row by its object name, the QR label, OK.
    QLabel *valueLabel(const char *objectName) const;
    QLabel *captionLabel(const char *objectName) const;
    QLabel *qrLabel() const { return m_labelQr; }
    QToolButton *okButton() const { return m_btnOK; }
    // Side of the last QR image in pixels (0 before the first).
    int qrImageSide() const { return m_qrSide; }

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;

private:
    void buildForm();
    void applyLayout(bool cloud);
    bool drawQrCode(const char *text);
    void fillNormal(const SYSTEM_VIRSION_INFO &r);
    void fillCloud(const SYSTEM_VIRSION_INFO &r, int channels);

    struct Row
    {
        QLabel *caption = nullptr;
        QLabel *value = nullptr;
    };
    Row m_rows[16];
    QLabel *m_labelQr = nullptr;
    QToolButton *m_btnUpdate = nullptr;
    QLabel *m_labelProgress = nullptr;
    QFrame *m_codeFrame = nullptr;
    QToolButton *m_btnOK = nullptr;

    std::unique_ptr<QrEncoder> m_encoder;
    int m_moduleCount = 0;
    std::vector<uchar> m_image;
    int m_qrSide = 0;
};
