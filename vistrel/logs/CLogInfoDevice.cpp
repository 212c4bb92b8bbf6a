/*
 * Queries, exports and clears the log of the chosen device and turns each entry's group, code and
 * detail into a type and a remark. Search and page slots send a request through CGlobalLogic;
 * entries come back singly in onDeviceLogInfoSearch(), and onSetBtnState() delivers the page
 * state. Each request first passes selectedNameReachesSelectedDevice(), since the library is
 * addressed by name while the page keeps an id. Exports are followed by token: results arrive
 * queued in onExportRelay() and end as a message in onExportResult(). A refill of the device box
 * must be framed by two onUpdateDevicesInfo() calls, or the selection is lost.
 */
#include "CLogInfoDevice.h"

#include "CDeviceLogExport.h"
#include "CLogStorage.h"
#include "LogPageKit.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>
#include <iterator>

namespace {

// Must equal the context given to QT_TRANSLATE_NOOP in the tables below; with another one
// translate() finds no entry and returns the English source text.
const char kContext[] = "CLogInfoDevice";

// Stands in for tr() in the free functions and tables of this namespace, which are outside the
// class and so have no tr() with its context.
QString tr_(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// ---------------------------------------------------------------- entry texts

// How the remark of an entry is built from its kind and detail.
enum class Form {
    Bracketed, // "[" kind "]" detail
    KindAlone,
    Empty,
};

// One entry code of a group; the code is the row's index, so rows must not be reordered or
// removed. translated is false for a word shown as it stands, such as "NTP".
struct KindRow
{
    const char *kind;
    Form form;
    bool translated;
};

// Indexed by group - 1, as the groups count from 1. The order also matches the items of
// m_typeCombo after "All", so that a combo index and a group number mean the same type: index 4
// and group 4 are both "AlarmEvent".
const char *const kGroups[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "SystemManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "ConfigOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmEvent"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "RecordOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "UserManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "FileAccess"),
};

const KindRow kSystemKinds[] = {
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Shut Down"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Time Changed"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Time"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Recover Time"), Form::KindAlone, true },
    { "NTP", Form::Bracketed, false },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Log"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Reboot"), Form::Empty, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Upgrade"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Update"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Time"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Nat Server"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Save System State"), Form::Bracketed, true },
};

const KindRow kStorageKinds[] = {
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Driver"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "ClearDriver"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Over"), Form::KindAlone, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Changed"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Error"), Form::Bracketed, true },
};

const KindRow kUserKinds[] = {
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Login"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Logout"), Form::KindAlone, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Restore"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Add User"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify User"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete User"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Password"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Add Group"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete Group"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Group"), Form::Bracketed, true },
};

const KindRow kFileKinds[] = {
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access Error"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "File Search"), Form::Bracketed, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access"), Form::Bracketed, true },
};

// Indexed by the code of group 5. "Unknown" is a real entry for code 3; a code above it gives an
// empty remark instead.
const char *const kRecordKinds[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Manual Record"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Timing Record"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Close Record"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Unknown"),
};

// Indexed by code / 15 of group 4.
const char *const kAlarmActions[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Start"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Stop"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Latch"),
};

// One alarm of group 4. channel marks the alarms whose detail is followed by the word "Channel".
struct AlarmKind
{
    const char *kind;
    bool channel; // the remark ends in " Channel"
};

// Has to keep exactly 15 rows: parseLogInfo() uses code % 15 as the index and relies on that for
// the upper bound. A row added here without changing the divisor would never be reached, and a row
// removed would let the index run past the end.
const AlarmKind kAlarmKinds[] = {
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Net"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Manual"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Motion Detect"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Camera Masking"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Split"), false },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure"), false },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space"), false },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Net Abort"), false },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Not Exist"), false },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "IP Conflict"), false },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Analyse"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Human Detect"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Face Detection"), true },
};

// A saved configuration's name as the device writes it, and its text (null:
// the name itself).
struct ConfigName
{
    const char *name;
    const char *text;
    bool translated;
};

const ConfigName kConfigNames[] = {
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetCommon"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDNS"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "MotionDetect"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Record"), nullptr, true },
    { "GUISet", "GUI", false },
    { "Play", QT_TRANSLATE_NOOP("CLogInfoDevice", "Play Back"), true },
    { "VideoWidget", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Widget"), true },
    { "VideoColor", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Color"), true },
    { "OSDInfo", QT_TRANSLATE_NOOP("CLogInfoDevice", "OSD Info"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDHCP"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "General"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Location"), nullptr, true },
    { "BlindDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Camera Masking"), true },
    { "LossDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect"), true },
    { "AlarmOut", QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Out"), true },
    { "LocalAlarm", QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "EncodeStaticParam"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "EncodeStaticParamV2"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Encode"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDDNS"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetEmail"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetNTP"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetPPPoE"), nullptr, true },
    { "Wifi", nullptr, false },
    { "Nat", nullptr, false },
    { "RS485", nullptr, false },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Param"), nullptr, true },
    { "ClearDriver", QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Driver"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageNotExist"), nullptr, true },
    { "NetIPConflict", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetIP Conflict"), true },
    { "StorageLowSpace", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Snapshot"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "RemoteDeviceV3"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Analyse"), nullptr, true },
    { "StorageFailure", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure"), true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Net3G"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmServer"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "DecodeParam"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Correspondent"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetAlarm"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "PTZAlarmProtocol"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "AccountManual"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "ExUserMap"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "Guide"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "TimeZone"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "VideoOut"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "CarPlate"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "ParameterEx"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "NetAbort"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "ParamEx"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "FtpAutoUpload"), nullptr, true },
    { QT_TRANSLATE_NOOP("CLogInfoDevice", "TranCommData"), nullptr, true },
};
// Catches a row lost or doubled by accident in the long table above; change the number together
// with the table.
static_assert(std::size(kConfigNames) == 52, "configuration names");

// Exact, case-sensitive match against the name the device wrote. "BlindDetect" gives the text
// "Camera Masking", "NetDNS" is its own source text, and "GUISet" gives "GUI" without translation.
// A name that is not listed comes back unchanged, so the remark still shows something for it.
QString configText(const QString &detail)
{
    for (const ConfigName &entry : kConfigNames) {
        if (detail != QLatin1String(entry.name))
            continue;
        const char *text = entry.text ? entry.text : entry.name;
        return entry.translated ? tr_(text) : QString::fromLatin1(text);
    }
    return detail;
}

QString bracketed(const QString &word)
{
    return QLatin1Char('[') + word + QLatin1Char(']');
}

// N is deduced from the table, so the bound follows its size. A code below 0 or past the last row
// gives null, which fromKindRow() accepts and turns into an empty remark.
template <size_t N> const KindRow *rowAt(const KindRow (&rows)[N], int code)
{
    return code >= 0 && code < int(N) ? &rows[code] : nullptr;
}

// The kind and remark of the groups built from KindRow tables (1, 3, 6, 7).
void fromKindRow(const KindRow *row, QString detail, CLogInfoDevice::LogText *text)
{
    if (!row)
        return;
    const QString kind = row->translated ? tr_(row->kind) : QString::fromLatin1(row->kind);
    switch (row->form) {
    // For group 6, code 0 with the detail "admin" gives "[Login]admin" in English. KindAlone drops
    // the detail, so code 1 gives just "Logout", and Empty leaves the remark blank.
    case Form::Bracketed:
        text->remark = bracketed(kind) + detail;
        break;
    case Form::KindAlone:
        text->remark = kind;
        break;
    case Form::Empty:
        break;
    }
}

} // namespace

using LogPageKit::centred;
using LogPageKit::commonButton;
using LogPageKit::timeEdit;

// Picks the table by group and the row by code. A group outside 1 to 7 gives two empty texts; a
// known group with an unknown code still gives the type, with an empty remark. Nothing is reported
// in either case, so an entry the tables do not cover still gets its row.
CLogInfoDevice::LogText CLogInfoDevice::parseLogInfo(int group, int code, const QString &detail)
{
    LogText text;
    if (group < 1 || group > int(std::size(kGroups)))
        return text;
    text.type = tr_(kGroups[group - 1]);
    switch (group) {
    case 1: {
        QString shown = detail;
        // Two details are replaced by a readable text, each under one code only: code 1 with
        // "TimeChanged" becomes "[Time Changed]Check Time", and code 4 with "ServerError" becomes
        // "[NTP]Server Error". Under other codes the same words are shown as received.
        if (code == 1 && detail == QLatin1String("TimeChanged"))
            shown = tr_(QT_TRANSLATE_NOOP("CLogInfoDevice", "Check Time"));
        else if (code == 4 && detail == QLatin1String("ServerError"))
            shown = tr_(QT_TRANSLATE_NOOP("CLogInfoDevice", "Server Error"));
        fromKindRow(rowAt(kSystemKinds, code), shown, &text);
        break;
    }
    case 2:
        // Code 0 is the only one with a remark in this group; the detail is the name of the saved
        // configuration, so "OSDInfo" gives "[Save Config]OSD Info".
        if (code == 0)
            text.remark = bracketed(tr_(QT_TRANSLATE_NOOP("CLogInfoDevice", "Save Config"))) + configText(detail);
        break;
    case 3:
        fromKindRow(rowAt(kStorageKinds, code), detail, &text);
        break;
    case 4: {
        // code = action x 15 + alarm kind, both truncated toward zero
        const int action = code / 15;
        // Code 17 with the detail "3" splits into action 1 and kind 2 and gives "[Event Stop]Alarm
        // Manual3 Channel". The remainder of a negative code can be negative in C++, for example
        // -5 % 15 is -5, so that case leaves before the table is indexed.
        const int kind = code % 15;
        if (kind < 0)
            break;
        // An action outside the three known ones leaves the brackets empty but keeps the alarm:
        // code 45 is action 3 and kind 0, so its remark starts with "[]Local Alarm".
        const QString actionText
            = action >= 0 && action < int(std::size(kAlarmActions)) ? tr_(kAlarmActions[action]) : QString();
        text.remark = bracketed(actionText) + tr_(kAlarmKinds[kind].kind) + detail;
        if (kAlarmKinds[kind].channel)
            text.remark += QLatin1Char(' ') + tr_(QT_TRANSLATE_NOOP("CLogInfoDevice", "Channel"));
        break;
    }
    case 5:
        // The detail is not used in this group: code 0 gives "[Record]Manual Record" whatever text
        // came with the entry.
        if (code >= 0 && code < int(std::size(kRecordKinds)))
            text.remark = bracketed(tr_(QT_TRANSLATE_NOOP("CLogInfoDevice", "Record"))) + tr_(kRecordKinds[code]);
        break;
    case 6:
        fromKindRow(rowAt(kUserKinds, code), detail, &text);
        break;
    case 7:
        fromKindRow(rowAt(kFileKinds, code), detail, &text);
        break;
    default:
        break;
    }
    return text;
}

// ---------------------------------------------------------------- page

CLogInfoDevice::CLogInfoDevice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LogInfoDevice"));
    setAttribute(Qt::WA_StyledBackground, true);
    const float s = CMainIni::getScale();
    auto *grid = new QGridLayout(this);

    m_tableView = new QTableView(this);
    const QDate today = QDate::currentDate();
    m_beginEdit = timeEdit(QDateTime(today, QTime(0, 0, 0)), this, s);
    m_endEdit = timeEdit(QDateTime(today, QTime(23, 59, 59)), this, s);
    m_endEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_typeCombo = new QComboBox(this);
    m_typeCombo->setFixedSize(int(220 * s), int(25 * s));
    m_deviceCombo = new QComboBox(this);
    m_deviceCombo->setFixedSize(int(220 * s), int(25 * s));
    m_prevButton = commonButton(tr("Previous Page"), this, s);
    m_nextButton = commonButton(tr("Next Page"), this, s);
    // Off until a search brings the page state through onSetBtnState().
    m_prevButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    m_model = new QStandardItemModel(0, 5, this);
    m_searchButton = commonButton(tr("Search"), this, s);
    m_exportButton = commonButton(tr("Export"), this, s);
    m_clearButton = commonButton(tr("Clear"), this, s);
    m_setButton = commonButton(tr("Set"), this, s);
    // Shown by onDeviceConfigUpdate() once the chosen device reports the log storage ability.
    m_setButton->hide();
    m_storageDialog = new CLogStorage(this);

    // The index is sent as the type filter, with "All" at 0, so the order is part of the request
    // and must not change. The items go in before the signals are connected below, so no slot runs
    // while the page is being built.
    m_typeCombo->addItems({ tr("All"), tr("SystemManager"), tr("ConfigOperation"), tr("StorageManager"),
        tr("AlarmEvent"), tr("RecordOperation"), tr("UserManager"), tr("FileAccess") });

    grid->addWidget(new QLabel(tr("Begin Time:"), this), 0, 0);
    grid->addWidget(m_beginEdit, 0, 1);
    grid->addWidget(new QLabel(tr("End Time:"), this), 0, 2);
    grid->addWidget(m_endEdit, 0, 3);
    grid->addWidget(new QLabel(tr("Type:"), this), 1, 0);
    grid->addWidget(m_typeCombo, 1, 1);
    grid->addWidget(new QLabel(tr("Device Name:"), this), 1, 2);
    grid->addWidget(m_deviceCombo, 1, 3);
    grid->addWidget(m_searchButton, 0, 4, 2, 1);
    grid->addWidget(m_clearButton, 0, 5, 2, 1);
    grid->addWidget(m_setButton, 0, 6, 2, 1);
    grid->addWidget(m_exportButton, 0, 7, 2, 1);
    auto *filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 0, 8, 2, 1);
    grid->addWidget(m_tableView, 2, 0, 1, 9);
    auto *pages = new QHBoxLayout;
    auto *left = new QWidget(this);
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *right = new QWidget(this);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pages->addWidget(left);
    pages->addWidget(m_prevButton);
    pages->addWidget(m_nextButton);
    pages->addWidget(right);
    grid->addLayout(pages, 3, 0, 1, 9);

    m_model->setHorizontalHeaderLabels({ tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Remark") });
    m_tableView->setModel(m_model);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setDefaultSectionSize(int(25 * s));
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    // Starting widths; resizeEvent() replaces all five as soon as the page gets its size.
    const int widths[] = { 40, 150, 100, 150, 300 };
    for (int column = 0; column < 5; ++column)
        m_tableView->setColumnWidth(column, int(widths[column] * s));
    m_tableView->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_tableView->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(m_prevButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchPreviousLogInfo);
    connect(m_nextButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchNextLogInfo);
    connect(m_searchButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchDeviceLogInfo);
    connect(m_clearButton, &QToolButton::clicked, this, &CLogInfoDevice::onClearDevLog);
    connect(m_exportButton, &QToolButton::clicked, this, &CLogInfoDevice::onExportDeiceLogInfo);
    connect(m_setButton, &QToolButton::clicked, this, &CLogInfoDevice::onGetDevLogConfig);
    connect(facade, &CGlobalLogic::deviceLogInfoSearch, this, &CLogInfoDevice::onDeviceLogInfoSearch);
    connect(facade, &CGlobalLogic::emitLoginfoDeviceBtnState, this, &CLogInfoDevice::onSetBtnState);
    connect(
        m_deviceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLogInfoDevice::onCurrenIndexDeviceName);
    connect(m_typeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLogInfoDevice::onCurrenIndexType);
    connect(m_endEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedEnd);
    connect(m_beginEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedBegin);
    connect(facade, &CGlobalLogic::deviceConfigUpdated, this, &CLogInfoDevice::onDeviceConfigUpdate);
    connect(facade, &CGlobalLogic::deviceConfigSaved, this, &CLogInfoDevice::onDeviceConfigSaved);
    // onExportRelay() filters by token and emits exportLogResult; this connection turns that
    // signal into the message.
    connect(this, &CLogInfoDevice::exportLogResult, this, &CLogInfoDevice::onExportResult);
    // Queued because the signal is emitted on the library's thread, while onExportRelay() uses
    // m_exportTokens and leads to a message box, both of which belong to the GUI thread.
    connect(CDeviceLogExport::instance(), &CDeviceLogExport::exportResult, this, &CLogInfoDevice::onExportRelay,
        Qt::QueuedConnection);
}

CLogInfoDevice::~CLogInfoDevice()
{
    // Lines still to come of a running export are dropped.
    for (const intptr_t token : qAsConst(m_exportTokens))
        CDeviceLogExport::instance()->finish(token);
}

// ---------------------------------------------------------------- paging state

void CLogInfoDevice::clearLogTable()
{
    m_model->removeRows(0, m_model->rowCount());
}

// Takes the page state of the last query and remembers it besides applying it, so that
// pageButtonsFor() can restore the buttons when the user goes back to the filters of that search.
void CLogInfoDevice::onSetBtnState(long, int previous, int next)
{
    m_prevEnabled = previous != 0;
    m_nextEnabled = next != 0;
    m_prevButton->setEnabled(m_prevEnabled);
    m_nextButton->setEnabled(m_nextEnabled);
}

// After a search with type 2, choosing type 3 turns both buttons off, and choosing 2 again brings
// back the state kept in m_prevEnabled and m_nextEnabled. m_searchBegin is null until the first
// search, which keeps the buttons off until then.
void CLogInfoDevice::pageButtonsFor(const QDateTime &begin, const QDateTime &end, int type, int device)
{
    // The page buttons only page through the result of the filters shown.
    const bool same = !m_searchBegin.isNull() && begin == m_searchBegin && end == m_searchEnd && type == m_searchType
        && device == m_searchDevice;
    m_prevButton->setEnabled(same && m_prevEnabled);
    m_nextButton->setEnabled(same && m_nextEnabled);
}

// Like the two slots below, passes on the value its signal carries and reads the other three
// filters from their widgets.
void CLogInfoDevice::onCurrenIndexType(int index)
{
    pageButtonsFor(m_beginEdit->dateTime(), m_endEdit->dateTime(), index, m_deviceCombo->currentIndex());
}

void CLogInfoDevice::onDateTimeChangedBegin(const QDateTime &time)
{
    pageButtonsFor(time, m_endEdit->dateTime(), m_typeCombo->currentIndex(), m_deviceCombo->currentIndex());
}

void CLogInfoDevice::onDateTimeChangedEnd(const QDateTime &time)
{
    pageButtonsFor(m_beginEdit->dateTime(), time, m_typeCombo->currentIndex(), m_deviceCombo->currentIndex());
}

// Records the filters a search or export ran with; pageButtonsFor() compares against them. The
// type and device are kept as combo indexes, not as an id or a text.
void CLogInfoDevice::storeLastSearch(const QDateTime &begin, const QDateTime &end)
{
    m_searchBegin = begin;
    m_searchEnd = end;
    m_searchType = m_typeCombo->currentIndex();
    m_searchDevice = m_deviceCombo->currentIndex();
}

// An empty box has no current data, and toInt() then gives 0, which the callers treat as no
// device.
int CLogInfoDevice::currentItemDevice() const
{
    return m_deviceCombo->currentData().toInt();
}

// Walks the device list up to the first device with the chosen name and returns true only if that
// one has the selected id. A list without the name ends in the same message and false. Any new
// request that passes the device by name needs this check before it.
bool CLogInfoDevice::selectedNameReachesSelectedDevice()
{
    // The library serves a log request to its first device of the name; with
    // two devices of one name that may be another device than the one chosen
    // (and a clear would erase that device's log).
    const QString name = m_deviceCombo->currentText();
    const int selected = currentItemDevice();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    for (int more = facade->getFirstDevice(&info, 0); more > 0; more = facade->getNextDevice(&info, 0)) {
        if (RecordText::text(info.Name, sizeof info.Name) != name)
            continue;
        if (info.DeviceID == selected)
            return true;
        break;
    }
    showFancyMessage(tr("Another device has the same name; rename one of them first"));
    return false;
}

// ---------------------------------------------------------------- search

void CLogInfoDevice::onSearchDeviceLogInfo()
{
    const QDateTime begin = m_beginEdit->dateTime();
    const QDateTime end = m_endEdit->dateTime();
    if (begin > end) {
        showFancyMessage(tr("Begin time more than end time"));
        return;
    }
    clearLogTable();
    storeLastSearch(begin, end);
    if (m_deviceCombo->count() == 0) {
        showFancyMessage(tr("There is no device!"));
        return;
    }
    m_deviceId = currentItemDevice();
    if (!selectedNameReachesSelectedDevice())
        return;
    CGlobalLogic::Instance()->queryDeviceLogInfo(m_deviceCombo->currentText(), 0, m_typeCombo->currentIndex(),
        begin.toSecsSinceEpoch(), end.toSecsSinceEpoch(), 0);
}

// mode is 1 for the previous page and 2 for the next. The filters are read from the widgets again
// rather than from the stored search; that works because pageButtonsFor() disables both buttons
// when the two differ.
void CLogInfoDevice::queryPage(int mode)
{
    clearLogTable();
    // Turns both buttons off until the answer to this request sets them, so a second click cannot
    // ask for a page whose existence is not yet known.
    onSetBtnState(0, 0, 0);
    if (m_deviceCombo->count() == 0) {
        showFancyMessage(tr("There is no device!"));
        return;
    }
    if (!selectedNameReachesSelectedDevice())
        return;
    CGlobalLogic::Instance()->queryDeviceLogInfo(m_deviceCombo->currentText(), 0, m_typeCombo->currentIndex(),
        m_beginEdit->dateTime().toSecsSinceEpoch(), m_endEdit->dateTime().toSecsSinceEpoch(), mode);
}

void CLogInfoDevice::onSearchPreviousLogInfo()
{
    queryPage(1);
}

void CLogInfoDevice::onSearchNextLogInfo()
{
    queryPage(2);
}

// Called once per entry; a count of 0 means the search found nothing, and entry is then not read.
// SubType carries the group and Extra the code for parseLogInfo().
void CLogInfoDevice::onDeviceLogInfoSearch(Tesra_LogInfo entry, int count)
{
    if (count == 0) {
        showFancyMessage(tr("No logs"));
        return;
    }
    const LogText text = parseLogInfo(entry.SubType, entry.Extra, RecordText::text(entry.Text, sizeof entry.Text));
    const int row = m_model->rowCount();
    QList<QStandardItem *> items { centred(QString::number(row + 1)), centred(LogPageKit::recordTime(entry)),
        centred(RecordText::text(entry.DeviceName, sizeof entry.DeviceName)), centred(text.type),
        centred(text.remark) };
    // The items are editable, yet the view was set to NoEditTriggers, so a double click or key
    // press opens no editor.
    for (QStandardItem *item : items)
        item->setEditable(true);
    m_model->appendRow(items);
}

// ---------------------------------------------------------------- export

void CLogInfoDevice::onExportDeiceLogInfo()
{
    const QDateTime begin = m_beginEdit->dateTime();
    const QDateTime end = m_endEdit->dateTime();
    if (begin > end) {
        showFancyMessage(tr("Begin time more than end time"));
        return;
    }
    storeLastSearch(begin, end);
    if (m_deviceCombo->count() == 0) {
        showFancyMessage(tr("There is no device!"));
        return;
    }
    m_deviceId = currentItemDevice();
    if (!selectedNameReachesSelectedDevice())
        return;

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    // Also fills m_exportFilePath, which the clean-up below needs. The file name may carry a
    // suffix added by start(), so it is cut from the returned path instead of being built from the
    // stamp.
    const intptr_t token = CDeviceLogExport::instance()->start(CMainIni::getLogExportPath(), stamp, &m_exportFilePath);
    m_exportFileName = m_exportFilePath.section(QLatin1Char('/'), -1);
    if (!token) {
        showFancyMessage(tr("The export file cannot be created"));
        return;
    }
    // From here the page owns the token: onExportRelay() accepts results for it, and the
    // destructor finishes it if the page goes away first.
    m_exportTokens.insert(token);
    const int posted
        = CGlobalLogic::Instance()->exportDeviceLogInfo(m_deviceCombo->currentText(), 0, m_typeCombo->currentIndex(),
            begin.toSecsSinceEpoch(), end.toSecsSinceEpoch(), &CDeviceLogExport::callback, token);
    if (posted < 0) {
        // Refused (a device of another maker): the library never calls back.
        m_exportTokens.remove(token);
        CDeviceLogExport::instance()->finish(token);
        // start() has already written the header line, so without this a file with nothing but the
        // header would stay in the export folder.
        QFile::remove(m_exportFilePath);
    }
}

// The registry is shared, so its signal also carries tokens that this page did not start; those
// are ignored. -200 and kWriteFailed end an export and drop its token, while any other result is
// passed on with the token still held.
void CLogInfoDevice::onExportRelay(intptr_t token, int result)
{
    if (!m_exportTokens.contains(token))
        return;
    if (result == -200 || result == CDeviceLogExport::kWriteFailed)
        m_exportTokens.remove(token);
    Q_EMIT exportLogResult(result);
}

// Results other than these three show nothing.
void CLogInfoDevice::onExportResult(int nNum)
{
    if (nNum == -200)
        showFancyMessage(tr("Device log info export success"));
    else if (nNum == -100)
        showFancyMessage(tr("No logs"));
    else if (nNum == CDeviceLogExport::kWriteFailed)
        showFancyMessage(tr("Device log info export failed"));
}

// ---------------------------------------------------------------- clear

void CLogInfoDevice::onClearDevLog()
{
    // The answer is the index of the button: 0 is "Yes", and any other value leaves the log and
    // the table as they are.
    if (CMessageBox::question(
            nullptr, tr("Prompt"), tr("Do you want to clear the device log?"), tr("Yes"), tr("No"), QString())
        != 0)
        return;
    clearLogTable();
    if (m_deviceCombo->count() == 0) {
        showFancyMessage(tr("There is no device!"));
        return;
    }
    // Matters most here, as clearing goes by name and cannot be taken back by this page.
    if (!selectedNameReachesSelectedDevice())
        return;
    CGlobalLogic::Instance()->clearDevLog(m_deviceCombo->currentText());
}

// ---------------------------------------------------------------- devices

void CLogInfoDevice::onCurrenIndexDeviceName(int index)
{
    pageButtonsFor(m_beginEdit->dateTime(), m_endEdit->dateTime(), m_typeCombo->currentIndex(), index);
    if (!m_devicesReady)
        return;
    m_deviceId = m_deviceCombo->itemData(index).toInt();
    // Not during a refill: the ability read takes the current item's id,
    // which would lose the selection; the refill's end asks once.
    if (isVisible() && m_deviceCombo->count() > 0)
        onGetDevLogFunction();
}

// Call with 0 before the device box is refilled and with another value after it. In between, index
// changes do not touch m_deviceId, and the second call uses it to find the same device again, even
// at a new position.
void CLogInfoDevice::onUpdateDevicesInfo(int flag)
{
    if (flag == 0) {
        m_devicesReady = false;
        return;
    }
    m_devicesReady = true;
    const int found = m_deviceCombo->findData(m_deviceId);
    if (found >= 0) {
        m_deviceCombo->setCurrentIndex(found);
    } else {
        // The device is gone: the first one left is chosen, or none in an empty box, and the table
        // is cleared because its rows belong to the device that was removed.
        m_deviceCombo->setCurrentIndex(m_deviceCombo->count() > 0 ? 0 : -1);
        // Item 0 may have been current already, without an index change.
        m_deviceId = currentItemDevice();
        clearLogTable();
    }
    if (isVisible())
        onGetDevLogFunction();
}

// ---------------------------------------------------------------- log storage

void CLogInfoDevice::onGetDevLogFunction()
{
    const int device = currentItemDevice();
    m_deviceId = device;
    if (device < 1)
        return;
    m_setButton->hide();
    m_ability.fill(0);
    // The answer is read from m_ability in onDeviceConfigUpdate(), not from the signal's pointer,
    // so the buffer has to be a member and not a local.
    CGlobalLogic::Instance()->getDeviceConfig(device, -1, 0, m_ability.data(), kAbilitySize, -1);
}

// Reads the storage record into m_storageRecord; the dialog is opened by onDeviceConfigUpdate()
// when the answer arrives, not here.
void CLogInfoDevice::onGetDevLogConfig()
{
    if (m_deviceId <= 0)
        return;
    m_storageRecord.fill(0);
    CGlobalLogic::Instance()->getDeviceConfig(
        m_deviceId, -1, 340, m_storageRecord.data(), int(m_storageRecord.size()), -1);
}

// Takes the answers to both reads above. The signal also fires for reads made elsewhere, so the
// type and the exact size must match before a buffer is used. A hidden page ignores the answer,
// and a result of 0 or less counts as a failure.
void CLogInfoDevice::onDeviceConfigUpdate(long lDeviceID, int, int nConfigType, const char *, int size, int result)
{
    if (!isVisible() || result <= 0)
        return;
    if (nConfigType == 0 && size == kAbilitySize) {
        m_setButton->setVisible(m_ability[kLogStorageAbility] != 0);
    } else if (nConfigType == 340 && size == 2) {
        m_storageDialog->setLogStorage(int(lDeviceID), m_storageRecord.data());
        m_storageDialog->exec();
    }
}

// Reports a save only while the page is visible and only for the type that onGetDevLogConfig()
// reads; saves of other settings stay silent. A failure shows the code, for example "Save Fail
// nRet=-5".
void CLogInfoDevice::onDeviceConfigSaved(long, int, int nConfigType, int nResult)
{
    if (!isVisible() || nConfigType != 340)
        return;
    if (nResult > 0)
        showFancyMessage(tr("Save Success !"));
    else
        showFancyMessage(QStringLiteral("%1 nRet=%2").arg(tr("Save Fail")).arg(nResult));
}

void CLogInfoDevice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const float s = CMainIni::getScale();
    // Shares out what column 0 leaves. For a table 640 wide at scale 1, b is 600: the time gets
    // 200, user and type 100 each, and the remark 160, which the stretched last section then
    // widens to the edge.
    const int b = int(m_tableView->width() - 40 * s);
    m_tableView->setColumnWidth(0, int(40 * s));
    m_tableView->setColumnWidth(1, 2 * b / 6);
    m_tableView->setColumnWidth(2, b / 6);
    m_tableView->setColumnWidth(3, b / 6);
    m_tableView->setColumnWidth(4, int(2 * b / 6 - 40 * s));
}
