/*
 * Keeps the shared play state behind one lock and moves the live layout to and from XML. A layout
 * read by loadPreview goes into the resume list, from which takeResumeWindow hands out entries one
 * at a time; savePreview writes the playing windows together with those still waiting. Pages are
 * indexed 0 to 3, their function ids are two higher, and page p owns the windows from p * 64 to p
 * * 64 + 63. The lock is not recursive, so the longer operations copy what they need, release it
 * and then call the facade, the pages or the disk.
 */
#include "CGlobalData.h"

#include "CGlobalLogic.h"
#include "IPageHost.h"
#include "PasswordCipher.h"
#include "RecordText.h"
#include "XmlFile.h"
#include "core/VistrelLog.h"
#include "platform/CWholeFile.h"
#include "platform/CXmlLoader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QMutexLocker>
#include <QWidget>

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

CGlobalData *CGlobalData::s_instance = nullptr;

namespace {

// Guards each access to the two four-element page arrays, whose index comes from callers or from a
// file.
bool validPage(int page)
{
    return page >= 0 && page < 4;
}

PlayWindowInfo entry(int device, int channel, int window, int stream, bool record, bool audio)
{
    PlayWindowInfo info;
    info.device = device;
    info.channel = channel;
    info.window = window;
    info.stream = stream;
    info.record = record;
    info.audio = audio;
    return info;
}

// A copy with a buffer of its own. A plain QList copy shares the buffer, and
// its first write outside the lock would copy from it while another thread
// changes the list.
QList<PlayWindowInfo> detachedCopy(const QList<PlayWindowInfo> &list)
{
    QList<PlayWindowInfo> copy;
    copy.reserve(list.size());
    for (const PlayWindowInfo &info : list)
        copy.append(info);
    return copy;
}

void setAttribute(TiXmlElement *element, const char *name, const QString &value)
{
    // The UTF-8 bytes are a temporary that lives until the end of this statement, which is enough
    // because TinyXML stores its own copy.
    element->SetAttribute(name, value.toUtf8().constData());
}

} // namespace

CGlobalData *CGlobalData::Instance()
{
    if (!s_instance)
        s_instance = new CGlobalData;
    return s_instance;
}

void CGlobalData::UnInstance()
{
    delete s_instance;
    // With the pointer cleared, a later Instance builds a new, empty object instead of returning
    // the deleted one.
    s_instance = nullptr;
}

CGlobalData::CGlobalData() = default;
CGlobalData::~CGlobalData() = default;

QString CGlobalData::getSoundPath() const
{
    QMutexLocker locker(&m_lock);
    return m_soundPath;
}

void CGlobalData::setSoundPath(const QString &path)
{
    QMutexLocker locker(&m_lock);
    m_soundPath = path;
}

// Appends without looking for an entry of the same window or channel. Duplicates are therefore
// possible, and the find methods return the oldest one.
void CGlobalData::addPlayWindow(int device, int channel, int window, int stream, bool record, bool audio)
{
    QMutexLocker locker(&m_lock);
    m_playWindows.append(entry(device, channel, window, stream, record, audio));
}

void CGlobalData::removePlayWindow(int window)
{
    QMutexLocker locker(&m_lock);
    for (int i = 0; i < m_playWindows.size(); ++i) {
        if (m_playWindows.at(i).window == window) {
            // The reopened mark belongs to the entry and goes with it; a mark left behind could be
            // taken for a later entry of the same window number.
            m_reopenedWindows.remove(window);
            m_playWindows.removeAt(i);
            return;
        }
    }
}

void CGlobalData::removePlayChannel(int device, int channel)
{
    QMutexLocker locker(&m_lock);
    for (int i = 0; i < m_playWindows.size(); ++i) {
        if (m_playWindows.at(i).device == device && m_playWindows.at(i).channel == channel) {
            // The window number has to be read before removeAt, after which index i names the next
            // entry or none.
            m_reopenedWindows.remove(m_playWindows.at(i).window);
            m_playWindows.removeAt(i);
            return;
        }
    }
}

void CGlobalData::removePlayDevice(int device)
{
    QMutexLocker locker(&m_lock);
    // The predicate also clears the reopened marks, so each entry it drops loses its mark in the
    // same pass under the same lock.
    m_playWindows.removeIf([this, device](const PlayWindowInfo &info) {
        if (info.device != device)
            return false;
        m_reopenedWindows.remove(info.window);
        return true;
    });
}

// A null out turns the call into a plain test. When nothing matches, out keeps its old content.
bool CGlobalData::findWindowInfo(int window, PlayWindowInfo *out) const
{
    QMutexLocker locker(&m_lock);
    for (const PlayWindowInfo &info : m_playWindows) {
        if (info.window == window) {
            if (out)
                *out = info;
            return true;
        }
    }
    return false;
}

bool CGlobalData::findWindowByChannel(int device, int channel, PlayWindowInfo *out) const
{
    QMutexLocker locker(&m_lock);
    for (const PlayWindowInfo &info : m_playWindows) {
        if (info.device == device && info.channel == channel) {
            if (out)
                *out = info;
            return true;
        }
    }
    return false;
}

QList<PlayWindowInfo> CGlobalData::getPlayWindows() const
{
    QMutexLocker locker(&m_lock);
    // The copy is made while the locker is still in scope, so the caller can walk it without the
    // lock while other threads change the list.
    return detachedCopy(m_playWindows);
}

void CGlobalData::setResumePreview(bool resume)
{
    QMutexLocker locker(&m_lock);
    m_resumePreview = resume;
}

bool CGlobalData::isResumePreview() const
{
    QMutexLocker locker(&m_lock);
    return m_resumePreview;
}

void CGlobalData::setPageOpen(int page, bool open)
{
    QMutexLocker locker(&m_lock);
    if (validPage(page))
        m_pageOpen[page] = open;
}

bool CGlobalData::isPageOpen(int page) const
{
    QMutexLocker locker(&m_lock);
    // The range test comes first and stops the array from being read with a bad index.
    return validPage(page) && m_pageOpen[page];
}

void CGlobalData::setPageWndCount(int page, int count)
{
    QMutexLocker locker(&m_lock);
    if (validPage(page))
        m_pageWndCount[page] = count;
}

int CGlobalData::getPageWndCount(int page) const
{
    QMutexLocker locker(&m_lock);
    return validPage(page) ? m_pageWndCount[page] : 0;
}

void CGlobalData::addResumeWindow(int device, int channel, int window, int stream, bool record, bool audio)
{
    QMutexLocker locker(&m_lock);
    m_resumeWindows.append(entry(device, channel, window, stream, record, audio));
}

// Each call hands out one entry, oldest first. A channel laid out in two windows thus needs two
// calls, and a third returns false. The outputs may be null and are written only on a match.
bool CGlobalData::takeResumeWindow(int device, int channel, int *window, int *stream)
{
    QMutexLocker locker(&m_lock);
    for (int i = 0; i < m_resumeWindows.size(); ++i) {
        const PlayWindowInfo info = m_resumeWindows.at(i);
        if (info.device == device && info.channel == channel) {
            if (window)
                *window = info.window;
            if (stream)
                *stream = info.stream;
            m_resumeWindows.removeAt(i);
            return true;
        }
    }
    return false;
}

void CGlobalData::addReconnectWindow(const PlayWindowInfo &info)
{
    QMutexLocker locker(&m_lock);
    m_reconnectWindows.append(info);
}

// Unlike takeResumeWindow, this leaves the entry on the list, so repeated calls give the same
// window until removeReconnectWindow drops it.
bool CGlobalData::findReconnectWindow(int device, int channel, int *window, int *stream) const
{
    QMutexLocker locker(&m_lock);
    for (const PlayWindowInfo &info : m_reconnectWindows) {
        if (info.device == device && info.channel == channel) {
            if (window)
                *window = info.window;
            if (stream)
                *stream = info.stream;
            return true;
        }
    }
    return false;
}

void CGlobalData::removeReconnectWindow(int device, int channel)
{
    QMutexLocker locker(&m_lock);
    m_reconnectWindows.removeIf(
        [device, channel](const PlayWindowInfo &info) { return info.device == device && info.channel == channel; });
}

void CGlobalData::markReopened(int window)
{
    QMutexLocker locker(&m_lock);
    m_reopenedWindows.insert(window);
}

bool CGlobalData::takeReopened(int device, int channel, PlayWindowInfo *out)
{
    QMutexLocker locker(&m_lock);
    for (const PlayWindowInfo &info : std::as_const(m_playWindows)) {
        // QSet::remove tells whether the mark existed and erases it at once, so it must stand
        // last: put earlier, it would clear the marks of windows showing other channels. If two
        // marked windows show the channel, each call takes one, in list order.
        if (info.device == device && info.channel == channel && m_reopenedWindows.remove(info.window)) {
            if (out)
                *out = info;
            return true;
        }
    }
    return false;
}

void CGlobalData::insertTalk(const TalkInfo &talk)
{
    QMutexLocker locker(&m_lock);
    // QMap::insert would replace an existing record and with it the talking flag, hence the test.
    if (!m_talks.contains(talk.device))
        m_talks.insert(talk.device, talk);
}

void CGlobalData::removeTalk(int device)
{
    QMutexLocker locker(&m_lock);
    m_talks.remove(device);
    m_playWindows.removeIf([device](const PlayWindowInfo &info) { return info.device == device; });
}

bool CGlobalData::findTalk(int device, TalkInfo *out) const
{
    QMutexLocker locker(&m_lock);
    const auto it = m_talks.constFind(device);
    if (it == m_talks.constEnd())
        return false;
    if (out)
        *out = it.value();
    return true;
}

bool CGlobalData::setTalking(int device, bool talking)
{
    QMutexLocker locker(&m_lock);
    // Looked up with find because operator[] would create a record for an unknown device, and
    // exportDeviceListXml takes its devices from this map.
    const auto it = m_talks.find(device);
    if (it == m_talks.end())
        return false;
    it.value().talking = talking;
    return true;
}

int CGlobalData::getTalkDevice() const
{
    QMutexLocker locker(&m_lock);
    return m_talkDevice;
}

void CGlobalData::setTalkDevice(int device)
{
    QMutexLocker locker(&m_lock);
    m_talkDevice = device;
}

int CGlobalData::getTalkChannel() const
{
    QMutexLocker locker(&m_lock);
    return m_talkChannel;
}

void CGlobalData::setTalkChannel(int channel)
{
    QMutexLocker locker(&m_lock);
    m_talkChannel = channel;
}

bool CGlobalData::savePreview(const QString &userFolder) const
{
    qCDebug(lcVistrelCore) << "----->>>>>  Real_Play_Info save before";
    QList<PlayWindowInfo> windows;
    bool open[4];
    int counts[4];
    {
        // The lock covers just this snapshot. The XML is built and written from the local copies,
        // so a slow disk does not hold up threads that start or stop preview.
        QMutexLocker locker(&m_lock);
        windows = detachedCopy(m_playWindows);
        // Windows waiting for their device (a layout not resumed yet, a
        // device gone offline) stay in the layout unless another channel
        // took the window meanwhile.
        for (const QList<PlayWindowInfo> *waiting : { &m_resumeWindows, &m_reconnectWindows }) {
            for (const PlayWindowInfo &info : *waiting) {
                // The test runs against the growing result, so playing windows win over resume
                // entries and those win over reconnect entries. With window 5 playing, 5 and 6 in
                // the resume list and 6 in the reconnect list, the file gets the playing 5 and the
                // resume list's 6.
                const bool taken = std::any_of(windows.cbegin(), windows.cend(),
                    [&info](const PlayWindowInfo &other) { return other.window == info.window; });
                if (!taken)
                    windows.append(info);
            }
        }
        for (int page = 0; page < 4; ++page) {
            open[page] = m_pageOpen[page];
            counts[page] = m_pageWndCount[page];
        }
    }

    TiXmlDocument document;
    // LinkEndChild hands the node to its parent, which deletes it; the elements made with new here
    // need no delete of their own.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("preview");
    document.LinkEndChild(root);
    for (int page = 0; page < 4; ++page) {
        qCDebug(lcVistrelCore) << "----->>>>>  Real_Play_Info" << page;
        // A closed page gets no element, so windows lying on it are left out of the file too.
        if (!open[page])
            continue;
        auto *pageElement = new TiXmlElement("page");
        setAttribute(pageElement, "PageNo", QString::number(page));
        setAttribute(pageElement, "WndCount", QString::number(counts[page]));
        setAttribute(pageElement, "Detach", QStringLiteral("0"));
        setAttribute(pageElement, "Actived", QStringLiteral("0"));
        root->LinkEndChild(pageElement);
        for (const PlayWindowInfo &info : windows) {
            // A negative window is on no page.
            if (info.window < 0 || info.window / 64 != page)
                continue;
            qCDebug(lcVistrelCore) << "----->>>>>  Real_Play_Info" << page << info.window << info.device;
            auto *monitor = new TiXmlElement("Monitor");
            setAttribute(monitor, "WndNo", QString::number(info.window));
            // Identifiers are written unsigned, so -1 becomes 4294967295. Where long has 64 bits,
            // intAttribute reads that number whole and its cast to int gives -1 again.
            setAttribute(monitor, "DeviceID", QString::number(static_cast<uint>(info.device)));
            setAttribute(monitor, "Channel", QString::number(info.channel));
            setAttribute(monitor, "Stream", QString::number(info.stream));
            // Both flags are written as 0 whatever the entry holds, so a layout restored from this
            // file queues its windows with recording and sound off.
            setAttribute(monitor, "Record", QStringLiteral("0"));
            setAttribute(monitor, "Audio", QStringLiteral("0"));
            pageElement->LinkEndChild(monitor);
        }
    }
    // Written aside and renamed over the old file, so a failed write keeps
    // the last layout.
    return saveXmlDocument(document, userFolder + QStringLiteral("/preview.xml"));
}

bool CGlobalData::exportDeviceListXml(const QString &path)
{
    QList<int> devices;
    {
        // Only the identifiers are copied under the lock. It must be free during the loop, because
        // event handlers run by processEvents may call back into this object and would block on a
        // lock held by their own thread.
        QMutexLocker locker(&m_lock);
        devices = m_talks.keys();
    }
    CGlobalLogic *facade = CGlobalLogic::Instance();

    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("DeviceManager");
    document.LinkEndChild(root);
    for (const int id : devices) {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        // Also covers a device that disappears while events are processed between two rounds; it
        // is left out and the export goes on.
        if (facade->getDeviceInfo(id, &info) <= 0)
            continue;
        Tesra_DeviceGroupInfo group;
        // Cleared first because the result of the group lookup is not checked: a lookup that
        // writes nothing leaves a blank record, not stray stack bytes.
        std::memset(&group, 0, sizeof group);
        facade->getGroupInfo(info.GroupID, &group);
        QString password;
        encryptPassword(RecordText::text(info.Password, sizeof info.Password), &password);

        auto *element = new TiXmlElement("Device");
        setAttribute(element, "GroupName", RecordText::text(group.Name, sizeof group.Name));
        setAttribute(element, "Name", RecordText::text(info.Name, sizeof info.Name));
        setAttribute(element, "IP", RecordText::text(info.Address, sizeof info.Address));
        setAttribute(element, "SN", RecordText::text(info.CloudID, sizeof info.CloudID));
        setAttribute(element, "Port", QString::number(info.Port));
        setAttribute(element, "UserName", RecordText::text(info.UserName, sizeof info.UserName));
        setAttribute(element, "GroupID", QString::number(info.GroupID));
        setAttribute(element, "Password", password);
        setAttribute(element, "LoginType", QString::number(info.LoginType));
        setAttribute(element, "Vendor", QString::number(info.Vendor));
        setAttribute(element, "DevcType", QString::number(info.DeviceType));
        setAttribute(element, "ChanNum", QString::number(info.AnalogChan));
        root->LinkEndChild(element);
        // Handlers run here may add or remove talk records; the loop is unaffected since it walks
        // its own list of identifiers.
        QCoreApplication::processEvents();
    }

    // Printed into memory because the save below takes the whole content at once, together with
    // the file mode.
    TiXmlPrinter printer;
    document.Accept(&printer);
    // The file holds the devices' passwords: owner only.
    return CWholeFile::Save(path, QByteArray(printer.CStr(), static_cast<int>(printer.Size())), 0600);
}

namespace {

// The integer of an attribute as a C string-to-integer conversion reads it:
// leading blanks and a sign, then digits up to the first other character.
bool intAttribute(const TiXmlElement *element, const char *name, int *value)
{
    // A missing attribute returns false and leaves *value alone, so callers can preset a default.
    // Text without digits still counts as present: "12abc" gives 12 and "abc" gives 0, both with
    // true.
    const char *text = element->Attribute(name);
    if (!text)
        return false;
    *value = static_cast<int>(std::strtol(text, nullptr, 10));
    return true;
}

bool windowCountValid(int count)
{
    return count >= 1 && count <= 64;
}

// A live page's own operations, by name: placeholders do not have them.
void setPageWindowMode(QWidget *page, int count)
{
    // The lookup needs the normalised signature, without spaces or parameter names, and finds only
    // methods known to the meta-object system. Testing first also avoids the warning Qt prints
    // when an invoked method does not exist.
    if (page && page->metaObject()->indexOfMethod("setWindowMode(int)") >= 0)
        QMetaObject::invokeMethod(page, "setWindowMode", Qt::DirectConnection, Q_ARG(int, count));
}

int pageWindowMode(QWidget *page)
{
    int count = 0;
    // The call is direct so that count is filled on return. A null page or one without the method
    // gives 0, a count that windowCountValid refuses when the file is read back.
    if (page && page->metaObject()->indexOfMethod("getWindowMode()") >= 0)
        QMetaObject::invokeMethod(page, "getWindowMode", Qt::DirectConnection, Q_RETURN_ARG(int, count));
    return count;
}

bool parseFile(const QString &path, TiXmlDocument *document)
{
    QString refusal;
    if (CXmlLoader::LoadFile(document, path, CXmlLoader::TinyXmlWritten, &refusal, TIXML_DEFAULT_ENCODING))
        return true;
    // A file that does not exist is an ordinary case and stays silent; one that exists but is
    // refused is logged with the reason.
    if (QFile::exists(path))
        qCWarning(lcVistrelCore) << "XML file" << path << "not loaded:" << refusal;
    return false;
}

} // namespace

// Runs without holding the lock, since the slots it calls may use this object. Only
// addResumeWindow takes it, once for each queued window.
int CGlobalData::loadPreview(const QString &userFolder, QWidget *mainWindow)
{
    TiXmlDocument document;
    if (!parseFile(userFolder + QStringLiteral("/preview.xml"), &document))
        return 0;
    const TiXmlElement *root = document.FirstChildElement("preview");
    if (!root)
        return 0;
    int queued = 0;
    for (const TiXmlElement *page = root->FirstChildElement("page"); page; page = page->NextSiblingElement()) {
        int pageNo = 0;
        int count = 0;
        if (!intAttribute(page, "PageNo", &pageNo) || !validPage(pageNo))
            continue;
        // The direct call returns after the slot has run, so the page has been selected before its
        // grid is set below. Page 0 is function 2 and page 3 is function 5.
        if (mainWindow)
            QMetaObject::invokeMethod(mainWindow, "onSelectedFuction", Qt::DirectConnection, Q_ARG(int, pageNo + 2));
        // A missing or refused count leaves the page's grid as it is; the page's windows are still
        // queued.
        if (intAttribute(page, "WndCount", &count) && windowCountValid(count)) {
            if (IPageHost *factory = IPageHost::Peek())
                setPageWindowMode(factory->getPage(pageNo + 2), count);
        }
        for (const TiXmlElement *monitor = page->FirstChildElement("Monitor"); monitor;
             monitor = monitor->NextSiblingElement()) {
            int window = 0;
            int device = 0;
            int channel = 0;
            int stream = 0;
            int record = 0;
            int audio = 0;
            // These four attributes are required, and a monitor lacking one is skipped. Record and
            // Audio are optional and count as off when absent.
            if (!intAttribute(monitor, "WndNo", &window) || !intAttribute(monitor, "DeviceID", &device)
                || !intAttribute(monitor, "Channel", &channel) || !intAttribute(monitor, "Stream", &stream))
                continue;
            // Page 1 accepts windows 64 to 127, the same split savePreview uses. An entry filed
            // under the wrong page is dropped here, not moved.
            if (window < pageNo * 64 || window >= pageNo * 64 + 64 || channel < 0)
                continue;
            intAttribute(monitor, "Record", &record);
            intAttribute(monitor, "Audio", &audio);
            addResumeWindow(device, channel, window, stream, record != 0, audio != 0);
            ++queued;
        }
    }
    return queued;
}

bool CGlobalData::savePreviewBeforeSensorAlarm(const QString &userFolder) const
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("preview");
    document.LinkEndChild(root);
    IPageHost *factory = IPageHost::Peek();
    // The root is saved even when the page is closed. That replaces the file of an earlier alarm,
    // and the restore then finds no page element and changes nothing.
    if (factory && factory->isPageOpen(0)) {
        auto *page = new TiXmlElement("page");
        page->SetAttribute("WndCount", pageWindowMode(factory->existingPage(2)));
        root->LinkEndChild(page);
    }
    return saveXmlDocument(document, userFolder + QStringLiteral("/previewBeforeSensorAlarm.xml"));
}

void CGlobalData::restorePreviewBeforeSensorAlarm(const QString &userFolder)
{
    TiXmlDocument document;
    if (!parseFile(userFolder + QStringLiteral("/previewBeforeSensorAlarm.xml"), &document))
        return;
    const TiXmlElement *root = document.FirstChildElement("preview");
    if (!root)
        return;
    for (const TiXmlElement *page = root->FirstChildElement("page"); page; page = page->NextSiblingElement()) {
        // Selecting comes before the lookup below, so whatever directly connected slots do to the
        // page has happened by the time it is fetched and its grid set.
        CGlobalLogic::Instance()->emitSelectedFunction(2);
        int count = 0;
        IPageHost *factory = IPageHost::Peek();
        // The count is checked again on reading, so a stored 0 or a value above 64 leaves the
        // current grid in place.
        if (factory && intAttribute(page, "WndCount", &count) && windowCountValid(count))
            setPageWindowMode(factory->existingPage(2), count);
    }
}
