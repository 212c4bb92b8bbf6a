// "Plate Area and Config": the plate camera's recognition area and in-line on
// a captured picture, the default plate prefix (province and city letter), the
// plate, brand, size and colour kinds to recognise and the plate widths. All
// of it is the 156-byte area record at offset 24 of the plate check record
// (function code 12), which the dialog reads on every show and writes whole;
// the bytes outside the area record go back as the last successful read left
// them. The dialog takes only the answers to its own requests for its device
// and channel.
//
// The owner calls setDeviceChannel and setAreaConfig (the picture), then
// shows the dialog. OK writes; the dialog closes when the device accepts the
// write. "Plate Army" and "Plate Army2" are offered disabled: their bits do
// not fit the record's 8-bit plate type mask.
#pragma once

#include "CPlateRequestBook.h"
#include "PlateProvinceTable.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/CBoxDialog.h"

#include <QString>

#include <memory>

class CCheckCombox;
class CLabelPlateArea;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CLPRPlateAreaSetDialog : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CLPRPlateAreaSetDialog(QWidget *parent = nullptr);
    ~CLPRPlateAreaSetDialog() override;

    void setDeviceChannel(long device, int channel);
    // Copies 156 bytes into the area record unless null; keeps the picture path.
    int setAreaConfig(const void *area, const QString &picturePath);
    int getAreaConfig(void *area) const;
    QString picturePath() const { return m_picturePath; }
    // True when the point (dialog coordinates) lies on the picture label,
    // right and bottom borders included.
    bool isInPictureLabel(const QPoint &point) const;

    CLabelPlateArea *pictureLabel() const { return m_label; }
    QComboBox *provinceCombo() const { return m_province; }
    QComboBox *cityCombo() const { return m_city; }
    QLabel *prefixLabel() const { return m_prefix; }
    CCheckCombox *plateTypeCombo() const { return m_plateType; }
    CCheckCombox *brandCombo() const { return m_brand; }
    CCheckCombox *sizeCombo() const { return m_size; }
    CCheckCombox *colourCombo() const { return m_colour; }
    QLineEdit *maxWidthEdit() const { return m_maxWidth; }
    QLineEdit *minWidthEdit() const { return m_minWidth; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }
    const PLATE_CHECK_ALARM_CONFIG_INFO &buffer() const { return *m_buffer; }
    const PlateProvinceInfo &province(int row) const { return m_table[row]; }

Q_SIGNALS:
    void setMaxOrMinPlateSize(int maximum, int minimum);

public Q_SLOTS:
    void onCurrentProvinecNameChanged(int index);
    void onCurrentCityNameChanged(int index);
    void onUpdateCapturePic(QString path);
    void onUpdateConfig(int, long, int, char *, int);
    void onOK();
    void onApply();
    void onCancel();
    void onStateChanged(int state);
    void onMaxPlateCodeWidthChanged(QString text);
    void onMinPlateCodeWidthChanged(QString text);
    void onUpdateGetLPRAreaSetConfig(long device, int channel, int code, int result);
    void onUpdateSetLPRAreaSetConfig(long device, int channel, int code, int result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    static unsigned maskOf(const QComboBox *combo);
    static void setMask(CCheckCombox *combo, unsigned mask);

    CLabelPlateArea *m_label = nullptr;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_province = nullptr;
    QComboBox *m_city = nullptr;
    QLabel *m_prefix = nullptr;
    QLabel *m_plateColourLabel = nullptr;
    CCheckCombox *m_plateType = nullptr;
    CCheckCombox *m_plateColour = nullptr;
    CCheckCombox *m_brand = nullptr;
    CCheckCombox *m_size = nullptr;
    CCheckCombox *m_colour = nullptr;
    QLineEdit *m_maxWidth = nullptr;
    QLineEdit *m_minWidth = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;

    std::unique_ptr<PLATE_CHECK_ALARM_CONFIG_INFO> m_buffer;
    Tesra_LPRAreaCfg m_area {};
    std::unique_ptr<PlateProvinceInfo[]> m_table;
    QString m_picturePath;
    long m_device = 0;
    int m_channel = 0;
    CPlateRequestBook m_requests;
};
