// The facade's live view: previews and their reconnection, talk, sound,
// PTZ, picture capture and the live windows' own reactions.
#include "CGlobalLogic.h"

#include "CGlobalData.h"
#include "CGlobalLogicPrivate.h"
#include "CMainIni.h"
#include "RecordText.h"
#include "ResumeLayout.h"
#include "core/VistrelLog.h"

#include <QCoreApplication>
#include <QThread>

using namespace GlobalLogicPrivate;

void CGlobalLogic::onDevSubDisconnect(long device, long channel)
{
    // The library opens the dropped stream again in its window, at growing
    // pauses, and says when it plays: starting the window here would close it
    // at the first failed try.
    PlayWindowInfo info;
    if (CGlobalData::Instance()->findWindowByChannel(int(device), int(channel), &info))
        qCDebug(lcVistrelCore) << "live stream lost, window no = " << info.window;
}

// State 1 means the device is back, and any other value counts as away. The connected signal goes
// out before reconnectRealPlay opens windows, so its directly connected slots have run by then.
// The last signal is sent in both cases and carries the raw state.
void CGlobalLogic::onUpdateDeviceStatus(long device, int state)
{
    if (state == 1) {
        Q_EMIT deviceConnected(device);
        reconnectRealPlay(device);
    } else {
        Q_EMIT deviceDisconected(device);
    }
    Q_EMIT updateDeviceDisconnectStatus(device, state);
}

// The state decides both the signal and the log row: 0 is a started main stream, 1 a started sub
// stream, 2 a stop, and a negative value a failed start. Other values pass without a signal or a
// row.
void CGlobalLogic::onUpdateRealPlayStatus(long device, int channel, int state)
{
    // A window reopened for a returning device whose start failed (the
    // device went again, or an online notice came late) waits for the next
    // return instead of staying empty.
    PlayWindowInfo reopened;
    // The mark that reconnectRealPlay left is asked for on a negative state alone, because the &&
    // stops before takeReopened otherwise. A failed start that a user asked for carries no mark
    // and so is not queued for reconnection.
    if (state < 0 && CGlobalData::Instance()->takeReopened(int(device), channel, &reopened))
        CGlobalData::Instance()->addReconnectWindow(reopened);
    if (state == 0 || state == 1) {
        Q_EMIT realPlayStarted(device, channel, state);
        Tesra_LogInfo row = operationRow(5, device, channel);
        row.State = -1;
        const QString stream = state == 0 ? tr("Main Stream") : tr("Sub Stream");
        // The limit of 64 counts UTF-8 bytes, not characters, so a translated text with multi-byte
        // letters reaches it sooner than its length suggests.
        const QByteArray text
            = RecordText::cutUtf8(QStringLiteral("%1%2").arg(tr("Stream Type:"), stream).toUtf8(), 64);
        RecordText::copy(row.Text, sizeof row.Text, text);
        addLogRow(row);
    } else if (state == 2) {
        Q_EMIT realPlayStoped(device, channel);
        Tesra_LogInfo row = operationRow(6, device, channel);
        row.State = -1;
        addLogRow(row);
    }
}

// Moves a window from the play list to the reconnect list, where reconnectRealPlay looks it up by
// device and channel once the device returns.
void CGlobalLogic::onCloseVideoByDeviceDisConnect(long device, int channel, int window, int stream)
{
    // The stop drops the window's play entry, so everything needed to reopen it is taken from the
    // arguments below and not from the list.
    stopPreviewByWnd(window, 1);
    PlayWindowInfo info;
    info.device = int(device);
    info.channel = channel;
    info.window = window;
    info.stream = stream;
    CGlobalData::Instance()->addReconnectWindow(info);
    // stopPreviewByWnd has already noted a change, but that was before the window joined the
    // reconnect list; this note covers the added entry.
    noteLiveLayoutChanged();
}

void CGlobalLogic::onUpdateTalkStatus(long device, int channel, int state)
{
    if (state != 0 && state != 1)
        return;
    // State 1 gives row type 14 and state 0 gives 15. The guard above keeps other states from
    // being logged as 15.
    Tesra_LogInfo row = operationRow(state == 1 ? 14 : 15, device, channel);
    row.State = -1;
    addLogRow(row);
}

void CGlobalLogic::onOpenTalkFail(long device, int, int code)
{
    CGlobalData *data = CGlobalData::Instance();
    // setTalking decides whether the failure still matters: when it returns false, the talk device
    // and channel stay as they are and no message appears.
    if (!data->setTalking(int(device), false))
        return;
    data->setTalkDevice(-1);
    data->setTalkChannel(-1);
    toast(code == -4 ? tr("Not Support Talk") : tr("Open Talk Failed"));
}

void CGlobalLogic::onExceedMaxChanelNum(int)
{
    toast(tr("The number of serial number previews reaches the maximum limit"));
}

// Tells the user which device and channel failed. A device whose record can't be read gives no
// message, since its name would be missing.
void CGlobalLogic::onRealplayFailed(long device, int channel, int code)
{
    Tesra_DeviceInfo info = defaultDevice();
    if (getDeviceInfo(device, &info) <= 0)
        return;
    // The arg overload with several strings fills all the places in one pass, so a device name
    // that itself contains "%2" is not filled in again, as chained arg calls would do.
    toast(QStringLiteral("%1 %2 %3 %4 %5")
              .arg(RecordText::text(info.Name, sizeof info.Name), tr("Channel"), QString::number(channel),
                  tr("Open Video Failed"), errorText(code)));
}

// Reports the outcome of three PTZ commands and stays silent for the rest. For example, command 17
// with result 0 shows "Add Point Failed", a comma and the text for error 0, while result 1 shows
// "Add Point Success".
void CGlobalLogic::onUpdatePtzCtrResult(int command, int result)
{
    // QT_TR_NOOP only marks the literals for the translation tools; the lookup happens in tr()
    // below. A new command needs both texts set, as they start out null.
    const char *success = nullptr;
    const char *failure = nullptr;
    switch (command) {
    case 17:
        success = QT_TR_NOOP("Add Point Success");
        failure = QT_TR_NOOP("Add Point Failed");
        break;
    case 18:
        success = QT_TR_NOOP("Delete Point Success");
        failure = QT_TR_NOOP("Delete Point Failed");
        break;
    case 30:
        success = QT_TR_NOOP("Delete Tour Success");
        failure = QT_TR_NOOP("Delete Tour Failed");
        break;
    default:
        return;
    }
    if (result < 1)
        toast(tr(failure) + QLatin1Char(',') + errorText(result));
    else
        toast(tr(success));
}

// The callers in this class take a result above 0 to mean that device and channel were filled in.
int CGlobalLogic::getWndChannelInfo(int window, int *device, int *channel)
{
    return Tesra_Client_GetWndChannelInfo(window, device, channel);
}

// Replaces the window's play entry and then asks the library to start. The entry is written before
// the call and stays whatever the result is; restartPreview and the layout note rely on this list,
// not on the returned value.
int CGlobalLogic::startPreview(long device, int channel, int window, int stream)
{
    CGlobalData *data = CGlobalData::Instance();
    // Removing first keeps one entry for the window when it changes to another channel.
    data->removePlayWindow(window);
    data->addPlayWindow(int(device), channel, window, stream, false, false);
    noteLiveLayoutChanged();
    return Tesra_Client_StartPreview(int(device), window, channel, stream, 0);
}

int CGlobalLogic::stopPreviewByWnd(int window, int userSource)
{
    // The entry has to go before the library is asked to stop: stopPending reads a window without
    // an entry that still plays as one whose stop is under way.
    CGlobalData::Instance()->removePlayWindow(window);
    noteLiveLayoutChanged();
    return Tesra_Client_StopPreviewByWnd(window, userSource);
}

// Works by device and channel, for callers that don't know which window shows the stream;
// stopPreviewByWnd is the counterpart by window.
int CGlobalLogic::stopPreview(long device, int channel)
{
    CGlobalData::Instance()->removePlayChannel(int(device), channel);
    noteLiveLayoutChanged();
    return Tesra_Client_StopPreview(int(device), channel);
}

// Returns the result of reading the device, not that of the stops, whose results are dropped. With
// 4 analog and 2 digital channels it stops channels 0 to 5 and notes the layout change once at the
// end.
int CGlobalLogic::stopPreviewAllChannels(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    const int read = getDeviceInfo(device, &info);
    if (read <= 0)
        return read;
    const int channels = info.AnalogChan + info.DigitalChan;
    for (int c = 0; c < channels; ++c) {
        CGlobalData::Instance()->removePlayChannel(int(device), c);
        Tesra_Client_StopPreview(int(device), c);
    }
    noteLiveLayoutChanged();
    return read;
}

// Reopens the windows of a returned device, channel by channel. A window held over for resuming
// comes first, then one from the reconnect list. When the device can't be read the channel count
// is 0 and the loop does nothing.
void CGlobalLogic::reconnectRealPlay(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    const int channels = getDeviceInfo(device, &info) > 0 ? info.AnalogChan + info.DigitalChan : 0;
    CGlobalData *data = CGlobalData::Instance();
    bool reopened = false;
    for (int c = 0; c < channels; ++c) {
        // The channel is skipped before either list is touched, so its waiting window is still
        // there for the next return.
        if (channelAvailable(device, c) == 0)
            continue;
        int window = -1;
        int stream = -1;
        // takeResumeWindow is reached only while resuming is on. A channel handled here leaves the
        // loop step early, so its reconnect entry is not looked at.
        if (data->isResumePreview() && data->takeResumeWindow(int(device), c, &window, &stream)) {
            if (!isWindowPlaying(window))
                startPreview(device, c, window, stream);
            continue;
        }
        const bool found = data->findReconnectWindow(int(device), c, &window, &stream);
        qCDebug(lcVistrelCore) << "device " << device << "channel " << c << "WndNo " << window
                               << "need reconnect real play = " << found;
        if (!found)
            continue;
        // The entry is removed before the start so that a second online notice doesn't open the
        // window again. If the start fails later, onUpdateRealPlayStatus puts it back.
        data->removeReconnectWindow(int(device), c);
        // A window that plays is left alone, unless what it plays is this same channel on its way
        // to being stopped; then a new start is needed, or the window would end up empty.
        if (isWindowPlaying(window) && !stopPending(window, device, c)) {
            qCDebug(lcVistrelCore) << "window playing " << window;
        } else {
            reopened = true;
            startPreview(device, c, window, stream);
            // The mark follows startPreview because that call removes and adds the window's play
            // entry again.
            data->markReopened(window);
            qCDebug(lcVistrelCore) << "start real play window no = " << window;
        }
    }
    // Automatic preview is asked for when no window was reopened from the reconnect list and the
    // setting is on.
    if (!reopened && CMainIni::getAutoRealPlay())
        Q_EMIT autoRealPlay(device);
}

bool CGlobalLogic::isWindowPlaying(int window)
{
    return Tesra_Client_IsWindowPlaying(window);
}

bool CGlobalLogic::stopPending(int window, long device, int channel)
{
    // A window this program stopped (no longer in its play list) reads as
    // playing the channel until the library has carried the stop out; a start
    // queues behind that stop, so the window may be opened again.
    int playing = 0;
    int playingChannel = -1;
    // Example: window 3 has no play entry and the library still reports device 5, channel 2. The
    // answer is true for device 5, channel 2, and false for channel 1 of that device.
    return !CGlobalData::Instance()->findWindowInfo(window, nullptr)
        && getWndChannelInfo(window, &playing, &playingChannel) > 0 && playing == int(device)
        && playingChannel == channel;
}

// Stops the stream but leaves the play entry in place, so that restartPreview can open the window
// again from it. Returns true only when a stop was sent.
bool CGlobalLogic::stopUnseenPreview(int window)
{
    int device = 0;
    int channel = 0;
    // Only a stream that runs: a window the library merely keeps for a
    // device coming back streams nothing.
    if (getWndChannelInfo(window, &device, &channel) <= 0)
        return false;
    // Any value but 0 keeps the stream, including a negative one, so a recording state that can't
    // be read doesn't lead to a stop.
    if (isRecording(window) != 0)
        return false;
    // An enabled schedule keeps the stream even while nothing is being recorded, because the
    // recording may begin later.
    Tesra_WndRecordSchedule plan = defaultRecordSchedule();
    if (Tesra_Client_GetSkedra(window, &plan) > 0 && plan.Enable != 0)
        return false;
    // The library is called directly here: stopPreviewByWnd of this class would also remove the
    // play entry and note a layout change.
    Tesra_Client_StopPreviewByWnd(window, 0);
    return true;
}

// Starts a window again from its play entry, without changing the list. It returns 0 both when the
// window has no entry and when it was put on the reconnect list.
int CGlobalLogic::restartPreview(int window)
{
    CGlobalData *data = CGlobalData::Instance();
    PlayWindowInfo entry;
    if (!data->findWindowInfo(window, &entry))
        return 0;
    Tesra_DeviceInfo info = defaultDevice();
    // Only a device that could be read and has no login handle counts as away; if the read fails,
    // the start is still tried.
    if (getDeviceInfo(entry.device, &info) > 0 && info.LoginHandle <= 0) {
        // Its device is away: the window waits for it as a lost connection's do.
        data->removePlayWindow(window);
        data->addReconnectWindow(entry);
        return 0;
    }
    return Tesra_Client_StartPreview(entry.device, window, entry.channel, entry.stream, 0);
}

int CGlobalLogic::captureByChannel(long device, int channel, int reserved, int mode, const char *path)
{
    return Tesra_Client_CaptureByChannel(int(device), channel, reserved, path, mode) ? 1 : 0;
}

int CGlobalLogic::createPlayWindow(int window, uintptr_t handle, int kind)
{
    return Tesra_Client_CreatePlayWindow(window, handle, kind);
}

// Fills the page from firstWindow on with the available channels and returns how many starts were
// requested, whether or not they succeed. Unavailable channels leave no gap: if channels 0 and 2
// are available, they go to firstWindow and firstWindow + 1.
int CGlobalLogic::startPreviewAllChannels(
    long device, int firstWindow, int pageBase, int limit, int stream, int pageWindowCount)
{
    Tesra_DeviceInfo info = defaultDevice();
    const int read = getDeviceInfo(device, &info);
    if (read <= 0)
        return read;
    const int channels = info.AnalogChan + info.DigitalChan;
    // The end is exclusive and counts from the page's base, not from firstWindow. With base 16, 16
    // windows per page and firstWindow 20, windows 20 to 31 can be used, so at most 12 channels
    // open.
    const int endWindow = pageBase + pageWindowCount;
    CGlobalData *data = CGlobalData::Instance();

    int n = 0;
    for (int c = 0; c < channels && firstWindow + n < endWindow; ++c) {
        if (channelAvailable(device, c) == 0)
            continue;
        // This first pass clears both sides before anything starts: the channel wherever it is
        // shown, and the target window if something else occupies it. Done in one pass with the
        // starts, a later stop could close a window just opened.
        stopPreview(device, c);
        PlayWindowInfo entry;
        if (data->findWindowInfo(firstWindow + n, &entry))
            stopPreviewByWnd(firstWindow + n, 0);
        ++n;
    }

    n = 0;
    for (int c = 0; c < channels && firstWindow + n < endWindow; ++c) {
        if (channelAvailable(device, c) == 0)
            continue;
        const int window = firstWindow + n;
        data->removePlayWindow(window);
        data->addPlayWindow(int(device), c, window, stream, false, false);
        noteLiveLayoutChanged();
        Tesra_Client_StartPreview(int(device), window, c, stream, 1);
        ++n;
        // The test comes after the increment, so n is at least 1 here and a limit of 0 or less
        // sets no limit. Leaving at this point also skips the pause after the last start.
        if (n == limit)
            break;
        // Spread the requests so the monitor module and the device are not
        // handed every channel at once; keep the GUI answering meanwhile.
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    return n;
}

int CGlobalLogic::displayRegion(int window, int x1, int y1, int x2, int y2, int a, int b, int flag)
{
    // The flag is reduced to its low byte: 256 becomes 0 and -1 becomes 255.
    return Tesra_Client_DisplayRegion(window, x1, y1, x2, y2, a, b, int(static_cast<unsigned char>(flag)));
}

int CGlobalLogic::getVideoSize(int window, int *width, int *height)
{
    return Tesra_Client_GetVideoSize(window, width, height);
}

int CGlobalLogic::setPlayRenderStatus(int firstWindow, int endWindow, int flag)
{
    return Tesra_Client_SetPlayRenderStatus(firstWindow, endWindow, flag);
}

int CGlobalLogic::setFluencyLevel(int level)
{
    return Tesra_Client_SetFluencylevel(level);
}

int CGlobalLogic::isSupportOpenGL()
{
    return Tesra_Client_IsSupportOpenGL();
}

int CGlobalLogic::registerAllCallback(int type, void *callback, intptr_t user, int index)
{
    // The order differs from this method's own: index moves to second place and user to the last.
    return Tesra_Client_RegisterAllCallback(type, index, callback, user);
}

// The library sets the mode by device and channel, so the window is first translated into the pair
// it shows.
int CGlobalLogic::setFishEyeMode(int window, int mode)
{
    int device = 0;
    int channel = 0;
    getWndChannelInfo(window, &device, &channel);
    return Tesra_Client_SetFishEyeMode(device, channel, mode);
}

int CGlobalLogic::startTalk(long device, int channel)
{
    return Tesra_Client_StartTalk(int(device), channel);
}

int CGlobalLogic::stopTalk(long device, int channel)
{
    return Tesra_Client_StopTalk(int(device), channel);
}

bool CGlobalLogic::openTalk(long device, bool open)
{
    return Tesra_Client_OpenTalk(int(device), open);
}

bool CGlobalLogic::openAudioRecord(Tesra_AudioCaptureCallback callback, int bitsPerSample, int samplesPerSec,
    int length, int reserved, intptr_t user, int extra)
{
    return Tesra_CLient_OpenAudioRecord(callback, bitsPerSample, samplesPerSec, length, reserved, user, extra);
}

bool CGlobalLogic::closeAudioRecord(int user)
{
    return Tesra_CLient_CloseAudioRecord(user);
}

int CGlobalLogic::inputAudioData(const unsigned char *data, int length, intptr_t user)
{
    return Tesra_CLient_InputAudioData(data, length, user);
}

int CGlobalLogic::openSound(int window)
{
    return Tesra_Client_OpenSound(window);
}

int CGlobalLogic::closeSound(int window)
{
    return Tesra_Client_CloseSound(window);
}

// Toggles the window's sound and returns the new state: 1 when it was turned on, 0 when it is off.
// A negative result from closing is passed on, while a failed opening reads as 0.
int CGlobalLogic::switchSound(int window)
{
    if (!Tesra_Client_isSounding(window))
        return openSound(window) > 0 ? 1 : 0;
    const int result = closeSound(window);
    return result > 0 ? 0 : result;
}

int CGlobalLogic::setColorInfo(int window, const int *values)
{
    // A null array is answered with -1 here and doesn't reach the library.
    if (!values)
        return -1;
    return Tesra_Client_SetColorInfo(window, values);
}

int CGlobalLogic::getColorInfo(int window, int *values)
{
    if (!values)
        return -1;
    return Tesra_Client_GetColorInfo(window, values);
}

int CGlobalLogic::sendPTZCommand(int window, int command, int value1, int value2)
{
    return Tesra_Client_SendPTZCommand(window, command, value1, value2);
}

int CGlobalLogic::sendPTZCtrl(long device, int channel, int command, int value1, int value2)
{
    return Tesra_Client_SendPTZCtrl(int(device), channel, command, value1, value2);
}

int CGlobalLogic::captureByWnd(int window, int reserved, const QString &path)
{
    // The byte array from local8 is a temporary that lives until the whole expression ends, so the
    // pointer is valid during the call but must not be kept in a variable. The result is narrowed
    // to 1 or 0.
    return Tesra_Client_CaptureByWnd(window, reserved, local8(path).constData()) ? 1 : 0;
}

int CGlobalLogic::setCapturePath(const QString &folder)
{
    return Tesra_Client_SetCapturePath(local8(folder).constData());
}

QString CGlobalLogic::getCapturePath()
{
    // The zeroed buffer reads as an empty text if the library writes nothing into it.
    char buffer[kFolderBufferSize] = {};
    Tesra_Client_GetCapturePath(buffer, kFolderBufferSize);
    return folderText(buffer);
}

void CGlobalLogic::emitCloseAllVideoByClose(int firstWindow)
{
    Q_EMIT closeAllVideoByClose(firstWindow);
}

int CGlobalLogic::setAiFaceInfo(
    int window, Tesra_AIFaceInfo_CV_Face *faces, unsigned char *picture, int value1, int value2)
{
    // The pointers are passed on without a copy, so over a queued connection the faces and the
    // picture must live until the slot has run. The returned 0 says nothing about what the
    // receivers did.
    Q_EMIT emitSetAiFaceInfo(window, faces, picture, value1, value2);
    return 0;
}
