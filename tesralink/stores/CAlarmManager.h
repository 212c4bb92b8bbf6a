// The alarm settings store: the eleven alarm-type rows of every device channel
// in the table Alarm of "alarmSetting.db" in the user's folder. It keeps no
// copy of its own: readAllAlarms fills CAlarmSettings, whose holders are the
// in-memory table.
#pragma once

#include "TesraLink.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class CStoreConnection;
class CStoreSession;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;
class QSqlQuery;

class CAlarmManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CAlarmManager>;
    friend class CStoreHolder<CAlarmManager>;

public:
    static std::shared_ptr<CAlarmManager> Instance();
    static void UnInstance();

    // The 11 rows of the block's channel; false when any of them failed (the
    // others are written all the same).
    bool insertAlarm(const Tesra_AlarmSettingsInfo *settings);
    // Rewrites the 11 rows; true also for a channel without rows.
    bool updateAlarm(const Tesra_AlarmSettingsInfo *settings);
    // Always true.
    bool deleteAlarmsOfDevice(int deviceId);
    bool deleteAlarmsOfChannel(int deviceId, int channel);
    // Fills CAlarmSettings from the whole table; false when it could not be read.
    bool readAllAlarms();
    // Fills the types of one channel that have a row; always true.
    bool readAlarmsOfChannel(int deviceId, int channel, Tesra_AlarmSettingsInfo *settings);

private:
    explicit CAlarmManager(const QString &folder);
    ~CAlarmManager() override;

    QSqlDatabase db();
    bool writeRows(const Tesra_AlarmSettingsInfo *settings, bool insert);
    static void fillBlock(const QSqlQuery &row, Tesra_AlarmTypeSetting *block);

    QString m_openError;
    std::unique_ptr<CStoreConnection> m_connection;
};
