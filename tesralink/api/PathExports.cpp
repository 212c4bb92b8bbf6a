// The logged-in user's capture, record, alarm record and download paths.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "platform/PathBytes.h"
#include "stores/CRecordIndexRebuild.h"

using namespace ExportHelpers;

namespace {

// Get mode of the record paths: the host's buffer holds TESRA_PATH_SIZE bytes.
// A folder's name is kept byte for byte, UTF-8 or not.
int RecordPathCall(char *buffer, int set, bool alarm)
{
    if (!buffer)
        return 0;
    const auto center = CDataCenter::Instance();
    if (set & 0xFF) {
        const QString path = pathFromBytes(Bytes(buffer));
        if (path.isEmpty())
            return 0;
        const QString former = alarm ? center->GetAlarmRecordPath() : center->GetRecordPath();
        const bool saved = alarm ? center->SetAlarmRecordPath(path) : center->SetRecordPath(path);
        // Recordings lying there already (a record folder moved there) are
        // found from now on, not only from the next start.
        if (path != former)
            CRecordIndexRebuild::StartFilingFolder(path);
        return saved ? 1 : TESRA_CLIENT_ERROR_NOT_SAVED;
    }
    const QByteArray path = pathBytes(alarm ? center->GetAlarmRecordPath() : center->GetRecordPath());
    CopyOut(buffer, TESRA_PATH_SIZE - 1, path);
    buffer[qMin<qsizetype>(path.size(), TESRA_PATH_SIZE - 1)] = 0;
    return 1;
}

} // namespace

int Tesra_Client_SetCapturePath(const char *path)
{
    if (!path)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->SetCapturePath(Text(path)) ? 1 : TESRA_CLIENT_ERROR_NOT_SAVED;
}

int Tesra_Client_GetCapturePath(char *buffer, int length)
{
    if (!buffer || length <= 0)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    CopyOut(buffer, length, CDataCenter::Instance()->GetCapturePath().toUtf8());
    return 1;
}

int Tesra_Client_SetDownloadPath(const char *path)
{
    if (!path)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->SetDownloadPath(Text(path)) ? 1 : TESRA_CLIENT_ERROR_NOT_SAVED;
}

int Tesra_Client_GetDownloadPath(char *buffer, int length)
{
    if (!buffer || length <= 0)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    CopyOut(buffer, length, CDataCenter::Instance()->GetDownloadPath().toUtf8());
    return 1;
}

int Tesra_Client_RecordPath(char *buffer, int set)
{
    return RecordPathCall(buffer, set, false);
}

int Tesra_Client_AlarmRecordPath(char *buffer, int set)
{
    return RecordPathCall(buffer, set, true);
}
