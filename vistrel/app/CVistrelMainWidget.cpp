/*
 * Ties each integer function id to an entry in m_functions, a tab and, once opened, a page in
 * m_stack. The constructor registers the ids, and onSelectedFuction turns an id into a visible
 * page and notes its stack index in m_positions. onWidgetRemoved reads that index back to find the
 * tab that has to go. Pages come from CFuncWidgetManager and can move between windows, so one
 * window gaining a page makes another lose it. closeEvent asks first, then closes the pages,
 * saves, and tells the watchdog last.
 */
#include "CVistrelMainWidget.h"

#include "CFuncWidgetManager.h"
#include "CMainTabBar.h"
#include "alarms/CSensorAlarmWidget.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CKeepselLauncher.h"
#include "core/CMainIni.h"
#include "core/ILogStore.h"
#include "core/LoginUserName.h"
#include "core/RecordText.h"
#include "core/UserFolder.h"
#include "core/VistrelLog.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "ui/CHomeWidget.h"
#include "ui/CMessageBox.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// One row feeds two registrations: the button on the home page (group, homeId, picture) and the
// window's own entry (id). homeId equals id in every row below.
struct FunctionRow
{
    int id;
    // Kept as the untranslated source string, because the table exists before main installs a
    // translator; the constructor passes it to tr().
    const char *text;
    const char *icon;
    int group; // home page group, -1 for none
    int homeId;
    const char *picture;
};

// The function table in the order the window fills it.
const FunctionRow kFunctions[] = {
    { 6, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Device Manager"), "/buttons/DeviceManager.png", 0, 6,
        "DeviceManager" },
    { 7, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Playback"), "/buttons/PlayBack.png", 0, 7, "PlayBack" },
    { 8, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Record Settings"), "/buttons/RecordSettings.png", 0, 8,
        "RecordSettings" },
    { 9, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Log"), "/buttons/Log.png", 0, 9, "Log" },
    { 12, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Alarm Info"), "/buttons/AlarmInfo.png", 0, 12, "AlarmInfo" },
    { 13, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Device Config"), "/buttons/DeviceConfig.png", 1, 13,
        "DeviceConfig" },
    { 14, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Alarm Config"), "/buttons/AlarmConfig.png", 1, 14, "AlarmConfig" },
    { 10, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Tour Config"), "/buttons/TourConfig.png", 1, 10, "TourConfig" },
    { 15, QT_TRANSLATE_NOOP("CVistrelMainWidget", "User Manager"), "/buttons/UserManager.png", 1, 15, "UserManager" },
    { 11, QT_TRANSLATE_NOOP("CVistrelMainWidget", "System Config"), "/buttons/SystemConfig.png", 1, 11,
        "SystemConfig" },
    { 50, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Map"), "/buttons/Map.png", 2, 50, "Map" },
    { 47, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Decoder"), "/buttons/decoder.png", 2, 47, "decoder" },
    { 46, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Backup"), "/buttons/Backup.png", 2, 46, "Backup" },
    { 48, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Batch Upgrade"), "/buttons/BatchUpgrade.png", 2, 48,
        "BatchUpgrade" },
    { 49, QT_TRANSLATE_NOOP("CVistrelMainWidget", "Skedra"), "/buttons/Skedra.png", 2, 49, "Skedra" },
};

// The skin folder and the name are joined as they are, so a name has to bring its own leading
// slash.
QIcon skinIcon(const char *name)
{
    return QIcon(skinPath() + QLatin1String(name));
}

// The value is 0 from the construction of a window and -1 after an ordinary close. False means
// that config.ini did not take it; closeEvent then relies on the signal to the watchdog.
bool writeExitCode(int code)
{
    return CIniFile(CAppFolder::FilePath(QStringLiteral("config.ini")))
        .SetInt(QStringLiteral("Process/ExitCode"), code);
}

} // namespace

// A detached window (kind 1) runs the same set-up as the main one: it gets its own home page and
// the whole function table. Only the steps under m_kind == 0 are left to the main window.
CVistrelMainWidget::CVistrelMainWidget(QWidget *parent, Qt::WindowFlags flags, int kind)
    : CVistrelMainBackWidget(parent, flags, kind)
    , m_kind(kind)
{
    // 1.
    setObjectName(QStringLiteral("MainWindow"));
    // Without tracking, Qt sends move events only while a button is held, and the base class could
    // not follow the pointer over the edges.
    setMouseTracking(true);

    // 2.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("MainTop"));
    auto *topBox = new QVBoxLayout(top);
    topBox->setContentsMargins(0, 0, 0, 0);
    topBox->setSpacing(0);
    m_tabBar = new CMainTabBar(this);
    topBox->addWidget(m_tabBar);
    m_tabBar->setTitle(QString());
    m_tabBar->setFixedHeight(scaledPixels(80));
    connect(m_tabBar, &CMainTabBar::dropWidget, this, &CVistrelMainWidget::onDropWidget);
    connect(m_tabBar, &CMainTabBar::notifyMaxChanged, this, &CVistrelMainWidget::onMaxStatusChanged);
    auto *body = new QVBoxLayout;
    // The side margins are as wide as the 3-pixel resize zones of the base class, so the pointer
    // there meets this window and not a page.
    body->setContentsMargins(3, 0, 3, 10);
    m_stack = new QStackedLayout;
    m_stack->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_stack);
    outer->addWidget(top);
    outer->addLayout(body);
    m_tabBar->setCurrentIndex(0);
    m_stack->setCurrentIndex(0);

    // 3. the home page and the function table
    m_homePage = new CHomeWidget(this);
    m_homePage->setRealPlayPageAllocator(
        [](int kind) { return CFuncWidgetManager::Instance()->allocRealPlayPage(kind); });
    m_homePage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    addFunction(0, tr("Home"), skinIcon("/buttons/Home.png"), true, false);
    const QString monitor = tr("Monitor");
    m_homePage->addFunction(0, monitor, monitor, skinIcon("/buttons/Monitor.png"), 1, QStringLiteral("Monitor"));
    // Gives the ids 2 to 5: i = 1 becomes id 2 with the text "Monitor(1)", i = 4 becomes id 5. The
    // home page has a single Monitor button for all four.
    for (int i = 1; i <= 4; ++i)
        addFunction(i + 1, monitor + tr("(%1)").arg(i), skinIcon("/buttons/Monitor.png"), false, true);
    for (const FunctionRow &row : kFunctions) {
        // Row 15 is kept only for Type 0 and row 46 only for AccountType 0. A skipped row gets
        // neither a home button nor an entry in m_functions, so onSelectedFuction finds nothing
        // for its id and returns.
        if (row.id == 15 && user.Type != 0)
            continue;
        if (row.id == 46 && user.AccountType != 0)
            continue;
        const QString text = tr(row.text);
        m_homePage->addFunction(
            row.group, text, text, skinIcon(row.icon), row.homeId, QString::fromLatin1(row.picture));
        addFunction(row.id, text, skinIcon(row.icon), false, true);
    }

    // 4.
    connect(m_tabBar, &CMainTabBar::selectedFunction, this, &CVistrelMainWidget::onSelectedFuction);
    connect(m_tabBar, &CMainTabBar::tabIsEmpty, this, &QWidget::close);
    connect(m_stack, &QStackedLayout::widgetRemoved, this, &CVistrelMainWidget::onWidgetRemoved);
    connect(m_homePage, &CHomeWidget::selectedFuction, this, &CVistrelMainWidget::onSelectedFuction);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::config, this, &CVistrelMainWidget::onConfig);
    connect(facade, &CGlobalLogic::selectedFunction, this, &CVistrelMainWidget::onSelectedFuction);
    // Detached windows do not listen, so a notice is not offered by several windows at once.
    if (m_kind == 0)
        connect(facade, &CGlobalLogic::othersRecordingsFillDisk, this, &CVistrelMainWidget::onOthersRecordings);

    // 5.
    if (m_kind == 0) {
        CFuncWidgetManager::Instance()->startSearchDevice(4000, 0);
        // The alarm preview waits, hidden, for the alarms it shows.
        CFuncWidgetManager::Instance()->getPage(54);
    }

    // 6. every window restarts the watchdog
    writeExitCode(0);
    KillProcessFromName(QStringLiteral("Keepsel"));
    CKeepselLauncher::start();
    qCDebug(lcVistrelUi) << "Keepsel Start" << CKeepselLauncher::program();
}

namespace {

// The characters of a line of a long box text.
const int kBoxLineLength = 90;

} // namespace

// The arguments are not used: the signal only wakes the window, and the notice itself is fetched
// from the facade. A notice that comes while a box is up can therefore wait there.
void CVistrelMainWidget::onOthersRecordings(QString, QString, int)
{
    offerOthersRecordings();
}

void CVistrelMainWidget::showEvent(QShowEvent *event)
{
    CVistrelMainBackWidget::showEvent(event);
    // A disk already full of other owners' recordings at the start was told
    // before this window listened: its box comes once the window is up.
    if (m_kind == 0 && !m_shownOnce) {
        // Set before the timer is started, so a later show, for example after minimising, does not
        // queue the offer again. The zero timer runs the offer from the event loop, after this
        // show has been handled.
        m_shownOnce = true;
        QTimer::singleShot(0, this, &CVistrelMainWidget::offerOthersRecordings);
    }
}

void CVistrelMainWidget::offerOthersRecordings()
{
    // Returning before the notice is taken leaves it with the facade. The first show, or the end
    // of the present box, calls this method again.
    if (m_othersBox || !m_shownOnce)
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    CGlobalLogic::OthersRecordingsNotice notice;
    if (!facade->takeOthersRecordingsNotice(&notice) || notice.disk.isEmpty() || notice.count <= 0)
        return;
    const QString disk = notice.disk;
    const int count = notice.count;
    // Only an account that may configure the client takes or deletes them;
    // another hears whose they are and who can.
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    facade->getLoginedUser(&user);
    // Right is a bit mask. If the user could not be read, the zeroed record has no bit set and the
    // box only informs.
    const bool may = (static_cast<uint32_t>(user.Right) & TESRA_RIGHT_CLIENT_CONFIG) != 0;
    const QString whose = QString(notice.whose).replace(QStringLiteral("; "), QStringLiteral(";\n"));
    const QString text = may
        ? tr("Recording disk %1 has no room the overwrite can free: %2.\n\nTake the %3 recordings with another "
             "owner's tag as this account's own (it then finds and overwrites them like its own), or delete them?")
              .arg(disk, whose)
              .arg(count)
        : tr("Recording disk %1 has no room the overwrite can free: %2.\n\nAn administrator (an account with the "
             "right to configure the client) can take the %3 recordings with another owner's tag as that "
             "account's own or delete them.")
              .arg(disk, whose)
              .arg(count);
    // Each owner on a line of its own, and no line wider than a box should be.
    QStringList lines;
    // Wraps by hand, paragraph by paragraph. The empty paragraph between two line breaks yields
    // one empty word and so stays as a blank line.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '))) {
            // The 1 counts the joining space: a line of 84 characters still takes a word of 5 (90
            // in all), while a word of 6 starts a new line. The test for an empty line lets a word
            // longer than the limit, such as a long path, stand whole on its own line.
            if (!line.isEmpty() && line.size() + 1 + word.size() > kBoxLineLength) {
                lines.append(line);
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines.append(line);
    }
    auto *box = new CMessageBox(may ? CMessageBox::Question : CMessageBox::Information, tr("Prompt"),
        lines.join(QLatin1Char('\n')), QDialogButtonBox::NoButton, this);
    box->setObjectName(QStringLiteral("OthersRecordingsBox"));
    // Both stay null when the box only informs, so its OK button matches neither of them in the
    // handler below.
    QPushButton *take = nullptr;
    QPushButton *remove = nullptr;
    if (may) {
        take = box->addButton(tr("Take as own"), QDialogButtonBox::AcceptRole);
        remove = box->addButton(tr("Delete"), QDialogButtonBox::DestructiveRole);
        box->addButton(tr("Not now"), QDialogButtonBox::RejectRole);
    } else {
        box->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    }
    // The box's buttons are of one width: these grow to their texts.
    for (QAbstractButton *button : box->buttons()) {
        // The text width plus a scaled margin of 20. The larger of this and the present width is
        // taken, so a button can grow but not shrink.
        const int width = button->fontMetrics().horizontalAdvance(button->text()) + scaledPixels(20);
        button->setFixedWidth(std::max(button->width(), width));
    }
    m_othersBox = box;
    // The disk and the count are copied because the handler runs long after this method has
    // returned. The window is the context object, so the handler is dropped if the window goes
    // first.
    connect(box, &QDialog::finished, this, [this, box, take, remove, disk, count] {
        QAbstractButton *clicked = box->clickedButton();
        // Cleared by hand because deleteLater frees the box only later, and the offer queued below
        // would return at once while the pointer was still set.
        m_othersBox = nullptr;
        box->deleteLater();
        // A notice of another disk may wait behind this one.
        QTimer::singleShot(0, this, &CVistrelMainWidget::offerOthersRecordings);
        // A box closed without a button gives null, which would equal the null take and remove of
        // the informing box; the null test therefore comes first.
        if (!clicked || (clicked != take && clicked != remove))
            return;
        // Deleting needs a second yes, which is answer 0, the first button. With any other answer
        // the recordings stay as they are and the notice is not put back.
        if (clicked == remove
            && CMessageBox::question(this, tr("Prompt"),
                   tr("Delete the %1 recordings of other owners on %2 for good?").arg(count).arg(disk), tr("Yes"),
                   tr("No"))
                != 0)
            return;
        // True deletes and false takes over. A result of 0 or more is the number of recordings
        // handled and a negative one is an error; the missing right is tested first because it has
        // its own text.
        const int done = CGlobalLogic::Instance()->takeOthersRecordings(disk, clicked == remove);
        if (done == TESRA_CLIENT_ERROR_NO_RIGHT)
            showFancyMessage(tr("The recordings on %1 were left as they are: only an administrator can take or "
                                "delete other owners' recordings")
                                 .arg(disk));
        else if (done < 0)
            showFancyMessage(tr("The recordings on %1 were left as they are (error %2)").arg(disk).arg(done));
        else if (clicked == remove)
            showFancyMessage(tr("%1 recordings of other owners deleted from %2").arg(done).arg(disk));
        else
            showFancyMessage(tr("%1 recordings on %2 are this account's own now").arg(done).arg(disk));
    });
    // open() returns at once instead of waiting for the answer, so the box lives on the heap and
    // is released by the handler above.
    box->open();
}

void CVistrelMainWidget::KillProcessFromName(const QString &name)
{
    // Only the copy that the watchdog's lock file names, and only when it
    // really runs our program as our user.
    CKeepselLauncher::endRunning(name);
}

// Only the home page exists at registration. Other entries start with a null page, which
// onSelectedFuction fetches when the function is first opened.
int CVistrelMainWidget::addFunction(int id, const QString &text, const QIcon &icon, bool showTab, bool closable, int)
{
    return addFunctionWithTab(id == 0 ? m_homePage : nullptr, text, icon, showTab, closable, id);
}

// Registers a function and, with showTab, gives it a tab and puts its page in the stack. An id
// already in m_functions is replaced, which is how a detached window swaps the empty entry from
// its constructor for the page dragged to it. m_positions is not filled here, so the caller has to
// select the id afterwards.
int CVistrelMainWidget::addFunctionWithTab(
    QWidget *page, const QString &text, const QIcon &icon, bool showTab, bool closable, int id)
{
    const sTabInfo info { id, text, icon, closable, page };
    if (showTab) {
        // Monitor ids count from 2 and their page slots from 0, so id 4 marks slot 2 as open.
        if (id >= 2 && id <= 5 && page)
            CFuncWidgetManager::Instance()->setPageOpen(id - 2, true);
        m_tabBar->addTab(text, icon, closable, page, id);
        if (page) {
            if (m_stack->indexOf(page) < 0)
                m_stack->addWidget(page);
        }
    }
    m_functions.insert(id, info);
    return id;
}

int CVistrelMainWidget::currentFunction() const
{
    // The home page lies in the stack from the start but enters m_positions only when it is
    // selected, so it is recognised by its pointer until then.
    return m_positions.value(m_stack->currentIndex(), m_stack->currentWidget() == m_homePage ? 0 : -1);
}

void CVistrelMainWidget::onSelectedFuction(int id)
{
    // 1.
    if (isMinimized())
        showNormal();
    if (m_tabBar->tabCount() == 0)
        hide();
    // 2.
    auto entry = m_functions.find(id);
    // Ids not registered for this user end here, before a tab or a page is touched.
    if (entry == m_functions.end())
        return;
    // 3.
    if (!CFuncWidgetManager::Instance()->hasFunctionPower(id)) {
        // The right is checked before the tab changes, so a refusal leaves the present tab and
        // page in place.
        showFancyMessage(tr("No Power!"));
        return;
    }
    // 4.
    m_tabBar->setCurrentIndex(id);
    // The entry is a reference into m_functions, so the fetched page is remembered and later
    // selections reuse it.
    if (!entry->widget)
        entry->widget = CFuncWidgetManager::Instance()->getPage(id);
    // 5.
    if (!m_tabBar->hasTab(id))
        m_tabBar->addTab(entry->text, entry->icon, true, entry->widget, id);
    // 6.
    QWidget *page = entry->widget;
    if (!page)
        return;
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // The index is read after the page has joined the stack, since only then does it have one.
    // onWidgetRemoved needs this entry to get from an index back to the id.
    m_positions.insert(m_stack->indexOf(page), id);
    // 7. one connection each, whichever window had the page before
    if (id >= 2 && id <= 5) {
        // Disconnecting first keeps repeated selections from adding connections, which would run
        // the slot several times per signal. The string form is needed because the page is known
        // here only as a QWidget, so a renamed signal or slot fails at run time and not in the
        // build.
        disconnect(page, SIGNAL(emitGotoFunctionWidget(int)), this, SLOT(onSelectedFuction(int)));
        connect(page, SIGNAL(emitGotoFunctionWidget(int)), this, SLOT(onSelectedFuction(int)));
        disconnect(this, SIGNAL(updateScaleSliderPos()), page, SLOT(onUpdateScaleSliderPos()));
        connect(this, SIGNAL(updateScaleSliderPos()), page, SLOT(onUpdateScaleSliderPos()));
    } else if (id == 7) {
        disconnect(page, SIGNAL(emitGotoFunctionWidget(int)), this, SLOT(onSelectedFuction(int)));
        connect(page, SIGNAL(emitGotoFunctionWidget(int)), this, SLOT(onSelectedFuction(int)));
    }
}

void CVistrelMainWidget::onCommand(int command)
{
    if (command == 0)
        QApplication::closeAllWindows();
}

// Mode 0 opens a new window for a tab dragged out of this one; mode 1 takes in a tab dropped on
// this window's bar.
void CVistrelMainWidget::onDropWidget(sTabInfo info, int mode)
{
    if (mode == 0) {
        if (!m_functions.contains(info.id))
            return;
        const sTabInfo entry = m_functions.value(info.id);
        const Qt::WindowFlags flags = CMainIni::getHasFrame() ? Qt::WindowFlags() : Qt::FramelessWindowHint;
        auto *window = new CVistrelMainWidget(nullptr, flags, 1);
        CFuncWidgetManager::Instance()->addDialog(window);
        window->setWindowTitle(CAppVersionInfo::Instance()->versionInfo().appName);
        window->setMinimumSize(CMainIni::getMinimumSize());
        window->setGeometry(QRect(QCursor::pos(), CMainIni::getWindowSize()));
        window->showNormal();
        // Putting the page in the new window's stack takes it out of the old one, whose
        // onWidgetRemoved then drops the tab there. The selection that follows records the
        // position and makes the page's connections.
        const int id = window->addFunctionWithTab(entry.widget, entry.text, entry.icon, true, true, info.id);
        window->onSelectedFuction(id);
    } else if (mode == 1) {
        if (!m_tabBar->isDropAccepted())
            return;
        // The page comes from the dropped info and not from m_functions, whose entry for this id
        // may still be without a page.
        const int id = addFunctionWithTab(info.widget, info.text, info.icon, true, true, info.id);
        m_tabBar->selectAndNotify(id);
    }
}

void CVistrelMainWidget::onWidgetRemoved(int index)
{
    // For example, with positions 0:0, 1:6, 2:7 the removal of index 1 gives id 6 and leaves 0:0,
    // 1:7. An index that was never recorded gives -1, and no tab is removed. The entry in
    // m_functions keeps its page, so selecting the function here again brings the page back.
    const int id = m_positions.value(index, -1);
    // The pages behind the removed one moved down by one place in the stack;
    // their entries follow, or the next page leaving would find no id.
    QMap<int, int> positions;
    for (auto it = m_positions.cbegin(); it != m_positions.cend(); ++it) {
        if (it.key() < index)
            positions.insert(it.key(), it.value());
        else if (it.key() > index)
            positions.insert(it.key() - 1, it.value());
    }
    m_positions = positions;
    if (id >= 0)
        m_tabBar->removeTab(id, false);
}

void CVistrelMainWidget::OnSystemTrayClicked(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as the context-menu click, leave the window as it is.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
        activateWindow();
        showNormal();
    }
}

void CVistrelMainWidget::onConfig(long device)
{
    // Every window is connected to this signal; the test lets only the active one open the device
    // configuration.
    if (QApplication::activeWindow() != this)
        return;
    onSelectedFuction(13);
    QWidget *page = CFuncWidgetManager::Instance()->existingPage(13);
    // The page can be null when the selection was refused. The method is looked up by its exact
    // signature because the page's class is not known here, so a changed parameter type would
    // silently skip the call.
    if (page && page->metaObject()->indexOfMethod("selectDevice(long)") >= 0)
        QMetaObject::invokeMethod(page, "selectDevice", Qt::DirectConnection, Q_ARG(long, device));
}

void CVistrelMainWidget::onMaxStatusChanged(bool maximized)
{
    // The base class reads this flag to switch off resizing by the edges.
    m_maximized = maximized;
}

void CVistrelMainWidget::showByWindowState(int state)
{
    // States 1, 2 and 4 open maximised by way of the tab bar; any other value opens at the normal
    // size.
    if (m_tabBar && (state == 1 || state == 2 || state == 4)) {
        m_tabBar->setMaximized(true);
        show();
    } else {
        showNormal();
    }
}

int CVistrelMainWidget::askClose()
{
    // A detached window closes without a question, and its answer 0 also makes closeEvent skip the
    // saving.
    if (m_kind == 1)
        return 0;
    const QString text
        = QStringLiteral("%1 %2?").arg(tr("Do you want to close"), CAppVersionInfo::Instance()->versionInfo().appName);
    // Only the first button, Yes, gives 0 and so 2; any other result keeps the window open.
    return CMessageBox::question(this, tr("Prompt"), text, tr("Yes"), tr("No")) == 0 ? 2 : 1;
}

QString CVistrelMainWidget::loggedInUserFolder() const
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    return userFolderPath(RecordText::text(user.Name, sizeof user.Name));
}

void CVistrelMainWidget::writeLogoutRow()
{
    Tesra_LogInfo row;
    std::memset(&row, 0, sizeof row);
    row.LogType = 0;
    row.SubType = 2;
    const QDateTime now = QDateTime::currentDateTime();
    row.Year = now.date().year();
    row.Month = now.date().month();
    row.Day = now.date().day();
    row.Hour = now.time().hour();
    row.Minute = now.time().minute();
    row.Second = now.time().second();
    row.DeviceID = -1;
    row.Channel = -1;
    row.State = -1;
    // Who logged out, as every other operation row says.
    RecordText::copy(row.DeviceName, sizeof row.DeviceName, loginUserName());
    // Without a log store the row is dropped. The shared pointer keeps the store alive during the
    // call.
    if (const std::shared_ptr<ILogStore> store = CGlobalLogic::Instance()->logStore())
        store->addLogInfo(row);
}

void CVistrelMainWidget::closeEvent(QCloseEvent *event)
{
    // 1.
    CSensorAlarmWidget *sensor = CSensorAlarmWidget::Instance();
    // Remembered because the alarm window is hidden while the question is up and must come back
    // only if it was showing before.
    const bool sensorWasVisible = sensor->isVisible();
    if (sensorWasVisible)
        sensor->hide();
    // 2.
    const int answer = askClose();
    // 3.
    if (answer == 1) {
        if (sensorWasVisible)
            sensor->show();
        event->ignore();
        return;
    }
    // 4.
    if (answer == 2 && m_kind == 0) {
        // The facade is marked as closing and the log-out row written before the pages are closed.
        CGlobalLogic::Instance()->setClosing();
        CFuncWidgetManager::Instance()->hideTips();
        writeLogoutRow();
    }
    // 5.
    m_tabBar->closePages(answer);
    // 6.
    if (answer != 2) {
        // A detached window ends here. The tray icon, the settings and the exit code belong to the
        // whole program, which goes on running.
        event->accept();
        return;
    }
    // 7.
    CFuncWidgetManager::Instance()->deleteTrayIcon();
    qCDebug(lcVistrelUi) << "CMainIni::saveData"
                         << "before";
    // What the disk would not take keeps its last saved state; the operator
    // is told which.
    QStringList unsaved;
    // A failed save does not stop the close; it is collected and reported once at the end.
    if (!CMainIni::saveData())
        unsaved << tr("the program's settings (%1)").arg(CAppFolder::FilePath(QStringLiteral("config.ini")));
    // 8.
    const QString folder = loggedInUserFolder();
    // The layout is saved only for a user with a folder who has ResumePreview on. The tests run in
    // this order, so savePreview is not called otherwise, and only its failure adds an entry.
    if (!folder.isEmpty()
        && CIniFile(folder + QStringLiteral("/config.ini")).Bool(QStringLiteral("Monitor/ResumePreview"), false)
        && !CGlobalData::Instance()->savePreview(folder))
        unsaved << tr("the live-view layout (%1)").arg(folder + QStringLiteral("/preview.xml"));
    // 9. The watchdog hears of the close also when config.ini cannot take
    // it (a full disk): it must not take the close for a crash.
    if (!writeExitCode(-1))
        qCWarning(lcVistrelUi) << "The exit code could not be written; the watchdog is told by signal";
    if (!CKeepselLauncher::tellClosed())
        qCDebug(lcVistrelUi) << "No watchdog to tell of the close";
    // The box comes after the last save and after the watchdog has been told, so an operator who
    // leaves it open holds up neither.
    if (!unsaved.isEmpty()) {
        qCWarning(lcVistrelUi).noquote() << "Closing, not saved:" << unsaved.join(QStringLiteral(", "));
        CMessageBox::warning(this, tr("Prompt"),
            tr("Closing, these could not be saved and keep their last saved state: %1. The disk may be full.")
                .arg(unsaved.join(QStringLiteral("; "))),
            tr("OK"));
    }
    event->accept();
}

void CVistrelMainWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(skinColor(SkinBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect().adjusted(-1, -1, 1, 1), 5, 5, Qt::AbsoluteSize);
    // Qt allows only one active painter on a widget, so this one ends before the base handler
    // runs.
    painter.end();
    QWidget::paintEvent(event);
}

void CVistrelMainWidget::moveEvent(QMoveEvent *event)
{
    // Monitor pages connected in onSelectedFuction get this on each move of the window.
    Q_EMIT updateScaleSliderPos();
    QWidget::moveEvent(event);
}

void CVistrelMainWidget::resizeEvent(QResizeEvent *event)
{
    // A mask is a fixed region, so it is rebuilt at each resize; a window that grew would
    // otherwise stay clipped to its old outline. A window with a system frame gets no mask.
    if (!CMainIni::getHasFrame()) {
        const int r = CMainIni::getVistrelMainWidgetArcR();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), r, r);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    QWidget::resizeEvent(event);
}
