// The schedule store: the recording slots (up to 36 device channels with the
// connection data, stream and record lengths to use) and the recording week
// of each device channel, in "skedra.db" of the user's folder, with copies in
// memory for the workers that ask many times a minute (mode 1; mode 0 asks
// the database).
//
// Passwords are stored enciphered (device-password key, upper-case hex) and
// handed back in that form; the in-memory slots hold the same text.
//
// The two programs share the file: the reload handshake of the application's
// config.ini key Skedra/SkedraType (0 idle, 1 slots written, 3 weeks
// written, 4 reloaded) tells the schedule program to read the tables again.
#pragma once

#include "SkedraWeekInfo.h"
#include "TesraLink.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <list>
#include <map>
#include <memory>

class CMyThread;
class CStoreConnection;
class CStoreSession;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;
class QSqlQuery;

class CSkedraManager : public QThread
{
    Q_OBJECT
    friend class CSingletonHolder<CSkedraManager>;
    friend class CStoreHolder<CSkedraManager>;

public:
    enum Mode { DatabaseMode = 0, MemoryMode = 1 };
    static const int kMaxSlots = 36;

    static std::shared_ptr<CSkedraManager> Instance();
    static void UnInstance();
    static std::shared_ptr<CSkedraManager> Peek();

    // A slot whose ID names a row updates it; any other is inserted and gets
    // the new row's id. 0 when the lookup failed, else 1.
    int addSkedraDevice(Tesra_SkedraDeviceInfo *slot);
    int updateSkedraDevice(const Tesra_SkedraDeviceInfo *slot);
    int removeSkedraDevice(const Tesra_SkedraDeviceInfo *slot);
    // Clears every slot of the device (DeviceID and RecordChannel -1) and
    // deletes the weeks of its channels.
    int removeSkedraDeviceById(int deviceId);
    int readAllDevices();
    // Copies the slots in use (DeviceID above 0) in ID order: at most 36, and
    // at most count when count is above 0.
    int getAllDevices(Tesra_SkedraDeviceInfo *out, int count);
    int getDevice(int deviceId, int mode);
    // The slot's ID, or 0.
    int getDeviceChannel(int deviceId, int channel, int mode);
    int getChannelStream(int deviceId, int channel);

    // Writes the week's days (day -1: all seven; 0..6: that day only), each
    // as an update of its row or an insert. All seven: 1 always; one day: 1
    // when its row was written, 0 otherwise.
    int addSkedraTime(const SkedraWeekInfo *week, int day = -1);
    // day -1 updates all seven days; 0 for a day outside -1..6.
    int updateSkedraTime(const SkedraWeekInfo *week, int day);
    // Deletes the week of the device channel from the file and from memory.
    int removeSkedraTime(const SkedraWeekInfo *week);
    // Replaces the weeks in memory by those of the file; 1 when a row was read.
    int readAllTimes();
    // foundDays (database mode) gets bit d for each day d read from a row.
    int getSkedraTime(SkedraWeekInfo *out, int deviceId, int channel, int mode, int *foundDays = nullptr);
    void createTable(int type);

    // The reload handshake.
    static int readSkedraType();
    static void writeSkedraType(int value);
    void checkSkedraType();
    void startCheck();
    // Waits up to 1000 ms for a check under way; true when none runs.
    bool waitCheck();
    void stopThread();
    // Work for the writer loop (run()): slots first, then weeks, each once
    // the schedule program has taken the change before it.
    void queueDevice(const Tesra_SkedraDeviceInfo &slot);
    void queueTime(const SkedraWeekInfo &week);

protected:
    void run() override;

private:
    explicit CSkedraManager(std::shared_ptr<CStoreSession> session);
    ~CSkedraManager() override;

    QSqlDatabase db();
    // Writes one queued change; false when the queues are empty. The caller
    // holds m_queueMutex, which is left while the change is written.
    bool writeQueued(QMutexLocker<QMutex> &lock);
    static QString timeKey(int deviceId, int channel);
    // The slot of a row, its password deciphered; true when the password was
    // of the older stored form.
    static bool slotFromRow(const QSqlQuery &row, Tesra_SkedraDeviceInfo *slot);
    static void dayFromRow(const QSqlQuery &row, SkedraDayInfo *day);
    bool runTimeUpdate(const SkedraWeekInfo &week, int day);
    // Inserts (new id in *newId) or updates the slot's row.
    bool writeSlotRow(const Tesra_SkedraDeviceInfo &slot, const QString &password, bool insert, int *newId);
    // Keeps the slot in memory with its stored password.
    void keepSlot(const Tesra_SkedraDeviceInfo &slot, const QString &password);
    static void checkEntry(void *user);

    std::shared_ptr<CStoreSession> m_session;
    QString m_openError;
    std::unique_ptr<CStoreConnection> m_connection;
    QMutex m_queueMutex;
    QWaitCondition m_queued;
    std::list<Tesra_SkedraDeviceInfo> m_deviceQueue;
    std::list<SkedraWeekInfo> m_timeQueue;
    std::map<int, std::unique_ptr<Tesra_SkedraDeviceInfo>> m_devices;
    QMutex m_deviceMutex;
    std::map<QString, std::unique_ptr<SkedraWeekInfo>> m_times;
    QMutex m_timeMutex;
    std::unique_ptr<CMyThread> m_checkThread;
    bool m_stop = false; // guarded by m_queueMutex
};
