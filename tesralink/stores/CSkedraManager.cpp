/*
 * Keeps the recording slots and weekly recording times of the user's skedra.db, with a copy of
 * both in memory, and passes changes on to the schedule program. Callers queue slots and weeks;
 * run() writes them to the file one at a time and raises a value in the application's config.ini.
 * The schedule program's check pass sees that value, reloads the matching table and answers, and
 * run() writes on only once the value is back at 0. SQL runs under the connection's statement
 * lock, which no method holds together with the device, time or queue mutex.
 */
#include "CSkedraManager.h"

#include "CStoreConnection.h"
#include "CStoreHolder.h"
#include "CStoreSession.h"
#include "platform/CIniFile.h"
#include "util/CLibSettings.h"
#include "util/CMyThread.h"
#include "util/CWriteLogThread.h"
#include "util/DevicePassword.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>
#include <vector>

namespace {

using Holder = CStoreHolder<CSkedraManager>;

// slotFromRow reads "SELECT *" by column position, so the order of these columns is part of the
// contract: adding or moving one means changing the indexes there.
const char *const kCreateDevices
    = "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,DeviceID  INTEGER NOT NULL,Name VARCHAR(64) NOT "
      "NULL,Address VARCHAR(64),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC VARCHAR(32),UserName VARCHAR(64) NOT "
      "NULL,Password VARCHAR(64),RecordChannel INTEGER NOT NULL,ChannelName VARCHAR(64),StreamType INTEGER,DeviceType "
      "INTEGER,LoginType INTEGER NOT NULL,VendorType INTEGER,RecordLen INTEGER,AlarmRecordLen INTEGER)";

// One row is one weekday of one channel, with room for six periods. dayFromRow relies on this
// order: PeriodNum at column 4, then three columns for each period.
const char *const kCreateTime
    = "CREATE TABLE Time (ID INTEGER PRIMARY KEY AUTOINCREMENT,DeviceID  INTEGER NOT NULL,Channel  INTEGER NOT "
      "NULL,WeekDay INTEGER NOT NULL,PeriodNum INTEGER NOT NULL,RecordType_0 INTEGER NOT NULL,StartTime_0 INTEGER NOT "
      "NULL,EndTime_0 INTEGER NOT NULL,RecordType_1 INTEGER NOT NULL,StartTime_1 INTEGER NOT NULL,EndTime_1 INTEGER "
      "NOT NULL,RecordType_2 INTEGER NOT NULL,StartTime_2 INTEGER NOT NULL,EndTime_2 INTEGER NOT NULL,RecordType_3 "
      "INTEGER NOT NULL,StartTime_3 INTEGER NOT NULL,EndTime_3 INTEGER NOT NULL,RecordType_4 INTEGER NOT "
      "NULL,StartTime_4 INTEGER NOT NULL,EndTime_4 INTEGER NOT NULL,RecordType_5 INTEGER NOT NULL,StartTime_5 INTEGER "
      "NOT NULL,EndTime_5 INTEGER NOT NULL)";

// The insert and the update use the same placeholder names, so BindSlotFields can fill either of
// them; only the update also has :id.
const char *const kInsertSlot
    = "INSERT INTO Devices (DeviceID,Name, Address, Port,CloudID,MAC,UserName,Password,RecordChannel, "
      "ChannelName,StreamType,DeviceType,LoginType,VendorType,RecordLen,AlarmRecordLen) "
      "VALUES(:dev,:name,:addr,:port,:cloud,:mac,:user,:pass,:ch,:chname,:stream,:devtype,:login,:vendor,:len,"
      ":alarmlen)";
const char *const kUpdateSlot
    = "UPDATE Devices SET Name=:name,Address=:addr,Port=:port,CloudID=:cloud,MAC=:mac,UserName=:user,Password="
      ":pass, ChannelName=:chname, StreamType=:stream,DeviceType=:devtype,LoginType=:login, "
      "VendorType=:vendor,RecordLen=:len,AlarmRecordLen=:alarmlen,DeviceID=:dev, RecordChannel=:ch WHERE ID=:id";

// Several statements log this same text, the slot update among them, so the log line alone does
// not tell which one failed.
const char *const kSlotSelectFailed = "database insert device failed, select* from devices";

void WriteLog(const QString &text)
{
    CWriteLogThread::Instance()->WriteLog(text);
}

// The schedule program answers through the application's config.ini, which
// nothing signals: while it has not taken a change, look again this often.
const unsigned long kHandshakePollMs = 200;

// The enciphered form of the slot's password as it is stored.
QString StoredPassword(const Tesra_SkedraDeviceInfo &slot)
{
    // Returns an empty string when enciphering fails. The load checks for that and leaves the
    // row's old password in place.
    const QByteArray plain = fieldBytes(slot.Password, sizeof(slot.Password));
    char hex[256] = {};
    if (!encryptDevicePassword(plain.constData(), hex, sizeof(hex), true))
        return QString();
    return QString::fromLatin1(hex);
}

// The password is a separate argument because slot.Password holds the plain text, while the column
// takes the enciphered form made by StoredPassword.
void BindSlotFields(QSqlQuery &q, const Tesra_SkedraDeviceInfo &slot, const QString &password)
{
    q.bindValue(QStringLiteral(":dev"), slot.DeviceID);
    q.bindValue(QStringLiteral(":name"), fieldText(slot.Name, sizeof(slot.Name)));
    q.bindValue(QStringLiteral(":addr"), fieldText(slot.Address, sizeof(slot.Address)));
    q.bindValue(QStringLiteral(":port"), slot.Port);
    q.bindValue(QStringLiteral(":cloud"), fieldText(slot.CloudID, sizeof(slot.CloudID)));
    q.bindValue(QStringLiteral(":mac"), fieldText(slot.MAC, sizeof(slot.MAC)));
    q.bindValue(QStringLiteral(":user"), fieldText(slot.UserName, sizeof(slot.UserName)));
    q.bindValue(QStringLiteral(":pass"), password);
    q.bindValue(QStringLiteral(":ch"), slot.RecordChannel);
    q.bindValue(QStringLiteral(":chname"), fieldText(slot.ChannelName, sizeof(slot.ChannelName)));
    q.bindValue(QStringLiteral(":stream"), slot.StreamType);
    q.bindValue(QStringLiteral(":devtype"), slot.DeviceType);
    q.bindValue(QStringLiteral(":login"), slot.LoginType);
    q.bindValue(QStringLiteral(":vendor"), slot.VendorType);
    q.bindValue(QStringLiteral(":len"), slot.RecordLen);
    q.bindValue(QStringLiteral(":alarmlen"), slot.AlarmRecordLen);
}

} // namespace

std::shared_ptr<CSkedraManager> CSkedraManager::Instance()
{
    return Holder::Instance([](std::shared_ptr<CStoreSession> session) { return new CSkedraManager(session); });
}

void CSkedraManager::UnInstance()
{
    Holder::UnInstance();
}

std::shared_ptr<CSkedraManager> CSkedraManager::Peek()
{
    return Holder::Peek();
}

CSkedraManager::CSkedraManager(std::shared_ptr<CStoreSession> session)
    : m_session(std::move(session))
    , m_checkThread(std::make_unique<CMyThread>())
{
    // The callback is set once here; each startCheck() then runs checkEntry with this object.
    m_checkThread->SetCallback(&CSkedraManager::checkEntry, this);
    m_connection = CStoreConnection::InFolder(QStringLiteral("skedra"), m_session->UserFolder(), "skedra.db");
    // When the file does not open, the object still exists but no tables are made; the reason
    // stays in m_openError.
    if (!m_connection->Open(&m_openError)) {
        WriteLog(QStringLiteral("database skedra open failed, last error = %1").arg(m_openError));
        return;
    }
    createTable(0);
    createTable(1);
}

// The order matters: both threads use the connection and the maps, so they must have ended before
// either is torn down. waitCheck() gives up after a second, hence the wait without a limit after
// it.
CSkedraManager::~CSkedraManager()
{
    stopThread();
    waitCheck();
    m_checkThread->wait();
    {
        QMutexLocker lock(&m_deviceMutex);
        m_devices.clear();
    }
    {
        QMutexLocker lock(&m_timeMutex);
        m_times.clear();
    }
    m_connection.reset();
}

QSqlDatabase CSkedraManager::db()
{
    return m_connection->Database();
}

// Device 7, channel 2 gives "7:2". The separator keeps pairs apart that would otherwise run
// together, such as 1 and 12 against 11 and 2.
QString CSkedraManager::timeKey(int deviceId, int channel)
{
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

// Type 0 makes the Devices table and type 1 the Time table; for another account kind than 0
// neither is made.
void CSkedraManager::createTable(int type)
{
    if (m_session->AccountKind() != 0) {
        WriteLog(QStringLiteral("Create skedra table failed, account type is not Account_Local"));
        return;
    }
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    // Fails on an existing file, whose table is there already.
    if (type == 0)
        q.exec(QString::fromLatin1(kCreateDevices));
    else if (type == 1)
        q.exec(QString::fromLatin1(kCreateTime));
}

// ---------------------------------------------------------------- slots

bool CSkedraManager::slotFromRow(const QSqlQuery &q, Tesra_SkedraDeviceInfo *s)
{
    // Zeroing first leaves no old bytes in the fixed-size text fields or in any field that is not
    // set below.
    std::memset(s, 0, sizeof(*s));
    s->ID = q.value(0).toInt();
    s->DeviceID = q.value(1).toInt();
    copyTextField(s->Name, sizeof(s->Name), q.value(2).toString());
    copyTextField(s->Address, sizeof(s->Address), q.value(3).toString());
    s->Port = q.value(4).toInt();
    copyTextField(s->CloudID, sizeof(s->CloudID), q.value(5).toString());
    copyTextField(s->MAC, sizeof(s->MAC), q.value(6).toString());
    copyTextField(s->UserName, sizeof(s->UserName), q.value(7).toString());
    // A value that does not decipher (or fails its authentication) is no password.
    const QByteArray stored = q.value(8).toString().toLatin1();
    const bool read = decryptDevicePassword(stored.constData(), s->Password, sizeof(s->Password), true);
    s->RecordChannel = q.value(9).toInt();
    copyTextField(s->ChannelName, sizeof(s->ChannelName), q.value(10).toString());
    s->StreamType = q.value(11).toInt();
    s->DeviceType = q.value(12).toInt();
    s->LoginType = q.value(13).toInt();
    s->VendorType = q.value(14).toInt();
    s->RecordLen = q.value(15).toInt();
    s->AlarmRecordLen = q.value(16).toInt();
    // True asks the caller to write the password again: it could be read, but is stored in the
    // older form. An unreadable one gives false, so its row is not touched.
    return read && !isCurrentSecretForm(stored);
}

// Writes the slot as a new row or, when its ID is already in the table, as an update of that row.
// Returns 0 for a null slot or a failed lookup; a later write failure goes to the log and the
// result is still 1.
int CSkedraManager::addSkedraDevice(Tesra_SkedraDeviceInfo *slot)
{
    if (!slot)
        return 0;
    const QString password = StoredPassword(*slot);
    bool exists = false;
    {
        // The block ends the lookup query and gives the statement lock back before the write below
        // takes it again.
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT * FROM Devices where ID=?"));
        q.addBindValue(slot->ID);
        if (!q.exec()) {
            WriteLog(QString::fromLatin1(kSlotSelectFailed));
            qCDebug(lcStores) << q.lastError().text();
            return 0;
        }
        exists = q.next();
    }
    if (exists) {
        // The two branches differ only in the debug text; a slot cleared by
        // removeSkedraDeviceById, with device and channel -1, takes the first one.
        if (slot->DeviceID < 1 || slot->RecordChannel < 0)
            qCDebug(lcStores) << "----->>>>> removeSkedra before" << slot->ID << "----->>>>> removeSkedra after"
                              << slot->ID;
        else
            qCDebug(lcStores) << "----->>>>> No do" << slot->ID;
        return updateSkedraDevice(slot);
    }
    int id = 0;
    const bool ok = writeSlotRow(*slot, password, true, &id);
    WriteLog(QStringLiteral("database insert device, result = %1").arg(ok ? 1 : 0));
    if (!ok)
        return 1;
    if (id <= 0) {
        WriteLog(QStringLiteral("database insert device failed, select* from devices, device name = %1 ,deviceid=%2 "
                                ",channel=%3")
                     .arg(fieldText(slot->Name, sizeof(slot->Name)))
                     .arg(slot->DeviceID)
                     .arg(slot->RecordChannel));
        return 1;
    }
    // The database chose the ID, so it goes back into the caller's slot. writeQueued tests it
    // afterwards, and keepSlot uses it as the map key.
    slot->ID = id;
    keepSlot(*slot, password);
    return 1;
}

// Memory is changed only after the file was written, so a failed statement leaves the former slot
// in m_devices.
int CSkedraManager::updateSkedraDevice(const Tesra_SkedraDeviceInfo *slot)
{
    if (!slot)
        return 1;
    const QString password = StoredPassword(*slot);
    if (!writeSlotRow(*slot, password, false, nullptr)) {
        WriteLog(QString::fromLatin1(kSlotSelectFailed));
        return 1;
    }
    keepSlot(*slot, password);
    return 1;
}

// True means that the statement ran, not that a row matched: an update for an unknown ID also
// succeeds.
bool CSkedraManager::writeSlotRow(const Tesra_SkedraDeviceInfo &slot, const QString &password, bool insert, int *newId)
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QString::fromLatin1(insert ? kInsertSlot : kUpdateSlot));
    BindSlotFields(q, slot, password);
    if (!insert)
        q.bindValue(QStringLiteral(":id"), slot.ID);
    if (!q.exec()) {
        qCDebug(lcStores) << q.lastError().text();
        return false;
    }
    // The new row's own id, also when another slot names the same channel.
    if (newId)
        *newId = q.lastInsertId().toInt();
    return true;
}

void CSkedraManager::keepSlot(const Tesra_SkedraDeviceInfo &slot, const QString &password)
{
    // The copy is made before the lock is taken, which keeps the time under m_deviceMutex short.
    auto copy = std::make_unique<Tesra_SkedraDeviceInfo>(slot);
    copyTextField(copy->Password, sizeof(copy->Password), password);
    QMutexLocker lock(&m_deviceMutex);
    m_devices[slot.ID] = std::move(copy);
}

int CSkedraManager::removeSkedraDevice(const Tesra_SkedraDeviceInfo *slot)
{
    if (!slot)
        return 1;
    {
        QMutexLocker lock(&m_deviceMutex);
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            const Tesra_SkedraDeviceInfo &s = *it->second;
            if (s.ID == slot->ID && s.DeviceID == slot->DeviceID && s.RecordChannel == slot->RecordChannel) {
                m_devices.erase(it);
                // The erase has made the iterator invalid, so the loop must end here.
                break;
            }
        }
    }
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE From Devices WHERE DeviceID=? AND RecordChannel=? "));
    q.addBindValue(slot->DeviceID);
    q.addBindValue(slot->RecordChannel);
    q.exec();
    return 1;
}

// Empties the device's slots instead of deleting them: each row keeps its ID but gets device and
// channel -1, and the weeks of its channel are removed. With device 7 in slot 3 on channel 2, row
// 3 stays as an empty slot and week "7:2" goes.
int CSkedraManager::removeSkedraDeviceById(int deviceId)
{
    struct Used
    {
        int id;
        int channel;
    };
    // The slots are noted first because addSkedraDevice takes m_deviceMutex itself and replaces
    // entries of the map being walked.
    std::vector<Used> used;
    {
        QMutexLocker lock(&m_deviceMutex);
        for (const auto &entry : m_devices) {
            if (entry.second->DeviceID == deviceId)
                used.push_back({ entry.first, entry.second->RecordChannel });
        }
    }
    for (const Used &u : used) {
        Tesra_SkedraDeviceInfo cleared;
        std::memset(&cleared, 0, sizeof(cleared));
        cleared.ID = u.id;
        cleared.DeviceID = -1;
        cleared.RecordChannel = -1;
        addSkedraDevice(&cleared);
        SkedraWeekInfo week;
        std::memset(&week, 0, sizeof(week));
        // The week is looked up by the real device ID, not by the -1 just written to the slot.
        week.DeviceID = deviceId;
        week.Channel = u.channel;
        removeSkedraTime(&week);
    }
    // Loads the table again so that memory shows what the file now holds, even if one of the
    // writes above failed.
    readAllDevices();
    return 1;
}

// Builds a new map from the file and swaps it in at the end, so readers of m_devices see either
// the old set or the new one. Client types other than 0 and 1 have no slots, and their map is
// emptied. The result is 1 on every path.
int CSkedraManager::readAllDevices()
{
    const int clientType = m_session->ClientType();
    const char *typeWord = clientType == 0 ? "TesraClientType_Vistrel" : "TesraClientType_Skedra";
    if (clientType != 0 && clientType != 1) {
        QMutexLocker lock(&m_deviceMutex);
        m_devices.clear();
        return 1;
    }
    qCDebug(lcStores) << "CSkedraManager::readAllDevices" << typeWord << "Begin";
    // Declared before the final lock, so after the swap the old slots are freed once m_deviceMutex
    // has been released.
    std::map<int, std::unique_ptr<Tesra_SkedraDeviceInfo>> rows;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT * FROM Devices"))) {
            WriteLog(QString::fromLatin1(kSlotSelectFailed));
            // The slots in memory are kept: the file could not be read.
            return 1;
        }
        int taken = 0;
        // Passwords of the older form, written again right after the load.
        std::vector<std::pair<int, QString>> oldForm;
        // At most kMaxSlots rows are taken; the limit is tested first, so no further row is
        // fetched once it is reached.
        while (taken < kMaxSlots && q.next()) {
            auto slot = std::make_unique<Tesra_SkedraDeviceInfo>();
            if (slotFromRow(q, slot.get()))
                oldForm.emplace_back(slot->ID, q.value(8).toString());
            if (clientType == 1)
                qCDebug(lcStores) << "CSkedraManager::readAllDevices" << typeWord
                                  << fieldText(slot->Address, sizeof(slot->Address)) << slot->DeviceID
                                  << slot->RecordChannel;
            rows[slot->ID] = std::move(slot);
            ++taken;
        }
        // Ends the select before the updates below write to the same table.
        q.finish();
        for (const auto &entry : oldForm) {
            // The entry must be in rows, because both were filled from the same row under its
            // unique ID.
            const QString password = StoredPassword(*rows[entry.first]);
            if (password.isEmpty())
                continue;
            QSqlQuery update(db());
            // The old password is part of the condition, so a row whose password was changed since
            // it was read is left alone.
            update.prepare(QStringLiteral("UPDATE Devices SET Password=? WHERE ID=? AND Password=?"));
            update.addBindValue(password);
            update.addBindValue(entry.first);
            update.addBindValue(entry.second);
            update.exec();
        }
    }
    QMutexLocker lock(&m_deviceMutex);
    m_devices.swap(rows);
    return 1;
}

// Copies the slots in use in ID order and returns how many. Slots with a device ID of 0 or less,
// such as the emptied ones, are passed over and do not count towards the limit.
int CSkedraManager::getAllDevices(Tesra_SkedraDeviceInfo *out, int count)
{
    if (!out)
        return 0;
    // A count of 0, a negative one or one above kMaxSlots is taken as kMaxSlots, so in those cases
    // the caller's array needs room for that many.
    const int limit = count > 0 && count < kMaxSlots ? count : kMaxSlots;
    QMutexLocker lock(&m_deviceMutex);
    int copied = 0;
    for (const auto &entry : m_devices) {
        if (copied >= limit)
            break;
        if (entry.second->DeviceID > 0)
            out[copied++] = *entry.second;
    }
    return copied;
}

// Tells whether any slot names the device. DatabaseMode asks the file, MemoryMode the slots last
// loaded or written; another mode gives 0.
int CSkedraManager::getDevice(int deviceId, int mode)
{
    if (mode == DatabaseMode) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT * FROM Devices WHERE DeviceID=?"));
        q.addBindValue(deviceId);
        if (!q.exec()) {
            WriteLog(QString::fromLatin1(kSlotSelectFailed));
            return 0;
        }
        return q.next() ? 1 : 0;
    }
    if (mode == MemoryMode) {
        QMutexLocker lock(&m_deviceMutex);
        for (const auto &entry : m_devices) {
            if (entry.second->DeviceID == deviceId)
                return 1;
        }
    }
    return 0;
}

// Returns the ID of the slot that records this channel. AUTOINCREMENT IDs start at 1, so 0 is free
// to mean that there is none or that the query failed.
int CSkedraManager::getDeviceChannel(int deviceId, int channel, int mode)
{
    if (mode == DatabaseMode) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT * FROM Devices WHERE DeviceID=? AND RecordChannel=?"));
        q.addBindValue(deviceId);
        q.addBindValue(channel);
        if (!q.exec()) {
            WriteLog(QString::fromLatin1(kSlotSelectFailed));
            return 0;
        }
        return q.next() ? q.value(0).toInt() : 0;
    }
    if (mode == MemoryMode) {
        QMutexLocker lock(&m_deviceMutex);
        for (const auto &entry : m_devices) {
            if (entry.second->DeviceID == deviceId && entry.second->RecordChannel == channel)
                return entry.first;
        }
    }
    return 0;
}

int CSkedraManager::getChannelStream(int deviceId, int channel)
{
    int stream = 0;
    QMutexLocker lock(&m_deviceMutex);
    for (const auto &entry : m_devices) {
        // There is no early exit, so when several slots name the channel, the one with the highest
        // ID decides.
        if (entry.second->DeviceID == deviceId && entry.second->RecordChannel == channel)
            stream = entry.second->StreamType;
    }
    // Any positive stream type becomes 1, so 2 gives 1; 0, a negative one or an unknown channel
    // gives 0.
    return stream > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- weeks

void CSkedraManager::dayFromRow(const QSqlQuery &q, SkedraDayInfo *day)
{
    day->PeriodNum = q.value(4).toInt();
    for (int n = 0; n < 6; ++n) {
        // Each period takes three columns from column 5 on: period 2 reads 11, 12 and 13.
        day->Period[n].RecordType = q.value(5 + 3 * n).toInt();
        day->Period[n].StartTime = q.value(6 + 3 * n).toInt();
        day->Period[n].EndTime = q.value(7 + 3 * n).toInt();
    }
}

// Writes one day, or all seven for -1, updating the row of a day that has one and inserting it
// otherwise. Only the file changes here; m_times follows at the next readAllTimes().
int CSkedraManager::addSkedraTime(const SkedraWeekInfo *week, int day)
{
    if (!week)
        return 1;
    if (day < -1 || day > 6)
        return 0;
    bool written = true;
    // -1 runs d from 0 to 6; a single day such as 3 runs it from 3 to 3.
    for (int d = day < 0 ? 0 : day; d < (day < 0 ? 7 : day + 1); ++d) {
        bool exists = false;
        {
            QMutexLocker sql(&m_connection->StatementLock());
            QSqlQuery q(db());
            q.prepare(QStringLiteral("SELECT* FROM Time WHERE DeviceID=? AND Channel=? AND WeekDay=?"));
            q.addBindValue(week->DeviceID);
            q.addBindValue(week->Channel);
            q.addBindValue(d);
            if (q.exec())
                exists = q.next();
            else
                qCDebug(lcStores) << q.lastError().text();
        }
        if (exists) {
            written = runTimeUpdate(*week, d);
            if (!written)
                WriteLog(QStringLiteral("database insert Time, result = 0"));
            continue;
        }
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral(
            "INSERT INTO Time (DeviceID,Channel,WeekDay, PeriodNum, "
            "RecordType_0,StartTime_0,EndTime_0,RecordType_1,StartTime_1,EndTime_1,RecordType_2,StartTime_2,EndTime_2,"
            "RecordType_3,StartTime_3,EndTime_3,RecordType_4,StartTime_4,EndTime_4,RecordType_5,StartTime_5,EndTime_5) "
            "VALUES(?,?,?,?, ?,?, ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // This day hides the int parameter of the same name inside the loop body; the return below
        // uses the parameter again.
        const SkedraDayInfo &day = week->Day[d];
        q.addBindValue(week->DeviceID);
        q.addBindValue(week->Channel);
        q.addBindValue(d);
        q.addBindValue(day.PeriodNum);
        // The values are bound by position, 4 + 6 * 3 = 22 of them, so this order must follow the
        // column list above.
        for (const Tesra_SkedraPeriod &p : day.Period) {
            q.addBindValue(p.RecordType);
            q.addBindValue(p.StartTime);
            q.addBindValue(p.EndTime);
        }
        const bool ok = q.exec();
        written = ok;
        WriteLog(QStringLiteral("database insert device, result = %1").arg(ok ? 1 : 0));
    }
    // For a single day the result is that day's own; for the whole week it is 1.
    return day < 0 || written ? 1 : 0;
}

bool CSkedraManager::runTimeUpdate(const SkedraWeekInfo &week, int d)
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral(
        "UPDATE Time SET PeriodNum=?, "
        "RecordType_0=?,StartTime_0=?,EndTime_0=?,RecordType_1=?,StartTime_1=?,EndTime_1=?,RecordType_2=?,StartTime_2="
        "?,EndTime_2=?,RecordType_3=?,StartTime_3=?,EndTime_3=?,RecordType_4=?,StartTime_4=?,EndTime_4=?,RecordType_5="
        "?,StartTime_5=?,EndTime_5=? WHERE DeviceID=? AND Channel=? AND WeekDay=?"));
    const SkedraDayInfo &day = week.Day[d];
    q.addBindValue(day.PeriodNum);
    for (const Tesra_SkedraPeriod &p : day.Period) {
        q.addBindValue(p.RecordType);
        q.addBindValue(p.StartTime);
        q.addBindValue(p.EndTime);
    }
    // The key values come last because their placeholders stand in the WHERE clause, after the 19
    // values being set.
    q.addBindValue(week.DeviceID);
    q.addBindValue(week.Channel);
    q.addBindValue(d);
    if (q.exec())
        return true;
    qCDebug(lcStores) << q.lastError().text();
    return false;
}

// Changes rows that are already there and creates none; addSkedraTime is the call for a day that
// may have no row yet.
int CSkedraManager::updateSkedraTime(const SkedraWeekInfo *week, int day)
{
    if (!week || day < -1 || day > 6)
        return 0;
    bool ok = true;
    if (day == -1) {
        for (int d = 0; d < 7; ++d)
            ok = runTimeUpdate(*week, d);
    } else {
        ok = runTimeUpdate(*week, day);
    }
    if (!ok)
        WriteLog(QStringLiteral("database insert Time, result = 0"));
    return 1;
}

// Removes all days of one channel. Only DeviceID and Channel are read, so the rest of the week may
// be zero, as removeSkedraDeviceById passes it.
int CSkedraManager::removeSkedraTime(const SkedraWeekInfo *week)
{
    if (!week)
        return 1;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("DELETE From Time WHERE DeviceID=? AND Channel=?"));
        q.addBindValue(week->DeviceID);
        q.addBindValue(week->Channel);
        if (!q.exec())
            return 1; // the rows are still there: so is the week in memory
    }
    // Gone from memory too, so the recording by it stops.
    QMutexLocker lock(&m_timeMutex);
    m_times.erase(timeKey(week->DeviceID, week->Channel));
    return 1;
}

// Groups the day rows into one week for each channel and swaps the result in. A failed query
// returns 0 and keeps the weeks in memory; an empty table also returns 0 but empties them.
int CSkedraManager::readAllTimes()
{
    std::map<QString, std::unique_ptr<SkedraWeekInfo>> weeks;
    int loaded = 0;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT * FROM Time")))
            return 0;
        while (q.next()) {
            const int deviceId = q.value(1).toInt();
            const int channel = q.value(2).toInt();
            const int weekDay = q.value(3).toInt();
            // The weekday is an index into the seven entries of Day, so a row outside 0 to 6 must
            // be dropped.
            if (weekDay < 0 || weekDay > 6)
                continue;
            auto &week = weeks[timeKey(deviceId, channel)];
            if (!week) {
                week = std::make_unique<SkedraWeekInfo>();
                // A day without a row stays zero. Its period types are then 0, and CheckSchedule
                // finds nothing to record on it.
                std::memset(week.get(), 0, sizeof(SkedraWeekInfo));
            }
            week->DeviceID = deviceId;
            week->Channel = channel;
            dayFromRow(q, &week->Day[weekDay]);
            ++loaded;
        }
    }
    // The file is the truth: weeks deleted from it leave memory as well.
    QMutexLocker lock(&m_timeMutex);
    m_times.swap(weeks);
    return loaded > 0 ? 1 : 0;
}

// Reads one channel's week from the file or from memory. DatabaseMode fills only the days that
// have a row and leaves the rest of *out as it was, so the caller has to prepare it; MemoryMode
// overwrites the whole structure.
int CSkedraManager::getSkedraTime(SkedraWeekInfo *out, int deviceId, int channel, int mode, int *foundDays)
{
    if (foundDays)
        *foundDays = 0;
    if (!out)
        return 0;
    if (mode == DatabaseMode) {
        int result = 0;
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        for (int d = 0; d < 7; ++d) {
            q.prepare(QStringLiteral("SELECT * FROM Time WHERE DeviceID=? AND Channel=? AND WeekDay=?"));
            q.addBindValue(deviceId);
            q.addBindValue(channel);
            q.addBindValue(d);
            if (!q.exec()) {
                result = 0;
                continue;
            }
            if (q.next()) {
                out->DeviceID = deviceId;
                out->Channel = channel;
                dayFromRow(q, &out->Day[d]);
                result = 1;
                // One bit for each day found: rows for days 1 and 3 give 2 + 8 = 10.
                if (foundDays)
                    *foundDays |= 1 << d;
            }
        }
        return result;
    }
    if (mode == MemoryMode) {
        QMutexLocker lock(&m_timeMutex);
        auto it = m_times.find(timeKey(deviceId, channel));
        if (it != m_times.end()) {
            *out = *it->second;
            // A week in memory is copied whole, days without a row included, so all seven bits are
            // set.
            if (foundDays)
                *foundDays = 0x7F;
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- handshake

int CSkedraManager::readSkedraType()
{
    // The value is read from the file on each call because the other program may have changed it
    // meanwhile.
    return CIniFile(CLibSettings::AppConfigPath()).Int(QStringLiteral("Skedra/SkedraType"), 0);
}

void CSkedraManager::writeSkedraType(int value)
{
    CIniFile(CLibSettings::AppConfigPath()).SetInt(QStringLiteral("Skedra/SkedraType"), value);
}

// One step of the handshake, seen from either side. The schedule program (type 1) reloads the
// slots on 1 or the times on 3 and answers 4, and its next pass turns 4 into 0. For example, 1
// becomes 4 after one pass and 0 after the second, and then the writer goes on.
void CSkedraManager::checkSkedraType()
{
    const int clientType = m_session->ClientType();
    const int value = readSkedraType();
    if (clientType == 1) {
        if (value == 1) {
            // The reload comes before the answer, so the writer is not let on while the old table
            // is still being read.
            readAllDevices();
            writeSkedraType(4);
        } else if (value == 3) {
            readAllTimes();
            writeSkedraType(4);
        } else if (value == 4) {
            writeSkedraType(0);
        }
    } else if (clientType == 0) {
        // The other side also clears 4, along with any value outside 0 to 3, so run() is not held
        // up by an answer that nobody takes back to 0.
        if (value < 0 || value > 3)
            writeSkedraType(0);
    }
}

void CSkedraManager::checkEntry(void *user)
{
    static_cast<CSkedraManager *>(user)->checkSkedraType();
}

void CSkedraManager::startCheck()
{
    // A pass still running finishes first; the check is short.
    m_checkThread->wait();
    m_checkThread->start(QThread::InheritPriority);
}

// Waits one second at most; false means that the pass is still running.
bool CSkedraManager::waitCheck()
{
    return m_checkThread->wait(1000);
}

void CSkedraManager::stopThread()
{
    {
        QMutexLocker lock(&m_queueMutex);
        // Set under the queue mutex, so the change cannot fall between the loop's test and its
        // wait, where the wake-up would be missed.
        m_stop = true;
        m_queued.wakeAll();
    }
    // A statement under way finishes within the database's busy time-out.
    wait();
}

// Only copies the slot into the queue, so the caller does not wait for the database; run() writes
// it later, in the order of arrival.
void CSkedraManager::queueDevice(const Tesra_SkedraDeviceInfo &slot)
{
    QMutexLocker lock(&m_queueMutex);
    m_deviceQueue.push_back(slot);
    m_queued.wakeAll();
}

void CSkedraManager::queueTime(const SkedraWeekInfo &week)
{
    QMutexLocker lock(&m_queueMutex);
    m_timeQueue.push_back(week);
    m_queued.wakeAll();
}

// Writes one queued entry, slots before weeks. The caller passes the queue lock held and gets it
// back held; in between it is released, so others can queue while the database works. False means
// that both queues were empty.
bool CSkedraManager::writeQueued(QMutexLocker<QMutex> &lock)
{
    if (!m_deviceQueue.empty()) {
        Tesra_SkedraDeviceInfo slot = m_deviceQueue.front();
        m_deviceQueue.pop_front();
        lock.unlock();
        addSkedraDevice(&slot);
        // Only the slot with ID kMaxSlots raises the signal. Those before it leave the value at 0,
        // so a full set is written without a pause and the schedule program reloads once, at its
        // end.
        if (slot.ID == kMaxSlots)
            writeSkedraType(1);
    } else if (!m_timeQueue.empty()) {
        SkedraWeekInfo week = m_timeQueue.front();
        m_timeQueue.pop_front();
        lock.unlock();
        addSkedraTime(&week);
        // Each week is signalled on its own, so the next entry waits until this one has been
        // taken.
        writeSkedraType(3);
    } else {
        return false;
    }
    lock.relock();
    return true;
}

// The writer thread's loop. It sleeps while both queues are empty, writes one entry whenever the
// handshake value is 0, and ends once m_stop is set, without emptying the queues first.
void CSkedraManager::run()
{
    QMutexLocker lock(&m_queueMutex);
    while (!m_stop) {
        if (m_deviceQueue.empty() && m_timeQueue.empty()) {
            m_queued.wait(&m_queueMutex);
            // Going back to the loop's head tests m_stop and the queues again, which also covers a
            // wake-up without new work.
            continue;
        }
        // The config file is read without the lock, so queueDevice and queueTime do not have to
        // wait for the disk.
        lock.unlock();
        const bool taken = readSkedraType() == 0;
        lock.relock();
        if (!taken) {
            // The wait has a limit because a change of the file wakes nobody. It also bounds a
            // stop whose wake-up came while the lock was released: the loop sees m_stop after 200
            // ms at the latest.
            m_queued.wait(&m_queueMutex, kHandshakePollMs);
            continue;
        }
        writeQueued(lock);
    }
}
