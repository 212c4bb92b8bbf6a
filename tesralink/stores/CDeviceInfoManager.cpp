#include "CDeviceInfoManager.h"

#include "CDeviceStatusTable.h"
#include "CStoreConnection.h"
#include "DeviceInfoRecord.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"
#include "api/CWriteLogThread.h"
#include "api/DevicePassword.h"
#include "api/TextHelpers.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cctype>
#include <climits>
#include <cstring>

namespace {

QMutex g_instanceMutex;
CDeviceInfoManager *g_instance = nullptr;

const qint64 kCursorEnd = LLONG_MAX;

const char *const kCreateDevices
    = "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,GroupID INTEGER NOT NULL,Name VARCHAR(64) NOT "
      "NULL,Address VARCHAR(32),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC VARCHAR(32),UserName VARCHAR(64) NOT "
      "NULL,Password VARCHAR(256),AnalogChan INTEGER,DigitalChan INTEGER,AlarmChan INTEGER,DeviceType "
      "INTEGER,LoginType INTEGER NOT NULL,Vendor INTEGER,AlarmInputChan INTEGER)";
const char *const kCreateGroups
    = "CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)";

const char *const kInsertDevice
    = "INSERT INTO Devices (GroupID, Name, Address, Port,CloudID,MAC,UserName,Password,AnalogChan, "
      "DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
const char *const kUpdateDevice
    = "UPDATE Devices SET GroupID=?,Name=?,Address=?,Port=?,CloudID=?,MAC=?,UserName=?,Password=?, AnalogChan=?, "
      "DigitalChan=?,AlarmChan=?, DeviceType=?,LoginType=?,Vendor=?,AlarmInputChan=? WHERE ID=?";

// The columns of Devices in table order: the only ones a backup line may name.
const char *const kDeviceColumns[] = { "ID", "GroupID", "Name", "Address", "Port", "CloudID", "MAC", "UserName",
    "Password", "AnalogChan", "DigitalChan", "AlarmChan", "DeviceType", "LoginType", "Vendor", "AlarmInputChan" };

void WriteLog(const QString &text)
{
    CWriteLogThread::Instance()->WriteLog(text);
}

void FillDeviceFromRow(const QSqlQuery &q, Tesra_DeviceInfo *rec)
{
    rec->DeviceID = q.value(0).toInt();
    rec->GroupID = q.value(1).toInt();
    copyTextField(rec->Name, sizeof(rec->Name), q.value(2).toString());
    copyTextField(rec->Address, sizeof(rec->Address), q.value(3).toString());
    rec->Port = q.value(4).toInt();
    copyTextField(rec->CloudID, sizeof(rec->CloudID), q.value(5).toString());
    copyTextField(rec->MAC, sizeof(rec->MAC), q.value(6).toString());
    copyTextField(rec->UserName, sizeof(rec->UserName), q.value(7).toString());
    // A stored text that does not decipher leaves the field as it was.
    decryptDevicePassword(q.value(8).toString().toLatin1().constData(), rec->Password, sizeof(rec->Password), true);
    rec->AnalogChan = q.value(9).toInt();
    rec->DigitalChan = q.value(10).toInt();
    rec->AlarmChan = q.value(11).toInt();
    rec->DeviceType = q.value(12).toInt();
    rec->LoginType = q.value(13).toInt();
    rec->Vendor = q.value(14).toInt();
    rec->AlarmInputChan = q.value(15).toInt();
}

// ---- devices.backup lines

// A text value of a backup line: quoted with doubled quotes; line breaks,
// which would split the line, are written as char() terms.
QString TextLiteral(const QString &text)
{
    QString out;
    QString run;
    auto flush = [&](bool force) {
        if (run.isEmpty() && !force)
            return;
        if (!out.isEmpty())
            out += QLatin1String("||");
        out += QLatin1Char('\'') + QString(run).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        run.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            flush(false);
            if (!out.isEmpty())
                out += QLatin1String("||");
            out += QStringLiteral("char(%1)").arg(c.unicode());
        } else {
            run += c;
        }
    }
    flush(out.isEmpty());
    return out;
}

QString ValueLiteral(const QVariant &value, const QMetaType &type)
{
    if (value.isNull())
        return QStringLiteral("null");
    if (type.id() == QMetaType::QByteArray)
        return QStringLiteral("E'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    if (type.id() == QMetaType::QString)
        return TextLiteral(value.toString());
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    const QString text = value.toString();
    // SQLite keeps whatever a column is given: a non-number goes as text.
    return integer.match(text).hasMatch() ? text : TextLiteral(text);
}

// Reads one line the export writes:
//   insert into Devices(<columns>) values(<values>);
// Values are integers, null, E'<lower-case hex>' or texts ('..' joined by ||
// with char(n) terms). Anything else refuses the line.
class CBackupLineParser
{
public:
    explicit CBackupLineParser(const QString &line)
        : m_s(line)
    { }

    bool Parse(QStringList *columns, QVariantList *values)
    {
        if (!Word("insert") || !Word("into"))
            return false;
        SkipSpace();
        const QString table = Identifier();
        if (table != QLatin1String("Devices") || !Char('('))
            return false;
        do {
            SkipSpace();
            const QString column = Identifier();
            if (!IsDeviceColumn(column) || columns->contains(column))
                return false;
            columns->append(column);
        } while (Char(','));
        if (!Char(')') || !Word("values") || !Char('('))
            return false;
        do {
            QVariant v;
            if (!Value(&v))
                return false;
            values->append(v);
        } while (Char(','));
        if (!Char(')') || !Char(';'))
            return false;
        SkipSpace();
        return m_pos == m_s.size() && values->size() == columns->size();
    }

private:
    static bool IsDeviceColumn(const QString &name)
    {
        for (const char *c : kDeviceColumns) {
            if (name == QLatin1String(c))
                return true;
        }
        return false;
    }
    void SkipSpace()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    bool Char(char c)
    {
        SkipSpace();
        if (m_pos < m_s.size() && m_s.at(m_pos) == QLatin1Char(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    QString Identifier()
    {
        const int start = m_pos;
        while (m_pos < m_s.size() && (m_s.at(m_pos).isLetterOrNumber() || m_s.at(m_pos) == QLatin1Char('_'))
            && m_s.at(m_pos).unicode() < 0x80)
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }
    bool Word(const char *word)
    {
        SkipSpace();
        const int start = m_pos;
        const QString id = Identifier();
        if (id.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
        m_pos = start;
        return false;
    }
    bool Quoted(QString *out)
    {
        if (m_pos >= m_s.size() || m_s.at(m_pos) != QLatin1Char('\''))
            return false;
        ++m_pos;
        while (m_pos < m_s.size()) {
            const QChar c = m_s.at(m_pos++);
            if (c != QLatin1Char('\'')) {
                *out += c;
                continue;
            }
            if (m_pos < m_s.size() && m_s.at(m_pos) == QLatin1Char('\'')) {
                *out += c;
                ++m_pos;
                continue;
            }
            return true;
        }
        return false;
    }
    bool TextTerm(QString *out)
    {
        SkipSpace();
        if (m_pos < m_s.size() && m_s.at(m_pos) == QLatin1Char('\''))
            return Quoted(out);
        if (!Word("char") || !Char('('))
            return false;
        SkipSpace();
        const int start = m_pos;
        while (m_pos < m_s.size() && m_s.at(m_pos).isDigit() && m_s.at(m_pos).unicode() < 0x80)
            ++m_pos;
        bool ok = false;
        const int code = m_s.mid(start, m_pos - start).toInt(&ok);
        if (!ok || code < 1 || code > 0xFFFF || !Char(')'))
            return false;
        *out += QChar(static_cast<ushort>(code));
        return true;
    }
    bool Value(QVariant *v)
    {
        SkipSpace();
        if (m_pos >= m_s.size())
            return false;
        const QChar c = m_s.at(m_pos);
        if (c == QLatin1Char('E') && m_pos + 1 < m_s.size() && m_s.at(m_pos + 1) == QLatin1Char('\'')) {
            ++m_pos;
            QString hex;
            if (!Quoted(&hex) || hex.isEmpty())
                return false;
            static const QRegularExpression lowerHex(QStringLiteral("^(?:[0-9a-f]{2})+$"));
            if (!lowerHex.match(hex).hasMatch())
                return false;
            *v = QByteArray::fromHex(hex.toLatin1());
            return true;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('c') || c == QLatin1Char('C')) {
            QString text = QLatin1String(""); // an empty text is no NULL
            for (;;) {
                if (!TextTerm(&text))
                    return false;
                SkipSpace();
                if (m_s.mid(m_pos, 2) != QLatin1String("||"))
                    break;
                m_pos += 2;
            }
            *v = text;
            return true;
        }
        if (Word("null")) {
            *v = QVariant();
            return true;
        }
        const int start = m_pos;
        if (m_s.at(m_pos) == QLatin1Char('-'))
            ++m_pos;
        while (m_pos < m_s.size() && m_s.at(m_pos).isDigit() && m_s.at(m_pos).unicode() < 0x80)
            ++m_pos;
        bool ok = false;
        const qlonglong n = m_s.mid(start, m_pos - start).toLongLong(&ok);
        if (!ok)
            return false;
        *v = n;
        return true;
    }

    QString m_s;
    int m_pos = 0;
};

} // namespace

// ---------------------------------------------------------------- frame

CDeviceInfoManager *CDeviceInfoManager::Instance()
{
    CDeviceInfoManager *store = nullptr;
    QByteArray openError;
    {
        QMutexLocker lock(&g_instanceMutex);
        if (!g_instance) {
            g_instance = new CDeviceInfoManager(CDataCenter::UserFolder(), CDataCenter::AccountKind());
            openError = g_instance->m_openError.toUtf8();
        }
        store = g_instance;
    }
    // Raised outside the lock: the host may call back into the library.
    if (!openError.isEmpty())
        CMessageCenter::Instance()->NotifyUser(7, 0, 0, 0, 0, 0, 0, reinterpret_cast<intptr_t>(openError.constData()));
    return store;
}

void CDeviceInfoManager::UnInstance()
{
    CDeviceInfoManager *old = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        old = g_instance;
        g_instance = nullptr;
    }
    delete old;
}

CDeviceInfoManager *CDeviceInfoManager::Peek()
{
    QMutexLocker lock(&g_instanceMutex);
    return g_instance;
}

CDeviceInfoManager::CDeviceInfoManager(const QString &folder, int accountKind)
    : m_folder(folder)
    , m_createdAccountKind(accountKind)
    , m_deviceCursor(kCursorEnd)
    , m_groupCursor(kCursorEnd)
{
    CreateTable();
}

CDeviceInfoManager::~CDeviceInfoManager()
{
    auto freeBlock = [](Tesra_DeviceInfo *rec) {
        const int32_t handle = __atomic_exchange_n(&rec->StatusBlock, 0, __ATOMIC_ACQ_REL);
        if (handle)
            CDeviceStatusTable::Free(handle);
    };
    {
        QMutexLocker lock(&m_deviceLock);
        for (auto &entry : m_devices)
            freeBlock(entry.second.get());
        for (auto &rec : m_oldDevices)
            freeBlock(rec.get());
        m_devices.clear();
        m_oldDevices.clear();
    }
    {
        QMutexLocker lock(&m_groupLock);
        m_groups.clear();
        m_oldGroups.clear();
    }
    m_connection.reset();
}

void CDeviceInfoManager::CreateTable()
{
    if (m_createdAccountKind == 1) {
        QMutexLocker lock(&m_groupLock);
        m_groups.clear();
        PutDefaultGroup();
        return;
    }
    // No user folder (nobody logged in): never fall back to a file at the root.
    const QString path = m_folder.isEmpty() ? QString() : QStringLiteral("%1/devices.db").arg(m_folder);
    qDebug() << "CDeviceInfoManager::CreateTable  TablePath:" << path;
    m_connection = std::make_unique<CStoreConnection>(QStringLiteral("devices"), path);
    QString error;
    if (!m_connection->Open(&error)) {
        m_openError = error;
        WriteLog(QStringLiteral("database devices open failed, last error = %1").arg(error));
        return;
    }
    createDeviceTables();
}

void CDeviceInfoManager::createDeviceTables()
{
    if (CDataCenter::AccountKind() != 0) {
        WriteLog(QStringLiteral("Create devices table failed, account type is not Account_Local"));
        return;
    }
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    // An existing table stays as it is; the statement's failure is expected.
    q.exec(QString::fromLatin1(kCreateDevices));
    q.exec(QString::fromLatin1(kCreateGroups));
}

QSqlDatabase CDeviceInfoManager::Db()
{
    return m_connection ? m_connection->Database() : QSqlDatabase();
}

bool CDeviceInfoManager::HasDatabase() const
{
    return m_connection && m_connection->IsOpen();
}

bool CDeviceInfoManager::IsCloud() const
{
    return CDataCenter::AccountKind() == 1;
}

void CDeviceInfoManager::PutDefaultGroup()
{
    auto group = std::make_unique<Tesra_DeviceGroupInfo>();
    std::memset(group.get(), 0, sizeof(*group));
    copyTextField(group->Name, sizeof(group->Name), QByteArray("Default Group"));
    m_groups[0] = std::move(group);
}

// ---------------------------------------------------------------- writes

bool CDeviceInfoManager::WriteDeviceRow(const Tesra_DeviceInfo &rec, bool insert, int *newId)
{
    if (!m_connection)
        return false;
    QByteArray hex;
    if (!blowfishEncryptHex(fieldBytes(rec.Password, sizeof(rec.Password)), &hex, true))
        return false;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    if (!q.prepare(QString::fromLatin1(insert ? kInsertDevice : kUpdateDevice)))
        return false;
    q.addBindValue(rec.GroupID);
    q.addBindValue(fieldText(rec.Name, sizeof(rec.Name)));
    q.addBindValue(fieldText(rec.Address, sizeof(rec.Address)));
    q.addBindValue(rec.Port);
    q.addBindValue(fieldText(rec.CloudID, sizeof(rec.CloudID)));
    q.addBindValue(fieldText(rec.MAC, sizeof(rec.MAC)));
    q.addBindValue(fieldText(rec.UserName, sizeof(rec.UserName)));
    q.addBindValue(QString::fromLatin1(hex));
    q.addBindValue(rec.AnalogChan);
    q.addBindValue(rec.DigitalChan);
    q.addBindValue(rec.AlarmChan);
    q.addBindValue(rec.DeviceType);
    q.addBindValue(rec.LoginType);
    q.addBindValue(rec.Vendor);
    q.addBindValue(rec.AlarmInputChan);
    if (!insert)
        q.addBindValue(rec.DeviceID);
    if (!q.exec())
        return false;
    if (insert && newId) {
        // The row just inserted on this connection, whatever its name shares.
        bool ok = false;
        *newId = q.lastInsertId().toInt(&ok);
        return ok && *newId > 0;
    }
    return true;
}

void CDeviceInfoManager::StoreCopy(const Tesra_DeviceInfo *record)
{
    auto copy = std::make_unique<Tesra_DeviceInfo>();
    initDeviceInfo(copy.get());
    std::memcpy(copy.get(), record, sizeof(Tesra_DeviceInfo));
    resetDeviceInfoRef(copy.get());
    // Always a block of its own: the caller's record may be a copy of another
    // device and carry that device's handle.
    copy->StatusBlock = CDeviceStatusTable::Create();

    QMutexLocker lock(&m_deviceLock);
    auto &slot = m_devices[copy->DeviceID];
    if (slot) {
        releaseDeviceInfo(slot.get());
        m_oldDevices.push_back(std::move(slot));
    }
    slot = std::move(copy);
}

bool CDeviceInfoManager::insertDevice(Tesra_DeviceInfo *record, bool matchCloudId)
{
    // The new row's id comes from the connection, so a second device of the
    // same name (or name and cloud id) cannot be mistaken for it.
    Q_UNUSED(matchCloudId)
    if (!record)
        return false;
    WriteLog(QStringLiteral("database insert device, type = %1").arg(CDataCenter::AccountKind()));
    if (IsCloud()) {
        QMutexLocker lock(&m_deviceLock);
        record->DeviceID = m_devices.empty() ? 1 : m_devices.rbegin()->first + 1;
        StoreCopy(record);
        return true;
    }
    int newId = 0;
    const bool ok = WriteDeviceRow(*record, true, &newId);
    WriteLog(QStringLiteral("account local: database insert device, result = %1").arg(ok ? 1 : 0));
    if (!ok)
        return false;
    record->DeviceID = newId;
    StoreCopy(record);
    return true;
}

bool CDeviceInfoManager::updateDevice(Tesra_DeviceInfo *record)
{
    if (!record)
        return false;
    Tesra_DeviceInfo row;
    {
        QMutexLocker lock(&m_deviceLock);
        auto it = m_devices.find(record->DeviceID);
        if (it == m_devices.end())
            return false;
        Tesra_DeviceInfo *stored = it->second.get();
        record->RefCount = stored->RefCount;
        // The record's life fields stay the store's: the status block belongs
        // to the stored record, whatever handle the caller's copy carries.
        const int32_t block = stored->StatusBlock;
        const int32_t refs = stored->RefCount;
        const uint8_t released = stored->Released;
        std::memcpy(stored, record, sizeof(Tesra_DeviceInfo));
        stored->StatusBlock = block;
        stored->RefCount = refs;
        stored->Released = released;
        row = *stored;
    }
    if (IsCloud())
        return true;
    return WriteDeviceRow(row, false, nullptr);
}

bool CDeviceInfoManager::deleteDevice(int id)
{
    {
        QMutexLocker lock(&m_deviceLock);
        auto it = m_devices.find(id);
        if (it != m_devices.end()) {
            releaseDeviceInfo(it->second.get());
            m_oldDevices.push_back(std::move(it->second));
            m_devices.erase(it);
        }
    }
    if (!IsCloud() && m_connection) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("DELETE From Devices WHERE ID=?"));
        q.addBindValue(id);
        q.exec();
    }
    return true;
}

bool CDeviceInfoManager::insertGroup(Tesra_DeviceGroupInfo *group)
{
    if (!group)
        return false;
    if (IsCloud()) {
        QMutexLocker lock(&m_groupLock);
        group->ID = m_groups.empty() ? 1 : m_groups.rbegin()->first + 1;
        auto copy = std::make_unique<Tesra_DeviceGroupInfo>(*group);
        m_groups[group->ID] = std::move(copy);
        return true;
    }
    if (!m_connection)
        return false;
    int id = 0;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("INSERT INTO Groups (Name)VALUES(?)"));
        q.addBindValue(fieldText(group->Name, sizeof(group->Name)));
        if (!q.exec())
            return false;
        bool ok = false;
        id = q.lastInsertId().toInt(&ok);
        if (!ok || id <= 0)
            return false;
    }
    group->ID = id;
    QMutexLocker lock(&m_groupLock);
    auto &slot = m_groups[id];
    if (slot)
        m_oldGroups.push_back(std::move(slot));
    slot = std::make_unique<Tesra_DeviceGroupInfo>(*group);
    return true;
}

bool CDeviceInfoManager::updateGroup(int id, const Tesra_DeviceGroupInfo *group)
{
    if (!group)
        return false;
    Tesra_DeviceGroupInfo copy;
    {
        QMutexLocker lock(&m_groupLock);
        auto it = m_groups.find(id);
        if (it == m_groups.end())
            return false;
        *it->second = *group;
        copy = *group;
    }
    if (IsCloud())
        return true;
    if (!m_connection)
        return false;
    QElapsedTimer timer;
    timer.start();
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("UPDATE Groups SET Name=? WHERE ID=?"));
    q.addBindValue(fieldText(copy.Name, sizeof(copy.Name)));
    q.addBindValue(id);
    const bool ok = q.exec();
    qDebug() << "updateGroup after" << timer.elapsed();
    return ok;
}

bool CDeviceInfoManager::deleteGroup(int id)
{
    {
        QMutexLocker lock(&m_groupLock);
        auto it = m_groups.find(id);
        if (it == m_groups.end())
            return false;
        m_oldGroups.push_back(std::move(it->second));
        m_groups.erase(it);
    }
    if (!IsCloud() && m_connection) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("DELETE From Groups WHERE ID=?"));
        q.addBindValue(id);
        q.exec();
    }
    return true;
}

// ---------------------------------------------------------------- reads

bool CDeviceInfoManager::readAllGroups()
{
    std::vector<std::unique_ptr<Tesra_DeviceGroupInfo>> rows;
    bool ok = false;
    if (m_connection) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        ok = q.exec(QStringLiteral("SELECT * FROM Groups"));
        while (ok && q.next()) {
            auto group = std::make_unique<Tesra_DeviceGroupInfo>();
            std::memset(group.get(), 0, sizeof(*group));
            group->ID = q.value(0).toInt();
            copyTextField(group->Name, sizeof(group->Name), q.value(1).toString());
            rows.push_back(std::move(group));
        }
    }
    if (!ok) {
        WriteLog(QStringLiteral("read all groups from db failed, select* from groups err"));
        return false;
    }
    QMutexLocker lock(&m_groupLock);
    for (auto &entry : m_groups)
        m_oldGroups.push_back(std::move(entry.second));
    m_groups.clear();
    PutDefaultGroup();
    for (auto &group : rows) {
        auto &slot = m_groups[group->ID];
        if (!slot)
            slot = std::move(group);
    }
    return true;
}

bool CDeviceInfoManager::readAllDevices()
{
    std::vector<std::unique_ptr<Tesra_DeviceInfo>> rows;
    bool ok = false;
    int size = -1;
    if (m_connection) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        ok = q.exec(QStringLiteral("SELECT * FROM Devices"));
        size = ok ? q.size() : -1;
        while (ok && q.next()) {
            auto rec = std::make_unique<Tesra_DeviceInfo>();
            initDeviceInfo(rec.get());
            std::memset(rec.get(), 0, sizeof(Tesra_DeviceInfo));
            FillDeviceFromRow(q, rec.get());
            rows.push_back(std::move(rec));
        }
    }
    if (!ok) {
        WriteLog(QStringLiteral("read all devices from db failed, select* from devices error"));
        return false;
    }
    {
        QMutexLocker lock(&m_deviceLock);
        for (auto &entry : m_devices)
            m_oldDevices.push_back(std::move(entry.second));
        m_devices.clear();
    }
    WriteLog(QStringLiteral("real all devices from db, query size = %1").arg(size));
    for (auto &rec : rows) {
        rec->StatusBlock = CDeviceStatusTable::Create();
        QMutexLocker lock(&m_deviceLock);
        auto &slot = m_devices[rec->DeviceID];
        if (slot) {
            CDeviceStatusTable::Free(rec->StatusBlock);
            continue;
        }
        slot = std::move(rec);
    }
    return true;
}

int CDeviceInfoManager::readDeviceById(int id, Tesra_DeviceInfo *record)
{
    if (!record)
        return -1;
    if (IsCloud() || !m_connection)
        return 0;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("SELECT * FROM Devices WHERE ID=?"));
    q.addBindValue(id);
    if (q.exec() && q.next()) {
        FillDeviceFromRow(q, record);
        record->DeviceID = id;
    }
    return 1;
}

int CDeviceInfoManager::readGroupById(int id, Tesra_DeviceGroupInfo *group)
{
    if (!group)
        return -1;
    if (IsCloud() || !m_connection)
        return 0;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("SELECT * FROM Groups WHERE ID=?"));
    q.addBindValue(id);
    if (q.exec() && q.next()) {
        group->ID = id;
        copyTextField(group->Name, sizeof(group->Name), q.value(1).toString());
    }
    return 1;
}

// ---------------------------------------------------------------- lookups

template <typename Match> Tesra_DeviceInfo *CDeviceInfoManager::FindDevice(Match match)
{
    QMutexLocker lock(&m_deviceLock);
    for (auto &entry : m_devices) {
        if (match(*entry.second))
            return entry.second.get();
    }
    return nullptr;
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceById(int id)
{
    QMutexLocker lock(&m_deviceLock);
    auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : it->second.get();
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceByName(const QString &name)
{
    return FindDevice([&](const Tesra_DeviceInfo &d) { return fieldText(d.Name, sizeof(d.Name)) == name; });
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceByNameAndId(const QString &name, int id)
{
    return FindDevice(
        [&](const Tesra_DeviceInfo &d) { return d.DeviceID == id && fieldText(d.Name, sizeof(d.Name)) == name; });
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceByAddressAndPort(const QString &address, int port)
{
    return FindDevice([&](const Tesra_DeviceInfo &d) {
        return d.Port == port && fieldText(d.Address, sizeof(d.Address)) == address;
    });
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceByAddress(const QString &address)
{
    return FindDevice([&](const Tesra_DeviceInfo &d) { return fieldText(d.Address, sizeof(d.Address)) == address; });
}

bool CDeviceInfoManager::splitIdText(const QString &idText, QByteArray *cloudId, QByteArray *mac)
{
    const QByteArray bytes = idText.toUtf8();
    if (bytes.size() >= 39)
        return false;
    const int underscore = bytes.indexOf('_');
    if (underscore <= 0)
        return false;
    QByteArray first = bytes.left(underscore);
    // The second part is the next word after the underscore.
    QByteArray rest = bytes.mid(underscore + 1);
    int start = 0;
    while (start < rest.size() && std::isspace(static_cast<unsigned char>(rest.at(start))))
        ++start;
    int end = start;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest.at(end))))
        ++end;
    QByteArray second = rest.mid(start, end - start);
    // Each part fills a 32-byte buffer with its terminator: longer ones do not split.
    if (second.isEmpty() || first.size() > 31 || second.size() > 31)
        return false;
    if (cloudId)
        *cloudId = first;
    if (mac)
        *mac = second;
    return true;
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceByCloudIdAndMac(const QString &idText)
{
    QByteArray cloudId, mac;
    if (!splitIdText(idText, &cloudId, &mac))
        return nullptr;
    return FindDevice([&](const Tesra_DeviceInfo &d) {
        return fieldBytes(d.CloudID, sizeof(d.CloudID)) == cloudId && fieldBytes(d.MAC, sizeof(d.MAC)) == mac;
    });
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceByCloudID(const QString &cloudId)
{
    const QByteArray wanted = cloudId.toUtf8();
    return FindDevice([&](const Tesra_DeviceInfo &d) { return fieldBytes(d.CloudID, sizeof(d.CloudID)) == wanted; });
}

Tesra_DeviceInfo *CDeviceInfoManager::getZelkDeviceByLoginHandle(int handle)
{
    return FindDevice([&](const Tesra_DeviceInfo &d) {
        return d.LoginHandle == handle && (d.Vendor == 0 || d.Vendor == 8 || d.Vendor == 9 || d.Vendor == 10);
    });
}

Tesra_DeviceInfo *CDeviceInfoManager::getVendor7DeviceByLoginHandle(int handle)
{
    return FindDevice([&](const Tesra_DeviceInfo &d) { return d.LoginHandle == handle && d.Vendor == 7; });
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceByLoginHandle(int handle)
{
    return FindDevice([&](const Tesra_DeviceInfo &d) { return d.LoginHandle == handle; });
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceByUpgradeHandle(int handle)
{
    return FindDevice([&](const Tesra_DeviceInfo &d) { return d.UpgradeHandle == handle; });
}

Tesra_DeviceInfo *CDeviceInfoManager::getDeviceAt(int position)
{
    QMutexLocker lock(&m_deviceLock);
    if (position < 0 || static_cast<size_t>(position) >= m_devices.size())
        return nullptr;
    auto it = m_devices.begin();
    std::advance(it, position);
    return it->second.get();
}

int CDeviceInfoManager::indexOfDevice(int id)
{
    QMutexLocker lock(&m_deviceLock);
    auto it = m_devices.find(id);
    return it == m_devices.end() ? -1 : static_cast<int>(std::distance(m_devices.begin(), it));
}

int CDeviceInfoManager::deviceCount()
{
    QMutexLocker lock(&m_deviceLock);
    return static_cast<int>(m_devices.size());
}

bool CDeviceInfoManager::copyDevice(int id, Tesra_DeviceInfo *out)
{
    if (!out)
        return false;
    QMutexLocker lock(&m_deviceLock);
    auto it = m_devices.find(id);
    if (it == m_devices.end())
        return false;
    std::memcpy(out, it->second.get(), sizeof(Tesra_DeviceInfo));
    return true;
}

Tesra_DeviceInfo *CDeviceInfoManager::getFirstDevice()
{
    WriteLog(QStringLiteral("Get first device info, device count = %1").arg(deviceCount()));
    QMutexLocker lock(&m_deviceLock);
    if (m_devices.empty()) {
        m_deviceCursor = kCursorEnd;
        return nullptr;
    }
    m_deviceCursor = m_devices.begin()->first;
    return m_devices.begin()->second.get();
}

Tesra_DeviceInfo *CDeviceInfoManager::getNextDevice()
{
    QMutexLocker lock(&m_deviceLock);
    if (m_deviceCursor == kCursorEnd)
        return nullptr;
    auto it = m_devices.upper_bound(static_cast<int>(m_deviceCursor));
    if (it == m_devices.end()) {
        m_deviceCursor = kCursorEnd;
        return nullptr;
    }
    m_deviceCursor = it->first;
    return it->second.get();
}

Tesra_DeviceGroupInfo *CDeviceInfoManager::getGroupById(int id)
{
    QMutexLocker lock(&m_groupLock);
    auto it = m_groups.find(id);
    return it == m_groups.end() ? nullptr : it->second.get();
}

Tesra_DeviceGroupInfo *CDeviceInfoManager::getGroupByName(const QString &name)
{
    QMutexLocker lock(&m_groupLock);
    Tesra_DeviceGroupInfo *found = nullptr;
    for (auto &entry : m_groups) {
        if (fieldText(entry.second->Name, sizeof(entry.second->Name)) == name)
            found = entry.second.get();
    }
    return found;
}

Tesra_DeviceGroupInfo *CDeviceInfoManager::getFirstGroup()
{
    QMutexLocker lock(&m_groupLock);
    if (m_groups.empty()) {
        m_groupCursor = kCursorEnd;
        return nullptr;
    }
    m_groupCursor = m_groups.begin()->first;
    return m_groups.begin()->second.get();
}

Tesra_DeviceGroupInfo *CDeviceInfoManager::getNextGroup()
{
    QMutexLocker lock(&m_groupLock);
    if (m_groupCursor == kCursorEnd)
        return nullptr;
    auto it = m_groups.upper_bound(static_cast<int>(m_groupCursor));
    if (it == m_groups.end()) {
        m_groupCursor = kCursorEnd;
        return nullptr;
    }
    m_groupCursor = it->first;
    return it->second.get();
}

int CDeviceInfoManager::groupCount()
{
    QMutexLocker lock(&m_groupLock);
    return static_cast<int>(m_groups.size());
}

// ---------------------------------------------------------------- backup

int CDeviceInfoManager::exportDevicesDB(const QString &folder)
{
    QStringList lines;
    if (HasDatabase()) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlDatabase db = Db();
        const QStringList tables = db.tables(QSql::Tables);
        for (const QString &table : tables) {
            if (!table.startsWith(QLatin1String("Devices")))
                continue;
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select * from %1")
                            .arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName))))
                continue;
            const QSqlRecord columns = q.record();
            while (q.next()) {
                QString head = QStringLiteral("insert into %1(").arg(table);
                QString values = QStringLiteral("values(");
                for (int i = 0; i < columns.count(); ++i) {
                    const QString close = i + 1 < columns.count() ? QStringLiteral(",") : QStringLiteral(")");
                    head += columns.fieldName(i) + close;
                    values += ValueLiteral(q.value(i), columns.field(i).metaType()) + close;
                }
                lines.append(QStringLiteral("%1 %2;").arg(head, values));
            }
        }
    }
    QFile file(folder + QStringLiteral("/devices.backup"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    for (const QString &line : lines) {
        file.write(line.toUtf8());
        file.write("\n");
    }
    file.close();
    return 0;
}

int CDeviceInfoManager::importDevicesDB(const QString &folder)
{
    QFile file(folder + QStringLiteral("/devices.backup"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return -1;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only the rows the export writes are run, and only with bound values.
        QStringList columns;
        QVariantList values;
        if (!CBackupLineParser(line).Parse(&columns, &values) || !m_connection)
            continue;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(Db());
        if (!q.prepare(QStringLiteral("INSERT INTO Devices (%1) VALUES (%2)")
                           .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            continue;
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
    }
    return 0;
}
