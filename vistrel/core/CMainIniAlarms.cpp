// The settings store's alarm keys: the alarm and alarm sound switches and
// alarm recording (program-wide file, read once).
#include "CMainIni.h"

#include "CMainIniPrivate.h"

using namespace MainIniPrivate;

namespace {

// The first read may load the whole cache here, without a lock. Another thread may therefore call
// the getters only after a load has finished; from then on this just reads one array element.
bool getAlarm(AlarmKey which)
{
    return loaded().alarm[which];
}

// Updates the slot without loading the cache first. That works before a load too, because the key
// goes to the file in the same call and loadData then reads the new value back.
void setAlarm(AlarmKey which, bool on)
{
    cache().alarm[which] = on;
    writeBool(kAlarmKeys[which], on);
}

} // namespace

// The switch accessors differ only in the AlarmKey they pass, which picks both the cache slot and
// the name in kAlarmKeys. A new switch needs an enumeration value and a key at the same position;
// loading and saving then include it through their loops.
bool CMainIni::getVideoLoss()
{
    return getAlarm(VideoLoss);
}

void CMainIni::setVideoLoss(bool on)
{
    setAlarm(VideoLoss, on);
}

// The sound switch has a slot and key of its own: setting VideoLoss leaves it unchanged.
bool CMainIni::getSoundVL()
{
    return getAlarm(SoundVL);
}

void CMainIni::setSoundVL(bool on)
{
    setAlarm(SoundVL, on);
}

bool CMainIni::getIOAlarm()
{
    return getAlarm(IOAlarm);
}

void CMainIni::setIOAlarm(bool on)
{
    setAlarm(IOAlarm, on);
}

bool CMainIni::getSoundIOAlarm()
{
    return getAlarm(SoundIOAlarm);
}

void CMainIni::setSoundIOAlarm(bool on)
{
    setAlarm(SoundIOAlarm, on);
}

bool CMainIni::getMotionDetect()
{
    return getAlarm(MotionDetect);
}

void CMainIni::setMotionDetect(bool on)
{
    setAlarm(MotionDetect, on);
}

bool CMainIni::getSoundMD()
{
    return getAlarm(SoundMD);
}

void CMainIni::setSoundMD(bool on)
{
    setAlarm(SoundMD, on);
}

bool CMainIni::getVAalarm()
{
    return getAlarm(VAalarm);
}

void CMainIni::setVAalarm(bool on)
{
    setAlarm(VAalarm, on);
}

bool CMainIni::getSoundVA()
{
    return getAlarm(SoundVA);
}

void CMainIni::setSoundVA(bool on)
{
    setAlarm(SoundVA, on);
}

bool CMainIni::getBlindDetect()
{
    return getAlarm(BlindDetect);
}

void CMainIni::setBlindDetect(bool on)
{
    setAlarm(BlindDetect, on);
}

bool CMainIni::getSoundBD()
{
    return getAlarm(SoundBD);
}

void CMainIni::setSoundBD(bool on)
{
    setAlarm(SoundBD, on);
}

bool CMainIni::getDiskFull()
{
    return getAlarm(DiskFull);
}

void CMainIni::setDiskFull(bool on)
{
    setAlarm(DiskFull, on);
}

bool CMainIni::getSoundDF()
{
    return getAlarm(SoundDF);
}

void CMainIni::setSoundDF(bool on)
{
    setAlarm(SoundDF, on);
}

bool CMainIni::getDiskError()
{
    return getAlarm(DiskError);
}

void CMainIni::setDiskError(bool on)
{
    setAlarm(DiskError, on);
}

bool CMainIni::getSoundDE()
{
    return getAlarm(SoundDE);
}

void CMainIni::setSoundDE(bool on)
{
    setAlarm(SoundDE, on);
}

bool CMainIni::getHumanDetect()
{
    return getAlarm(HumanDetect);
}

void CMainIni::setHumanDetect(bool on)
{
    setAlarm(HumanDetect, on);
}

bool CMainIni::getSoundHumanDetect()
{
    return getAlarm(SoundHumanDetect);
}

void CMainIni::setSoundHumanDetect(bool on)
{
    setAlarm(SoundHumanDetect, on);
}

bool CMainIni::getFaceDetect()
{
    return getAlarm(FaceDetect);
}

void CMainIni::setFaceDetect(bool on)
{
    setAlarm(FaceDetect, on);
}

bool CMainIni::getSoundFD()
{
    return getAlarm(SoundFD);
}

void CMainIni::setSoundFD(bool on)
{
    setAlarm(SoundFD, on);
}

bool CMainIni::getAlarmRecord()
{
    return loaded().alarmRecord;
}

// Kept in a field outside the alarm array, so loadData and saveData each name this key themselves.
void CMainIni::setAlarmRecord(bool on)
{
    cache().alarmRecord = on;
    writeBool("AlarmGlobal/AlarmRecord", on);
}

int CMainIni::getPreRecordTime()
{
    return loaded().preRecordTime;
}

// Stored as given and returned that way by getPreRecordTime; a missing key reads as 0.
void CMainIni::setPreRecordTime(int seconds)
{
    cache().preRecordTime = seconds;
    writeInt("AlarmGlobal/PreRecordTime", seconds);
}
