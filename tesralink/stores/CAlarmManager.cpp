/*
 * Keeps the alarm settings of device channels in a table with one row per alarm type, and moves
 * them between that table and the structures in memory. Inserts and updates share writeRows, which
 * binds the same named values into either statement inside one transaction. Reading goes through
 * fillBlock, which picks columns by position, so the order in the CREATE statement is part of the
 * contract. readAllAlarms collects the rows under the statement lock, releases it, and only then
 * takes the locks of CAlarmSettings to hand them over.
 */
#include "CAlarmManager.h"

#include "CAlarmSettings.h"
#include "CStoreConnection.h"
#include "CStoreHolder.h"
#include "CStoreSession.h"
#include "util/TextHelpers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace {

using Holder = CStoreHolder<CAlarmManager>;

// fillBlock reads "SELECT *" by position, so the column order here must stay: ID is 0, DevID 1,
// Channel 2, Type 3, Enable 4, and so on up to PTZParam at 19. A new column belongs at the end.
const char *const kCreateAlarm
    = "CREATE TABLE Alarm (ID INTEGER PRIMARY KEY AUTOINCREMENT,DevID INTEGER NOT NULL,Channel INTEGER NOT "
      "NULL,Type INTEGER NOT NULL,Enable INTEGER NOT NULL,Sound INTEGER NOT NULL,SoundFile VARCHAR(256) NOT "
      "NULL,MaxWnd INTEGER NOT NULL,WndAlarmTip INTEGER NOT NULL,CatchPicEnable INTEGER NOT NULL,CatchPicNum INTEGER "
      "NOT NULL,IgnoredSecond INTEGER NOT NULL,_nBeginTime INTEGER NOT NULL,_nEndTime INTEGER NOT NULL,RecordEnable "
      "INTEGER NOT NULL,RecordTime INTEGER NOT NULL,ShowVideo INTEGER NOT NULL,ShowTime INTEGER NOT NULL,PTZType "
      "INTEGER NOT NULL,PTZParam INTEGER NOT NULL)";

// The placeholder names are the same as in kUpdateAlarm, which lets writeRows bind one list of
// values for both statements. A field added to one has to be added to the other and to the
// bindings.
const char *const kInsertAlarm
    = "INSERT INTO Alarm (DevID, Channel, "
      "Type,Enable,Sound,SoundFile,MaxWnd,WndAlarmTip,CatchPicEnable,CatchPicNum,IgnoredSecond,_nBeginTime,_nEndTime,"
      "RecordEnable,RecordTime,ShowVideo,ShowTime,PTZType,PTZParam) "
      "VALUES(:dev,:ch,:type,:enable,:sound,:file,:maxwnd,:tip,:catch,:catchnum,:ignored,:begin,:end,:record,"
      ":recordtime,:show,:showtime,:ptztype,:ptzparam)";

const char *const kUpdateAlarm
    = "UPDATE Alarm SET "
      "Enable=:enable,Sound=:sound,SoundFile=:file,MaxWnd=:maxwnd,WndAlarmTip=:tip,CatchPicEnable=:catch,CatchPicNum="
      ":catchnum,IgnoredSecond=:ignored,_nBeginTime=:begin,_nEndTime=:end,RecordEnable=:record,RecordTime=:recordtime,"
      "ShowVideo=:show,ShowTime=:showtime,PTZType=:ptztype,PTZParam=:ptzparam WHERE DevID=:dev AND Channel=:ch AND "
      "Type=:type";

} // namespace

std::shared_ptr<CAlarmManager> CAlarmManager::Instance()
{
    return Holder::Instance(
        [](const std::shared_ptr<CStoreSession> &session) { return new CAlarmManager(session->UserFolder()); });
}

void CAlarmManager::UnInstance()
{
    Holder::UnInstance();
}

CAlarmManager::CAlarmManager(const QString &folder)
    : m_connection(CStoreConnection::InFolder(QStringLiteral("alarmSetting"), folder, "alarmSetting.db"))
{
    // The object exists even when the file does not open; the reason is kept in m_openError and
    // the later statements fail on their own.
    if (m_connection->Open(&m_openError))
        m_connection->ExecAll({ kCreateAlarm });
}

CAlarmManager::~CAlarmManager() = default;

QSqlDatabase CAlarmManager::db()
{
    return m_connection->Database();
}

bool CAlarmManager::writeRows(const Tesra_AlarmSettingsInfo *settings, bool insert)
{
    if (!settings)
        return false;
    bool ok = true;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlDatabase database = db();
    // The eleven rows change together or not at all: the caller keeps its
    // record in memory only when the file has all of it.
    if (!database.transaction())
        return false;
    QSqlQuery q(database);
    for (int i = 0; i < TESRA_ALARM_TYPE_COUNT; ++i) {
        const Tesra_AlarmTypeSetting &b = settings->Setting[i];
        // A type that cannot be prepared leaves ok false for good. The loop may go on, but nothing
        // it writes survives, because the transaction is rolled back at the end.
        if (!q.prepare(QString::fromLatin1(insert ? kInsertAlarm : kUpdateAlarm))) {
            ok = false;
            continue;
        }
        q.bindValue(QStringLiteral(":dev"), settings->DevID);
        q.bindValue(QStringLiteral(":ch"), settings->Channel);
        // The row's type is the position in the array, not the block's own Type field, so a block
        // with a wrong Type still lands in the right row.
        q.bindValue(QStringLiteral(":type"), i);
        // Flags are reduced to 0 or 1 on the way in: an Enable of 5 is stored as 1.
        q.bindValue(QStringLiteral(":enable"), b.Enable ? 1 : 0);
        q.bindValue(QStringLiteral(":sound"), b.Sound ? 1 : 0);
        q.bindValue(QStringLiteral(":file"), fieldText(b.SoundFile, sizeof(b.SoundFile)));
        q.bindValue(QStringLiteral(":maxwnd"), b.MaxWnd ? 1 : 0);
        q.bindValue(QStringLiteral(":tip"), b.WndAlarmTip ? 1 : 0);
        q.bindValue(QStringLiteral(":catch"), b.CatchPicEnable ? 1 : 0);
        q.bindValue(QStringLiteral(":catchnum"), b.CatchPicNum);
        q.bindValue(QStringLiteral(":ignored"), b.IgnoredSecond);
        q.bindValue(QStringLiteral(":begin"), b._nBeginTime);
        q.bindValue(QStringLiteral(":end"), b._nEndTime);
        q.bindValue(QStringLiteral(":record"), b.RecordEnable ? 1 : 0);
        q.bindValue(QStringLiteral(":recordtime"), b.RecordTime);
        q.bindValue(QStringLiteral(":show"), b.ShowVideo ? 1 : 0);
        q.bindValue(QStringLiteral(":showtime"), b.ShowTime);
        q.bindValue(QStringLiteral(":ptztype"), b.PTZType);
        q.bindValue(QStringLiteral(":ptzparam"), b.PTZParam);
        if (!q.exec()) {
            ok = false;
            break;
        }
    }
    // Releases the last statement before the transaction ends, so that it is not still active
    // during the commit or the rollback.
    q.finish();
    // A commit that fails takes the same way out as a failed row: rollback and false.
    if (ok && database.commit())
        return true;
    database.rollback();
    return false;
}

bool CAlarmManager::insertAlarm(const Tesra_AlarmSettingsInfo *settings)
{
    return writeRows(settings, true);
}

bool CAlarmManager::updateAlarm(const Tesra_AlarmSettingsInfo *settings)
{
    return writeRows(settings, false);
}

bool CAlarmManager::deleteAlarmsOfDevice(int deviceId)
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE From Alarm WHERE DevID=?"));
    q.addBindValue(deviceId);
    q.exec();
    return true;
}

// Reports whether the statement ran, so a channel that has no rows also gives true.
bool CAlarmManager::deleteAlarmsOfChannel(int deviceId, int channel)
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE From Alarm WHERE DevID=? AND Channel=?"));
    q.addBindValue(deviceId);
    q.addBindValue(channel);
    return q.exec();
}

// Expects the query to stand on a row of "SELECT * FROM Alarm". Type and Ext36 are not touched
// here; each caller sees to the Type itself.
void CAlarmManager::fillBlock(const QSqlQuery &row, Tesra_AlarmTypeSetting *b)
{
    b->Enable = row.value(4).toInt() != 0;
    b->Sound = row.value(5).toInt() != 0;
    // A longer stored text is cut to the field, never inside a character.
    copyTextField(b->SoundFile, sizeof(b->SoundFile), row.value(6).toString());
    b->MaxWnd = row.value(7).toInt() != 0;
    b->WndAlarmTip = row.value(8).toInt() != 0;
    b->CatchPicEnable = row.value(9).toInt() != 0;
    b->CatchPicNum = row.value(10).toInt();
    b->IgnoredSecond = row.value(11).toInt();
    b->_nBeginTime = row.value(12).toInt();
    b->_nEndTime = row.value(13).toInt();
    b->RecordEnable = row.value(14).toInt() != 0;
    b->RecordTime = row.value(15).toInt();
    b->ShowVideo = row.value(16).toInt() != 0;
    b->ShowTime = row.value(17).toInt();
    b->PTZType = row.value(18).toInt();
    b->PTZParam = row.value(19).toInt();
}

bool CAlarmManager::readAllAlarms()
{
    // Rows are read first and put into the settings afterwards: writers call
    // this store while they hold the settings' mutex, so the two locks are
    // never taken in the other order.
    struct Row
    {
        int deviceId;
        int channel;
        int type;
        Tesra_AlarmTypeSetting block;
    };
    std::vector<Row> rows;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT * FROM Alarm")))
            return false;
        while (q.next()) {
            // The empty braces zero the block. A row of an unknown type keeps that zero block,
            // which is never copied into a holder, but the row is still collected for its device
            // and channel.
            Row row { q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), {} };
            if (row.type >= 0 && row.type < TESRA_ALARM_TYPE_COUNT)
                fillBlock(q, &row.block);
            rows.push_back(row);
        }
    }
    const auto settings = CAlarmSettings::Instance();
    // Held over the whole loop because FindOrAdd requires it. Each holder's own mutex is taken
    // inside it, so the order is table first, then holder.
    QMutexLocker lock(&settings->Mutex());
    for (const Row &row : rows) {
        const auto holder = settings->FindOrAdd(row.deviceId, row.channel);
        // A row of an unknown type still makes its channel's holder.
        if (row.type < 0 || row.type >= TESRA_ALARM_TYPE_COUNT)
            continue;
        QMutexLocker fields(&holder->mutex);
        Tesra_AlarmTypeSetting &block = holder->info.Setting[row.type];
        // The block read from the row has 0 in both fields, since fillBlock leaves them out.
        // Without saving them, the assignment below would turn the Type of block 3 from 3 into 0.
        const int32_t type = block.Type;
        const int32_t extra = block.Ext36;
        block = row.block;
        block.Type = type;
        block.Ext36 = extra;
    }
    return true;
}

bool CAlarmManager::readAlarmsOfChannel(int deviceId, int channel, Tesra_AlarmSettingsInfo *settings)
{
    if (!settings)
        return true;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    // A type without a row is skipped and its block stays as the caller passed it, so the caller
    // should fill in defaults beforehand. DevID and Channel are set only once a row is found.
    for (int i = 0; i < TESRA_ALARM_TYPE_COUNT; ++i) {
        q.prepare(QStringLiteral("SELECT * FROM Alarm WHERE DevID=? AND Channel=? AND Type=?"));
        q.addBindValue(deviceId);
        q.addBindValue(channel);
        q.addBindValue(i);
        if (!q.exec() || !q.next())
            continue;
        settings->DevID = deviceId;
        settings->Channel = channel;
        settings->Setting[i].Type = i;
        fillBlock(q, &settings->Setting[i]);
    }
    return true;
}
