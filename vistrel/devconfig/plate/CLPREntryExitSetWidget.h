// "Entry Exit Set": whether the plate camera watches an entry or an exit, and
// the camera's name (function code 10, 25 bytes). The page reads the record on
// every show and writes it on "Apply", and takes only the answers to its own
// requests for its device and channel; a name longer than the record's 23
// bytes is cut at a UTF-8 character boundary.
#pragma once

#include "CPlateRequestBook.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;

class CLPREntryExitSetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CLPREntryExitSetWidget(QWidget *parent = nullptr);
    ~CLPREntryExitSetWidget() override;

    void setDeviceChannel(long device, int channel);

    QComboBox *modeCombo() const { return m_mode; }
    QLineEdit *nameEdit() const { return m_name; }
    QToolButton *applyButton() const { return m_apply; }
    // The last record read or written; the library gets copies.
    const Tesra_LPREntryExitRecord &record() const { return m_record; }

public Q_SLOTS:
    void onBtnApply();
    void onUpdateGetEntryExitSetConfig(long device, int channel, int code, int result);
    void onUpdateSetEntryExitSetConfig(long device, int channel, int code, int result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *m_mode = nullptr;
    QLineEdit *m_name = nullptr;
    QToolButton *m_apply = nullptr;
    Tesra_LPREntryExitRecord m_record {};
    long m_device = 0;
    int m_channel = 0;
    CPlateRequestBook m_requests;
};
