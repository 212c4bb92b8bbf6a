// The LED screen texts of a plate gate camera (function code 3): for each
// direction ("In", "Out") and screen state ("Idle", "Busy") two lines of
// content items, custom texts and audio, with a scrolling preview per state.
// The page edits one direction at a time; a write sends the whole record, the
// other direction's areas as last read. Only the items a direction and state
// offer are written: a device entry for an item not offered checks a hidden
// box and is dropped by the next Apply. Custom texts are cut to 119 bytes at
// a UTF-8 boundary. The page takes only the answers to its own requests for
// its device and channel.
#pragma once

#include "CPlateRequestBook.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QString>
#include <QWidget>

#include <memory>

class CLprLedScreenLabel;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

class CLPRLedShowConfigWidget : public QWidget
{
    Q_OBJECT

public:
    enum { kItems = 8, kRows = 4 };

    explicit CLPRLedShowConfigWidget(QWidget *parent = nullptr);
    ~CLPRLedShowConfigWidget() override;

    void setDeviceChannel(long device, int channel);

    // Row r: 0 Idle first line, 1 Idle second line, 2 Busy first, 3 Busy second.
    QCheckBox *itemBox(int row, int item) const { return m_boxes[row][item]; }
    QLineEdit *customEdit(int row) const { return m_custom[row]; }
    CLprLedScreenLabel *idlePreview() const { return m_idlePreview; }
    CLprLedScreenLabel *busyPreview() const { return m_busyPreview; }
    QCheckBox *audioBox() const { return m_audio; }
    QRadioButton *inButton() const { return m_in; }
    QRadioButton *outButton() const { return m_out; }
    QToolButton *applyButton() const { return m_apply; }
    QString previewText(int row) const { return m_preview[row]; }
    const Tesra_LPRLedSetRecord &record() const { return *m_record; }

    // The preview text of one content item (item 7 shows the custom text).
    static QString itemText(int item, const QString &customText);

public Q_SLOTS:
    void onBtnApply();
    void onBtnCancel();
    void onBtnRadioIn();
    void onBtnRadioOut();
    void onCheckClicked(int id);
    void onUpdateGetLedSetConfig(long device, int channel, int code, int result);
    void onUpdateSetLedSetConfig(long device, int channel, int code, int result);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void updateItemVisibility(int direction);
    void loadFromRecord();
    void saveToRecord();
    int storeEntry(QCheckBox *box, Tesra_LPRLedItem &entry, int item, int count, int state, int line);
    void appendPreviewText(int item, int line, int state, const QString &customText);
    void updatePreview(int mode);
    void switchDirection(int direction);
    Tesra_LPRLedItem *area(int state);

    QCheckBox *m_audio = nullptr;
    QRadioButton *m_in = nullptr;
    QRadioButton *m_out = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_cancel = nullptr;
    int m_direction = 0;
    QLineEdit *m_custom[kRows] {};
    QCheckBox *m_boxes[kRows][kItems] {};
    CLprLedScreenLabel *m_idlePreview = nullptr;
    CLprLedScreenLabel *m_busyPreview = nullptr;
    // Offered items: In Idle, Out Idle, In Busy, Out Busy.
    int m_offered[4][kItems] {};
    std::unique_ptr<Tesra_LPRLedSetRecord> m_record;
    long m_device = 0;
    int m_channel = 0;
    QString m_preview[kRows];
    CPlateRequestBook m_requests;
};
