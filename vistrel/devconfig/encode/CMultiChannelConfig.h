// The "Remote Preview" dialog of the media encode page: edits the 32-byte
// remote preview stream block of the encode record (enabled, compression,
// resolution, frame rate, quality) within what the record's 32-byte
// capability block offers, and writes an estimated bit rate into the block.
//
// The caller fills previewFormat() and previewAbility() (32 bytes each),
// calls prepareTables() and runs exec(); on Accepted it copies
// previewFormat() back into its record. The dialog itself sends nothing.
#pragma once

#include "ui/CBoxDialog.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QPushButton;

class CMultiChannelConfig : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kBlockSize = 32;

    explicit CMultiChannelConfig(QWidget *parent = nullptr);
    ~CMultiChannelConfig() override;

    // Video standard (0 = 25 fps column, otherwise 30), the two bit-rate
    // table flags of the encode record and whether code 7 reads "H.265X".
    void prepareTables(int standard, bool firstTableFlag, bool secondTableFlag, bool h265xName);

    // The stream block (bytes 0-27 a stream format, byte 28 enabled) and
    // the capability block; both owned by the dialog, zeroed at
    // construction, kept between runs.
    char *previewFormat() { return m_previewFormat; }
    const char *previewFormat() const { return m_previewFormat; }
    char *previewAbility() { return m_previewAbility; }
    const char *previewAbility() const { return m_previewAbility; }

    int standard() const { return m_standard; }

    // The estimate (Kb/s) for a table row and quality column at a frame
    // rate, as onUpdateBitRate computes it; exposed for the page's tools.
    static int estimateBitRate(int table, int resolution, int quality, int iInterval, int fps, int fullRate);

public Q_SLOTS:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void onCheckEnabledChanged(int nState);
    void onUpdateBitRate();
    void onChangeCurrentIndexCompression(int index);
    void onChangeCurrentIndexFrameRate(int index);
    void onChangeCurrentIndexQuality(int index);
    void onChangeCurrentIndexResolution(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    int fullFrameRate() const;
    int bitRateTable() const;
    // Bound resolution and frame-rate ceiling after the capacity rule.
    void applyCapacity(int &resolution, int &ceiling) const;
    bool offered(int entry, int boundResolution) const;
    int field(int offset) const;
    void setField(int offset, int value);

    char *m_previewFormat = nullptr;
    char *m_previewAbility = nullptr;
    int m_standard = -1;
    bool m_firstTable = false;
    bool m_secondTable = false;
    bool m_h265 = false;
    bool m_ready = false;
    bool m_h265xName = false;
    QString m_compressionNames[9];

    QCheckBox *m_checkEnable = nullptr;
    QComboBox *m_comboCompression = nullptr;
    QComboBox *m_comboResolution = nullptr;
    QComboBox *m_comboFrameRate = nullptr;
    QComboBox *m_comboQuality = nullptr;
    QComboBox *m_comboBitRate = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
