// The "Stream Statistics" dialog: the bit rate of every channel of one of the
// maker's logged-in devices, read once a second as the JSON item "WorkState"
// (command 362), tabulated with a smoothed hourly volume and charted for one
// channel. The live page creates it once and for each use calls loadDevices
// and exec(). Polling stops on any hide (close button, Escape) and on a
// refused read.
//
// Every request carries a record and a reply buffer of its own, which only
// this dialog frees, and only for the records it sent.
#pragma once

#include "ui/CDialogWidget.h"

#include <QMutex>
#include <QSet>

struct Tesra_JsonConfigInfo;
class CStreamDataWidget;
class QComboBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;

class CStreamStatistics : public CDialogWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxChannels = 64;

    explicit CStreamStatistics(QWidget *parent = nullptr);
    ~CStreamStatistics() override;

    // Refills the device list (the maker's logged-in devices) with `device`
    // selected when it is among them.
    void loadDevices(long device);
    long selectedDevice() const { return m_device; }
    int selectedChannel() const { return m_selectedChannel; }
    bool isPolling() const { return m_timer != -1; }
    int channelCount() const { return m_channelCount; }

    QComboBox *deviceCombo() const { return m_comboDevice; }
    QComboBox *channelCombo() const { return m_comboChannel; }
    QTabWidget *tabWidget() const { return m_tabs; }
    QTableView *tableView() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }
    CStreamDataWidget *curve() const { return m_curve; }

public Q_SLOTS:
    void onDeviceChanged(int index);
    void onDeviceChannelChanged(int index);
    void onGetConfig(long device, int channel, int command, const char *record, int size, int result);
    int DealWithJsonValue(const QString &text);
    void resetStatistics();
    void requestWorkState();

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stopTimer();
    static void release(Tesra_JsonConfigInfo *record);

    int m_selectedChannel = -1;
    long m_device = -1;
    int m_timer = -1;
    int m_channelCount = 0;
    int m_hourly[kMaxChannels] = {};
    QMutex m_tableLock;
    QStandardItemModel *m_model = nullptr;
    QSet<Tesra_JsonConfigInfo *> m_sent;

    QComboBox *m_comboDevice = nullptr;
    QComboBox *m_comboChannel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_table = nullptr;
    CStreamDataWidget *m_curve = nullptr;
};
