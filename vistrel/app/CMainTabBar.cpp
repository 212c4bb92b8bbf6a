/*
 * Keeps the open tabs in two lists, m_shown for those with room in the row and m_overflow for the
 * rest, while m_tabs finds both kinds by id. Adding, selecting, removing and resizing move tabs
 * between the lists and keep m_usedWidth, the width booked for shown tabs, in step. Clicks on tabs
 * and entries of the overflow menu leave the bar as selectedFunction, whereas setCurrentIndex
 * alone changes only the bar. Pages are released through CFuncWidgetManager, and the play state is
 * copied to CGlobalData before a shutdown or a skin change with restart.
 */
#include "CMainTabBar.h"

#include "CFuncWidgetManager.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/StartupHelpers.h"
#include "core/UserFolder.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "ui/CAboutDialog.h"
#include "ui/CDesktopInfoTipWidget.h"
#include "ui/CMainTab.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QBitmap>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSignalMapper>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Shared by all bars in the process; while it is empty, onAbout falls back to defaultAbout.
CMainTabBar::AboutRunner g_aboutRunner;

// The caption of a tab: past 14 characters, a line break goes in front of
// the first white space at index 5 or later.
QString tabCaption(const QString &text, bool *twoLines)
{
    *twoLines = false;
    if (text.size() <= 14)
        return text;
    // Starting at 5 skips breaks after a very short first word: "My remote playback" has spaces at
    // 2 and 9 and becomes "My remote", then " playback".
    for (int i = 5; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            *twoLines = true;
            // mid(i) starts with the white space itself, so the second line begins with it.
            return text.left(i) + QLatin1Char('\n') + text.mid(i);
        }
    }
    return text;
}

// icon is joined straight to skinPath(), so it must begin with a slash. The fixed size gives the
// button its width before any layout has run, which the constructor's width sum counts on.
QToolButton *toolButton(QWidget *parent, const char *name, int side, const char *icon, int iconSide)
{
    auto *button = new QToolButton(parent);
    if (name)
        button->setObjectName(QLatin1String(name));
    button->setFixedSize(side, side);
    button->setIcon(QIcon(skinPath() + QLatin1String(icon)));
    button->setIconSize(QSize(iconSide, iconSide));
    return button;
}

void defaultAbout()
{
    CAboutDialog dialog(nullptr);
    dialog.exec();
}

} // namespace

void CMainTabBar::setAboutRunner(AboutRunner runner)
{
    g_aboutRunner = std::move(runner);
}

// Builds the row from left to right, connects the controls and adds up m_fixedWidth, the width
// that tabs cannot use. The sum also holds one tabWidth() in reserve: the room test looks at the
// width before a tab is added, so the last accepted tab may run over the limit by up to one tab.
CMainTabBar::CMainTabBar(QWidget *window)
    : CTitleBar(window)
{
    // 1.
    setAcceptDrops(true);
    (void)tr("default");
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_spacer = new QWidget(this);
    m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 5, scaledPixels(90), 0);
    m_row->setSpacing(0);

    // 2. logo
    m_logo = new QFrame(this);
    const QPixmap logo(skinPath() + QStringLiteral("/logos/logo_top_main.png"));
    // The logo is the frame's background brush, cut to shape by the pixmap's mask. A missing image
    // gives a null pixmap; the frame then shrinks to 0 by 0 and adds nothing to m_fixedWidth.
    if (!logo.isNull()) {
        m_logo->setFixedSize(logo.size());
        QPalette palette = m_logo->palette();
        palette.setBrush(QPalette::Window, QBrush(logo));
        m_logo->setPalette(palette);
        m_logo->setAutoFillBackground(true);
        m_logo->setMask(logo.mask());
    } else {
        m_logo->setFixedSize(0, 0);
    }
    m_row->addWidget(m_logo);
    m_row->addWidget(m_spacer);

    // 3.
    m_hiddenTabsButton = new QToolButton(this);
    m_hiddenTabsButton->setObjectName(QStringLiteral("BtnHidenTabs"));
    m_hiddenTabsButton->setFixedSize(scaledPixels(20), scaledPixels(40));
    m_hiddenTabsButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/arrowdown.png")));
    m_hiddenTabsButton->setIconSize(QSize(scaledPixels(20), scaledPixels(20)));
    m_row->addWidget(m_hiddenTabsButton);

    // 4.
    m_updateButton = toolButton(this, "BtnUpdate", scaledPixels(22), "/buttons/update.png", scaledPixels(20));
    m_updateButton->setToolTip(tr("Application of a new version is released, click to download"));
    m_row->addWidget(m_updateButton);
    m_updateButton->hide();

    // 5.
    m_gap = new QFrame(this);
    m_gap->setFixedSize(15, 20);
    m_gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->addWidget(m_gap);

    // 6.
    m_alarmTip = new CDesktopInfoTipWidget(this);
    m_row->addWidget(m_alarmTip);
    m_alarmTip->setVisible(CMainIni::getShowAlarmTips());
    connect(m_alarmTip, &CDesktopInfoTipWidget::showFunction, this, &CMainTabBar::selectedFunction);
    connect(CModelManager::Instance(), &CModelManager::updateUnprocessedAlarmNum, m_alarmTip,
        &CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum);

    // 7.
    m_skinButton = toolButton(this, "BtnSkin", scaledPixels(20), "/buttons/skin.png", scaledPixels(18));
    m_skinButton->setToolTip(tr("Change skin"));
    m_skinButton->setAutoRaise(true);
    m_row->addWidget(m_skinButton);
    m_skinButton->setVisible(CMainIni::getShowTheme());

    // 8.
    m_aboutButton = new QToolButton(this);
    // The button object exists in both cases because m_fixedWidth reads its width; without a
    // version file it stays hidden, outside the row and unconnected.
    if (CAppVersionInfo::Instance()->hasVersionFile()) {
        m_aboutButton->setObjectName(QStringLiteral("BtnAbout"));
        m_aboutButton->setText(tr("About"));
        m_row->addWidget(m_aboutButton);
        connect(m_aboutButton, &QToolButton::clicked, this, &CMainTabBar::onAbout);
    } else {
        m_aboutButton->hide();
    }

    // 9.
    if (CMainIni::getShowVistrelHelp() && CMainIni::getLanguage() == QLatin1String("SimpChinese")) {
        m_helpButton = toolButton(this, "BtnSkin", scaledPixels(20), "/buttons/sys_help.png", scaledPixels(18));
        m_helpButton->setToolTip(tr("Help"));
        m_helpButton->setAutoRaise(true);
        m_row->addWidget(m_helpButton);
        connect(m_helpButton, &QToolButton::clicked, this, &CMainTabBar::onHelp);
    }

    // 10.
    m_buttonSize = QSize(scaledPixels(18), scaledPixels(18));
    for (QToolButton *button : { m_minButton, m_maxButton, m_closeButton }) {
        button->setAutoRaise(true);
        button->setIconSize(m_buttonSize);
    }
    loadButtonIcons(skinPath());
    setObjectName(QStringLiteral("MainTabBar"));

    // 11.
    m_mapper = new QSignalMapper(this);
    // idClicked comes from clicks only, so checking a tab from code does not send
    // selectedFunction.
    connect(m_group, &QButtonGroup::idClicked, this, &CMainTabBar::selectedFunction);
    connect(m_hiddenTabsButton, &QToolButton::clicked, this, &CMainTabBar::onShowHidenTab);
    // Slots run in the order they were connected: the tab is brought into view and checked before
    // selectedFunction goes out.
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CMainTabBar::setCurrentIndex);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CMainTabBar::selectedFunction);
    // One mapper serves both menus. Overflow entries are mapped to an int and skin entries to a
    // string, so each kind reaches only its own slots.
    connect(m_mapper, &QSignalMapper::mappedString, this, &CMainTabBar::onSelectSkin);
    connect(m_updateButton, &QToolButton::clicked, this, &CMainTabBar::updateApp);
    connect(m_updateButton, &QToolButton::clicked, this, &CMainTabBar::onUpdate);
    connect(m_skinButton, &QToolButton::clicked, this, &CMainTabBar::onSkin);
    connect(CAppVersionInfo::Instance(), &CAppVersionInfo::rilmord, m_updateButton, &QToolButton::setVisible);

    // 12.
    m_fixedWidth = m_logo->width() + m_hiddenTabsButton->width() + m_updateButton->width() + m_gap->width()
        + m_skinButton->width() + m_aboutButton->width() + m_minButton->width() + m_maxButton->width()
        + m_closeButton->width() + tabWidth();
    updateHiddenTabsButton();
}

int CMainTabBar::tabWidth() const
{
    return CMainIni::getMainTabBarFunctionButtonSize();
}

// The ids follow m_shown, whose last entry is the first to leave when room runs out.
QList<int> CMainTabBar::shownIds() const
{
    QList<int> ids;
    for (CMainTab *tab : m_shown)
        ids.append(tab->tabInfo().id);
    return ids;
}

// The last id is the next to come back, as resizeEvent and removeTab take from the end.
QList<int> CMainTabBar::overflowIds() const
{
    QList<int> ids;
    for (CMainTab *tab : m_overflow)
        ids.append(tab->tabInfo().id);
    return ids;
}

int CMainTabBar::checkedId() const
{
    return m_group->checkedId();
}

void CMainTabBar::updateHiddenTabsButton()
{
    m_hiddenTabsButton->setVisible(!m_overflow.isEmpty());
}

// Opens a tab or, if the id already has one, only selects it and ignores the other arguments.
// Example for a visible bar 800 wide, with m_fixedWidth 500 and tabWidth() 100: the limit is 300,
// so three tabs raise m_usedWidth from 0 to 300. A fourth finds 300 < 300 false and sends the last
// shown tab to the overflow, leaving m_usedWidth at 300.
int CMainTabBar::addTab(const QString &text, const QIcon &icon, bool closable, QWidget *page, int id)
{
    if (id == -1)
        id = m_tabCounter++;
    bool twoLines = false;
    const QString caption = tabCaption(text, &twoLines);
    if (!m_tabs.contains(id)) {
        // The bar must be the parent, since dropEvent recognises its own tabs by parentWidget().
        auto *tab = new CMainTab(this);
        tab->setFixedWidth(tabWidth());
        connect(tab, &CMainTab::dropWidget, this, &CMainTabBar::dropWidget);
        const sTabInfo info { id, caption, icon, closable, page };
        if (closable)
            tab->setToolTip(tr("Drag Out of the window"));
        tab->setTabInfo(info, twoLines);
        tab->show();
        m_group->addButton(tab->tabButton(), id);
        m_tabs.insert(id, tab);
        // Index 0 is the logo. A fixed tab goes right behind it, a closable one a place further
        // on.
        m_row->insertWidget(closable ? 2 : 1, tab);
        // Before the bar is visible its width is not yet meaningful, so tabs count as shown
        // without a test; resizeEvent moves any surplus out later.
        if (m_usedWidth < width() - m_fixedWidth || !isVisible()) {
            m_usedWidth += tabWidth();
        } else if (!m_shown.isEmpty()) {
            // One tab leaves and one comes, so m_usedWidth stays. The new tab is not in m_shown
            // yet and so cannot be the one hidden.
            CMainTab *last = m_shown.takeLast();
            m_overflow.append(last);
            last->hide();
        }
        m_shown.insert(closable ? qMin(1, int(m_shown.size())) : 0, tab);
        connect(tab, &CMainTab::closed, this, &CMainTabBar::onClosed);
    }
    setCurrentIndex(id);
    updateHiddenTabsButton();
    return id;
}

// Ignores unknown ids. A tab from the overflow is first moved to the front part of the row. No
// signal is sent; selectAndNotify is there for that.
void CMainTabBar::setCurrentIndex(int id)
{
    CMainTab *tab = m_tabs.value(id);
    if (!tab)
        return;
    if (tab->isHidden() && m_overflow.contains(tab)) {
        const bool closable = tab->tabInfo().closable;
        m_row->removeWidget(tab);
        m_row->insertWidget(closable ? 2 : 1, tab);
        tab->show();
        m_overflow.removeOne(tab);
        m_shown.insert(closable ? qMin(1, int(m_shown.size())) : 0, tab);
        if (m_shown.size() > 1 && m_shown.last() != tab) {
            CMainTab *last = m_shown.takeLast();
            last->hide();
            m_overflow.append(last);
        }
        updateHiddenTabsButton();
    }
    tab->setChecked(true);
}

// removeTab takes the button out of the group, so the id has to be looked up first.
void CMainTabBar::onClosed(QToolButton *button)
{
    removeTab(m_group->id(button), true);
}

// With releasePage set, the page is released even when this bar has no tab for the id. The given
// id is returned, found or not.
int CMainTabBar::removeTab(int id, bool releasePage)
{
    if (releasePage)
        CFuncWidgetManager::Instance()->releasePage(id);
    CMainTab *tab = m_tabs.value(id);
    if (tab) {
        // Ids 2 to 5 pass 0, 64, 128 and 192; id 4, for instance, gives (4 - 2) * 64 = 128.
        if (id >= 2 && id <= 5)
            CGlobalLogic::Instance()->emitCloseAllVideoByClose((id - 2) * 64);
        else if (id == 7)
            CGlobalLogic::Instance()->stopAllPlayback();
        tab->hide();
        m_tabs.remove(id);
        m_shown.removeOne(tab);
        // Remembered because a tab in the overflow has no share in m_usedWidth, so removing it
        // frees no room.
        const bool wasOverflow = m_overflow.removeOne(tab);
        // A closed tab goes: the next opening makes a new one, and the group
        // must not find the old button under the id. Later, as its close
        // button may be the caller.
        m_group->removeButton(tab->tabButton());
        m_row->removeWidget(tab);
        tab->deleteLater();
        // Once the tab and what closed with it are gone, their memory goes
        // back to the system.
        connect(tab, &QObject::destroyed, this, [] { QTimer::singleShot(0, &returnFreeMemory); });
        // With nothing waiting, the freed width is given back. Otherwise a waiting tab takes the
        // place and m_usedWidth stays the same.
        if (m_overflow.isEmpty()) {
            if (!wasOverflow)
                m_usedWidth -= tabWidth();
        } else if (!wasOverflow) {
            CMainTab *back = m_overflow.takeLast();
            if (back->isHidden())
                back->show();
            m_shown.append(back);
        }
        if (m_tabs.isEmpty()) {
            Q_EMIT tabIsEmpty();
        } else if (!m_shown.isEmpty()) {
            // The first shown tab becomes current even if the closed one was not current.
            // setCurrentIndex is silent, so the signal is sent here.
            const int first = m_shown.first()->tabInfo().id;
            if (m_tabs.contains(first)) {
                setCurrentIndex(first);
                Q_EMIT selectedFunction(first);
            }
        }
        --m_tabCounter;
    }
    updateHiddenTabsButton();
    return id;
}

void CMainTabBar::selectAndNotify(int id)
{
    setCurrentIndex(id);
    Q_EMIT selectedFunction(id);
}

void CMainTabBar::setMaximized(bool maximized)
{
    m_maxButton->setChecked(maximized);
    onMaxNormal(maximized);
}

// Fits the tabs to the new width. With three tabs of 100 and a limit (width() - m_fixedWidth) of
// 150, the first loop takes m_usedWidth from 300 to 100, then the second brings one tab back, so
// two stay shown at 200. Both loops work at the ends of the lists, so the tab hidden last returns
// first.
void CMainTabBar::resizeEvent(QResizeEvent *event)
{
    while (m_usedWidth >= width() - m_fixedWidth && !m_shown.isEmpty()) {
        CMainTab *last = m_shown.takeLast();
        last->hide();
        m_usedWidth -= tabWidth();
        m_overflow.append(last);
    }
    while (m_usedWidth < width() - m_fixedWidth && !m_overflow.isEmpty()) {
        CMainTab *back = m_overflow.takeLast();
        back->show();
        m_shown.append(back);
        m_usedWidth += tabWidth();
    }
    updateHiddenTabsButton();
    CTitleBar::resizeEvent(event);
}

// The menu deletes itself once closed, so each use needs a new one. QSignalMapper drops the
// mappings of destroyed actions by itself.
QMenu *CMainTabBar::buildHiddenTabsMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (CMainTab *tab : qAsConst(m_overflow)) {
        const sTabInfo info = tab->tabInfo();
        QAction *action = menu->addAction(info.icon, info.text);
        connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(action, info.id);
    }
    return menu;
}

void CMainTabBar::onShowHidenTab()
{
    QMenu *menu = buildHiddenTabsMenu();
    const QPoint corner = m_hiddenTabsButton->mapToGlobal(m_hiddenTabsButton->rect().bottomLeft());
    menu->popup(corner - QPoint(scaledPixels(40), 0));
}

void CMainTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, skinColor(SkinMainTitleBackBegin));
    gradient.setColorAt(1, skinColor(SkinMainTitleBackEnd));
    painter.fillRect(rect(), gradient);
}

// A cursor of its own keeps the bar from inheriting a resize cursor set on a parent widget.
void CMainTabBar::enterEvent(QEnterEvent *event)
{
    setCursor(Qt::ArrowCursor);
    CTitleBar::enterEvent(event);
}

void CMainTabBar::onMinimal()
{
    if (m_window)
        m_window->showMinimized();
}

// Toggles on m_maximized; the argument is not used. Maximising sets the geometry to the screen's
// available area, so Qt's own window state does not change, and m_normalGeometry keeps the earlier
// place for the way back.
void CMainTabBar::onMaxNormal(bool)
{
    if (!m_window)
        return;
    if (m_maximized) {
        m_window->setGeometry(m_normalGeometry);
        m_maxButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_max.png")));
        m_maxButton->setToolTip(tr("Max"));
    } else {
        m_normalGeometry = m_window->geometry();
        QScreen *screen = m_window->screen();
        if (screen)
            m_window->setGeometry(screen->availableGeometry());
        m_maxButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_normal.png")));
        m_maxButton->setToolTip(tr("Normal"));
    }
    m_maximized = !m_maximized;
    // Brings the button in line with the new state before listeners are told.
    m_maxButton->setChecked(m_maximized);
    Q_EMIT notifyMaxChanged(m_maximized);
}

void CMainTabBar::onClose()
{
    if (m_window)
        m_window->close();
}

// Drags are let in whatever data they carry; dropEvent sorts them out.
void CMainTabBar::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() != this)
        event->accept();
}

void CMainTabBar::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this)
        event->accept();
}

// Refuses channel and list data and drags from widgets other than tabs. A tab of this bar is
// accepted as a LinkAction without a signal; a tab with another parent is recorded and announced
// with mode 1.
void CMainTabBar::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const QString idText = QString::fromUtf8(mime->data(QStringLiteral("id")));
    static const char *const kForeign[] = { "application/x-qabstractitemmodeldatalist", "recordChannel_id",
        "realplayChannel_id", "exchangeChannel_id" };
    bool foreign = !idText.isEmpty();
    for (const char *format : kForeign)
        foreign = foreign || mime->hasFormat(QLatin1String(format));
    auto *sourceTab = qobject_cast<CMainTab *>(event->source());
    if (foreign || (event->source() && !sourceTab)) {
        event->ignore();
        return;
    }
    if (sourceTab && sourceTab->parentWidget() == this) {
        event->setDropAction(Qt::LinkAction);
    } else if (sourceTab) {
        event->setDropAction(Qt::TargetMoveAction);
        m_lastDropped = sourceTab;
        // Set before the signal, so a directly connected slot already finds isDropAccepted() true.
        m_dropAccepted = true;
        Q_EMIT dropWidget(sourceTab->tabInfo(), 1);
    }
    event->accept();
}

// Covers pages 0 to 3. The window count is written only for open pages, so a closed one keeps the
// count stored earlier.
void CMainTabBar::storeLivePages()
{
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    CGlobalData *data = CGlobalData::Instance();
    for (int i = 0; i < 4; ++i) {
        const bool open = factory->isPageOpen(i);
        data->setPageOpen(i, open);
        if (open)
            data->setPageWndCount(i, factory->realPlayWindowMode(i));
    }
}

// Answer 1, or a bar without a window, changes nothing. Answers 0 and 2 both store the play state
// and release the pages; 2 also stops recording beforehand and closes tips and dialogs afterwards.
void CMainTabBar::closePages(int answer)
{
    if (!m_window || (answer != 0 && answer != 2))
        return;
    if (answer == 2)
        CGlobalLogic::Instance()->stopAllRecord();
    storeLivePages();
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    // The group holds the buttons of overflow tabs too, so their pages are released as well.
    // storeLivePages comes earlier because it asks the factory which pages are open.
    for (QAbstractButton *button : m_group->buttons())
        factory->releasePage(m_group->id(button));
    if (answer == 2) {
        factory->hideTips();
        factory->closeDialogs();
    }
    // Closes the bar itself, not m_window.
    close();
}

// Offers each subfolder of skin whose name has no underscore. The visible text is translated, but
// the mapping carries the raw folder name, which onSelectSkin stores as the theme.
QMenu *CMainTabBar::buildSkinMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString current = CMainIni::getTheme();
    const QStringList folders = QDir(CAppFolder::Path() + QStringLiteral("/skin/"))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : folders) {
        if (name.contains(QLatin1Char('_')))
            continue;
        QAction *action = menu->addAction(tr(name.toUtf8().constData()));
        if (name == current) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(action, name);
    }
    return menu;
}

void CMainTabBar::onSkin()
{
    buildSkinMenu()->popup(QCursor::pos());
}

// The theme is stored before the question, so it is kept even when the restart is declined. Only
// answer 0 goes on to save the play state.
void CMainTabBar::onSelectSkin(const QString &name)
{
    if (name == CMainIni::getTheme())
        return;
    CMainIni::setTheme(name);
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
            tr("Do you want to restart this application immediately?"), tr("Yes"), tr("No"))
        != 0)
        return;
    storeLivePages();
    // ResumePreview is read from config.ini in the user folder, while ExitCode goes to the one in
    // the application folder, after play state and preview have been saved.
    const QString folder = CMainIni::userFolder();
    if (!folder.isEmpty()
        && CIniFile(folder + QStringLiteral("/config.ini")).Bool(QStringLiteral("Monitor/ResumePreview"), false))
        CGlobalData::Instance()->savePreview(folder);
    CIniFile(CAppFolder::FilePath(QStringLiteral("config.ini"))).SetInt(QStringLiteral("Process/ExitCode"), -2);
}

void CMainTabBar::onUpdate()
{
    CAppVersionInfo::Instance()->startUpdate();
}

void CMainTabBar::onAbout()
{
    if (g_aboutRunner)
        g_aboutRunner();
    else
        defaultAbout();
}

// The file name is translated, so a language can bring its own document; untranslated it is
// "Vistrel help document.pdf" in the application folder.
void CMainTabBar::onHelp()
{
    const QString path = CAppFolder::Path() + QLatin1Char('/') + tr("Vistrel help document") + QStringLiteral(".pdf");
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
