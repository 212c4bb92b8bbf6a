/*
 * Edits one tour project held in m_project. initProject() loads or resets that record and shows
 * it; binding a channel writes straight into m_project.Wnd and the window's text, while layout,
 * name and stay time are taken from the widgets only when saveProject() runs. m_currentProject
 * selects how a save is stored: a TourIndex edits that project, -1 appends a new one. Call
 * initProject() before showing the dialog, since the constructor leaves the record without a name
 * and the windows without texts.
 */
#include "CTourProjectConfig.h"

#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"
#include "ui/devicetree/CDeviceTreeWidget.h"
#include "ui/video/CVideoWnd.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <cstring>

namespace {

const int kSplits[] = { 1, 4, 6, 8, 9, 16, 36, 64 };
// Has to agree with the length of m_texts and of the Wnd table in the record, since both are
// indexed up to this limit.
const int kWindows = 64;

} // namespace

CTourProjectConfig::CTourProjectConfig(QWidget *parent, int group)
    : CBoxDialog(parent)
{
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    setObjectName(QStringLiteral("BoxDialog_CTourProjectConfig"));
    setWindowTitle(tr("Tour Config"));
    setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));
    // This dialog's band gradient is not scaled.
    setTitleGradientHeight(65);

    m_group = group;
    // Zeroing also clears Valid in each window entry, so the form starts with nothing bound.
    std::memset(&m_project, 0, sizeof m_project);
    m_project.GroupID = group;
    m_currentProject = -1;

    setMinimumSize(scaledPixels(800), scaledPixels(480));
    setMaximumSize(scaledPixels(800), scaledPixels(480));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(20), scaledPixels(40), scaledPixels(20), scaledPixels(20));

    grid->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_nameEdit->setMaxLength(scaledPixels(32));
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(new QLabel(tr("StayTime:"), this), 0, 2);
    m_stayEdit = new QLineEdit(QStringLiteral("20"), this);
    m_stayEdit->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(m_stayEdit, 0, 3);
    grid->addWidget(new QLabel(tr("(Seconds)"), this), 0, 4);

    const int t1 = CMainIni::getOneWndTourTime();
    m_grid = new CVideoWnd(this);
    grid->addWidget(m_grid, 1, 0, 1, 5);
    m_grid->init(6, kWindows, 6);
    m_grid->SetShowWndNum(kWindows);
    m_grid->SetShowWndNum(4);
    m_grid->SetActiveWnd(0);
    m_grid->setAllWndsOption(true);
    m_grid->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    // Replaces the 20 set above by four times the time per window, as four windows are shown. With
    // 5 seconds per window both give 20.
    m_stayEdit->setText(QStringLiteral("%1").arg(4 * t1));

    m_devicePane = new CDeviceTreeWidget(this, 7);
    m_devicePane->setMinimumSize(scaledPixels(200), scaledPixels(200));
    m_devicePane->setMaximumSize(scaledPixels(200), scaledPixels(65535));
    m_devicePane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(m_devicePane, 0, 5, 2, 2);

    m_toolBar = new CVToolBtnPanel(kSplits, static_cast<int>(sizeof kSplits / sizeof kSplits[0]), this, 1);
    m_toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toolBar->setMaximumHeight(scaledPixels(50));
    m_toolBar->setObjectName(QStringLiteral("VToolBtnPanel"));
    grid->addWidget(m_toolBar, 3, 0, 1, 4);

    // The upper limit is ten times the shortest stay of 64 bound windows: 3200 at 5 seconds per
    // window. The validator restrains typing only; the lower limit depends on the bindings and is
    // checked in saveProject().
    m_stayEdit->setValidator(new QIntValidator(0, kWindows * t1 * 10, m_stayEdit));

    auto *buttons = new QHBoxLayout;
    // This empty frame and the one on the right expand equally, which keeps the three buttons
    // centred between them.
    auto *left = new QFrame(this);
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    buttons->addWidget(left);
    m_continue = new QToolButton(this);
    m_continue->setText(tr("Save And Continue"));
    m_continue->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_continue->setMinimumSize(scaledPixels(120), scaledPixels(30));
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    m_save->setFixedSize(scaledPixels(75), scaledPixels(30));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFixedSize(scaledPixels(75), scaledPixels(30));
    for (QToolButton *button : { m_continue, m_save, m_cancel }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        buttons->addWidget(button);
    }
    auto *right = new QFrame(this);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    buttons->addWidget(right);
    grid->addLayout(buttons, 3, 4, 1, 3);

    // A layout change resizes the grid, activates its first window, then
    // resets the stay time, in this order.
    connect(m_toolBar, &CVToolBtnPanel::changeWindowMode, m_grid, &CVideoWnd::SetShowWndNum);
    connect(m_toolBar, &CVToolBtnPanel::changeWindowMode, this, &CTourProjectConfig::onWindowModeChanged);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::close);
    connect(m_save, &QToolButton::clicked, this, &CTourProjectConfig::onSave);
    connect(m_continue, &QToolButton::clicked, this, &CTourProjectConfig::onContinue);
    connect(m_devicePane, &CDeviceTreeWidget::realPlay, this, &CTourProjectConfig::onBindChannel);
    connect(m_devicePane, &CDeviceTreeWidget::doubleClickedView, this, &CTourProjectConfig::onBindView);
    connect(m_grid, &CVideoWnd::wndBtnClicked, this, &CTourProjectConfig::onVideoOpration);
    // Qt calls the slots of a signal in the order they were connected, so this connection has to
    // stay behind the other two for the stay time to come last.
    connect(m_toolBar, &CVToolBtnPanel::changeWindowMode, this, &CTourProjectConfig::onSetShowWndNum);
}

CTourProjectConfig::~CTourProjectConfig() = default;

QString CTourProjectConfig::windowText(int window) const
{
    return window >= 0 && window < kWindows ? m_texts[static_cast<size_t>(window)] : QString();
}

// Keeps a copy in m_texts besides the grid's own, so windowText() can answer without asking the
// grid. An index outside 0 to 63 is ignored.
void CTourProjectConfig::setWindowText(int window, const QString &text)
{
    if (window < 0 || window >= kWindows)
        return;
    m_texts[static_cast<size_t>(window)] = text;
    m_grid->showWndMessage(m_grid->getWndHandle(window), text);
}

// Channels count from 0 in the record and from 1 on screen: channel 2 of a recorder named Gate
// reads "Gate - 3 - Main Stream" when bound. Stream 0 is the main stream, and any other number is
// shown as the sub stream.
QString CTourProjectConfig::channelText(const Tesra_DeviceInfo &device, int channel, int stream, bool bound) const
{
    const QString name = RecordText::text(device.Name, sizeof device.Name);
    QString text;
    // A camera names only itself for its one channel; one of several channels
    // (the maker's report their own type) names the channel as a recorder.
    if (CModelManager::isSingleChannel(device))
        text = name + QStringLiteral(" - ");
    else if (bound)
        text = QStringLiteral("%1 - %2 - ").arg(name).arg(channel + 1);
    else
        text = QStringLiteral("%1 - %2 -").arg(name).arg(channel + 1);
    return text + (stream == 0 ? tr("Main Stream") : tr("Sub Stream"));
}

void CTourProjectConfig::initProject(int project, int group)
{
    m_group = group;
    const int count = CGlobalLogic::Instance()->getTourProjectsCountByGroupID(group);
    if (project < 0) {
        m_currentProject = -1;
        // The suggested number follows the group's project count: with three stored, the new one
        // is called "Project 4" in the untranslated text. Whether that name is taken is tested
        // only on saving.
        const QByteArray name = QStringLiteral("%1 %2").arg(tr("Project")).arg(count + 1).toUtf8();
        RecordText::copy(m_project.Name, sizeof m_project.Name, name);
        m_project.GroupID = group;
        m_project.StayTime = 20;
        m_project.WindowMode = 4;
        // After Save And Continue the record still holds the project just stored, so its bindings
        // have to be cleared here.
        std::memset(m_project.Wnd, 0, sizeof m_project.Wnd);
    } else {
        std::memset(&m_project, 0, sizeof m_project);
        if (CGlobalLogic::Instance()->getTourProject(project, &m_project) > 0)
            m_currentProject = project;
    }

    for (int i = 0; i < kWindows; ++i) {
        const Tesra_ProjectWndInfo &entry = m_project.Wnd[i];
        if (entry.Valid) {
            Tesra_DeviceInfo device;
            std::memset(&device, 0, sizeof device);
            if (CGlobalLogic::Instance()->getDeviceInfo(entry.DeviceID, &device) > 0)
                setWindowText(i, channelText(device, entry.Channel, entry.Stream, false));
        } else {
            setWindowText(i, tr("Unbinding Channel"));
        }
    }
    // Set on the grid directly and not through the split bar, so onSetShowWndNum() does not run
    // and the record's stay time is shown unchanged.
    m_grid->SetShowWndNum(m_project.WindowMode);
    m_nameEdit->setText(RecordText::text(m_project.Name, sizeof m_project.Name));
    m_stayEdit->setText(QStringLiteral("%1").arg(m_project.StayTime));
}

// The checks come first and the record is written last, so a refused binding leaves the window and
// its entry as they were.
bool CTourProjectConfig::bindChannel(int window, long device, int channel, int stream)
{
    if (window < 0 || window >= kWindows)
        return false;
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    if (Tesra_Client_GetDeviceInfo(static_cast<int>(device), &info) <= 0)
        return false;
    // All 64 entries are searched, also those past the layout on show. The stream is not compared,
    // so the main and sub stream of one channel cannot fill two windows. The target window is
    // skipped, which lets it change the stream of the channel it already has.
    for (int j = 0; j < kWindows; ++j) {
        const Tesra_ProjectWndInfo &entry = m_project.Wnd[j];
        if (j != window && entry.Valid && entry.DeviceID == device && entry.Channel == channel) {
            showFancyMessage(tr("Channel has been binded!"));
            return false;
        }
    }
    setWindowText(window, channelText(info, channel, stream, true));
    Tesra_ProjectWndInfo &entry = m_project.Wnd[window];
    entry.Valid = 1;
    entry.DeviceID = static_cast<int32_t>(device);
    entry.Channel = channel;
    entry.Stream = stream;
    return true;
}

void CTourProjectConfig::onBindChannel(long device, int channel, int stream, int)
{
    // ActiveNext() runs only after a successful binding, so a refused channel can be followed by
    // another for the same window.
    if (bindChannel(m_grid->activeWndIndex(), device, channel, stream))
        m_grid->ActiveNext(false);
}

void CTourProjectConfig::onUnBindWindow(int window)
{
    if (window < 0 || window >= kWindows)
        return;
    setWindowText(window, tr("Unbinding Channel"));
    // Clears the whole entry and not just Valid, so no old device, channel or stream number is
    // stored with the project.
    std::memset(&m_project.Wnd[window], 0, sizeof m_project.Wnd[window]);
}

void CTourProjectConfig::onBindView(int view)
{
    Tesra_ViewProjectInfo info;
    std::memset(&info, 0, sizeof info);
    if (CGlobalLogic::Instance()->getViewProject(view, &info) <= 0)
        return;
    // Refused before anything is unbound, so a view that is too large leaves the form untouched.
    // The limit also keeps the loop below inside the window table.
    if (info.WindowMode > kWindows) {
        showFancyMessage(QStringLiteral("%1 %2").arg(tr("Max Window Num is")).arg(kWindows));
        return;
    }
    // Empties the form first, because bindChannel() refuses a channel that another window holds:
    // leftovers of the old layout would block the view's own channels.
    for (int i = 0; i < kWindows; ++i)
        onUnBindWindow(i);
    m_grid->SetShowWndNum(info.WindowMode);
    // The split bar takes no part in this layout change, so the stay time has to be updated by a
    // direct call.
    onSetShowWndNum(info.WindowMode);
    for (int i = 0; i < info.WindowMode; ++i) {
        const Tesra_ProjectWndInfo &entry = info.Wnd[i];
        // The result is not needed: an entry that is refused, such as a channel the view shows
        // twice, stays unbound and the others still follow.
        if (entry.Valid)
            bindChannel(i, entry.DeviceID, entry.Channel, entry.Stream);
    }
}

void CTourProjectConfig::onVideoOpration(void *handle, Btn_Type_EX kind)
{
    // The grid reports a window handle while the record is indexed by position, hence the
    // conversion. Other buttons are ignored.
    if (kind == BTN_CLOSE)
        onUnBindWindow(m_grid->wndIndex(handle));
}

void CTourProjectConfig::onSetShowWndNum(int count)
{
    // Overwrites whatever was typed: at 5 seconds per window, a change to 16 windows proposes 80.
    m_stayEdit->setText(QStringLiteral("%1").arg(count * CMainIni::getOneWndTourTime()));
}

void CTourProjectConfig::onWindowModeChanged(int)
{
    // Window 0 exists in every layout, while the window active before may lie past the end of a
    // smaller one.
    m_grid->SetActiveWnd(0);
}

void CTourProjectConfig::onBtnClose()
{
    close();
}

// False means a check refused the form and *result was not written. True means the library was
// asked and *result holds its answer, which may still be a refusal, so callers have to test both.
bool CTourProjectConfig::saveProject(int *result)
{
    const int shown = m_grid->windowsShown();
    int bound = 0;
    // Only windows the layout shows are counted. After a change from 16 windows to 4, entries 4 to
    // 15 stay in the record but neither satisfy this check nor raise the minimum stay.
    for (int i = 0; i < shown && i < kWindows; ++i) {
        if (m_project.Wnd[i].Valid)
            ++bound;
    }
    if (bound == 0) {
        showFancyMessage(tr("Bind at least one camera !"));
        return false;
    }
    const int t1 = CMainIni::getOneWndTourTime();
    bool isNumber = false;
    int stay = m_stayEdit->text().toInt(&isNumber, 10);
    if (!isNumber)
        stay = 0;
    // Each bound window needs its share of time: with three bound at 5 seconds each, 15 is
    // accepted and 14 refused. Text that is not a number counts as 0.
    if (stay < bound * t1) {
        showFancyMessage(
            QStringLiteral("%1 %2 %3").arg(tr("stay time max more than")).arg(bound * t1).arg(tr("seconds")));
        return false;
    }
    m_project.GroupID = m_group;
    m_project.WindowMode = shown;
    m_project.StayTime = stay;

    const QString name = m_nameEdit->text();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (m_currentProject < 0 && facade->tourProjectExists(name, m_group)) {
        showFancyMessage(tr("Tour name already exist !"));
        return false;
    }
    if (name.contains(QLatin1Char('\''))) {
        showFancyMessage(tr("name can't contains American single quotes!"));
        return false;
    }
    RecordText::copy(m_project.Name, sizeof m_project.Name, name);

    *result = m_currentProject >= 0 ? facade->editTourProject(m_currentProject, &m_project)
                                    : facade->appendTourProject(&m_project);
    if (*result < 1) {
        // Keep the form so nothing typed is lost; the operator may retry.
        showFancyMessage(CGlobalLogic::errorText(*result));
        return true;
    }
    const Tesra_ProjectInfo saved = m_project;
    Q_EMIT projectEdited(saved);
    return true;
}

void CTourProjectConfig::onSave()
{
    int result = 0;
    if (saveProject(&result) && result >= 1)
        close();
}

void CTourProjectConfig::onContinue()
{
    int result = 0;
    if (!saveProject(&result) || result < 1)
        return;
    m_currentProject = -1;
    // The projects are counted again here, so after an append the suggested name moves on by one.
    // The form returns to four unbound windows in the same group.
    initProject(m_currentProject, m_group);
}

void CTourProjectConfig::showEvent(QShowEvent *)
{
    // The dialog base's centring does not run; place it once over the
    // parent's window (or the screen) the first time it shows.
    if (m_placed)
        return;
    m_placed = true;
    QRect area;
    // A hidden parent window is no guide for placing, so the primary screen is used instead. With
    // neither, the area stays invalid and the dialog is not moved.
    if (parentWidget() && parentWidget()->window()->isVisible())
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // rect() starts at 0,0, so its centre is the offset from the dialog's corner to its middle. An
    // area centred on (960, 540) puts an 800 x 480 dialog at (561, 301).
    if (area.isValid())
        move(area.center() - rect().center());
}
