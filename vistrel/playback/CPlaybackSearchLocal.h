// The "Local" search form of the playback page: a checkable device tree, the
// record type and the searched span of the recordings the client wrote to its
// own disks. "Search" checks the choice and asks for one search per checked
// channel, in the tree's order, through queryRecord. While the library files
// recordings it found on disk, a note under "Search" says that a search may
// not list them all yet.
#pragma once

#include <QDateTime>
#include <QWidget>

class CDeviceTreeWidget;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QToolButton;

class CPlaybackSearchLocal : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxChannels = 16;

    explicit CPlaybackSearchLocal(QWidget *parent = nullptr);

    // Makes current the last entry whose record type is `type`, else entry 0.
    void selectRecordType(int type);

    CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }
    QComboBox *typeBox() const { return m_typeBox; }
    QDateTimeEdit *beginEdit() const { return m_beginEdit; }
    QDateTimeEdit *endEdit() const { return m_endEdit; }
    QToolButton *searchButton() const { return m_searchButton; }
    QLabel *filingNote() const { return m_filingNote; }
    int panelType() const { return m_panelType; }

Q_SIGNALS:
    void getSelectedChannels();
    void preSearchRecord();
    void noticeHasSelectedChannels(bool has);
    void queryRecord(long device, int channel, QDateTime begin, QDateTime end, int type);

public Q_SLOTS:
    void onSearch();
    void onGetedSearchedChannel(long lDevID, int nChannel);
    void onChangeRecordPannelType(int type);
    // Shows the note while recordings found on disk are being filed.
    void onRecordFilingChanged(bool filing);

private:
    CDeviceTreeWidget *m_deviceTree = nullptr;
    QDateTimeEdit *m_beginEdit = nullptr;
    QDateTimeEdit *m_endEdit = nullptr;
    QComboBox *m_typeBox = nullptr;
    QToolButton *m_searchButton = nullptr;
    QLabel *m_filingNote = nullptr;
    int m_panelType = 0;
};
