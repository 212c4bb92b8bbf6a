/*
 * Fetches operation records from the shared log manager and turns each one into a table row or a
 * CSV line. The search slots end in queryPage(), which empties the table and the look-up caches
 * before it asks for a page; the records arrive one by one in onQueryLogInfoResult(), and their
 * count sets the page buttons. An export goes from onBtnBackup(), which resets the state and
 * writes the header line, through onGetBackupLogInfo() for each record, to onBackupFinish(), which
 * closes the file and reports. Both paths share the text helpers and the caches.
 */
#include "CLogInfoClient.h"

#include "CSqlLogManager.h"
#include "LogPageKit.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "ui/FancyMessageBox.h"
#include "ui/FitToText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCodec>
#include <QToolButton>

#include <cstring>

namespace {

// One operation: value is compared with a record's SubType and stored as the combo item's data;
// text is the source string that tr() looks up at run time, so the table itself holds no
// translated text.
struct SubTypeEntry
{
    int value;
    const char *text;
};

// The choices of the sub-type box, in the order shown. Value 0 is a filter choice only, never the
// name of a record. The numbers have a gap: 3 and 4 are not listed, so a record with one of them
// gets an empty type text.
const SubTypeEntry kSubTypes[] = {
    { 0, QT_TRANSLATE_NOOP("CLogInfoClient", "All") },
    { 1, QT_TRANSLATE_NOOP("CLogInfoClient", "Login") },
    { 2, QT_TRANSLATE_NOOP("CLogInfoClient", "Logout") },
    { 5, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Preview") },
    { 6, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Preview") },
    { 7, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Record") },
    { 8, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Record") },
    { 9, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Playback") },
    { 10, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Playback") },
    { 11, QT_TRANSLATE_NOOP("CLogInfoClient", "Download Record") },
    { 12, QT_TRANSLATE_NOOP("CLogInfoClient", "Open Sound") },
    { 13, QT_TRANSLATE_NOOP("CLogInfoClient", "Close Sound") },
    { 14, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Talk") },
    { 15, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Talk") },
    { 16, QT_TRANSLATE_NOOP("CLogInfoClient", "PTZ Control") },
    { 17, QT_TRANSLATE_NOOP("CLogInfoClient", "Change Video Color") },
    { 18, QT_TRANSLATE_NOOP("CLogInfoClient", "Save View") },
    { 19, QT_TRANSLATE_NOOP("CLogInfoClient", "Remove View") },
    { 20, QT_TRANSLATE_NOOP("CLogInfoClient", "Call View") },
};

// Kept apart from kSubTypes because onChangeTypeItem() fills the sub-type box from that table
// alone: these three get a text in rows and exports but are not offered as a filter.
const SubTypeEntry kTourTypes[] = {
    { 21, QT_TRANSLATE_NOOP("CLogInfoClient", "Save Tour Node") },
    { 22, QT_TRANSLATE_NOOP("CLogInfoClient", "Remove Tour Node") },
    { 23, QT_TRANSLATE_NOOP("CLogInfoClient", "Call Tour") },
};

// The export's code page; the toolkit keeps the codec for the whole run.
QTextCodec *gbkCodec()
{
    // Looked up once, on the first call. codecForName() gives null when Qt has no such codec, so a
    // caller must test the result; both callers then write UTF-8.
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

using LogPageKit::centred;
using LogPageKit::commonButton;
using LogPageKit::recordTime;
using LogPageKit::timeEdit;

CLogInfoClient::CLogInfoClient(QWidget *parent)
    : QWidget(parent)
    , m_logs(CSqlLogManager::Instance())
{
    setObjectName(QStringLiteral("LogInfoClient"));
    // Without this attribute a QWidget subclass does not paint a background set by a style sheet.
    setAttribute(Qt::WA_StyledBackground, true);
    const float s = CMainIni::getScale();
    auto *grid = new QGridLayout(this);

    m_table = new QTableView(this);
    const QDate today = QDate::currentDate();
    m_beginEdit = timeEdit(QDateTime(today, QTime(0, 0, 0)), this, s);
    m_endEdit = timeEdit(QDateTime(today, QTime(23, 59, 59)), this, s);
    m_kindBox = new QComboBox(this);
    fitComboToItems(m_kindBox, int(100 * s), int(25 * s));
    m_subTypeBox = new QComboBox(this);
    fitComboToItems(m_subTypeBox, int(120 * s), int(25 * s));
    m_searchButton = commonButton(tr("Search"), this, s);
    m_exportButton = commonButton(tr("Export"), this, s);
    m_model = new QStandardItemModel(0, 7, this);
    m_previousButton = commonButton(tr("Previous Page"), this, s);
    m_nextButton = commonButton(tr("Next Page"), this, s);
    // Both stay off until a search reports its count to ongetQueryLogInfoNumResult().
    m_previousButton->setEnabled(false);
    m_nextButton->setEnabled(false);

    grid->addWidget(new QLabel(tr("BeginTime:"), this), 0, 0);
    grid->addWidget(m_beginEdit, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("EndTime:"), this), 0, 3);
    grid->addWidget(m_endEdit, 0, 4);
    grid->addWidget(new QLabel(tr("Type:"), this), 1, 0);
    grid->addWidget(m_kindBox, 1, 1);
    grid->addWidget(m_subTypeBox, 1, 2);
    grid->addWidget(m_searchButton, 1, 5);
    grid->addWidget(m_exportButton, 1, 6);
    auto *filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 0, 7, 2, 1);
    grid->addWidget(m_table, 3, 0, 1, 8);
    auto *pages = new QHBoxLayout;
    auto *left = new QWidget(this);
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *right = new QWidget(this);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pages->addWidget(left);
    pages->addWidget(m_previousButton);
    pages->addWidget(m_nextButton);
    pages->addWidget(right);
    grid->addLayout(pages, 4, 0, 1, 8);

    m_model->setHorizontalHeaderLabels(
        { tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Device"), tr("Channel"), tr("Remark") });
    m_table->setModel(m_model);
    // Starting widths: resizeEvent() computes columns 1 to 6 again from the table's width, while
    // column 0 keeps the value set here.
    const int widths[] = { int(40 * s), 150, 100, 150, 150, 150, 100 };
    for (int column = 0; column < 7; ++column)
        m_table->setColumnWidth(column, widths[column]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(int(25 * s));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // Must come before addItem(): the first item moves the current index from -1 to 0, and that
    // signal runs onChangeTypeItem(), which fills m_subTypeBox. Connected afterwards, the sub-type
    // box would stay empty.
    connect(m_kindBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLogInfoClient::onChangeTypeItem);
    m_kindBox->addItem(tr("Operation Log"));
    fitComboToItems(m_kindBox, int(100 * s), int(25 * s));
    connect(m_searchButton, &QToolButton::clicked, this, &CLogInfoClient::onSearchLogInfo);
    connect(m_exportButton, &QToolButton::clicked, this, &CLogInfoClient::onBtnBackup);
    connect(m_previousButton, &QToolButton::clicked, this, &CLogInfoClient::onSearchPreviousLogInfo);
    connect(m_nextButton, &QToolButton::clicked, this, &CLogInfoClient::onSearchNextLogInfo);
    // The raw pointer serves connect() only; m_logs shares ownership, so the manager lives at
    // least as long as this widget.
    CSqlLogManager *logs = m_logs.get();
    connect(logs, &CSqlLogManager::queryLogInfoResult, this, &CLogInfoClient::onQueryLogInfoResult);
    connect(logs, &CSqlLogManager::getQueryLogInfoNumResult, this, &CLogInfoClient::ongetQueryLogInfoNumResult);
    connect(logs, &CSqlLogManager::emitGetBackupLogInfo, this, &CLogInfoClient::onGetBackupLogInfo);
    connect(logs, &CSqlLogManager::emitBackupFinish, this, &CLogInfoClient::onBackupFinish);
}

CLogInfoClient::~CLogInfoClient() = default;

// Searches both tables. 5 gives "Start Preview" and 22 "Remove Tour Node"; 0 is skipped, so the
// filter word "All" cannot appear as a row's type.
QString CLogInfoClient::operationText(int subType)
{
    for (const SubTypeEntry &entry : kSubTypes) {
        if (entry.value == subType && subType != 0)
            return tr(entry.text);
    }
    for (const SubTypeEntry &entry : kTourTypes) {
        if (entry.value == subType)
            return tr(entry.text);
    }
    return QString();
}

// Tests for case-sensitive substrings in a fixed order, and the first hit wins: a text with both
// "Main" and "Sub" counts as the main stream. The rest of a matching text is dropped; one without
// a match is shown unchanged.
QString CLogInfoClient::remarkText(const QString &info)
{
    if (info.contains(QLatin1String("Main")))
        return QStringLiteral("%1%2").arg(tr("Stream Type:"), tr("Main Stream"));
    if (info.contains(QLatin1String("Sub")))
        return QStringLiteral("%1%2").arg(tr("Stream Type:"), tr("Sub Stream"));
    if (info.contains(QLatin1String("Local Playback")))
        return tr("Local Playback");
    if (info.contains(QLatin1String("Device Playback")))
        return tr("Device Playback");
    return info;
}

// =1+1 becomes "'=1+1" and a"b becomes "a""b"; an empty value becomes a pair of quotes. Only the
// very first character is tested for the guard.
QString CLogInfoClient::csvField(const QString &value)
{
    QString text = value;
    if (!text.isEmpty()) {
        const QChar first = text.at(0);
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
            || first == QLatin1Char('@'))
            text.prepend(QLatin1Char('\''));
    }
    // The inner quotes are doubled before the outer pair is added; the other way round the outer
    // pair would be doubled too.
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// ---------------------------------------------------------------- search

void CLogInfoClient::onSearchLogInfo()
{
    // Equal times are refused as well, so the span has to be longer than zero.
    if (m_beginEdit->dateTime() >= m_endEdit->dateTime()) {
        showFancyMessage(tr("Begin time more than end time"));
        return;
    }
    queryPage(0);
}

void CLogInfoClient::onSearchPreviousLogInfo()
{
    queryPage(1);
}

void CLogInfoClient::onSearchNextLogInfo()
{
    queryPage(2);
}

// direction is 0 for a new search, 1 for the previous page and 2 for the next. The table must be
// empty before the call, because the records are appended while it runs. Dropping both caches lets
// a renamed device or a new login show up from the next page on.
void CLogInfoClient::queryPage(int direction)
{
    onClearLogInfo();
    m_deviceNames.clear();
    m_loggedInUser.clear();
    m_logs->queryLogInfo(kPageSize, m_beginEdit->dateTime(), m_endEdit->dateTime(), m_kindBox->currentIndex(),
        m_subTypeBox->currentData().toInt(), -1, direction);
}

void CLogInfoClient::onClearLogInfo()
{
    m_model->removeRows(0, m_model->rowCount());
}

// The record's DeviceName field is read as the user name here. When it is empty, the user now
// logged in stands in, asked for once and then kept in m_loggedInUser until the next query or
// export.
QString CLogInfoClient::userNameOf(const Tesra_LogInfo &record)
{
    const QString name = RecordText::text(record.DeviceName, sizeof record.DeviceName);
    if (!name.isEmpty())
        return name;
    if (m_loggedInUser.isEmpty()) {
        Tesra_UserInfo user;
        std::memset(&user, 0, sizeof user);
        CGlobalLogic::Instance()->getLoginedUser(&user);
        m_loggedInUser = RecordText::text(user.Name, sizeof user.Name);
    }
    return m_loggedInUser;
}

// Failed look-ups are cached like good ones, so a device that cannot be found is asked for once
// per query or export, not once per row. *found tells a real name from an error text; both come
// back through the same return value.
QString CLogInfoClient::deviceNameOf(int device, bool *found)
{
    auto known = m_deviceNames.constFind(device);
    if (known == m_deviceNames.constEnd()) {
        Tesra_DeviceInfo info;
        std::memset(&info, 0, sizeof info);
        const int result = CGlobalLogic::Instance()->getDeviceInfo(device, &info);
        const QPair<bool, QString> entry = result > 0 ? qMakePair(true, RecordText::text(info.Name, sizeof info.Name))
                                                      : qMakePair(false, CGlobalLogic::errorText(result));
        known = m_deviceNames.insert(device, entry);
    }
    *found = known->first;
    return known->second;
}

// The number is the row's place in the table, so it starts at 1 again on each page. The device
// column shows the look-up's error text when there is no name; found is not used here, unlike in
// the export.
void CLogInfoClient::onQueryLogInfoResult(Tesra_LogInfo record)
{
    QList<QStandardItem *> row;
    row << centred(QString::number(m_model->rowCount() + 1));
    row << centred(recordTime(record));
    row << centred(userNameOf(record));
    row << centred(operationText(record.SubType));
    bool found = false;
    row << centred(record.DeviceID > 0 ? deviceNameOf(record.DeviceID, &found) : QString());
    // Channels are stored from 0 and shown from 1: 0 becomes "1", and a negative one leaves the
    // cell blank.
    row << centred(record.Channel >= 0 ? QString::number(record.Channel + 1) : QString());
    row << centred(remarkText(RecordText::text(record.Text, sizeof record.Text)));
    m_model->appendRow(row);
}

void CLogInfoClient::ongetQueryLogInfoNumResult(int page, int count, int, int)
{
    if (count == 0)
        showFancyMessage(tr("No logs"));
    // A count of kPageSize + 1, here 129, is the sign of a further page. Page 0 with 129 enables
    // Next alone; page 2 with 40 enables Previous alone.
    m_previousButton->setEnabled(page > 0 && count <= kPageSize + 1);
    m_nextButton->setEnabled(count == kPageSize + 1);
}

// ---------------------------------------------------------------- export

void CLogInfoClient::onBtnBackup()
{
    m_exportName
        = QStringLiteral("Client_%1_Log_%2.csv")
              .arg(tr("Operation"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
    m_exportPath = CMainIni::getLogExportPath() + QLatin1Char('/') + m_exportName;
    m_exportCount = 0;
    m_exportFailed = false;
    m_deviceNames.clear();
    m_loggedInUser.clear();

    // setFileName() must not be called on an open QFile, so a file left open by an earlier export
    // is closed first.
    if (m_exportFile.isOpen())
        m_exportFile.close();
    m_exportFile.setFileName(m_exportPath);
    if (m_exportFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Fixed texts outside tr(): the header is the same in every interface language, while type
        // and remark in the rows are translated.
        static const char16_t *const header[] = { u"序号", u"时间", u"用户名", u"类型", u"设备", u"通道", u"备注" };
        QStringList fields;
        for (const char16_t *text : header)
            fields << csvField(QString::fromUtf16(text));
        QTextCodec *gbk = gbkCodec();
        const QString line = fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
        const QByteArray bytes = gbk ? gbk->fromUnicode(line) : line.toUtf8();
        // write() may take fewer bytes than given or return -1; both count as a failure.
        // m_exportFailed then stays set until the next export starts.
        m_exportFailed = m_exportFile.write(bytes) != bytes.size();
    } else {
        m_exportFailed = true;
    }

    // Called even when the file could not be opened, since the result message is shown in
    // onBackupFinish() and not here.
    m_logs->backupLogInfo(m_beginEdit->dateTime(), m_endEdit->dateTime(), m_kindBox->currentIndex(),
        m_subTypeBox->currentData().toInt(), -1);
}

// Adds one record to the file. The counter goes up before anything can fail, so the number column
// follows the records received, not the lines written.
void CLogInfoClient::onGetBackupLogInfo(Tesra_LogInfo record, int)
{
    ++m_exportCount;
    if (!m_exportFile.isOpen()) {
        m_exportFile.setFileName(m_exportPath);
        // Append keeps what the file already holds. The path is empty as long as no export has
        // been started, and such a record is not written.
        if (m_exportPath.isEmpty() || !m_exportFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
            m_exportFailed = true;
            return;
        }
    }
    bool found = false;
    const QString device = record.DeviceID > 0 ? deviceNameOf(record.DeviceID, &found) : QString();
    QStringList fields;
    // Two fields differ from the table: a failed device look-up gives an empty field instead of
    // the error text, and a negative channel gives "0" instead of a blank.
    fields << csvField(QString::number(m_exportCount)) << csvField(recordTime(record)) << csvField(userNameOf(record))
           << csvField(operationText(record.SubType)) << csvField(found ? device : QString())
           << csvField(QString::number(record.Channel < 0 ? 0 : record.Channel + 1))
           << csvField(remarkText(RecordText::text(record.Text, sizeof record.Text)));
    QTextCodec *gbk = gbkCodec();
    const QString line = fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    const QByteArray bytes = gbk ? gbk->fromUnicode(line) : line.toUtf8();
    if (m_exportFile.write(bytes) != bytes.size())
        m_exportFailed = true;
}

void CLogInfoClient::onBackupFinish()
{
    if (m_exportFile.isOpen()) {
        // QFile buffers its writes, so a full disk may show up only here. close() returns nothing,
        // hence the separate flush() before it.
        if (!m_exportFile.flush())
            m_exportFailed = true;
        m_exportFile.close();
    }
    showFancyMessage(m_exportFailed ? tr("Client log info export failed") : tr("Client log info export success"));
}

// Clearing and refilling makes the first item, "All", current again, so a chosen sub-type is lost
// when the kind changes. The box is fitted after the items are in, as its size depends on them.
void CLogInfoClient::onChangeTypeItem(int)
{
    m_subTypeBox->clear();
    for (const SubTypeEntry &entry : kSubTypes)
        m_subTypeBox->addItem(tr(entry.text), entry.value);
    const float s = CMainIni::getScale();
    fitComboToItems(m_subTypeBox, int(120 * s), int(25 * s));
}

void CLogInfoClient::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const float s = CMainIni::getScale();
    // Shares out what column 0 leaves. For a table 1240 wide at scale 1, w is 1200: columns 1 to 4
    // get 200 each, column 5 gets 100 and column 6 gets 180, which the stretched last section then
    // widens to the edge.
    const int w = int(m_table->width() - 40 * s);
    for (int column = 1; column <= 4; ++column)
        m_table->setColumnWidth(column, w * 2 / 12);
    m_table->setColumnWidth(5, w / 12);
    m_table->setColumnWidth(6, int(w * 2 / 12 - 20 * s));
}
