// The number display of a plate gate camera's LED screen (function code 8):
// what is shown (free places or an amount), on which line, at which interval,
// and the number. The interval takes 0-255 seconds and the number a 32-bit
// integer. The page takes only the answers to its own requests for its device
// and channel. Nothing in the program opens this page.
#pragma once

#include "CPlateRequestBook.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CLPRLedShowWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CLPRLedShowWidget(QWidget *parent = nullptr);
    ~CLPRLedShowWidget() override;

    void setDeviceChannel(long device, int channel);

    QComboBox *showTypeCombo() const { return m_showType; }
    QComboBox *lineNoCombo() const { return m_lineNo; }
    QLineEdit *intervalEdit() const { return m_interval; }
    QLineEdit *dataEdit() const { return m_data; }
    QLabel *dataLabel() const { return m_dataLabel; }
    QLabel *dataUnitLabel() const { return m_dataUnit; }
    QToolButton *applyButton() const { return m_apply; }
    const Tesra_LPRLedShowRecord &record() const { return m_record; }

public Q_SLOTS:
    void onBtnApply();
    void onShowTypeChanged(int index);
    void onLineNoChanged(int index);
    void onUpdateGetLedShowConfig(long device, int channel, int code, int result);
    void onUpdateSetLedShowConfig(long device, int channel, int code, int result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadFromRecord();

    QComboBox *m_showType = nullptr;
    QComboBox *m_lineNo = nullptr;
    QLineEdit *m_interval = nullptr;
    QLineEdit *m_data = nullptr;
    QLabel *m_dataLabel = nullptr;
    QLabel *m_dataUnit = nullptr;
    QToolButton *m_apply = nullptr;
    Tesra_LPRLedShowRecord m_record {};
    long m_device = 0;
    int m_channel = 0;
    CPlateRequestBook m_requests;
};
