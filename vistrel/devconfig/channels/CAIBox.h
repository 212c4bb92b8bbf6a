// The AI box page: the cameras found on the box's network (top table) and
// the box's device entries, one row per entry slot, with their live
// connection state (bottom table). It talks to the device itself through the
// named JSON exchange (command 362) and the counted ONVIF search (command
// 65), never through the window's record cycle.
//
// Every request's record and buffers belong to the page until the library
// answers; the page recognises its own answers by record address and leaves
// every other answer untouched.
#pragma once

#include <QByteArray>
#include <QWidget>

#include <deque>
#include <map>
#include <memory>
#include <vector>

class CLiveRequestBook;
class QComboBox;
class QPushButton;
class QTableWidget;
struct NamedJsonRequest;

class CAIBox : public QWidget
{
    Q_OBJECT

public:
    explicit CAIBox(QWidget *parent = nullptr);
    ~CAIBox() override;

    static constexpr int kJsonCommand = 362;
    static constexpr int kSearchCommand = 65;
    static constexpr int kOnvifSearchFlag = 0xfffe;
    static constexpr int kOnvifSearchSize = 137220;

    void requestJsonConfig(const QString &name, int messageCode, int replyLength);
    void saveJsonConfig(const QByteArray &text, int messageCode, const QString &name);
    void requestAIBoxSupport();

    // The connection state text of a device's "Status" value.
    static QString statusText(const QString &status);
    // "0x04030201" → "1.2.3.4".
    static QString hostIpText(const QString &hostIp);

    QTableWidget *sourceTable() const { return m_source; }
    QTableWidget *destTable() const { return m_dest; }
    QComboBox *protocolBox() const { return m_comboProtocol; }
    QPushButton *filterButton() const { return m_btnFilter; }
    int pendingCount() const { return int(m_pending.size()); }
    // Whether a record is one of the page's unanswered requests.
    bool isPending(const void *record) const { return m_pending.count(record) != 0; }
    // The records of the unanswered writes.
    std::vector<const NamedJsonRequest *> pendingWrites() const;

Q_SIGNALS:
    void returnToMainPanel();
    void sigIsAIBoxEnable(bool Enable);

public Q_SLOTS:
    void slotGetResult(long lDeviceID, int nChannel, int nConfigType, const char *config, int size, int result);
    void slotSetResult(long lDeviceID, int nChannel, int nConfigType, const char *config, int size, int result);
    void Filter();
    void Add();
    void Delete();
    void EditDevice();
    void SourceCellDoubleClick(int row, int column);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Pending
    {
        std::unique_ptr<NamedJsonRequest> record; // null for the ONVIF search
        QByteArray text;
        QByteArray reply;
        bool write = false;
    };

    Pending &retire(Pending &&pending);
    void addFromSourceRow(int row);
    bool isAddressFree(const QString &address, int port, int skipRow = -1) const;
    void applyScale();
    void endSearchWait();
    void handleJsonAnswer(const NamedJsonRequest &request, int result);
    void fillOnvifSearch(const char *record);
    QByteArray entryText(bool enable, const QString &ip, int port, int channel, const QString &protocol,
        const QString &userName, const QString &password, const QString &name, const QString &mac,
        const QString &serial) const;

    QTableWidget *m_source = nullptr;
    QTableWidget *m_dest = nullptr;
    QComboBox *m_comboProtocol = nullptr;
    QPushButton *m_btnFilter = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnEdit = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QPushButton *m_btnCancel = nullptr;
    int m_timerId = -1;
    // Wait-cursor levels this page pushed for its searches.
    int m_waitLevels = 0;
    std::map<const void *, Pending> m_pending;
    // Takes what is unanswered when the page goes.
    CLiveRequestBook *m_book = nullptr;
    // Answered requests: the answer's signal reaches other receivers (the
    // configuration window reads the same record after this page), so the
    // buffers go only once control is back in the event loop.
    std::deque<Pending> m_answered;
};
