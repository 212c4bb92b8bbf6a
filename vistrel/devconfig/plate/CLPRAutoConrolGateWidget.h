// "Auto Control Gate": switches the plate camera's automatic gate control on
// or off for the entry and for the exit (function code 6, 2 bytes). The page
// reads the record on every show and writes it on "Apply", and takes only the
// answers to its own requests for its device and channel.
#pragma once

#include "CPlateRequestBook.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QWidget>

class QCheckBox;
class QToolButton;

class CLPRAutoConrolGateWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CLPRAutoConrolGateWidget(QWidget *parent = nullptr);
    ~CLPRAutoConrolGateWidget() override;

    void setDeviceChannel(long device, int channel);

    QCheckBox *entryBox() const { return m_entry; }
    QCheckBox *exitBox() const { return m_exit; }
    QToolButton *applyButton() const { return m_apply; }
    // The last record read or written; the library gets copies.
    const Tesra_LPRGateRecord &record() const { return m_record; }

public Q_SLOTS:
    void onBtnApply();
    void onUpdateGetAutoControlGateConfig(long device, int channel, int code, int result);
    void onUpdateSetAutoControlGateConfig(long device, int channel, int code, int result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *m_entry = nullptr;
    QCheckBox *m_exit = nullptr;
    QToolButton *m_apply = nullptr;
    Tesra_LPRGateRecord m_record {};
    long m_device = 0;
    int m_channel = 0;
    CPlateRequestBook m_requests;
};
