/*
 * Shows and saves a device's maintenance record, and runs firmware upgrades, configuration import
 * and export, and channel log export. onUpdateConfig fills the form from m_record, and
 * onSaveConfig writes the form back into it before the base page takes over. Import and export
 * lend the library a buffer that m_book holds while the request is out; the answer slots use the
 * data, and the buffer is released once its answer has come. A refused request is taken back at
 * once, since no answer follows it. An ability of the device decides whether a configuration
 * travels as bytes or as a file path.
 */
#include "COtherToolFunctionConfig.h"

#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "core/RecordText.h"
#include "platform/CWholeFile.h"
#include "tesralink/TesraMaintenanceRecords.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcMaintenance, "vistrel.devconfig.maintenance", QtInfoMsg)

namespace {

// The one device model whose firmware of 26 September 2014 must not be
// upgraded from a file.
constexpr char kBarredBoard[] = "TSL-NVR-0926";
// Ability numbers asked of g_deviceAbility: the first decides whether the channel log box is
// shown, the second whether configuration files are passed by path.
constexpr int kLogAbility = 218;
constexpr int kPathAbility = 220;

COtherToolFunctionConfig::OpenFileDialog g_openFileDialog;
COtherToolFunctionConfig::FolderDialog g_folderDialog;

QString pickFile(QWidget *parent, const QString &caption, const QString &filter)
{
    if (g_openFileDialog)
        return g_openFileDialog(parent, caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, QStringLiteral("/"), filter);
}

QString pickFolder(QWidget *parent, const QString &caption)
{
    if (g_folderDialog)
        return g_folderDialog(parent, caption);
    return QFileDialog::getExistingDirectory(parent, caption, QStringLiteral("/"), QFileDialog::ShowDirsOnly);
}

DEVICEIMPORTANDEXPORT_CONFIG *exchange(void *buffer)
{
    return static_cast<DEVICEIMPORTANDEXPORT_CONFIG *>(buffer);
}

// A local path in the exchange block's data field, cut at a character boundary.
void putPath(DEVICEIMPORTANDEXPORT_CONFIG *block, const QString &path)
{
    RecordText::copy(block->Data, sizeof block->Data, path.toLocal8Bit());
}

} // namespace

// Replaces the dialogs for every page in the process; passing empty functions brings the Qt
// dialogs back.
void COtherToolFunctionConfig::setFileDialogs(OpenFileDialog openFile, FolderDialog folder)
{
    g_openFileDialog = std::move(openFile);
    g_folderDialog = std::move(folder);
}

// Makes a text from the device usable as part of a file name: control characters and the
// characters Windows forbids each become one underscore, so "V4/1:2" becomes "V4_1_2". The names
// "." and ".." would mean a directory and become "_"; an empty name stays empty.
QString COtherToolFunctionConfig::safeFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe.append(bad ? QChar('_') : c);
    }
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("_");
    return safe;
}

COtherToolFunctionConfig::COtherToolFunctionConfig(QWidget *parent)
    : CConfigPageBase(parent)
    , m_book(new CLiveRequestBook(this))
{
    setObjectName(QStringLiteral("DeviceConfigWidget_COtherToolFunctionConfig"));
    setWindowTitle(QStringLiteral("COtherToolFunctionConfig"));
    resize(895, 667);
    // The form must exist before the connections below. Filling the combo boxes here sends index
    // changes, which reach none of the page's slots yet.
    buildForm();
    setConfigBuffer(kConfigId, &m_record, kLength);

    connect(m_comboBoxAutoReboot, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &COtherToolFunctionConfig::onAutoRebootDayChanged);
    connect(m_comboBoxAutoDelete, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &COtherToolFunctionConfig::onAutoDeleteChanged);
    connect(m_lineEditDaysAgo, &QLineEdit::textChanged, this, &COtherToolFunctionConfig::onDaysAgoChanged);
    connect(m_toolButtonBrowse, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnLocalUpgradeBrowse);
    connect(m_toolButtonLocalUpgrade, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnLocalUpgradeUpgrade);
    connect(
        m_toolButtonOnlineUpgrade, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnOnlineUpgradeUpgrade);
    connect(m_toolButtonImportConfig, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnImportConfig);
    connect(m_toolButtonExportConfig, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnExportConfig);
    connect(m_btnExportIpcLog, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnExportIpcLog);
    connect(m_toolButtonOK, &QToolButton::clicked, this, &COtherToolFunctionConfig::onOK);
    connect(m_toolButtonApply, &QToolButton::clicked, this, &COtherToolFunctionConfig::onApply);
    connect(m_toolButtonCancel, &QToolButton::clicked, this, &COtherToolFunctionConfig::returnToMainPanel);

    // Every answer to one of the page's own buffers, also those the window
    // drops (another binding, a failure), hands its buffer back.
    connect(CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigUpdated, this,
        [this](long device, int channel, int command, const char *data, int, int result) {
            onLibraryAnswer(device, channel, command, data, result);
        });
}

// Without its parent cleared, the book would be deleted with the page's other children, together
// with buffers of requests that are still out.
COtherToolFunctionConfig::~COtherToolFunctionConfig()
{
    m_book->setParent(nullptr);
    m_book->orphan();
}

int COtherToolFunctionConfig::requestsOut() const
{
    return m_book->size();
}

void COtherToolFunctionConfig::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(40));
    grid->setHorizontalSpacing(scaledPixels(20));
    grid->setVerticalSpacing(scaledPixels(20));

    // Plain text is forced because the version label shows text taken from the device's record,
    // which Qt would otherwise render as rich text if it looked like markup.
    auto label = [](QWidget *parent, const char *name, const QString &text) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto tool = [](QWidget *parent, const char *name, const QString &text, int w, int h) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(w), scaledPixels(h));
        return b;
    };
    // A width of 0 fixes the height only and leaves the width to the layout.
    auto fixed = [](QWidget *w, int width, int height) {
        if (width > 0)
            w->setFixedSize(scaledPixels(width), scaledPixels(height));
        else
            w->setFixedHeight(scaledPixels(height));
    };

    // Upgrade.
    m_groupBoxUpgrade = new QGroupBox(tr("Upgrade"), this);
    m_groupBoxUpgrade->setObjectName(QStringLiteral("groupBoxUpgrade"));
    auto *upgrade = new QGridLayout(m_groupBoxUpgrade);
    m_labelLocalUpgrade = label(m_groupBoxUpgrade, "labelLocalUpgrade", tr("Local Upgrade:"));
    m_labelFileName = label(m_groupBoxUpgrade, "labelFileName", tr("FileName"));
    m_lineEditFilePath = new QLineEdit(m_groupBoxUpgrade);
    m_lineEditFilePath->setObjectName(QStringLiteral("lineEditFilePath"));
    fixed(m_lineEditFilePath, 250, 22);
    m_toolButtonBrowse = tool(m_groupBoxUpgrade, "toolButtonBrowse", tr("Browse"), 75, 25);
    m_toolButtonLocalUpgrade = tool(m_groupBoxUpgrade, "toolButtonLocalUpgrade", tr("Upgrade"), 75, 25);
    m_labelUpgradeOnlineUpgrade = label(m_groupBoxUpgrade, "labelUpgradeOnlineUpgrade", tr("Online Upgrade:"));
    m_labelOnlineUpgradeVersion = label(m_groupBoxUpgrade, "labelOnlineUpgradeVersion", QString());
    m_toolButtonOnlineUpgrade = tool(m_groupBoxUpgrade, "toolButtonOnlineUpgrade", tr("Upgrade"), 75, 25);
    upgrade->addWidget(m_labelLocalUpgrade, 0, 0);
    upgrade->addWidget(m_labelFileName, 0, 1);
    upgrade->addWidget(m_lineEditFilePath, 0, 2);
    upgrade->addWidget(m_toolButtonBrowse, 0, 3);
    upgrade->addWidget(m_toolButtonLocalUpgrade, 0, 4);
    upgrade->addWidget(m_labelUpgradeOnlineUpgrade, 1, 0);
    upgrade->addWidget(m_labelOnlineUpgradeVersion, 1, 1, 1, 3);
    upgrade->addWidget(m_toolButtonOnlineUpgrade, 1, 4);
    upgrade->setColumnStretch(5, 1);

    // Automatic maintenance.
    m_groupBoxAutoMaintenance = new QGroupBox(tr("Auto Maintenance"), this);
    m_groupBoxAutoMaintenance->setObjectName(QStringLiteral("groupBoxAutoMaintenance"));
    auto *maintain = new QGridLayout(m_groupBoxAutoMaintenance);
    m_labelAutoReboot = label(m_groupBoxAutoMaintenance, "labelAutoReboot", tr("AutoReboot"));
    fixed(m_labelAutoReboot, 120, 22);
    m_comboBoxAutoReboot = new QComboBox(m_groupBoxAutoMaintenance);
    m_comboBoxAutoReboot->setObjectName(QStringLiteral("comboBoxAutoReboot"));
    fixed(m_comboBoxAutoReboot, 200, 22);
    // The position is the stored RebootDay: 0 is never, 1 every day, and 2 to 8 are Sunday to
    // Saturday. Reordering the items would change what saved records mean.
    m_comboBoxAutoReboot->addItems({ tr("Never"), tr("Everyday"), tr("Sunday"), tr("Monday"), tr("Tuesday"),
        tr("Wednesday"), tr("Thursday"), tr("Friday"), tr("Saturday") });
    m_labelAt = label(m_groupBoxAutoMaintenance, "labelAt", tr("At"));
    fixed(m_labelAt, 0, 22);
    m_comboBoxAtTime = new QComboBox(m_groupBoxAutoMaintenance);
    m_comboBoxAtTime->setObjectName(QStringLiteral("comboBoxAtTime"));
    fixed(m_comboBoxAtTime, 100, 22);
    for (int hour = 0; hour < 24; ++hour)
        m_comboBoxAtTime->addItem(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    m_labelAutoDelete = label(m_groupBoxAutoMaintenance, "labelAutoDelete", tr("AutoDelete"));
    m_comboBoxAutoDelete = new QComboBox(m_groupBoxAutoMaintenance);
    m_comboBoxAutoDelete->setObjectName(QStringLiteral("comboBoxAutoDelete"));
    fixed(m_comboBoxAutoDelete, 200, 22);
    m_comboBoxAutoDelete->addItems({ tr("DeleteNever"), tr("DeleteCustom") });
    m_labelDaysAgo = label(m_groupBoxAutoMaintenance, "labelDaysAgo", tr("DaysAgo"));
    m_lineEditDaysAgo = new QLineEdit(m_groupBoxAutoMaintenance);
    m_lineEditDaysAgo->setObjectName(QStringLiteral("lineEditDaysAgo"));
    fixed(m_lineEditDaysAgo, 50, 22);
    m_lineEditDaysAgo->setValidator(new QIntValidator(0, 255, m_lineEditDaysAgo));
    m_labelOnlineUpgrade = label(m_groupBoxAutoMaintenance, "labelOnlineUpgrade", tr("OnLineUpgrade"));
    m_checkBoxAutoUpgrade = new QCheckBox(tr("AutoUpgrade"), m_groupBoxAutoMaintenance);
    m_checkBoxAutoUpgrade->setObjectName(QStringLiteral("checkBoxAutoUpgrade"));
    fixed(m_checkBoxAutoUpgrade, 200, 22);
    maintain->addWidget(m_labelAutoReboot, 0, 0);
    maintain->addWidget(m_comboBoxAutoReboot, 0, 1);
    maintain->addWidget(m_labelAt, 0, 2);
    maintain->addWidget(m_comboBoxAtTime, 0, 3);
    maintain->addWidget(m_labelAutoDelete, 1, 0);
    maintain->addWidget(m_comboBoxAutoDelete, 1, 1);
    maintain->addWidget(m_labelDaysAgo, 1, 2);
    maintain->addWidget(m_lineEditDaysAgo, 1, 3);
    maintain->addWidget(m_labelOnlineUpgrade, 2, 0);
    maintain->addWidget(m_checkBoxAutoUpgrade, 2, 1);
    maintain->setColumnStretch(4, 1);

    // Import and export.
    m_groupBoxImportAndExport = new QGroupBox(tr("Import and Export"), this);
    m_groupBoxImportAndExport->setObjectName(QStringLiteral("groupBoxImportAndExport"));
    auto *files = new QHBoxLayout(m_groupBoxImportAndExport);
    m_toolButtonImportConfig = tool(m_groupBoxImportAndExport, "toolButtonImportConfig", tr("ImportConfig"), 100, 25);
    m_toolButtonExportConfig = tool(m_groupBoxImportAndExport, "toolButtonExportConfig", tr("ExportConfig"), 100, 25);
    m_toolButtonImportLog = tool(m_groupBoxImportAndExport, "toolButtonImportLog", tr("ImportLog"), 100, 25);
    m_toolButtonExportLog = tool(m_groupBoxImportAndExport, "toolButtonExportLog", tr("ExportLog"), 100, 25);
    files->addWidget(m_toolButtonImportConfig);
    files->addWidget(m_toolButtonExportConfig);
    files->addWidget(m_toolButtonImportLog);
    files->addWidget(m_toolButtonExportLog);
    files->addStretch(1);
    m_toolButtonImportLog->hide();
    m_toolButtonExportLog->hide();

    // Channel logs.
    m_groupBoxExportIpcLog = new QGroupBox(tr("Export IPC Log"), this);
    m_groupBoxExportIpcLog->setObjectName(QStringLiteral("groupBoxExportIpcLog"));
    auto *logs = new QGridLayout(m_groupBoxExportIpcLog);
    logs->addWidget(label(m_groupBoxExportIpcLog, "label", tr("Channel")), 0, 0);
    m_channelFrame = new CCheckGroupWidget(m_groupBoxExportIpcLog);
    m_channelFrame->setObjectName(QStringLiteral("channelFrame"));
    m_channelFrame->setMinimumHeight(scaledPixels(22));
    logs->addWidget(m_channelFrame, 0, 1, 1, 2);
    logs->addWidget(label(m_groupBoxExportIpcLog, "label_2", tr("FileName")), 1, 0);
    m_lineEditFileName = new QLineEdit(m_groupBoxExportIpcLog);
    m_lineEditFileName->setObjectName(QStringLiteral("lineEditFileName"));
    m_lineEditFileName->setReadOnly(true);
    fixed(m_lineEditFileName, 0, 22);
    m_lineEditFileName->setText(
        QStringLiteral("Log_IPC_%1.zip").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))));
    logs->addWidget(m_lineEditFileName, 1, 1);
    m_btnExportIpcLog = tool(m_groupBoxExportIpcLog, "btnExportIpcLog", tr("ExportLog"), 75, 25);
    logs->addWidget(m_btnExportIpcLog, 1, 2);
    logs->setColumnStretch(1, 1);

    grid->addWidget(m_groupBoxUpgrade, 0, 0, 1, 4);
    grid->addWidget(m_groupBoxAutoMaintenance, 1, 0, 1, 4);
    grid->addWidget(m_groupBoxImportAndExport, 2, 0, 1, 4);
    grid->addWidget(m_groupBoxExportIpcLog, 3, 0, 1, 4);
    grid->setRowStretch(4, 1);
    m_toolButtonApply = tool(this, "toolButtonApply", tr("Apply"), 75, 25);
    m_toolButtonOK = tool(this, "toolButtonOK", tr("OK"), 75, 25);
    m_toolButtonCancel = tool(this, "toolButtonCancel", tr("Cancel"), 75, 25);
    grid->setColumnStretch(0, 1);
    grid->addWidget(m_toolButtonApply, 5, 1);
    grid->addWidget(m_toolButtonOK, 5, 2);
    grid->addWidget(m_toolButtonCancel, 5, 3);
    m_toolButtonApply->hide();

    for (QGroupBox *g : { m_groupBoxUpgrade, m_groupBoxAutoMaintenance, m_groupBoxImportAndExport })
        g->setObjectName(QStringLiteral("ButtonPanelGroup"));
    for (QToolButton *b : { m_toolButtonBrowse, m_toolButtonLocalUpgrade, m_toolButtonOnlineUpgrade,
             m_toolButtonImportConfig, m_toolButtonExportConfig, m_toolButtonImportLog, m_toolButtonExportLog,
             m_btnExportIpcLog, m_toolButtonApply, m_toolButtonOK, m_toolButtonCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

// Only direct children are touched, because a disabled group box disables its contents too. Cancel
// is left alone so that the operator can still leave the page after a failed read.
void COtherToolFunctionConfig::setChildWidgetsEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_toolButtonCancel)
            child->setEnabled(enabled);
    }
}

// Fills the whole form from m_record, not from pConfig. Answers that are not for this page are
// dropped; a result of 0 still fills the form but leaves it disabled. The base class gets the
// answer last, after the widgets have been set.
void COtherToolFunctionConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    setChildWidgetsEnabled(nResult != 0);
    m_lineEditFilePath->clear();

    bool local = true;
    bool online = true;
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    // A login of type 2 rules out both kinds of upgrade, which hides the whole upgrade box below.
    // When the device information cannot be read, both stay possible.
    if (CGlobalLogic::Instance()->getDeviceInfo(lDeviceID, &info) > 0 && info.LoginType == 2) {
        local = false;
        online = false;
    }

    const UPGRADE_CONFIG &up = m_record->Upgrade;
    const QByteArray board = RecordText::bytes(up.BoardId, sizeof up.BoardId);
    // contains() lets the board text carry more than the model name. The flag is kept for later
    // updates, in step with the widgets hidden below, which are not shown again here.
    if (board.contains(kBarredBoard) && up.FirmwareYear == 2014 && up.FirmwareMonth == 9 && up.FirmwareDay == 26)
        m_localUpgradeBarred = true;
    if (m_localUpgradeBarred) {
        for (QWidget *w : std::initializer_list<QWidget *> { m_labelLocalUpgrade, m_labelFileName, m_lineEditFilePath,
                 m_toolButtonBrowse, m_toolButtonLocalUpgrade })
            w->hide();
        local = false;
    }
    // Clears online when the record offers no online upgrade, so it must run before the box's
    // visibility is decided.
    fillOnlineRow(&online);
    m_groupBoxUpgrade->setVisible(local || online);

    const AUTOMAINTAIN_CONFIG &m = m_record->Maintain;
    // The handlers run only on an index change. Dropping to -1 first makes the real value a change
    // even when it equals the one shown: a RebootDay of 0 over a current 0 would otherwise leave
    // the hour box as it was. The handlers ignore the -1.
    for (QComboBox *box : { m_comboBoxAutoReboot, m_comboBoxAtTime, m_comboBoxAutoDelete })
        box->setCurrentIndex(-1);
    m_comboBoxAutoReboot->setCurrentIndex(m.RebootDay);
    m_comboBoxAtTime->setCurrentIndex(m.RebootHour);
    // A DeleteDays of 0 or less means never; 7 selects the custom entry and shows 7. For never,
    // the hidden field is set to 1, ready for a switch to custom.
    m_comboBoxAutoDelete->setCurrentIndex(m.DeleteDays > 0 ? 1 : 0);
    m_lineEditDaysAgo->setText(m.DeleteDays > 0 ? QString::number(m.DeleteDays) : QStringLiteral("1"));

    // Both options must be set for the check box to appear; while it is hidden, onSaveConfig
    // leaves the stored AutoUpgrade as it is.
    const bool autoUpgrade = m.UpgradeOptionA != 0 && m.UpgradeOptionB != 0;
    m_labelOnlineUpgrade->setVisible(autoUpgrade);
    m_checkBoxAutoUpgrade->setVisible(autoUpgrade);
    if (autoUpgrade)
        m_checkBoxAutoUpgrade->setChecked(m.AutoUpgrade != 0);

    const bool logs = g_deviceAbility && g_deviceAbility->has(kLogAbility);
    m_groupBoxExportIpcLog->setVisible(logs);
    if (logs) {
        m_channelMask.fill(0);
        const int count = std::max(0, g_configAnalogChannels + g_configDigitalChannels);
        CModelManager *models = CModelManager::Instance();
        for (int i = 0; i < std::min(count, kMaskChannels); ++i)
            m_channelMask[size_t(i)] = models->isChannelAvailable(lDeviceID, i) != 0 ? 1 : 0;
        m_channelFrame->setButtonCountWithMask(std::min(count, kMaskChannels), m_channelMask.data());
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// onlineFlag goes in as whether this login may upgrade online and comes out false when the row is
// hidden. It stays true when the online check failed or nothing newer exists, so the message
// remains visible without the button. The button is offered only when the check worked,
// NewerVersion is positive and the online date is later than the firmware's.
void COtherToolFunctionConfig::fillOnlineRow(bool *onlineFlag)
{
    const UPGRADE_CONFIG &up = m_record->Upgrade;
    if (up.OnlineUpgrade == 0 || !*onlineFlag) {
        m_labelUpgradeOnlineUpgrade->hide();
        m_labelOnlineUpgradeVersion->hide();
        m_toolButtonOnlineUpgrade->hide();
        *onlineFlag = false;
        return;
    }
    m_labelUpgradeOnlineUpgrade->show();
    m_labelOnlineUpgradeVersion->show();
    bool offer = false;
    if (up.OnlineCheck <= 0) {
        m_labelOnlineUpgradeVersion->setText(tr("Online Failed"));
    } else if (up.NewerVersion <= 0) {
        m_labelOnlineUpgradeVersion->setText(tr("Online Version New"));
    } else {
        char firmware[32];
        // Zero padding makes the usual dates ten characters wide, so comparing the texts compares
        // the dates: 2015-01-05 comes after 2014-09-26 at the fourth character. Equal dates count
        // as not newer. This relies on the online date having the same year-month-day form.
        std::snprintf(firmware, sizeof firmware, "%04d-%02d-%02d", up.FirmwareYear, up.FirmwareMonth, up.FirmwareDay);
        const QByteArray date = RecordText::bytes(
            up.OnlineVersion + TESRA_ONLINE_VERSION_DATE, TESRA_ONLINE_VERSION_SIZE - TESRA_ONLINE_VERSION_DATE);
        if (std::strcmp(date.constData(), firmware) <= 0) {
            m_labelOnlineUpgradeVersion->setText(tr("Online Version New"));
        } else {
            // The name holds "_V" before the version number; a name without
            // it is shown whole.
            const QByteArray name = RecordText::bytes(up.OnlineVersion, TESRA_ONLINE_VERSION_DATE);
            // In "NVR_V4.1" the mark is at 3, and mid(4) gives "V4.1", so the underscore is
            // dropped and the V is kept.
            const int at = name.indexOf("_V");
            m_labelOnlineUpgradeVersion->setText(QString::fromLocal8Bit(at >= 0 ? name.mid(at + 1) : name));
            offer = true;
        }
    }
    m_toolButtonOnlineUpgrade->setVisible(offer);
}

// The combo positions are stored as they stand, the reverse of the fill in onUpdateConfig. The
// fields go into m_record before the base class is called, since that is the buffer registered
// with it.
void COtherToolFunctionConfig::onSaveConfig()
{
    AUTOMAINTAIN_CONFIG &m = m_record->Maintain;
    m.RebootDay = m_comboBoxAutoReboot->currentIndex();
    m.RebootHour = m_comboBoxAtTime->currentIndex();
    m.DeleteDays = m_comboBoxAutoDelete->currentIndex() != 0 ? m_lineEditDaysAgo->text().toInt() : 0;
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while
    // the page is not on screen, and the operator's choice would then be lost.
    if (!m_checkBoxAutoUpgrade->isHidden())
        m.AutoUpgrade = m_checkBoxAutoUpgrade->isChecked() ? 1 : 0;
    CConfigPageBase::onSaveConfig();
}

// The hour has a meaning only when a reboot day is set. The -1 comes from the reset in
// onUpdateConfig, which sets the real index next.
void COtherToolFunctionConfig::onAutoRebootDayChanged(int index)
{
    if (index < 0)
        return;
    m_labelAt->setVisible(index > 0);
    m_comboBoxAtTime->setVisible(index > 0);
}

void COtherToolFunctionConfig::onAutoDeleteChanged(int index)
{
    if (index < 0)
        return;
    m_lineEditDaysAgo->setVisible(index != 0);
    m_labelDaysAgo->setVisible(index != 0);
}

// Keeps the value within 1 to 255 as the text changes: 300 becomes 255, and 0, an emptied field or
// text that is no number becomes 1. Each setText calls this slot again, but the corrected value is
// in range and ends it.
void COtherToolFunctionConfig::onDaysAgoChanged(const QString &text)
{
    const int value = text.toInt();
    if (value >= 256)
        m_lineEditDaysAgo->setText(QStringLiteral("255"));
    else if (value <= 0)
        m_lineEditDaysAgo->setText(QStringLiteral("1"));
}

void COtherToolFunctionConfig::onBtnLocalUpgradeBrowse()
{
    const QString path = pickFile(this, tr("Upgrade File"), QStringLiteral("*zip *.bin"));
    if (path.isEmpty())
        return;
    if (path.size() > kMaxUpgradePath) {
        showFancyMessage(tr("The upgrade filepath is too long!"));
        return;
    }
    m_lineEditFilePath->setText(path);
}

void COtherToolFunctionConfig::onBtnLocalUpgradeUpgrade()
{
    const QString path = m_lineEditFilePath->text();
    if (path.isEmpty()) {
        showFancyMessage(tr("Please select a upgrade file!"));
        return;
    }
    // The signal carries a pointer into this local array, so a receiver has to use or copy the
    // bytes before this slot returns. The last argument is 0 for a file and 1 for an online
    // upgrade.
    QByteArray local = path.toLocal8Bit();
    Q_EMIT startUpgrade(local.data(), int(path.size()), 0);
    Q_EMIT returnToMainPanel();
}

// Sends the record's online version text instead of a file path. The copy sits in a member, so it
// outlives this slot, and m_upgradeBuffer must not be larger than the OnlineVersion field it is
// copied from.
void COtherToolFunctionConfig::onBtnOnlineUpgradeUpgrade()
{
    m_upgradeBuffer.fill(0);
    std::memcpy(m_upgradeBuffer.data(), m_record->Upgrade.OnlineVersion, m_upgradeBuffer.size());
    Q_EMIT startUpgrade(m_upgradeBuffer.data(), int(m_upgradeBuffer.size()), 1);
    Q_EMIT returnToMainPanel();
}

// Sends a chosen configuration file to the current device, either as its bytes in the exchange
// block or, with the path ability, as a path and size. The result arrives later in
// onUpdateDeviceImportConfigResult.
void COtherToolFunctionConfig::onBtnImportConfig()
{
    const QString path = pickFile(this, tr("Import Config File"), QStringLiteral("Cfg (*.cfg)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showFancyMessage(tr("Open File Failed"));
        return;
    }
    const bool byPath = g_deviceAbility && g_deviceAbility->has(kPathAbility);
    const qint64 size = file.size();
    std::unique_ptr<DEVICEIMPORTANDEXPORT_CONFIG> block(new DEVICEIMPORTANDEXPORT_CONFIG {});
    // The same command number serves both directions: setting it imports here, getting it exports
    // in onBtnExportConfig.
    int command = TESRA_CFG_EXPORT_CONFIG;
    if (byPath) {
        // The device reads the file itself: it gets the path and the size.
        file.close();
        QFile check(path);
        if (!check.open(QIODevice::ReadWrite)) {
            showFancyMessage(tr("Open File Failed"));
            return;
        }
        // Length is a 32-bit field, so a larger size is capped: 3 GiB is sent as 2147483647.
        block->Length = int32_t(std::min<qint64>(check.size(), INT32_MAX));
        check.close();
        m_importPath = path;
        putPath(block.get(), path);
        command = TESRA_CFG_IMPORT_CONFIG_PATH;
    } else {
        // A file larger than the block would reach the device cut short.
        if (size > TESRA_EXCHANGE_DATA_SIZE) {
            showFancyMessage(tr("The config file is too large!"));
            return;
        }
        const qint64 read = file.read(block->Data, TESRA_EXCHANGE_DATA_SIZE);
        if (read < 0) {
            showFancyMessage(tr("Open File Failed"));
            return;
        }
        block->Length = int32_t(read);
    }
    const long device = g_configLogin;
    const int channel = g_configChannel;
    char *copy = m_book->addWrite(device, channel, command, block.get(), kExchangeLength);
    // Noted before the call, so that an answer finds its entry. The device and channel are kept
    // here because the selection may have changed by then.
    m_imports.push_back(PendingImport { device, channel, command });
    if (CGlobalLogic::Instance()->setDeviceConfig(device, channel, command, copy, kExchangeLength) <= 0) {
        // A refused request gets no answer, so the copy and the entry just added are withdrawn
        // here.
        m_book->takeWrite(device, channel, command);
        m_imports.pop_back();
    }
}

// Frees the copy of the import that was answered and tells the operator the outcome. A result of
// -100 counts as success but needs a restart, which is offered only then.
void COtherToolFunctionConfig::onUpdateDeviceImportConfigResult(long lDeviceID, int, int nType, int nResult)
{
    // A path import reports from the device's transfer, without the channel
    // of its request: the oldest import of that kind is the one answered.
    for (auto it = m_imports.begin(); it != m_imports.end(); ++it) {
        if (it->device == lDeviceID && it->command == nType) {
            const std::unique_ptr<char[]> done = m_book->takeWrite(it->device, it->channel, it->command);
            m_imports.erase(it);
            break;
        }
    }
    const bool success = nResult > 0 || nResult == -100;
    showFancyMessage(success ? tr("Import Config Success!") : tr("Import Config Failed!"));
    if (nResult != -100)
        return;
    const QString text
        = tr("Save Config") + CGlobalLogic::errorText(-100) + QLatin1Char(',') + tr("Whether to restart immediately?");
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), text, tr("Yes"), tr("No")) != 0)
        return;
    CGlobalLogic::Instance()->rebootDevice(lDeviceID);
    Q_EMIT returnToMainPanel();
}

// Asks the device for its configuration. Without the path ability the answer brings the bytes, and
// onUpdateExportDeviceConfig writes them to a file in m_exportFolder; with it, the block carries
// the full path of the file to be written.
void COtherToolFunctionConfig::onBtnExportConfig()
{
    const QString folder = pickFolder(this, tr("Export Config File"));
    if (folder.isEmpty())
        return;
    m_exportFolder = folder;
    char *buffer = m_book->addBuffer(kExchangeLength);
    int command = TESRA_CFG_EXPORT_CONFIG;
    if (g_deviceAbility && g_deviceAbility->has(kPathAbility)) {
        // The device writes the file itself, under a name of ours.
        const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm"));
        CGlobalLogic *facade = CGlobalLogic::Instance();
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        QString name = QStringLiteral("Cfg_%1.cfg").arg(time);
        if (facade->getDeviceInfo(g_configLogin, &info) > 0) {
            // Zeroed first because the call's result is not checked: if it fills nothing, the
            // version is empty and the name is still usable. Version "V4/2" at 14:30 on 5 March
            // 2024 gives Cfg_V4_2_202403051430.cfg.
            Tesra_DeviceStatusInfo status {};
            facade->getDeviceStatusInfo(g_configLogin, &status);
            const QString version = QString::fromLocal8Bit(RecordText::bytes(status.Version, sizeof status.Version));
            name = QStringLiteral("Cfg_%1_%2.cfg").arg(safeFileName(version), time);
        }
        m_pathExportFile = QDir(folder).filePath(name);
        putPath(exchange(buffer), m_pathExportFile);
        command = TESRA_CFG_EXPORT_CONFIG_PATH;
        // Kept in a list of its own because a path answer may bring no buffer pointer to release
        // by.
        m_pathExports.push_back(buffer);
    }
    if (CGlobalLogic::Instance()->getDeviceConfig(g_configLogin, g_configChannel, command, buffer, kExchangeLength, -1)
        <= 0) {
        if (command == TESRA_CFG_EXPORT_CONFIG_PATH)
            m_pathExports.pop_back();
        m_book->takeBuffer(buffer);
    }
}

bool COtherToolFunctionConfig::writeFile(const QString &folder, const QString &name, const char *data, qint64 length)
{
    return CWholeFile::Save(QDir(folder).filePath(name), QByteArray(data, int(std::max<qint64>(length, 0))));
}

// Handles only answers for the device and channel now selected. The buffer is not released here:
// onLibraryAnswer does that, also for byte answers that this slot drops.
void COtherToolFunctionConfig::onUpdateExportDeviceConfig(
    long lDeviceID, int nChannel, int nType, char *pConfig, int nResult)
{
    if ((nType != TESRA_CFG_EXPORT_CONFIG && nType != TESRA_CFG_EXPORT_CONFIG_PATH) || lDeviceID != g_configLogin
        || nChannel != g_configChannel)
        return;
    if (nType == TESRA_CFG_EXPORT_CONFIG_PATH) {
        // The device wrote the file itself: an empty one is no configuration,
        // and a failed transfer may leave one behind.
        const QFileInfo written(m_pathExportFile);
        const bool empty = written.isFile() && written.size() == 0;
        if (empty)
            QFile::remove(m_pathExportFile);
        // The file information was read before the removal and is cached, so the empty flag has to
        // be asked as well. A failed transfer shows no message here.
        if (nResult > 0)
            showFancyMessage(written.isFile() && !empty ? tr("Export Config Success!") : tr("Export Config Failed!"));
        return;
    }
    if (nResult <= 0 || !pConfig)
        return;
    const DEVICEIMPORTANDEXPORT_CONFIG *block = exchange(pConfig);
    // The length comes from the device, so it is held within the data field: -5 becomes 0 and is
    // reported as failed, and a larger value is cut to TESRA_EXCHANGE_DATA_SIZE.
    const qint64 length = std::clamp<qint64>(block->Length, 0, TESRA_EXCHANGE_DATA_SIZE);
    // An empty answer holds no configuration: no file is written for it.
    if (length == 0) {
        showFancyMessage(tr("Export Config Failed!"));
        return;
    }
    const QString deviceName = QString::fromLocal8Bit(RecordText::bytes(block->Name, sizeof block->Name));
    const QString name
        = QStringLiteral("Cfg_%1_%2.cfg")
              .arg(safeFileName(deviceName), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm")));
    if (writeFile(m_exportFolder, name, block->Data, length))
        showFancyMessage(tr("Export Config Success!"));
    else
        showFancyMessage(tr("Export Config Failed!"));
}

// Sends one request per checked channel and counts them as a batch, so that a single message ends
// it. With three checked and one refused, two stay pending with one failure, and the second answer
// reports the batch as failed.
void COtherToolFunctionConfig::onBtnExportIpcLog()
{
    const QString folder = pickFolder(this, tr("Export Config File"));
    if (folder.isEmpty())
        return;
    m_pendingCount = 0;
    m_failedCount = 0;
    m_exportFolder = folder;
    // The loop reads entries up to kMaskChannels, so that limit must not exceed MaxButtons.
    unsigned char checked[CCheckGroupWidget::MaxButtons] = {};
    m_channelFrame->getCheckedMask(checked);
    const int count = std::min(std::max(0, g_configAnalogChannels + g_configDigitalChannels), kMaskChannels);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (int i = 0; i < count; ++i) {
        if (!checked[i])
            continue;
        // Counted before the call, so an answer that arrives during it is not dropped by
        // onUpdateExportIpcLog as unexpected.
        ++m_pendingCount;
        char *buffer = m_book->addBuffer(kExchangeLength);
        if (facade->getDeviceConfig(g_configLogin, i, TESRA_CFG_EXPORT_IPC_LOG, buffer, kExchangeLength, -1) <= 0) {
            // Not taken: no answer will come for it.
            m_book->takeBuffer(buffer);
            --m_pendingCount;
            ++m_failedCount;
        }
    }
    // If every request was refused, no answer will come to report it. With no channel checked both
    // counts are 0 and nothing is shown.
    if (m_pendingCount == 0 && m_failedCount > 0)
        showFancyMessage(tr("Export IPC Log Failed!"));
}

// Writes one channel's log and closes the batch when the last answer is in. Answers that come
// while nothing is pending are ignored; a negative result, a null pointer or a failed write counts
// as a failure without stopping the others.
void COtherToolFunctionConfig::onUpdateExportIpcLog(long, int nChannel, int nType, char *pConfig, int nResult)
{
    if (nType != TESRA_CFG_EXPORT_IPC_LOG || m_pendingCount <= 0)
        return;
    --m_pendingCount;
    if (nResult < 0 || !pConfig) {
        ++m_failedCount;
    } else {
        const DEVICEIMPORTANDEXPORT_CONFIG *block = exchange(pConfig);
        // Channels are numbered from 1 in the name, so channel 0 gives a name starting with
        // Log_01_, and the number keeps files written in the same second apart.
        const QString name = QStringLiteral("Log_%1_%2_.zip")
                                 .arg(nChannel + 1, 2, 10, QLatin1Char('0'))
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
        const qint64 length = std::clamp<qint64>(block->Length, 0, TESRA_EXCHANGE_DATA_SIZE);
        if (!writeFile(m_exportFolder, name, block->Data, length))
            ++m_failedCount;
    }
    if (m_pendingCount == 0)
        showFancyMessage(m_failedCount > 0 ? tr("Export IPC Log Failed!") : tr("Export IPC Log Success!"));
}

// Takes the buffer out of the book now but frees it on a later turn of the event loop, because
// other slots of the same signal may still be reading it. A pointer the book does not hold is
// ignored.
void COtherToolFunctionConfig::releaseLater(const void *buffer)
{
    std::unique_ptr<char[]> taken = m_book->takeBuffer(buffer);
    if (!taken)
        return;
    // A captured unique_ptr would make the lambda uncopyable; the shared holder avoids that. Using
    // qApp as the context lets the release run even after the page is gone.
    auto held = std::make_shared<std::unique_ptr<char[]>>(std::move(taken));
    QMetaObject::invokeMethod(
        qApp, [held] { held->reset(); }, Qt::QueuedConnection);
}

// Gets configuration answers straight from the library signal, before any filter of the page, and
// releases the buffers of the export requests. Import copies are released in
// onUpdateDeviceImportConfigResult instead.
void COtherToolFunctionConfig::onLibraryAnswer(long device, int, int command, const char *data, int)
{
    if (command == TESRA_CFG_EXPORT_CONFIG_PATH) {
        // The answer of a path export may come from the device's transfer,
        // which carries no buffer: every path request of the device is done.
        if (device != g_configLogin && data == nullptr)
            return;
        for (const void *buffer : m_pathExports)
            releaseLater(buffer);
        m_pathExports.clear();
        return;
    }
    if ((command == TESRA_CFG_EXPORT_CONFIG || command == TESRA_CFG_EXPORT_IPC_LOG) && data)
        releaseLater(data);
}

void COtherToolFunctionConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void COtherToolFunctionConfig::onApply()
{
    onSaveConfig();
}
