/*
 * Creates function pages on request and keeps track of them, along with the detached windows, tray
 * icon, capture dialog and device search. The constructor fills a map from id to maker, first with
 * placeholders and then with the real pages. getPage checks the id against kPages, looks for a
 * living page and only then runs the maker. Pages and windows are held through QPointer, so one
 * deleted elsewhere reads as null instead of dangling. The four open flags of the live pages are
 * kept apart from the page objects: a page can exist while its flag is off.
 */
#include "CFuncWidgetManager.h"

#include "CVistrelMainWidget.h"
#include "alarms/CAlarmPreviewFrame.h"
#include "alarms/CEMapWidget.h"
#include "alarms/pages/CAlarmConfigWidget.h"
#include "alarms/pages/CAlarmInfoWidget.h"
#include "core/CAppVersionInfo.h"
#include "core/CAutoCapture.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "devconfig/window/CDeviceConfigWidget.h"
#include "devices/manager/CDeviceManagerWidget.h"
#include "devices/models/CSearchDeviceThread.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/dialogs/CCaptureDialog.h"
#include "liveview/tour/CTourInfoList.h"
#include "logs/CLogInfoWidget.h"
#include "logs/CNetDetectDialog.h"
#include "logs/CStreamStatistics.h"
#include "playback/CPlaybackWidget.h"
#include "schedule/CSkedraWidget.h"
#include "settings/CBackupWidget.h"
#include "settings/CBatchUpgradeWidget.h"
#include "settings/CRecordSettings.h"
#include "settings/CSystemConfigWidget.h"
#include "settings/CUserManageWidget.h"
#include "tvwall/CDecCofingPanel.h"
#include "ui/CDesktopInfoTipWidget.h"
#include "ui/CMyCloudWidget.h"
#include "ui/CPlaceholderPage.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMenu>

namespace {

// One row of the page table. The caption is null for ids 16 and 45, which get no placeholder.
// firstWindow is the number of the page's first video window, or -1 for a page that has none; the
// live pages lie 64 apart.
struct PageEntry
{
    int id;
    const char *caption;
    int firstWindow;
};

// The function ids that have a page, with the placeholder's caption.
const PageEntry kPages[] = {
    { 2, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Monitor"), 0 },
    { 3, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Monitor"), 64 },
    { 4, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Monitor"), 128 },
    { 5, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Monitor"), 192 },
    { 6, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Device Manager"), -1 },
    { 7, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Playback"), 256 },
    { 8, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Record Settings"), -1 },
    { 9, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Log"), -1 },
    { 10, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Tour Config"), -1 },
    { 11, QT_TRANSLATE_NOOP("CFuncWidgetManager", "System Config"), -1 },
    { 12, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Alarm Info"), -1 },
    { 13, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Device Config"), -1 },
    { 14, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Alarm Config"), -1 },
    { 15, QT_TRANSLATE_NOOP("CFuncWidgetManager", "User Manager"), -1 },
    { 16, nullptr, -1 },
    { 45, nullptr, -1 },
    { 46, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Backup"), -1 },
    { 47, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Decoder"), -1 },
    { 48, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Batch Upgrade"), -1 },
    { 49, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Skedra"), -1 },
    { 50, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Map"), -1 },
    { 54, QT_TRANSLATE_NOOP("CFuncWidgetManager", "Alarm Preview"), -1 },
};

// Null means that the id is not in the table, which is how getPage and registerPage refuse unknown
// ids.
const PageEntry *pageEntry(int id)
{
    for (const PageEntry &entry : kPages) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

} // namespace

CFuncWidgetManager *CFuncWidgetManager::s_instance = nullptr;

// The core and the pages reach the factory through IPageHost; it is made
// the first time one of them asks for it.
const bool CFuncWidgetManager::s_makerInstalled
    = (setMaker([]() -> IPageHost * { return CFuncWidgetManager::Instance(); }), true);

CFuncWidgetManager *CFuncWidgetManager::Instance()
{
    // s_instance is set only after the constructor has returned. Nothing the constructor runs may
    // therefore ask for Instance(), or a second factory would be started.
    if (!s_instance) {
        s_instance = new CFuncWidgetManager;
        setCurrent(s_instance);
    }
    return s_instance;
}

void CFuncWidgetManager::UnInstance()
{
    // The host pointer is withdrawn first, so that code run by the destructor no longer reaches
    // the dying factory through it. A later Instance() builds a new one.
    setCurrent(nullptr);
    delete s_instance;
    s_instance = nullptr;
}

CFuncWidgetManager *CFuncWidgetManager::Peek()
{
    return s_instance;
}

CFuncWidgetManager::CFuncWidgetManager()
{
    // Placeholders go in first; the inserts further down replace them, since a QMap keeps one
    // value per key. The order must stay, or the placeholders would win.
    for (const PageEntry &entry : kPages) {
        if (entry.id == 16 || entry.id == 45)
            continue;
        const PageEntry copy = entry;
        m_makers.insert(entry.id, [copy](int id) -> QWidget * {
            // The caption is translated when the page is made, not when the maker is stored. The
            // context in the table has to match this class for tr to find the text.
            return new CPlaceholderPage(id, CFuncWidgetManager::tr(copy.caption), copy.firstWindow);
        });
    }
    m_makers.insert(16, [](int) -> QWidget * { return new CMyCloudWidget(nullptr); });
    m_makers.insert(45, [](int) -> QWidget * { return new CDesktopInfoTipWidget(nullptr); });
    m_makers.insert(8, [](int) -> QWidget * { return new CRecordSettings(nullptr); });
    m_makers.insert(11, [](int) -> QWidget * { return new CSystemConfigWidget(nullptr); });
    registerPage(15, [](int) -> QWidget * { return new CUserManageWidget(nullptr); });
    registerPage(46, [](int) -> QWidget * { return new CBackupWidget(nullptr); });
    registerPage(48, [](int) -> QWidget * { return new CBatchUpgradeWidget(nullptr); });
    registerPage(49, [](int) -> QWidget * { return new CSkedraWidget(nullptr); });
    registerPage(12, [](int) -> QWidget * { return new CAlarmInfoWidget(nullptr); });
    registerPage(13, [](int) -> QWidget * { return new CDeviceConfigWidget(nullptr); });
    registerPage(14, [](int) -> QWidget * { return new CAlarmConfigWidget(nullptr); });
    registerPage(10, [](int) -> QWidget * { return new CTourInfoList(nullptr); });
    // The four live pages take windows 0 to 255, 64 each, so playback starts at 256.
    registerPage(7, [](int) -> QWidget * { return new CPlaybackWidget(nullptr, 256); });
    registerPage(9, [](int) -> QWidget * { return new CLogInfoWidget(nullptr); });
    // One maker serves all four live pages and works out the first window from the id it is given:
    // page 4 starts at (4 - 2) * 64 = 128.
    for (int id = 2; id <= 5; ++id)
        registerPage(id, [](int page) -> QWidget * { return new CRealPlayWidget(nullptr, (page - 2) * 64); });
    registerPage(6, [](int) -> QWidget * { return new CDeviceManagerWidget(nullptr); });
    registerPage(54, [](int) -> QWidget * { return new CAlarmPreviewFrame(nullptr, 1); });
    registerPage(50, [](int) -> QWidget * { return new CEMapWidget(nullptr); });
    registerPage(47, [](int) -> QWidget * { return new CDecCofingPanel(nullptr); });

    // Made up front because onPictureCaptured uses the dialog without checking for null. It has no
    // parent, so the destructor deletes it.
    m_captureDialog = new CCaptureDialog(nullptr);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::capturePicture, this, &CFuncWidgetManager::onPictureCaptured);
    connect(facade, &CGlobalLogic::showVideoPicture, this, &CFuncWidgetManager::onShowVideoPicture);
    createTray();
}

CFuncWidgetManager::~CFuncWidgetManager()
{
    // A window that is already gone, even one destroyed by an earlier turn of this loop, reads as
    // null here, and deleting null does nothing.
    for (const QPointer<QWidget> &window : qAsConst(m_dialogs))
        delete window.data();
    m_dialogs.clear();
    // The tray icon does not own its context menu, and the menu has no parent, so it is deleted by
    // hand. The icon itself is a child of this object.
    delete m_trayMenu;
    delete m_captureDialog;
    // The search thread goes with this object; its destructor waits for a
    // running search.
}

void CFuncWidgetManager::createTray()
{
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));
    QString name = CAppVersionInfo::Instance()->versionInfo().appName;
    name.replace(QLatin1Char('&'), QLatin1String("&&&"));
    m_trayIcon->setToolTip(name);

    m_trayMenu = new QMenu;
    // The setting is read once, here. When it is off, m_hideTipAction stays null, which
    // onSetActionText has to allow for.
    if (CMainIni::getShowAlarmTips()) {
        m_hideTipAction = m_trayMenu->addAction(tr("Hide alarm tip"));
        // Connected to a signal of this class, as are the quit entry and the icon's activation
        // below: the factory only passes the event on to whoever listens.
        connect(m_hideTipAction, &QAction::triggered, this, &CFuncWidgetManager::setAlarmTipWidget);
    }
    QAction *quit = m_trayMenu->addAction(tr("Quit"));
    connect(quit, &QAction::triggered, this, &CFuncWidgetManager::closeAllWidget);
    m_trayIcon->setContextMenu(m_trayMenu);
    // Desktops without a notification area have no tray: the icon stays hidden.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon->show();
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &CFuncWidgetManager::activated);
}

bool CFuncWidgetManager::registerPage(int id, PageMaker maker)
{
    // An empty maker is refused because makePage calls the stored one unchecked, and calling an
    // empty std::function throws.
    if (!pageEntry(id) || !maker)
        return false;
    m_makers.insert(id, std::move(maker));
    return true;
}

QList<int> CFuncWidgetManager::functionIds()
{
    QList<int> ids;
    for (const PageEntry &entry : kPages)
        ids.append(entry.id);
    return ids;
}

// Runs the maker without looking for an existing page, so callers check existingPage first;
// otherwise the older page would drop out of m_pages while still alive. A null result is not
// stored, and the next request tries again.
QWidget *CFuncWidgetManager::makePage(int id)
{
    const auto maker = m_makers.constFind(id);
    if (maker == m_makers.constEnd())
        return nullptr;
    QWidget *page = (*maker)(id);
    if (page)
        m_pages.insert(id, page);
    return page;
}

QWidget *CFuncWidgetManager::existingPage(int id) const
{
    // Null covers both a page never made and one destroyed since. In the second case getPage makes
    // a new page.
    return m_pages.value(id).data();
}

QWidget *CFuncWidgetManager::getPage(int id)
{
    if (!pageEntry(id))
        return nullptr;
    QWidget *page = existingPage(id);
    if (!page) {
        // The desktop tip brings the alarm information page with it, hidden.
        if (id == 45 && !existingPage(12)) {
            // Done before the tip's own maker runs, so page 12 can already be found while the tip
            // is being built.
            if (QWidget *alarmInfo = makePage(12)) {
                alarmInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                alarmInfo->hide();
            }
        }
        page = makePage(id);
    }
    // Set on each request, not just when the page is made, so a page released earlier counts as
    // open again. Ids 2 to 5 map to flags 0 to 3.
    if (id >= 2 && id <= 5)
        m_realPlayOpen[id - 2] = true;
    if (page)
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return page;
}

// Reserves the first free live page and returns its index 0 to 3, not its function id. With pages
// 0 and 2 open it returns 1, which is id 3. The flag is set at once, so a second call before the
// page is made gets another index. The result is -1 when all four are taken or the kind is not 1.
int CFuncWidgetManager::allocRealPlayPage(int kind)
{
    if (kind != 1)
        return -1;
    for (int i = 0; i < 4; ++i) {
        if (!m_realPlayOpen[i]) {
            m_realPlayOpen[i] = true;
            return i;
        }
    }
    return -1;
}

// Takes a function id, unlike setPageOpen, which takes an index. Only the flag is cleared; the
// page object stays and getPage hands it out again.
int CFuncWidgetManager::releasePage(int id)
{
    if (id >= 2 && id <= 5)
        m_realPlayOpen[id - 2] = false;
    return id;
}

void CFuncWidgetManager::setPageOpen(int index, bool open)
{
    if (index >= 0 && index < 4)
        m_realPlayOpen[index] = open;
}

bool CFuncWidgetManager::isPageOpen(int index) const
{
    // The range tests come first so that the array is never read outside its four entries.
    return index >= 0 && index < 4 && m_realPlayOpen[index];
}

// Several kinds share one right: 8 and 49 both ask for 9. A kind without a case gives -1, which
// hasFunctionPower grants to everyone, so a new function that needs a right must be listed here.
int CFuncWidgetManager::functionRight(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 10: // tours drive the live view
        return 0;
    case 6:
        return 4;
    case 7:
        return 1;
    case 8:
    case 49: // the schedule recorder records
        return 9;
    case 9:
        return 5;
    case 11:
    case 15: // users and their rights
    case 16: // the cloud account
    case 46: // backup of the client's data
        return 8;
    case 13:
    case 47: // decoders are configured devices
    case 48: // firmware goes to the devices
        return 3;
    case 14:
    case 12: // alarms as they come in
    case 45:
    case 54:
        return 6;
    case 50:
        return 7;
    default:
        return -1;
    }
}

bool CFuncWidgetManager::hasFunctionPower(int kind) const
{
    const int right = functionRight(kind);
    // Right 0 is a real right, the one of the live view, so only negative values mean that none is
    // needed.
    if (right < 0)
        return true;
    return CGlobalLogic::Instance()->getUserPower(right) > 0;
}

int CFuncWidgetManager::realPlayWindowMode(int index) const
{
    if (index < 0 || index > 3)
        return 0;
    QWidget *page = existingPage(index + 2);
    int mode = 0;
    // The call goes by name, so any page that declares the method will do; without it, mode stays
    // 0. The connection must be direct for the result to be there on return.
    if (page)
        QMetaObject::invokeMethod(page, "getWindowMode", Qt::DirectConnection, Q_RETURN_ARG(int, mode));
    return mode;
}

int CFuncWidgetManager::addDialog(QWidget *window)
{
    // The list holds guarded pointers, so a window may close by itself without being taken out.
    // Duplicates are not filtered.
    m_dialogs.append(window);
    return 1;
}

int CFuncWidgetManager::closeDialogs()
{
    // Works on a copy with the member already emptied, so a window that calls back into the
    // factory while being deleted cannot disturb the loop.
    const QList<QPointer<QWidget>> windows = m_dialogs;
    m_dialogs.clear();
    for (const QPointer<QWidget> &window : windows) {
        auto *main = qobject_cast<CVistrelMainWidget *>(window.data());
        // Only main windows of kind 1 are deleted. Others merely leave the list, after which the
        // destructor does not delete them either.
        if (main && main->windowKind() == 1)
            delete main;
    }
    return 1;
}

QList<QWidget *> CFuncWidgetManager::dialogs() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : m_dialogs) {
        if (window)
            windows.append(window.data());
    }
    return windows;
}

int CFuncWidgetManager::hideTips()
{
    QWidget *preview = existingPage(54);
    // A preview that was made but is not visible is left alone.
    if (preview && preview->isVisible())
        QMetaObject::invokeMethod(preview, "on_closed_slots", Qt::DirectConnection);
    if (QWidget *map = existingPage(50)) {
        // The method is looked up first because a page without it would make invokeMethod fail
        // with a warning.
        if (map->metaObject()->indexOfMethod("closeAllPreview()") >= 0)
            QMetaObject::invokeMethod(map, "closeAllPreview", Qt::DirectConnection);
    }
    return 1;
}

CSearchDeviceThread *CFuncWidgetManager::searchDeviceThread()
{
    // Made on first use as a child of the factory, which therefore deletes it.
    if (!m_searchThread)
        m_searchThread = new CSearchDeviceThread(this);
    return m_searchThread;
}

int CFuncWidgetManager::startSearchDevice(int waitTime, int mode)
{
    CSearchDeviceThread *thread = searchDeviceThread();
    // A search in progress keeps its values; these wait for the next start.
    if (thread->isRunning())
        return 1;
    thread->setWaitTime(waitTime);
    thread->setSearchMode(mode);
    thread->start(QThread::InheritPriority);
    // The result is 1 whether a search was started or one was already running, so callers cannot
    // tell the two apart.
    return 1;
}

void CFuncWidgetManager::deleteTrayIcon()
{
    // Deleting the icon also takes it out of this object's children, so it is not deleted twice.
    // The menu lives on until the destructor.
    delete m_trayIcon;
    m_trayIcon = nullptr;
}

void CFuncWidgetManager::onPictureCaptured(long device, int channel, int window, QString path)
{
    // Automatic captures are kept as they are: only pictures the operator
    // asked for are shown, and only those are removed when not kept.
    if (CAutoCapture::isAutoCapturePath(path))
        return;
    // A negative result means the picture could not be shown; its file is removed after the
    // message.
    if (m_captureDialog->setCaptureInfo(device, channel, window, path) < 0) {
        showFancyMessage(tr("load picture failed"));
        if (!path.isEmpty())
            QFile::remove(path);
        return;
    }
    // exec blocks until the operator closes the dialog. The file is already on disk by then, and
    // it stays only if the dialog was accepted.
    if (m_captureDialog->exec() != QDialog::Accepted && !path.isEmpty())
        QFile::remove(path);
}

void CFuncWidgetManager::onShowVideoPicture(int, QByteArray, ulong, int, int, int) { }

void CFuncWidgetManager::onSetActionText(const QString &text)
{
    if (m_hideTipAction)
        m_hideTipAction->setText(text);
}

// Opens the tool for one device and returns when the operator closes it. The parent must not be
// null: it is searched for an existing dialog and owns a new one. Any tool other than
// NetDetectTool opens the stream statistics.
void CFuncWidgetManager::openDeviceTool(DeviceTool tool, QWidget *parent, long device)
{
    // One dialog of each tool per parent, made on first use and kept.
    if (tool == NetDetectTool) {
        // Only direct children count, so a dialog belonging to a nested widget is not picked up by
        // mistake.
        auto *dialog = parent->findChild<CNetDetectDialog *>(QString(), Qt::FindDirectChildrenOnly);
        if (!dialog)
            dialog = new CNetDetectDialog(parent);
        dialog->initDlg(device);
        dialog->exec();
        // The dialog is kept for the next call, so the data of this device is cleared once it
        // closes.
        dialog->clearData();
        return;
    }
    auto *dialog = parent->findChild<CStreamStatistics *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new CStreamStatistics(parent);
    dialog->loadDevices(device);
    dialog->exec();
}
