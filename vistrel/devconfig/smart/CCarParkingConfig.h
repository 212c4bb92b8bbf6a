// The parking-lot detection page (config id 345): the switch, the plate
// province and city prefix, the plate limits, the log switch and up to three
// parking districts drawn over a picture the device captures. The record is
// the device's 64 channel entries of 144 bytes; the page edits the entry of
// the bound channel in place, so every other byte goes back as read. A
// channel beyond the record's 64 entries has no entry: the page is then
// disabled with a toast and sends nothing.
//
// The district dialog is created with the page, without a parent, and lives
// as long as the page. Pictures arrive through the configuration window's
// capture relay; one that comes while the page is hidden or the dialog is
// open is ignored.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QString>

#include <functional>
#include <memory>

struct Tesra_ParkingDetectConfig;
struct Tesra_ParkingDetectEntry;
class CDistrictSetDisplay;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;

class CCarParkingConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kParkingDetect;
    static constexpr int kLength = tesraconfig::kParkingDetectLength;
    static constexpr int kEntries = 64;

    explicit CCarParkingConfig(QWidget *parent = nullptr);
    ~CCarParkingConfig() override;

    CDistrictSetDisplay *districtDialog() const { return m_dialog.get(); }
    // The form's btnSet, btnApply, btnOK and btnCancel (all named
    // "CommonToolButton" for the style sheet).
    QPushButton *setButton() const { return m_set; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Runs the district dialog; exec() unless a test sets its own.
    using DialogRunner = std::function<void(QDialog *)>;
    void setDialogRunner(DialogRunner runner);
    // The 36 province texts, "全国" (the whole country) first.
    static QStringList provinces();

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;
    void onAreaSet();
    void onUpdateCapturePic(QString path);
    void onCheckEnabledChanged(int state);
    void onOK();
    void onApply();

Q_SIGNALS:
    void catchPicture();
    void returnToMainPanel();

private:
    void buildForm();
    void setChildrenEnabled(bool enabled);
    // The bound channel's entry; null for a channel the record has no entry for.
    Tesra_ParkingDetectEntry *entry() const;

    Tesra_ParkingDetectConfig *m_record = nullptr;
    std::unique_ptr<CDistrictSetDisplay> m_dialog;
    DialogRunner m_runner;
    QCheckBox *m_enable = nullptr;
    QCheckBox *m_saveLog = nullptr;
    QComboBox *m_province = nullptr;
    QComboBox *m_city = nullptr;
    QLineEdit *m_max = nullptr;
    QLineEdit *m_min = nullptr;
    QPushButton *m_set = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
