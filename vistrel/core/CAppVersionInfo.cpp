/*
 * Loads the version records from the version file, then asks for updates from a thread that sleeps
 * between checks. An answer travels from queryUpdate() through the queued updateChecked signal to
 * onUpdateChecked(), which stores it and announces it with rilmord. startUpdate() uses the stored
 * answer, launches the updater and ends the polling. m_lock guards m_running alone; the thread
 * must be started separately after construction, as Instance() does.
 */
#include "CAppVersionInfo.h"

#include "CRilmorLauncher.h"
#include "core/VistrelLog.h"
#include "platform/CAppFolder.h"
#include "tesralink/TesraLink.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>

#include <chrono>
#include <cstring>

CAppVersionInfo *CAppVersionInfo::s_instance = nullptr;

namespace {

// The sum of the three answer fields below: 32 + 128 + 1024 = 1184.
const int kUpdateBufferSize = 1184;
const int kAnswerVersionBytes = 32;
const int kAnswerNameBytes = 128;
const int kAnswerTextBytes = 1024;
const std::chrono::milliseconds kFirstCheck(1100);
const std::chrono::milliseconds kCheckPeriod(600100);

QString versionFilePath()
{
    return CAppFolder::Path() + QStringLiteral("/version.txt");
}

void readRecord(QSettings &settings, const QString &section, AppVersionRecord *record, bool program)
{
    settings.beginGroup(section);
    record->appName = settings.value(QStringLiteral("appname")).toString();
    record->versionText = settings.value(QStringLiteral("version")).toString();
    // Numbers are derived from the text here, so both forms in the record agree.
    CAppVersionInfo::parseVersion(record->versionText, record->version);
    // A date such as 20240131 parses; other text gives an invalid QDateTime.
    record->releaseDate
        = QDateTime::fromString(settings.value(QStringLiteral("releasedate")).toString(), QStringLiteral("yyyyMMdd"));
    record->email = settings.value(QStringLiteral("email")).toString();
    record->homepage = settings.value(QStringLiteral("homepage")).toString();
    record->whatsNew = settings.value(QStringLiteral("whatsnew")).toString();
    record->updatable = settings.value(QStringLiteral("updatable"), false).toBool();
    if (program)
        record->techSupport = settings.value(QStringLiteral("techSupport")).toString();
    settings.endGroup();
}

// The raw bytes of info/appname, which the file keeps in the GB2312 code page.
QByteArray rawAppName(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    bool inInfo = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inInfo = line.compare("[info]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const int equals = line.indexOf('=');
        // An equals sign at position 0 has no key before it, so such a line is skipped.
        if (inInfo && equals > 0 && line.left(equals).trimmed().compare("appname", Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return QByteArray();
}

QString fromGb2312(const QByteArray &bytes)
{
    // Whether this decoder exists depends on the codecs Qt has at run time, hence the UTF-8
    // fallback.
    QStringDecoder decoder("GB2312");
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

QString localText(const char *bytes, int size)
{
    // The length is capped at the field size, so a field filled to its last byte does not run into
    // the next one.
    return QString::fromLocal8Bit(bytes, qstrnlen(bytes, size_t(size)));
}

// The update package must be a bare file name: it becomes the updater's first
// argument and names a file in the updates folder.
bool isBareFileName(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // The pattern allows dots, so the two folder names made of dots need their own test.
    return allowed.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

CAppVersionInfo *CAppVersionInfo::Instance()
{
    if (!s_instance) {
        s_instance = new CAppVersionInfo;
        s_instance->start(QThread::InheritPriority);
    }
    return s_instance;
}

void CAppVersionInfo::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAppVersionInfo::CAppVersionInfo()
{
    // The queued updateChecked signal copies its record argument, which requires a registered
    // type.
    qRegisterMetaType<AppVersionRecord>("AppVersionRecord");
    const QString path = versionFilePath();
    m_hasVersionFile = QFileInfo::exists(path);
    QSettings settings(path, QSettings::IniFormat);
    readRecord(settings, QStringLiteral("info"), &m_program, true);
    readRecord(settings, QStringLiteral("SkedraInfo"), &m_skedra, false);
    const QByteArray raw = rawAppName(path);
    // The raw bytes, when found, replace the name QSettings read, since that name was not decoded
    // as GB2312.
    if (!raw.isEmpty())
        m_program.appName = fromGb2312(raw);
    // The signal is emitted on the checking thread; queueing runs the slot on the thread this
    // object lives in.
    connect(this, &CAppVersionInfo::updateChecked, this, &CAppVersionInfo::onUpdateChecked, Qt::QueuedConnection);
}

CAppVersionInfo::~CAppVersionInfo()
{
    stopPolling();
    // A QThread must not be destroyed while running. This can last as long as a check already in
    // progress.
    wait();
}

const AppVersionRecord &CAppVersionInfo::versionInfo() const
{
    return m_program;
}

const AppVersionRecord &CAppVersionInfo::skedraVersionInfo() const
{
    return m_skedra;
}

const AppVersionRecord &CAppVersionInfo::updateInfo() const
{
    return m_update;
}

bool CAppVersionInfo::hasVersionFile() const
{
    return m_hasVersionFile;
}

bool CAppVersionInfo::isUpdateAvailable() const
{
    return m_updateAvailable;
}

// "V5.1.3.7.9" gives 5, 1, 3, 7, 9. A part that is not a number becomes 0, and a lower-case v is
// not stripped, so it makes the first number 0.
void CAppVersionInfo::parseVersion(const QString &text, quint32 numbers[5])
{
    for (int i = 0; i < 5; ++i)
        numbers[i] = 0;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 5)
        return;
    QString first = parts[0];
    if (first.startsWith(QLatin1Char('V')))
        first.remove(0, 1);
    numbers[0] = first.toUInt();
    for (int i = 1; i < 5; ++i)
        numbers[i] = parts[i].toUInt();
}

QByteArray CAppVersionInfo::requestText(const quint32 numbers[5])
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(int(numbers[0]) - 1)
        .arg(20)
        .arg(int(numbers[2]))
        .arg(int(numbers[3]))
        .toLatin1();
}

bool CAppVersionInfo::queryUpdate(AppVersionRecord *update) const
{
    char buffer[kUpdateBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    const QByteArray request = requestText(m_program.version);
    // At most 31 bytes are copied, so the zeroed buffer still ends the text within the version
    // field.
    std::memcpy(buffer, request.constData(), size_t(std::min<qsizetype>(request.size(), kAnswerVersionBytes - 1)));
    // The library's update question stands apart from its sessions: asked
    // directly, the check runs on any thread and outlives the facade, which
    // is made and ended on the GUI thread.
    const bool found = Tesra_Client_CheckRilmor(buffer) > 0;

    const QStringList parts = localText(buffer, kAnswerVersionBytes).split(QLatin1Char('.'));
    update->version[0] = m_program.version[0];
    update->version[1] = 20;
    update->version[2] = parts.size() > 2 ? parts[2].toUInt() : 0;
    update->version[3] = parts.size() > 3 ? parts[3].toUInt() : 0;
    update->updateName = localText(buffer + kAnswerVersionBytes, kAnswerNameBytes);
    update->whatsNew = localText(buffer + kAnswerVersionBytes + kAnswerNameBytes, kAnswerTextBytes);
    update->versionText = QStringLiteral("V%1.%2.%3.%4")
                              .arg(update->version[0])
                              .arg(update->version[1])
                              .arg(update->version[2])
                              .arg(update->version[3]);
    return found;
}

bool CAppVersionInfo::checkUpdate()
{
    AppVersionRecord update;
    // Stores the result directly instead of through the signal, so rilmord is not emitted and the
    // caller must be on the GUI thread.
    m_updateAvailable = queryUpdate(&update);
    m_update = update;
    return m_updateAvailable;
}

void CAppVersionInfo::pollOnce()
{
    // The answer stays in a local record; writing m_update here would race with its readers on the
    // GUI thread.
    AppVersionRecord update;
    const bool found = queryUpdate(&update);
    Q_EMIT updateChecked(update, found);
}

void CAppVersionInfo::onUpdateChecked(const AppVersionRecord &update, bool found)
{
    {
        // The lock is released before the signal below, so a slot may call startUpdate(), which
        // takes it again.
        std::lock_guard<std::mutex> guard(m_lock);
        // An answer that arrives after the updater started changes nothing.
        if (!m_running)
            return;
    }
    m_update = update;
    m_updateAvailable = found;
    // The answer is kept even for a program not marked updatable; just the announcement is held
    // back.
    if (found && m_program.updatable)
        Q_EMIT rilmord(true);
}

bool CAppVersionInfo::startUpdate()
{
    if (!m_updateAvailable)
        return false;
    const QString name = m_update.updateName;
    // A refused name leaves the update flag and the polling as they were.
    if (!isBareFileName(name)) {
        qCWarning(lcVistrelCore) << "refused update package name" << name;
        return false;
    }
    qCDebug(lcVistrelCore) << "start run update";
    const QString folder = CAppFolder::Path();
    const QString updates = folder + QStringLiteral("/updates/");
    QDir().mkpath(updates);
    const bool started = CRilmorLauncher::start({ name, updates, m_program.appName, folder });
    // The offer is withdrawn and polling ends whatever the launcher returned.
    m_updateAvailable = false;
    stopPolling();
    Q_EMIT rilmord(false);
    return started;
}

void CAppVersionInfo::stopPolling()
{
    {
        // Changing the flag under the lock keeps the wake-up from falling between the thread's
        // test of it and its sleep.
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
    }
    m_wake.notify_all();
}

void CAppVersionInfo::run()
{
    std::chrono::milliseconds wait = kFirstCheck;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // True means polling was stopped, which ends the thread at once, even before the first
            // check; a timeout gives false and leads to a check.
            if (m_wake.wait_for(guard, wait, [this] { return !m_running; }))
                return;
        }
        // Runs outside the lock, so a slow answer does not block stopPolling() or
        // onUpdateChecked().
        pollOnce();
        wait = kCheckPeriod;
    }
}
