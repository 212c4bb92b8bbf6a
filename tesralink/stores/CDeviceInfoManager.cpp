/*
 * Keeps an account's devices and device groups in memory and, unless the session is a cloud one,
 * in a database file as well. A stored device record is replaced by a changed copy rather than
 * edited, so a pointer handed out earlier stays a consistent snapshot. Each record owns a status
 * block, whose references are counted apart from those pointers and may outlast the device.
 * Passwords are encrypted on the way into the file and decrypted on the way out. The statement
 * lock and m_deviceLock are taken one after the other, not nested. Backup lines are written by
 * ValueLiteral and read back by CBackupLineParser.
 */
#include "CDeviceInfoManager.h"

#include "CDeviceStatusTable.h"
#include "CGroupTable.h"
#include "CStoreConnection.h"
#include "CStoreHolder.h"
#include "CStoreSession.h"
#include "DeviceInfoRecord.h"
#include "platform/CWholeFile.h"
#include "util/CWriteLogThread.h"
#include "util/DevicePassword.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using Holder = CStoreHolder<CDeviceInfoManager>;
using Groups = CGroupTable<Tesra_DeviceGroupInfo>;

// FillDeviceFromRow reads "SELECT *" by position, from ID at 0 through Password at 8 to
// AlarmInputChan at 15. Columns must keep this order, and kDeviceColumns has to list the same
// names.
const char *const kCreateDevices
    = "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,GroupID INTEGER NOT NULL,Name VARCHAR(64) NOT "
      "NULL,Address VARCHAR(32),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC VARCHAR(32),UserName VARCHAR(64) NOT "
      "NULL,Password VARCHAR(256),AnalogChan INTEGER,DigitalChan INTEGER,AlarmChan INTEGER,DeviceType "
      "INTEGER,LoginType INTEGER NOT NULL,Vendor INTEGER,AlarmInputChan INTEGER)";
const char *const kCreateGroups
    = "CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)";

// Takes the fifteen columns in the same order as kUpdateDevice, which has the ID as a sixteenth
// value at its end. writeDeviceRow binds one sequence for both, so a change of order has to be
// made in all three places.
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

// True when the row's password was read from the older stored form, which
// is then to be written again in the current one.
bool FillDeviceFromRow(const QSqlQuery &q, Tesra_DeviceInfo *rec)
{
    // Kept as the raw stored text because two tests need it: the decryption below and the check of
    // its form at the end.
    const QByteArray stored = q.value(8).toString().toLatin1();
    rec->DeviceID = q.value(0).toInt();
    rec->GroupID = q.value(1).toInt();
    copyTextField(rec->Name, sizeof(rec->Name), q.value(2).toString());
    copyTextField(rec->Address, sizeof(rec->Address), q.value(3).toString());
    rec->Port = q.value(4).toInt();
    copyTextField(rec->CloudID, sizeof(rec->CloudID), q.value(5).toString());
    copyTextField(rec->MAC, sizeof(rec->MAC), q.value(6).toString());
    copyTextField(rec->UserName, sizeof(rec->UserName), q.value(7).toString());
    // A stored text that does not decipher (or fails its authentication)
    // leaves the field as it was.
    const bool read = decryptDevicePassword(stored.constData(), rec->Password, sizeof(rec->Password), true);
    rec->AnalogChan = q.value(9).toInt();
    rec->DigitalChan = q.value(10).toInt();
    rec->AlarmChan = q.value(11).toInt();
    rec->DeviceType = q.value(12).toInt();
    rec->LoginType = q.value(13).toInt();
    rec->Vendor = q.value(14).toInt();
    rec->AlarmInputChan = q.value(15).toInt();
    // Both conditions matter. If a text that could not be read were reported as old, the load
    // would encrypt the unfilled password field and write it over the stored text, which would
    // then be lost.
    return read && !isCurrentSecretForm(stored);
}

// Writes the passwords of the rows in the current form, right after the
// load that found them in the older one; a row changed meanwhile stays.
void RewriteOldPasswords(QSqlDatabase db, const std::vector<std::pair<Tesra_DeviceInfo, QString>> &rows)
{
    for (const auto &row : rows) {
        QByteArray hex(256, '\0');
        const QByteArray plain = fieldBytes(row.first.Password, sizeof(row.first.Password));
        // A password that cannot be encrypted keeps its older form in the file, so the next load
        // finds it and tries again.
        if (!encryptDevicePassword(plain.constData(), hex.data(), static_cast<size_t>(hex.size()), true))
            continue;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Devices SET Password=? WHERE ID=? AND Password=?"));
        q.addBindValue(QString::fromLatin1(hex.constData()));
        q.addBindValue(row.first.DeviceID);
        q.addBindValue(row.second);
        q.exec();
    }
}

// ---- devices.backup lines

// A text value of a backup line: quoted with doubled quotes; line breaks,
// which would split the line, are written as char() terms.
QString TextLiteral(const QString &text)
{
    // out collects finished terms and run the plain characters since the last line break. The text
    // it's, a line feed, then ok becomes 'it''s'||char(10)||'ok'.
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
    // Forced only while nothing has been written, so that an empty text comes out as '' instead of
    // leaving a gap between two commas. A text that ends in a line break gets no needless '' after
    // it.
    flush(out.isEmpty());
    return out;
}

// A real as a literal that reads back as a real: always with a point or an
// exponent, the shortest digits that give the same double.
QString RealLiteral(double value)
{
    // An infinity has no literal of its own. 9e999 lies beyond the range of a double, so reading
    // it back gives infinity again.
    if (!std::isfinite(value))
        return value < 0 ? QStringLiteral("-9e999") : QStringLiteral("9e999");
    // The value 3.0 formats as "3", which the parser would take for an integer; the suffix below
    // makes it "3.0". Forms such as "0.5" or "1e+22" already show that they are reals.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

// A value written by its own type: SQLite keeps whatever a column is given,
// so a column's declared type says nothing about the value in a row.
QString ValueLiteral(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QStringLiteral("E'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::Double:
    case QMetaType::Float:
        return RealLiteral(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QString::number(value.toLongLong());
    default:
        return TextLiteral(value.toString());
    }
}

// Reads one line the export writes:
//   insert into Devices(<columns>) values(<values>);
// Values are integers, reals (with a point or an exponent), null,
// E'<lower-case hex>' (bytes, also none) or texts ('..' joined by || with
// char(n) terms). Anything else refuses the line.
class CBackupLineParser
{
public:
    // The helpers share m_pos and move it forward as they accept text. A failed helper generally
    // leaves the position where it stopped, because the whole line is then refused; Word goes
    // back, since Value tries "null" before it tries a number.
    explicit CBackupLineParser(const QString &line)
        : m_s(line)
    { }

    bool Parse(QStringList *columns, QVariantList *values)
    {
        if (!Word("insert") || !Word("into"))
            return false;
        SkipSpace();
        const QString table = Identifier();
        // The table name must match exactly, case included, while the keywords around it may be in
        // either case.
        if (table != QLatin1String("Devices") || !Char('('))
            return false;
        do {
            SkipSpace();
            const QString column = Identifier();
            // Column names cannot be bound and end up in the text of the import's INSERT, so only
            // names from kDeviceColumns may pass. A column named twice is refused as well.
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
        // Anything after the semicolon other than spaces refuses the line, and so does a count of
        // values that differs from the columns. On a refusal the two lists may be partly filled
        // and must not be used.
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
        // isLetterOrNumber also accepts letters beyond ASCII, hence the extra limit. When nothing
        // fits, the result is empty and the position does not move.
        while (m_pos < m_s.size() && (m_s.at(m_pos).isLetterOrNumber() || m_s.at(m_pos) == QLatin1Char('_'))
            && m_s.at(m_pos).unicode() < 0x80)
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }
    bool Word(const char *word)
    {
        SkipSpace();
        const int start = m_pos;
        // Reads the whole identifier before comparing, so "intox" does not pass for "into" with an
        // x left over.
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
            // A doubled quote stands for one quote inside the text, a single one ends it: 'it''s'
            // gives it's. A line that ends before the closing quote is refused.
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
        // The number must fit one UTF-16 unit and must not be 0. An empty pair of brackets fails
        // too, because toInt reports an error for an empty text.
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
            if (!Quoted(&hex))
                return false;
            // Checked before the conversion because QByteArray::fromHex skips characters that are
            // not hex digits, so damaged text would otherwise turn into shorter bytes without
            // notice.
            static const QRegularExpression lowerHex(QStringLiteral("^(?:[0-9a-f]{2})*$"));
            if (!lowerHex.match(hex).hasMatch())
                return false;
            // No bytes are still bytes, not a NULL.
            *v = hex.isEmpty() ? QByteArray("", 0) : QByteArray::fromHex(hex.toLatin1());
            return true;
        }
        // The first character settles the kind of value: a quote or the c of char() starts a text,
        // while null and the numbers begin differently. Each term is appended to the same text for
        // as long as || follows.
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
        // Scans the number first and converts it afterwards. A point or an exponent makes it a
        // real, and each of them needs at least one digit after it, so "5." and "1e" are refused
        // while "5" stays an integer.
        const int start = m_pos;
        if (m_s.at(m_pos) == QLatin1Char('-'))
            ++m_pos;
        Digits();
        bool real = false;
        if (m_pos < m_s.size() && m_s.at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            real = Digits() > 0;
            if (!real)
                return false;
        }
        if (m_pos < m_s.size() && (m_s.at(m_pos) == QLatin1Char('e') || m_s.at(m_pos) == QLatin1Char('E'))) {
            ++m_pos;
            if (m_pos < m_s.size() && (m_s.at(m_pos) == QLatin1Char('+') || m_s.at(m_pos) == QLatin1Char('-')))
                ++m_pos;
            if (Digits() == 0)
                return false;
            real = true;
        }
        const QString number = m_s.mid(start, m_pos - start);
        if (real) {
            // strtod, not toDouble: an exponent past the range is an infinity.
            const QByteArray text = number.toLatin1();
            char *end = nullptr;
            const double d = std::strtod(text.constData(), &end);
            // The scan lets a number without leading digits through, such as "-e5". strtod reads
            // nothing of it, so its end pointer is not at the end of the text and the line is
            // refused.
            if (end != text.constData() + text.size())
                return false;
            *v = d;
            return true;
        }
        bool ok = false;
        // A number outside the 64-bit range is refused here, as is a lone minus sign, rather than
        // being stored as 0.
        const qlonglong n = number.toLongLong(&ok);
        if (!ok)
            return false;
        *v = n;
        return true;
    }

    // Skips the ASCII digits at the position; how many there were.
    int Digits()
    {
        const int start = m_pos;
        while (m_pos < m_s.size() && m_s.at(m_pos).isDigit() && m_s.at(m_pos).unicode() < 0x80)
            ++m_pos;
        return m_pos - start;
    }

    QString m_s;
    int m_pos = 0;
};

} // namespace

// ---------------------------------------------------------------- frame

std::shared_ptr<CDeviceInfoManager> CDeviceInfoManager::Instance()
{
    return Holder::Instance([](std::shared_ptr<CStoreSession> session) { return new CDeviceInfoManager(session); });
}

void CDeviceInfoManager::UnInstance()
{
    Holder::UnInstance();
}

std::shared_ptr<CDeviceInfoManager> CDeviceInfoManager::Peek()
{
    return Holder::Peek();
}

CDeviceInfoManager::CDeviceInfoManager(std::shared_ptr<CStoreSession> session)
    : m_session(std::move(session))
    , m_deviceCursor(kStoreCursorEnd)
    , m_groups(std::make_unique<Groups>())
{
    createTable();
}

CDeviceInfoManager::~CDeviceInfoManager()
{
    // The store goes with its last holder: every block goes with it, whatever
    // references are left.
    {
        // A block belongs either to a stored record or to m_heldBlocks, never to both, so the two
        // loops free each block once.
        QMutexLocker lock(&m_deviceLock);
        for (const auto &entry : m_devices)
            CDeviceStatusTable::Free(entry.second->StatusBlock);
        for (const auto &held : m_heldBlocks)
            CDeviceStatusTable::Free(held.first);
        m_devices.clear();
        m_heldBlocks.clear();
    }
    m_connection.reset();
}

void CDeviceInfoManager::createTable()
{
    // A cloud session opens no file and m_connection stays null, which is why the methods below
    // test it. Its groups start with the default one only.
    if (m_session->IsCloud()) {
        QMutexLocker lock(&m_groups->Lock());
        m_groups->RemoveAll();
        putDefaultGroup();
        return;
    }
    m_connection = CStoreConnection::InFolder(QStringLiteral("devices"), m_session->UserFolder(), "devices.db");
    qCDebug(lcStores) << "CDeviceInfoManager::CreateTable  TablePath:" << m_connection->Path();
    // After a failed open m_connection is set but not open, so a non-null pointer alone does not
    // mean that the file can be used; hasDatabase() tests both.
    if (!m_connection->Open(&m_openError)) {
        WriteLog(QStringLiteral("database devices open failed, last error = %1").arg(m_openError));
        return;
    }
    createDeviceTables();
}

void CDeviceInfoManager::createDeviceTables()
{
    if (m_session->AccountKind() != 0) {
        WriteLog(QStringLiteral("Create devices table failed, account type is not Account_Local"));
        return;
    }
    m_connection->ExecAll({ kCreateDevices, kCreateGroups });
}

QSqlDatabase CDeviceInfoManager::db()
{
    // Without a connection this is an invalid database object, on which a query fails instead of
    // following a null pointer.
    return m_connection ? m_connection->Database() : QSqlDatabase();
}

bool CDeviceInfoManager::hasDatabase() const
{
    return m_connection && m_connection->IsOpen();
}

bool CDeviceInfoManager::isDamaged() const
{
    return m_connection && m_connection->IsDamaged();
}

int CDeviceInfoManager::unavailable() const
{
    if (!m_connection)
        return 0;
    // Damage is reported ahead of a busy file when both are set. A session without a connection
    // counts as available and gives 0.
    if (m_connection->IsDamaged())
        return TESRA_CLIENT_ERROR_STORE_DAMAGED;
    return m_connection->IsBusy() ? TESRA_CLIENT_ERROR_STORE_BUSY : 0;
}

QString CDeviceInfoManager::userFolder() const
{
    return m_session->UserFolder();
}

std::vector<Tesra_DeviceInfo> CDeviceInfoManager::storedDevices()
{
    std::vector<Tesra_DeviceInfo> rows;
    if (isCloud() || !m_connection)
        return rows;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT * FROM Devices")))
        return rows;
    while (q.next()) {
        // These records come straight from the file and get no status block, so there is nothing
        // to release. Their passwords are wiped before they are returned, and one found in the
        // older form is left for readAllDevices to rewrite.
        Tesra_DeviceInfo rec;
        std::memset(&rec, 0, sizeof(rec));
        FillDeviceFromRow(q, &rec);
        std::memset(rec.Password, 0, sizeof(rec.Password));
        rows.push_back(rec);
    }
    return rows;
}

bool CDeviceInfoManager::isCloud() const
{
    return m_session->IsCloud();
}

void CDeviceInfoManager::putDefaultGroup()
{
    Tesra_DeviceGroupInfo group;
    std::memset(&group, 0, sizeof(group));
    copyTextField(group.Name, sizeof(group.Name), QByteArray("Default Group"));
    m_groups->Put(0, group);
}

// ---------------------------------------------------------------- life of a record

std::shared_ptr<Tesra_DeviceInfo> CDeviceInfoManager::newRecord(const Tesra_DeviceInfo &fields, int32_t refCount)
{
    auto record = std::make_shared<Tesra_DeviceInfo>(fields);
    record->Released = 0;
    record->RefCount = refCount;
    // Always a block of its own: the fields may be a copy of another device's
    // record and carry that device's handle.
    record->StatusBlock = CDeviceStatusTable::Create();
    return record;
}

void CDeviceInfoManager::putLocked(DeviceInfoPtr record)
{
    // Expects m_deviceLock to be held. The index operator yields an empty slot for a new id; a
    // record already there is released first, because overwriting it would lose the only note of
    // its block.
    DeviceInfoPtr &slot = m_devices[record->DeviceID];
    if (slot)
        releaseLocked(slot);
    slot = std::move(record);
}

void CDeviceInfoManager::releaseLocked(const DeviceInfoPtr &record)
{
    // The record's own place in the table counts as one reference. A RefCount of 3 leaves 2, so
    // the block moves to m_heldBlocks and goes after two more derefDevice calls; a count of 1 or 0
    // frees it at once.
    const int32_t left = record->RefCount - 1;
    if (left > 0)
        m_heldBlocks[record->StatusBlock] = left;
    else
        CDeviceStatusTable::Free(record->StatusBlock);
}

int32_t CDeviceInfoManager::refDevice(int id)
{
    QMutexLocker lock(&m_deviceLock);
    auto it = m_devices.find(id);
    if (it == m_devices.end())
        return 0;
    // Even the count is changed on a copy, since pointers given out earlier share the old record
    // and are read without the lock. The caller keeps the returned block for derefDevice; an
    // unknown id gives 0, which derefDevice ignores.
    auto changed = std::make_shared<Tesra_DeviceInfo>(*it->second);
    ++changed->RefCount;
    it->second = changed;
    return changed->StatusBlock;
}

void CDeviceInfoManager::derefDevice(int32_t block)
{
    if (block == 0)
        return;
    QMutexLocker lock(&m_deviceLock);
    // Blocks of removed or replaced records are looked up first, and the last reference frees
    // them. References are returned by block and not by device id, because the id may be gone or
    // belong to another record by then.
    auto held = m_heldBlocks.find(block);
    if (held != m_heldBlocks.end()) {
        if (--held->second <= 0) {
            CDeviceStatusTable::Free(block);
            m_heldBlocks.erase(held);
        }
        return;
    }
    // The table is keyed by id, so a block is found by walking through it. The count of a stored
    // record may drop without freeing the block, which stays as long as the record is in the
    // table.
    for (auto &entry : m_devices) {
        if (entry.second->StatusBlock != block)
            continue;
        auto changed = std::make_shared<Tesra_DeviceInfo>(*entry.second);
        --changed->RefCount;
        entry.second = changed;
        return;
    }
}

// ---------------------------------------------------------------- writes

bool CDeviceInfoManager::writeDeviceRow(const Tesra_DeviceInfo &rec, bool insert, int *newId)
{
    if (!m_connection)
        return false;
    QByteArray hex(256, '\0');
    const QByteArray plain = fieldBytes(rec.Password, sizeof(rec.Password));
    // Done before the statement lock is taken, and a failure leaves the file untouched instead of
    // storing a row without its password.
    if (!encryptDevicePassword(plain.constData(), hex.data(), static_cast<size_t>(hex.size()), true))
        return false;
    // The buffer is 256 zero bytes and the text usually shorter; the cut keeps the unused rest out
    // of the column.
    hex.truncate(static_cast<int>(qstrlen(hex.constData())));
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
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
    // The ID is the last placeholder of the UPDATE and has no place in the INSERT, where the
    // database assigns it.
    if (!insert)
        q.addBindValue(rec.DeviceID);
    if (!q.exec())
        return false;
    // Read while the statement lock is still held, so that another insert on this connection
    // cannot come in between and supply its own id.
    if (insert && newId) {
        // The row just inserted on this connection, whatever its name shares.
        bool ok = false;
        *newId = q.lastInsertId().toInt(&ok);
        return ok && *newId > 0;
    }
    return true;
}

bool CDeviceInfoManager::insertDevice(Tesra_DeviceInfo *record, bool matchCloudId)
{
    // The new row's id comes from the connection, so a second device of the
    // same name (or name and cloud id) cannot be mistaken for it.
    Q_UNUSED(matchCloudId)
    if (!record)
        return false;
    WriteLog(QStringLiteral("database insert device, type = %1").arg(m_session->AccountKind()));
    if (isCloud()) {
        QMutexLocker lock(&m_deviceLock);
        // The map is ordered, so its last key is the highest: with ids 1, 2 and 7 the new device
        // gets 8, and in an empty table 1. The lock covers both this and the insertion, or two
        // callers could get the same id.
        record->DeviceID = m_devices.empty() ? 1 : m_devices.rbegin()->first + 1;
        putLocked(newRecord(*record, 1));
        return true;
    }
    int newId = 0;
    // The file comes first: when the row cannot be written, the table in memory is left as it was.
    // The caller's record receives the new id but not the new status block, which only the stored
    // copy has.
    const bool ok = writeDeviceRow(*record, true, &newId);
    WriteLog(QStringLiteral("account local: database insert device, result = %1").arg(ok ? 1 : 0));
    if (!ok)
        return false;
    record->DeviceID = newId;
    auto stored = newRecord(*record, 1);
    QMutexLocker lock(&m_deviceLock);
    putLocked(std::move(stored));
    return true;
}

bool CDeviceInfoManager::modifyDevice(int id, const std::function<void(Tesra_DeviceInfo &)> &change)
{
    QMutexLocker lock(&m_deviceLock);
    auto it = m_devices.find(id);
    if (it == m_devices.end())
        return false;
    const Tesra_DeviceInfo &stored = *it->second;
    // The change runs on a copy while m_deviceLock is held, so lookups on other threads wait until
    // it returns and should not wait long.
    auto changed = std::make_shared<Tesra_DeviceInfo>(stored);
    change(*changed);
    // The key and the life fields are the store's.
    changed->DeviceID = stored.DeviceID;
    // A caller such as updateDevice assigns a whole record, possibly an old copy. Taking over its
    // block or its count would lose the real block and upset the counting that decides when it is
    // freed.
    changed->StatusBlock = stored.StatusBlock;
    changed->RefCount = stored.RefCount;
    changed->Released = stored.Released;
    // Has to stay the last step: stored refers into the old record, which may be destroyed by this
    // assignment when nobody else holds it.
    it->second = changed;
    return true;
}

bool CDeviceInfoManager::updateDevice(Tesra_DeviceInfo *record)
{
    if (!record)
        return false;
    const Tesra_DeviceInfo fields = *record;
    int32_t refCount = 0;
    // The record in memory is changed first and its row written from it afterwards. A false can
    // therefore mean an unknown id as well as a row that was not written.
    if (!modifyDevice(record->DeviceID, [&](Tesra_DeviceInfo &stored) {
            // Picked up before the assignment, which overwrites it in the copy. The caller's
            // record gets the store's count back, since its own may be out of date.
            refCount = stored.RefCount;
            stored = fields;
        }))
        return false;
    record->RefCount = refCount;
    return isCloud() || saveDevice(record->DeviceID);
}

bool CDeviceInfoManager::saveDevice(int id)
{
    const DeviceInfoPtr stored = getDeviceById(id);
    if (!stored)
        return false;
    return isCloud() || writeDeviceRow(*stored, false, nullptr);
}

bool CDeviceInfoManager::deleteDevice(int id)
{
    {
        QMutexLocker lock(&m_deviceLock);
        auto it = m_devices.find(id);
        // Pointers to the record that are still held elsewhere stay readable, and its block lives
        // on in m_heldBlocks while references remain. The row is deleted even when the id was not
        // in memory.
        if (it != m_devices.end()) {
            releaseLocked(it->second);
            m_devices.erase(it);
        }
    }
    if (!isCloud() && m_connection) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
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
    if (isCloud()) {
        // Held over both calls, so that two inserts cannot be given the same key.
        QMutexLocker lock(&m_groups->Lock());
        group->ID = m_groups->NextKey();
        m_groups->Put(group->ID, *group);
        return true;
    }
    int id = 0;
    if (!m_connection || !Groups::InsertRow(m_connection.get(), *group, &id))
        return false;
    group->ID = id;
    m_groups->Put(id, *group);
    return true;
}

bool CDeviceInfoManager::updateGroup(int id, const Tesra_DeviceGroupInfo *group)
{
    // Memory is replaced first, and when that is refused the row is not touched.
    if (!group || !m_groups->Replace(id, *group))
        return false;
    if (isCloud())
        return true;
    if (!m_connection)
        return false;
    QElapsedTimer timer;
    timer.start();
    const bool ok = Groups::UpdateRow(m_connection.get(), id, *group);
    qCDebug(lcStores) << "updateGroup after" << timer.elapsed();
    return ok;
}

bool CDeviceInfoManager::deleteGroup(int id)
{
    if (!m_groups->Remove(id))
        return false;
    if (!isCloud() && m_connection)
        Groups::DeleteRow(m_connection.get(), id);
    return true;
}

// ---------------------------------------------------------------- reads

bool CDeviceInfoManager::readAllGroups()
{
    Groups::Rows rows;
    // The rows are read before the present groups are cleared, so a failed read keeps the groups
    // that are there.
    if (!Groups::ReadRows(m_connection.get(), &rows))
        return false;
    QMutexLocker lock(&m_groups->Lock());
    m_groups->RemoveAll();
    putDefaultGroup();
    m_groups->AddNew(rows);
    return true;
}

bool CDeviceInfoManager::readAllDevices()
{
    std::vector<Tesra_DeviceInfo> rows;
    bool ok = false;
    int size = -1;
    if (m_connection) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        ok = q.exec(QStringLiteral("SELECT * FROM Devices"));
        // Qt's SQLite driver does not report the size of a result, so with it the log line below
        // shows -1 even after a good read.
        size = ok ? q.size() : -1;
        std::vector<std::pair<Tesra_DeviceInfo, QString>> oldForm;
        while (ok && q.next()) {
            Tesra_DeviceInfo rec;
            std::memset(&rec, 0, sizeof(rec));
            // The stored text goes along with the record because the rewrite compares it with the
            // row and leaves a row alone whose password has changed since.
            if (FillDeviceFromRow(q, &rec))
                oldForm.emplace_back(rec, q.value(8).toString());
            rows.push_back(rec);
        }
        // Ends the SELECT before the updates start, so that they do not run against a result still
        // being read.
        q.finish();
        RewriteOldPasswords(db(), oldForm);
        // These copies served only the rewrite; the passwords in them are cleared before the
        // memory is given back.
        for (auto &row : oldForm)
            std::memset(row.first.Password, 0, sizeof(row.first.Password));
    }
    if (!ok) {
        WriteLog(QStringLiteral("read all devices from db failed, select* from devices error"));
        return false;
    }
    WriteLog(QStringLiteral("real all devices from db, query size = %1").arg(size));
    std::map<int, DeviceInfoPtr> table;
    // The new table is built without m_deviceLock, so lookups go on using the old one. An id is
    // tested before newRecord is called, because a record that emplace turned down would leave its
    // fresh status block behind with no owner.
    for (const Tesra_DeviceInfo &row : rows) {
        // A record read from the database starts without references.
        if (!table.count(row.DeviceID))
            table.emplace(row.DeviceID, newRecord(row, 0));
    }
    QMutexLocker lock(&m_deviceLock);
    // Every old block is released before the swap. One that is still referenced moves to
    // m_heldBlocks, so a handle taken before the reload keeps working although the device now has
    // a new block.
    for (const auto &entry : m_devices)
        releaseLocked(entry.second);
    m_devices.swap(table);
    return true;
}

int CDeviceInfoManager::readDeviceById(int id, Tesra_DeviceInfo *record)
{
    if (!record)
        return -1;
    if (isCloud() || !m_connection)
        return 0;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT * FROM Devices WHERE ID=?"));
    q.addBindValue(id);
    // The result 1 says that the file was asked, not that a row was found: for an unknown id the
    // record stays as the caller passed it. A null record gives -1, a session without a database
    // 0.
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
    if (isCloud() || !m_connection)
        return 0;
    Groups::ReadRow(m_connection.get(), id, group);
    return 1;
}

// ---------------------------------------------------------------- lookups

template <typename Match> DeviceInfoPtr CDeviceInfoManager::findDevice(Match match)
{
    QMutexLocker lock(&m_deviceLock);
    // Walks in ascending id order, so when several devices match, the one with the lowest id wins.
    // The match runs under the lock; the returned pointer remains valid after it, as a snapshot.
    for (const auto &entry : m_devices) {
        if (match(*entry.second))
            return entry.second;
    }
    return DeviceInfoPtr();
}

DeviceInfoPtr CDeviceInfoManager::getDeviceById(int id)
{
    QMutexLocker lock(&m_deviceLock);
    auto it = m_devices.find(id);
    return it == m_devices.end() ? DeviceInfoPtr() : it->second;
}

DeviceInfoPtr CDeviceInfoManager::getDeviceByName(const QString &name)
{
    return findDevice([&](const Tesra_DeviceInfo &d) { return fieldText(d.Name, sizeof(d.Name)) == name; });
}

DeviceInfoPtr CDeviceInfoManager::getDeviceByNameAndId(const QString &name, int id)
{
    return findDevice(
        [&](const Tesra_DeviceInfo &d) { return d.DeviceID == id && fieldText(d.Name, sizeof(d.Name)) == name; });
}

DeviceInfoPtr CDeviceInfoManager::getDeviceByAddressAndPort(const QString &address, int port)
{
    return findDevice([&](const Tesra_DeviceInfo &d) {
        return d.Port == port && fieldText(d.Address, sizeof(d.Address)) == address;
    });
}

DeviceInfoPtr CDeviceInfoManager::getDeviceByAddress(const QString &address)
{
    return findDevice([&](const Tesra_DeviceInfo &d) { return fieldText(d.Address, sizeof(d.Address)) == address; });
}

bool CDeviceInfoManager::splitIdText(const QString &idText, QByteArray *cloudId, QByteArray *mac)
{
    const QByteArray bytes = idText.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and covers both parts with the underscore.
    if (bytes.size() >= 39)
        return false;
    // Splits at the first underscore, so "A_B_C" gives "A" and "B_C". An underscore at the very
    // start would leave the first part empty and is refused.
    const int underscore = bytes.indexOf('_');
    if (underscore <= 0)
        return false;
    QByteArray first = bytes.left(underscore);
    // The second part is the next word after the underscore.
    QByteArray rest = bytes.mid(underscore + 1);
    int start = 0;
    while (start < rest.size() && std::isspace(static_cast<unsigned char>(rest.at(start))))
        ++start;
    // Text after the second word is dropped: "SN123_ AABB extra" gives "SN123" and "AABB".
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

DeviceInfoPtr CDeviceInfoManager::getDeviceByCloudIdAndMac(const QString &idText)
{
    QByteArray cloudId, mac;
    if (!splitIdText(idText, &cloudId, &mac))
        return DeviceInfoPtr();
    // The pair is tried first, so a device that really has this MAC is preferred over another with
    // the same serial. For a MAC other than kNoMac a miss here is final.
    const DeviceInfoPtr exact = findDevice([&](const Tesra_DeviceInfo &d) {
        return fieldBytes(d.CloudID, sizeof(d.CloudID)) == cloudId && fieldBytes(d.MAC, sizeof(d.MAC)) == mac;
    });
    if (exact || mac != kNoMac)
        return exact;
    // Twelve zeros stand for a MAC nobody knows: a device added by its serial
    // (whose record keeps an empty MAC unless a LAN search had it) or listed
    // by a cloud account, whose list carries none. The serial names it.
    return findDevice([&](const Tesra_DeviceInfo &d) { return fieldBytes(d.CloudID, sizeof(d.CloudID)) == cloudId; });
}

DeviceInfoPtr CDeviceInfoManager::getDeviceByCloudID(const QString &cloudId)
{
    const QByteArray wanted = cloudId.toUtf8();
    return findDevice([&](const Tesra_DeviceInfo &d) { return fieldBytes(d.CloudID, sizeof(d.CloudID)) == wanted; });
}

DeviceInfoPtr CDeviceInfoManager::getZelkDeviceByLoginHandle(int handle)
{
    // The vendor is part of the match, so a device of another vendor with the same handle number
    // is passed over.
    return findDevice([&](const Tesra_DeviceInfo &d) {
        return d.LoginHandle == handle && (d.Vendor == 0 || d.Vendor == 8 || d.Vendor == 9 || d.Vendor == 10);
    });
}

DeviceInfoPtr CDeviceInfoManager::getVendor7DeviceByLoginHandle(int handle)
{
    return findDevice([&](const Tesra_DeviceInfo &d) { return d.LoginHandle == handle && d.Vendor == 7; });
}

DeviceInfoPtr CDeviceInfoManager::getDahuaDeviceByLoginHandle(int handle)
{
    return findDevice([&](const Tesra_DeviceInfo &d) { return d.LoginHandle == handle && d.Vendor == 3; });
}

DeviceInfoPtr CDeviceInfoManager::getDeviceByLoginHandle(int handle)
{
    return findDevice([&](const Tesra_DeviceInfo &d) { return d.LoginHandle == handle; });
}

DeviceInfoPtr CDeviceInfoManager::getFamilyDeviceByLoginHandle(int vendor, int handle)
{
    // Vendors 8, 9 and 10 count as 0, every other vendor only as itself. Asking with vendor 9
    // finds a device of vendor 0 or 10 with that handle; asking with 3 finds only vendor 3.
    const auto family = [](int v) { return v == 8 || v == 9 || v == 10 ? 0 : v; };
    const int wanted = family(vendor);
    return findDevice([&](const Tesra_DeviceInfo &d) { return d.LoginHandle == handle && family(d.Vendor) == wanted; });
}

DeviceInfoPtr CDeviceInfoManager::getDeviceByUpgradeHandle(int handle)
{
    return findDevice([&](const Tesra_DeviceInfo &d) { return d.UpgradeHandle == handle; });
}

DeviceInfoPtr CDeviceInfoManager::getDeviceAt(int position)
{
    QMutexLocker lock(&m_deviceLock);
    // Positions follow the ascending ids and shift when a device is added or removed.
    // indexOfDevice gives the same numbering the other way round, with -1 for an unknown id.
    if (position < 0 || static_cast<size_t>(position) >= m_devices.size())
        return DeviceInfoPtr();
    auto it = m_devices.begin();
    std::advance(it, position);
    return it->second;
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
    const DeviceInfoPtr stored = getDeviceById(id);
    if (!stored)
        return false;
    // Copies the status block's handle without adding a reference, so the copy does not keep the
    // block alive; refDevice does that. The password is in the copy too.
    std::memcpy(out, stored.get(), sizeof(Tesra_DeviceInfo));
    return true;
}

std::vector<DeviceInfoPtr> CDeviceInfoManager::allDevices()
{
    QMutexLocker lock(&m_deviceLock);
    // The list is a snapshot: devices may be added or removed while the caller walks it, and its
    // records stay valid.
    std::vector<DeviceInfoPtr> all;
    all.reserve(m_devices.size());
    for (const auto &entry : m_devices)
        all.push_back(entry.second);
    return all;
}

DeviceInfoPtr CDeviceInfoManager::getFirstDevice()
{
    // Logged before the lock is taken, because deviceCount() takes the same lock itself.
    WriteLog(QStringLiteral("Get first device info, device count = %1").arg(deviceCount()));
    QMutexLocker lock(&m_deviceLock);
    return storeCursorFirst(m_devices, m_deviceCursor);
}

DeviceInfoPtr CDeviceInfoManager::getNextDevice()
{
    QMutexLocker lock(&m_deviceLock);
    // The position is kept in the store and not by the caller, so two walks at the same time move
    // one cursor and each misses devices. allDevices gives a caller a list of its own.
    return storeCursorNext(m_devices, m_deviceCursor);
}

DeviceGroupPtr CDeviceInfoManager::getGroupById(int id)
{
    return m_groups->Find(id);
}

DeviceGroupPtr CDeviceInfoManager::getGroupByName(const QString &name)
{
    return m_groups->FindByName(name);
}

DeviceGroupPtr CDeviceInfoManager::getFirstGroup()
{
    return m_groups->First();
}

DeviceGroupPtr CDeviceInfoManager::getNextGroup()
{
    return m_groups->Next();
}

int CDeviceInfoManager::groupCount()
{
    return m_groups->Count();
}

std::vector<DeviceGroupPtr> CDeviceInfoManager::allGroups()
{
    return m_groups->All();
}

// ---------------------------------------------------------------- backup

int CDeviceInfoManager::exportDevicesDB(const QString &folder)
{
    QStringList lines;
    // Without an open database no lines are collected and an empty backup is still written, with 0
    // as the result.
    if (hasDatabase()) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlDatabase db = this->db();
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
                // Names and values grow side by side, so both lists have the same order: "insert
                // into Devices(ID,GroupID,Name,...) values(1,0,'Door',...);". The password goes
                // out in its stored form and is not decrypted.
                for (int i = 0; i < columns.count(); ++i) {
                    const QString close = i + 1 < columns.count() ? QStringLiteral(",") : QStringLiteral(")");
                    head += columns.fieldName(i) + close;
                    values += ValueLiteral(q.value(i)) + close;
                }
                // Both parts go into one arg call, so a "%1" or "%2" in a device's name stays
                // plain text instead of being taken for a placeholder.
                lines.append(QStringLiteral("%1 %2;").arg(head, values));
            }
        }
    }
    // One row makes one line, which the import relies on; TextLiteral has already turned line
    // breaks inside the values into char() terms.
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    return CWholeFile::Save(folder + QStringLiteral("/devices.backup"), text) ? 0 : -1;
}

int CDeviceInfoManager::importDevicesDB(const QString &folder)
{
    QFile file(folder + QStringLiteral("/devices.backup"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return -1;
    while (!file.atEnd()) {
        // The line ending is taken off, including the carriage return of a file that was saved
        // with Windows line ends.
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only the rows the export writes are run, and only with bound values.
        QStringList columns;
        QVariantList values;
        // A line that does not parse is skipped and the next one tried, so the result 0 says that
        // the file was read, not that every row went in.
        if (!CBackupLineParser(line).Parse(&columns, &values) || !m_connection)
            continue;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        // The names can stand in the statement because the parser let only known columns through;
        // the values are bound.
        if (!q.prepare(QStringLiteral("INSERT INTO Devices (%1) VALUES (%2)")
                           .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            continue;
        for (const QVariant &v : values)
            q.addBindValue(v);
        // A row whose ID is already in the table fails on the primary key and the present row
        // stays. The new rows are only in the file until readAllDevices loads them into memory.
        q.exec();
    }
    return 0;
}
