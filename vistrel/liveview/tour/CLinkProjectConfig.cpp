/*
 * Runs the alarm-link editor around a grid of up to 64 windows, with two arrays side by side: the
 * video numbers, which are what Save joins and stores, and the texts the windows show. Activating
 * a window sends its number to the side editor; a number typed there comes back through
 * onUpdateVideoNum to setVideoNum, which stores it and redraws the text. initProject fills both
 * arrays from config.ini or resets them for a new project. Binding a device channel or a view
 * changes the shown texts, not the numbers.
 */
#include "CLinkProjectConfig.h"

#include "CAlarmLinkChannelSetWidget.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "tesralink/TesraLink.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"
#include "ui/video/CVideoWnd.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

const char *const kSetKey = "AlarmGlobal/AlarmSet";
const char *const kNameKey = "AlarmGlobal/AlarmName";
const char *const kWndNumKey = "AlarmGlobal/AlarmWndNum";

// Loading and saving both take the path from here, so they work on the same file.
QString configPath()
{
    return CAppFolder::FilePath(QStringLiteral("config.ini"));
}

QFrame *expandingFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return frame;
}

// A template because the two project records are separate types that each carry a Wnd array. It
// looks at the whole array, whatever window count the record states.
template <typename Record> bool anyValid(const Record &record)
{
    return std::any_of(std::begin(record.Wnd), std::end(record.Wnd),
        [](const Tesra_ProjectWndInfo &entry) { return entry.Valid != 0; });
}

} // namespace

CLinkProjectConfig::CLinkProjectConfig(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CLinkProjectConfig"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Alarm Link Config"));
    setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));
    setTitleGradientHeight(65);

    // The sizes are for scale 1; at larger interface scales the title band and
    // the scaled fonts would not fit them.
    setMinimumSize(scaledPixels(800), scaledPixels(480));
    setMaximumSize(scaledPixels(800), scaledPixels(480));
    // These two counts have to agree with the 4 windows the panel is set to show further down.
    m_project.wndNum = 4;
    m_windowCount = 4;

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(20), scaledPixels(40), scaledPixels(20), scaledPixels(20));

    // The name and stay-time row is created but kept hidden. The edits still do work: the name
    // edit carries the name from initProject to onSave, and its limit of 32 cuts a longer loaded
    // name, so the cut name is what gets saved.
    QWidget *hidden[5];
    hidden[0] = new QLabel(tr("Name:"), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setMaxLength(32);
    m_nameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    hidden[1] = m_nameEdit;
    hidden[2] = new QLabel(tr("StayTime:"), this);
    m_stayTimeEdit = new QLineEdit(QStringLiteral("20"), this);
    m_stayTimeEdit->setContextMenuPolicy(Qt::NoContextMenu);
    hidden[3] = m_stayTimeEdit;
    hidden[4] = new QLabel(tr("(Seconds)"), this);
    for (int column = 0; column < 5; ++column) {
        grid->addWidget(hidden[column], 0, column);
        hidden[column]->hide();
    }

    m_panel = new CVideoWnd(this);
    m_panel->init(6, kWindows, 6);
    m_panel->SetShowWndNum(kWindows);
    m_panel->SetShowWndNum(4);
    m_panel->SetActiveWnd(0);
    m_panel->setAllWndsOption(true);
    // Replaces the 20 set at creation by the time for the 4 windows shown, with the formula of
    // onSetShowWndNum.
    m_stayTimeEdit->setText(QString::number(4 * CMainIni::getOneWndTourTime()));
    m_panel->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    grid->addWidget(m_panel, 1, 0, 1, 5);

    m_sideEditor = new CAlarmLinkChannelSetWidget(this);
    m_sideEditor->setMinimumSize(scaledPixels(250), scaledPixels(200));
    m_sideEditor->setMaximumSize(scaledPixels(250), 65535);
    m_sideEditor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(m_sideEditor, 0, 5, 2, 2);

    // Connected after SetActiveWnd(0), so the editor does not hear of that first activation; its
    // own starting values, index 0 and label 1, already match it.
    connect(m_panel, &CVideoWnd::activeWnd, this, &CLinkProjectConfig::setWndNum);
    connect(this, &CLinkProjectConfig::updateWndNum, m_sideEditor, &CAlarmLinkChannelSetWidget::setWndNum);
    connect(m_sideEditor, &CAlarmLinkChannelSetWidget::updateVideoNum, this, &CLinkProjectConfig::onUpdateVideoNum);

    // Static, so the pointer handed to the tool bar stays valid after the constructor returns.
    static const int splits[] = { 1, 4, 6, 8, 9, 16, 36, 64 };
    m_toolBar = new CVToolBtnPanel(splits, static_cast<int>(std::size(splits)), this, 1);
    m_toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toolBar->setMaximumHeight(scaledPixels(50));
    m_toolBar->setObjectName(QStringLiteral("VToolBtnPanel"));
    grid->addWidget(m_toolBar, 3, 0, 1, 4);

    // The upper bound is ten times the stay time of a full grid: at 5 seconds a window, 64 * 5 *
    // 10 = 3200.
    m_stayTimeEdit->setValidator(new QIntValidator(0, 64 * CMainIni::getOneWndTourTime() * 10, m_stayTimeEdit));

    auto *buttons = new QHBoxLayout;
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    for (QToolButton *button : { m_save, m_cancel }) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedSize(scaledPixels(75), scaledPixels(35));
        button->setObjectName(QStringLiteral("CommonToolButton"));
    }
    // The two expanding frames share the spare width and hold the buttons in the middle.
    buttons->addWidget(expandingFrame(this));
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(expandingFrame(this));
    grid->addLayout(buttons, 3, 4, 1, 3);

    // Slots run in the order of connection: the panel changes its grid first, then onSetShowWndNum
    // takes over the count that Save will use.
    connect(m_toolBar, &CVToolBtnPanel::changeWindowMode, m_panel, &CVideoWnd::SetShowWndNum);
    connect(m_toolBar, &CVToolBtnPanel::changeWindowMode, this, &CLinkProjectConfig::onSetShowWndNum);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::close);
    connect(m_save, &QToolButton::clicked, this, &CLinkProjectConfig::onSave);
    connect(m_panel, &CVideoWnd::wndBtnClicked, this, &CLinkProjectConfig::onVideoOpration);
}

// The panel is a child: the toolkit deletes it with the dialog.
CLinkProjectConfig::~CLinkProjectConfig() = default;

QString CLinkProjectConfig::videoNum(int window) const
{
    return window >= 0 && window < kWindows ? m_videoNums[window] : QString();
}

QString CLinkProjectConfig::windowText(int window) const
{
    return window >= 0 && window < kWindows ? m_windowTexts[window] : QString();
}

void CLinkProjectConfig::setWindowText(int window, const QString &text)
{
    // Indices outside the grid are dropped here, so callers may pass on an index they have not
    // checked. Changing window texts only through this method keeps m_windowTexts and the panel in
    // step.
    if (window < 0 || window >= kWindows)
        return;
    m_windowTexts[window] = text;
    m_panel->showWndMessage(m_panel->getWndHandleByNo(window), text);
}

// Reads m_videoNums without a range check, so the caller must pass 0 to 63. Window 2 with number 7
// gives "WndNum:3 - VideoNum:7" when untranslated.
QString CLinkProjectConfig::numberText(int window) const
{
    return QStringLiteral("%1:%2 - %3:%4").arg(tr("WndNum")).arg(window + 1).arg(tr("VideoNum"), m_videoNums[window]);
}

void CLinkProjectConfig::initProject(int index)
{
    if (index < 0) {
        m_projectIndex = -1;
        m_project.name = QStringLiteral("%1 %2").arg(tr("Project")).arg(1);
        m_project.videoNums.clear();
        m_project.wndNum = 4;
        m_project.valid = 1;
        for (QString &number : m_videoNums)
            number.clear();
    } else {
        // There is one stored project, so a non-negative index does not choose between entries; it
        // is only remembered for projectIndex().
        const CIniFile ini(configPath());
        m_project.name = ini.String(QString::fromLatin1(kNameKey));
        m_project.videoNums = ini.String(QString::fromLatin1(kSetKey));
        // A hand-edited count outside the grid is held to 0-64.
        m_project.wndNum = std::clamp(ini.String(QString::fromLatin1(kWndNumKey)).toInt(), 0, kWindows);
        m_projectIndex = index;
        // Empty parts are kept, since a part's position is its window: "5--7" gives window 0 the
        // 5, window 1 nothing and window 2 the 7. Windows past the last part are cleared, so
        // nothing of an earlier project remains.
        const QStringList parts = m_project.videoNums.split(QLatin1Char('-'));
        for (int i = 0; i < kWindows; ++i)
            m_videoNums[i] = i < parts.size() ? parts.at(i) : QString();
    }
    // All 64 windows are rewritten, not just the shown ones, so a larger grid chosen later does
    // not bring up old texts.
    for (int i = 0; i < kWindows; ++i)
        setWindowText(i, m_videoNums[i].isEmpty() ? tr("Unbinding Channel") : numberText(i));
    m_windowCount = m_project.wndNum;
    // A count of 0, which is also what text that is no number turns into, leaves the panel's grid
    // as it was.
    if (m_windowCount > 0)
        m_panel->SetShowWndNum(m_windowCount);
    m_nameEdit->setText(m_project.name);
}

bool CLinkProjectConfig::setVideoNum(int window, const QString &videoNum)
{
    if (videoNum.isEmpty() || window < 0 || window >= kWindows)
        return false;
    // A number is not overwritten, not even by the same one; the window's close button has to
    // clear it first. The number itself is not checked for digits here, and one containing "-"
    // would read back as two windows.
    if (!m_videoNums[window].isEmpty()) {
        showFancyMessage(tr("Channel has been binded!"));
        return false;
    }
    m_videoNums[window] = videoNum;
    setWindowText(window, numberText(window));
    return true;
}

QString CLinkProjectConfig::joinedVideoNums() const
{
    // Finds the last numbered window among those shown. With 4 windows shown and numbers 5 and 7
    // in windows 0 and 2, last is 2 and the result is "5--7". A number in window 5 is left out
    // then, but stays in m_videoNums and counts again once the grid shows it.
    int last = -1;
    for (int i = 0; i < std::min(m_windowCount, int(kWindows)); ++i) {
        if (!m_videoNums[i].isEmpty())
            last = i;
    }
    QStringList parts;
    for (int i = 0; i <= last; ++i)
        parts.append(m_videoNums[i]);
    return parts.join(QLatin1Char('-'));
}

void CLinkProjectConfig::onSave()
{
    const QString joined = joinedVideoNums();
    // The text is empty only when no shown window has a number: a lone number in window 1 already
    // gives "-5". Nothing is written in that case and the dialog stays open.
    if (joined.isEmpty()) {
        showFancyMessage(tr("Bind at least one camera !"));
        return;
    }
    CIniFile ini(configPath());
    ini.SetString(QString::fromLatin1(kSetKey), joined);
    ini.SetString(QString::fromLatin1(kNameKey), m_nameEdit->text());
    ini.SetString(QString::fromLatin1(kWndNumKey), QStringLiteral("%1").arg(m_windowCount));

    // m_project is brought up to date before the signal, which hands out the project as just
    // stored.
    m_project.wndNum = m_windowCount;
    m_project.name = m_nameEdit->text();
    m_project.videoNums = joined;
    m_project.valid = 1;
    Q_EMIT projectEdited(m_project);
    close();
}

void CLinkProjectConfig::setWndNum(int nwNum)
{
    // videoNum() answers an index outside the grid with an empty text, so the array is not read
    // out of bounds.
    Q_EMIT updateWndNum(videoNum(nwNum), nwNum);
}

void CLinkProjectConfig::onUpdateVideoNum(const QString &strvNum, int nvNum)
{
    // Only an accepted number moves the panel on; after a refusal the same window stays active.
    if (setVideoNum(nvNum, strvNum))
        m_panel->ActiveNext();
}

bool CLinkProjectConfig::bindChannel(int window, long device, int channel, int stream)
{
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    if (Tesra_Client_GetDeviceInfo(static_cast<int>(device), &info) < 1)
        return false;
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    const QString name = QString::fromLocal8Bit(info.Name, static_cast<int>(qstrnlen(info.Name, sizeof info.Name)));
    // A camera names only itself for its one channel; one of several channels
    // (the maker's report their own type) names the channel as a recorder.
    QString text = CModelManager::isSingleChannel(info) ? name + QStringLiteral(" - ")
                                                        : QStringLiteral("%1 - %2 - ").arg(name).arg(channel + 1);
    // Channel 2 of a recorder named Gate shows as "Gate - 3 - Main Stream", a one-channel camera
    // as "Gate - Main Stream"; any stream other than 0 counts as the sub stream.
    text += stream == 0 ? tr("Main Stream") : tr("Sub Stream");
    setWindowText(window, text);
    return true;
}

void CLinkProjectConfig::onBindChannel(long device, int channel, int stream, int)
{
    if (bindChannel(m_panel->wndIndex(m_panel->activeWndHandle()), device, channel, stream))
        m_panel->ActiveNext();
}

void CLinkProjectConfig::onUnBindWindow(int window)
{
    setWindowText(window, tr("Unbinding Channel"));
}

void CLinkProjectConfig::onBindView(int view)
{
    Tesra_ViewProjectInfo record;
    std::memset(&record, 0, sizeof record);
    CGlobalLogic *facade = CGlobalLogic::Peek();
    if (!facade || facade->getViewProject(view, &record) <= 0)
        return;
    // Checked before anything is changed, so a refused view leaves the windows as they were; it
    // also keeps the loop below within the 64 windows.
    if (record.WindowMode > kWindows) {
        showFancyMessage(QStringLiteral("%1 %2").arg(tr("Max Window Num is")).arg(kWindows));
        return;
    }
    for (int i = 0; i < kWindows; ++i)
        setWindowText(i, tr("Unbinding Channel"));
    if (record.WindowMode > 0)
        m_panel->SetShowWndNum(record.WindowMode);
    for (int i = 0; i < record.WindowMode; ++i) {
        const Tesra_ProjectWndInfo &entry = record.Wnd[i];
        // Entries that are not valid, or whose device is unknown to bindChannel, keep the unbound
        // text set above.
        if (entry.Valid)
            bindChannel(i, entry.DeviceID, entry.Channel, entry.Stream);
    }
}

void CLinkProjectConfig::onVideoOpration(void *handle, Btn_Type_EX button)
{
    if (button != BTN_CLOSE)
        return;
    const int window = m_panel->wndIndex(handle);
    if (window < 0 || window >= kWindows)
        return;
    // Closing clears the text and the number together, which lets setVideoNum accept a new number
    // for this window.
    setWindowText(window, tr("Unbinding Channel"));
    m_videoNums[window].clear();
}

void CLinkProjectConfig::onSetShowWndNum(int count)
{
    m_windowCount = count;
    // The stay time grows with the grid: 16 windows at 5 seconds each give 80.
    m_stayTimeEdit->setText(QString::number(count * CMainIni::getOneWndTourTime()));
}

void CLinkProjectConfig::onBtnClose()
{
    close();
}

bool CLinkProjectConfig::hasBoundWindow(const Tesra_ProjectInfo &project)
{
    return anyValid(project);
}

bool CLinkProjectConfig::hasBoundWindow(const Tesra_ViewProjectInfo &project)
{
    return anyValid(project);
}
