// The "Device" search form of the playback page: a checkable device tree, the
// record type, main or extra stream, video or pictures, and the searched span.
// "Search" checks the operator's choice, then asks for one search per checked
// channel through queryRecord; the page runs the queries and keeps track of
// them. The record panel type reported by the tool panel (0 file list, 1 time
// bar, 2 faces) restricts what may be searched.
//
// A refused search changes nothing the operator sees besides its toast: the
// page's windows are stopped and its lists emptied (preSearchRecord) only once
// the channel choice has been accepted.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>

class CDeviceTreeWidget;
class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QRadioButton;
class QToolButton;

class CPlaybackSearchDevice : public QWidget
{
    Q_OBJECT

public:
    // At most this many channels are searched at once.
    static constexpr int kMaxChannels = 16;
    // The device of the query that opens a search run.
    static constexpr long kRunStartDevice = -101;

    explicit CPlaybackSearchDevice(QWidget *parent = nullptr);

    // Run numbers start over as in a fresh process: the next form made
    // sends 0 first.
    static void restartRuns();

    CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }
    QComboBox *typeBox() const { return m_typeBox; }
    QDateTimeEdit *beginEdit() const { return m_beginEdit; }
    QDateTimeEdit *endEdit() const { return m_endEdit; }
    QRadioButton *mainRadio() const { return m_mainRadio; }
    QRadioButton *extraRadio() const { return m_extraRadio; }
    QRadioButton *videoRadio() const { return m_videoRadio; }
    QRadioButton *pictureRadio() const { return m_pictureRadio; }
    QToolButton *searchButton() const { return m_searchButton; }
    int searchRun() const { return m_searchRun; }
    int panelType() const { return m_panelType; }

Q_SIGNALS:
    void isDownloading(bool &downloading);
    void getSelectedChannels();
    void preSearchRecord();
    void noticeHasSelectedChannels(bool has);
    void recordTypeSearch(int type);
    void queryRecord(long device, int channel, QDateTime begin, QDateTime end, int type, int run, int stream);
    void isSearching(bool &searching);

public Q_SLOTS:
    void onSearch();
    void onGetedSearchedChannel(long lDevID, int nChannel);
    void onChangeRecordPannelType(int type);
    void onRadioVideoClicked();
    void onRadioPictureClicked();

private:
    void addTypeEntries();
    // The record type of the current entry, mapped to its picture type while
    // "Picture" is chosen.
    int searchedType() const;

    CDeviceTreeWidget *m_deviceTree = nullptr;
    QComboBox *m_typeBox = nullptr;
    QDateTimeEdit *m_beginEdit = nullptr;
    QDateTimeEdit *m_endEdit = nullptr;
    QButtonGroup *m_streamGroup = nullptr;
    QRadioButton *m_mainRadio = nullptr;
    QRadioButton *m_extraRadio = nullptr;
    QButtonGroup *m_mediaGroup = nullptr;
    QRadioButton *m_videoRadio = nullptr;
    QRadioButton *m_pictureRadio = nullptr;
    QToolButton *m_searchButton = nullptr;
    int m_searchRun = -1;
    int m_panelType = 0;
    // Texts of the picture types 7..14, for translators and the list's labels.
    QStringList m_pictureTexts;
};
