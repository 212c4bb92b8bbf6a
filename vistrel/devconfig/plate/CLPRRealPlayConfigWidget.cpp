/*
 * Controls the plate camera shown in one video window and lists recognised plates. The window
 * number is resolved to m_device and m_channel, which the requests then use, when it is set and
 * again when its video opens; closing the video zeroes them. Light and recognition changes are
 * written at once from the combo slots, while the LED values wait for the Save button. Answers to
 * requests count only if the request book holds a match and the device and channel are still
 * current. Setting an area starts with a capture, and the arriving picture opens the dialog.
 */
#include "CLPRRealPlayConfigWidget.h"

#include "CLPRPlateAreaSetDialog.h"
#include "CLprConfigDialog.h"
#include "core/CGlobalLogic.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>
#include <limits>

namespace {

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    button->setMinimumHeight(scaledPixels(25));
    return button;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumHeight(scaledPixels(22));
    // The panel is 330 pixels wide: the lists give way to the buttons' captions.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width hint comes from three characters instead of the longest entry; the expanding
    // policy then lets the list fill the room that is left.
    c->setMinimumContentsLength(3);
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return c;
}

} // namespace

// The lists are filled before their slots are connected, because the light and recognition slots
// write to the device as soon as an index changes. Connecting earlier would send writes while the
// page is still being built.
CLPRRealPlayConfigWidget::CLPRRealPlayConfigWidget(QWidget *parent)
    : QWidget(parent)
{
    buildForm();
    setObjectName(QStringLiteral("BoxDialog_CLPRRealPlayConfigWidget"));

    m_lightMode->clear();
    m_lightMode->addItem(tr("Close"), 0);
    m_lightMode->addItem(tr("Open"), 1);
    m_lightMode->addItem(tr("Auto Adjust"), 2);
    m_lightLevel->clear();
    // The item data run from 1 to 10 while the indexes run from 0 to 9, so the level slots use the
    // data: choosing 3 gives index 2 but level 3.
    for (int level = 1; level <= 10; ++level)
        m_lightLevel->addItem(QString::number(level), level);
    m_recognizeMode->clear();
    m_recognizeMode->addItem(tr("Video"), 0);
    m_recognizeMode->addItem(tr("Group Coil"), 1);
    m_recognizeMode->addItem(tr("Auto"), 2);
    m_showType->clear();
    m_showType->addItem(tr("Free parking"), 0);
    m_showType->addItem(tr("Amount"), 1);
    // Taking the selection back to -1 makes the later setCurrentIndex(0) a real change, so
    // onShowTypeChanged runs once and sets the data caption and unit.
    m_showType->setCurrentIndex(-1);
    m_lineNo->clear();
    m_lineNo->addItem(tr("First Line"), 1);
    m_lineNo->addItem(tr("Second Line"), 2);
    m_lineNo->setCurrentIndex(-1);

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({ tr("Device Name"), tr("Time"), tr("Plate") });
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, scaledPixels(110));
    m_table->setColumnWidth(1, scaledPixels(130));
    m_table->setColumnWidth(2, scaledPixels(90));
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    connect(m_lprConfig, &QToolButton::clicked, this, &CLPRRealPlayConfigWidget::onBtnLedConfig);
    connect(m_recognize, &QToolButton::clicked, this, &CLPRRealPlayConfigWidget::onBtnRecognize);
    connect(m_lightMode, &QComboBox::currentIndexChanged, this, &CLPRRealPlayConfigWidget::onLightModeChanged);
    connect(m_lightLevel, &QComboBox::currentIndexChanged, this, &CLPRRealPlayConfigWidget::onLightLevelChanged);
    connect(m_recognizeMode, &QComboBox::currentIndexChanged, this, &CLPRRealPlayConfigWidget::onRecognizeModeChanged);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLightControl, this,
        &CLPRRealPlayConfigWidget::onUpdateGetLPRLightControl);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLightControl, this,
        &CLPRRealPlayConfigWidget::onUpdateSetLPRLightControl);
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRRecognizeMode, this,
        &CLPRRealPlayConfigWidget::onUpdateGetLPRRecognizeMode);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRRecognizeMode, this,
        &CLPRRealPlayConfigWidget::onUpdateSetLPRRecognizeMode);
    connect(m_save, &QToolButton::clicked, this, &CLPRRealPlayConfigWidget::onBtnSaveLedShow);
    connect(m_showType, &QComboBox::currentIndexChanged, this, &CLPRRealPlayConfigWidget::onShowTypeChanged);
    connect(m_lineNo, &QComboBox::currentIndexChanged, this, &CLPRRealPlayConfigWidget::onLineNoChanged);
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedShowConfig, this,
        &CLPRRealPlayConfigWidget::onUpdateGetLedShowConfig);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedShowConfig, this,
        &CLPRRealPlayConfigWidget::onUpdateSetLedShowConfig);
    connect(m_openGate, &QToolButton::clicked, this, &CLPRRealPlayConfigWidget::onBtnOpenGate);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPROpenGateConfig, this,
        &CLPRRealPlayConfigWidget::onUpdateSetOpenGateConfig);
    connect(m_setArea, &QToolButton::clicked, this, &CLPRRealPlayConfigWidget::onBtnSetArea);
    connect(logic, &CGlobalLogic::capturePictureByPlateFunction, this,
        &CLPRRealPlayConfigWidget::onCapturePictureByPlateFunction);
    connect(logic, &CGlobalLogic::showVideoRsp, this, &CLPRRealPlayConfigWidget::onOpenVideoResult);
    connect(logic, &CGlobalLogic::closeVideoRsp, this, &CLPRRealPlayConfigWidget::onCloseVideoResult);

    // The skin styles common buttons by this name, given after the form named them.
    for (QToolButton *button : { m_recognize, m_openGate, m_setArea, m_lprConfig, m_save })
        button->setObjectName(QStringLiteral("CommonToolButton"));

    // The first item is already selected, so this emits no change and sends no write. The level
    // list starts disabled because it belongs to the Open mode only.
    m_lightMode->setCurrentIndex(0);
    m_lightLevel->setEnabled(false);
    m_showType->setCurrentIndex(0);
    m_lineNo->setCurrentIndex(0);
    m_interval->setText(QStringLiteral("10"));
}

CLPRRealPlayConfigWidget::~CLPRRealPlayConfigWidget() = default;

// Creates the widgets empty; the constructor gives them their contents and connections afterwards
// and must therefore call this first. The group box lays its rows on a grid of six columns, which
// the button row and the LED box span completely.
void CLPRRealPlayConfigWidget::buildForm()
{
    setObjectName(QStringLiteral("CLPRRealPlayConfigWidget"));
    resize(scaledPixels(330), scaledPixels(530));
    setMinimumSize(scaledPixels(330), scaledPixels(400));
    setMaximumWidth(scaledPixels(330));
    setWindowTitle(tr("Plate Camera"));
    // The skin paints configuration pages on its main background.
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);

    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_5"));
    outer->setContentsMargins(scaledPixels(4), scaledPixels(4), scaledPixels(4), scaledPixels(4));
    m_groupBoxIP = new QGroupBox(tr("Device Name"), this);
    m_groupBoxIP->setObjectName(QStringLiteral("groupBoxIP"));
    outer->addWidget(m_groupBoxIP, 0, 0);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewLPRInfo"));
    outer->addWidget(m_table, 1, 0);

    auto *grid = new QGridLayout(m_groupBoxIP);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaledPixels(6), scaledPixels(6), scaledPixels(6), scaledPixels(6));
    grid->setHorizontalSpacing(scaledPixels(4));
    grid->addWidget(label(m_groupBoxIP, "labelLightMode", tr("Light Mode")), 0, 0);
    m_lightMode = combo(m_groupBoxIP, "comboBoxLightMode");
    grid->addWidget(m_lightMode, 0, 1, 1, 2);
    grid->addWidget(label(m_groupBoxIP, "label_2", tr("Level")), 0, 3, 1, 2);
    m_lightLevel = combo(m_groupBoxIP, "comboBoxLightLevel");
    grid->addWidget(m_lightLevel, 0, 5);
    grid->addWidget(label(m_groupBoxIP, "labelRecognizeMode", tr("RC Mode")), 1, 0);
    m_recognizeMode = combo(m_groupBoxIP, "comboBoxRecognizeMode");
    grid->addWidget(m_recognizeMode, 1, 1, 1, 3);
    // The four buttons share row 2 in a row of their own, so the lists' columns
    // above never squeeze their captions.
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("buttonRow"));
    buttons->setSpacing(scaledPixels(3));
    m_recognize = toolButton(m_groupBoxIP, "toolButtonRecognize", tr("Recognize"));
    m_openGate = toolButton(m_groupBoxIP, "toolButtonOpenGate", tr("Open Gate"));
    m_setArea = toolButton(m_groupBoxIP, "toolButtonSetArea", tr("Set Area"));
    m_lprConfig = toolButton(m_groupBoxIP, "toolButtonLedConfig", tr("LPR Config"));
    for (QToolButton *button : { m_recognize, m_openGate, m_setArea, m_lprConfig })
        buttons->addWidget(button, 1);
    grid->addLayout(buttons, 2, 0, 1, 6);

    auto *ledBox = new QGroupBox(tr("Led Show"), m_groupBoxIP);
    ledBox->setObjectName(QStringLiteral("groupBoxLedShow"));
    grid->addWidget(ledBox, 3, 0, 1, 6);
    auto *ledGrid = new QGridLayout(ledBox);
    ledGrid->setObjectName(QStringLiteral("gridLayout_4"));
    ledGrid->setContentsMargins(scaledPixels(6), scaledPixels(6), scaledPixels(6), scaledPixels(6));
    auto *first = new QGridLayout();
    first->setObjectName(QStringLiteral("gridLayout_2"));
    m_showType = combo(ledBox, "comboBoxShowType");
    first->addWidget(m_showType, 0, 0);
    m_lineNo = combo(ledBox, "comboBoxLineNo");
    first->addWidget(m_lineNo, 0, 1);
    first->addWidget(label(ledBox, "labelInterval", tr("Interval")), 0, 2);
    m_interval = new QLineEdit(ledBox);
    m_interval->setObjectName(QStringLiteral("lineEditInterval"));
    m_interval->setMaximumWidth(scaledPixels(40));
    first->addWidget(m_interval, 0, 3);
    first->addWidget(label(ledBox, "labelSecond", tr("s")), 0, 4);
    ledGrid->addLayout(first, 0, 0);
    auto *second = new QGridLayout();
    second->setObjectName(QStringLiteral("gridLayout_3"));
    m_dataLabel = label(ledBox, "labelData", tr("Data"));
    second->addWidget(m_dataLabel, 0, 0);
    m_data = new QLineEdit(ledBox);
    m_data->setObjectName(QStringLiteral("lineEditData"));
    second->addWidget(m_data, 0, 1);
    m_dataUnit = label(ledBox, "labelData2", tr("ge"));
    second->addWidget(m_dataUnit, 0, 2);
    second->addItem(
        new QSpacerItem(scaledPixels(10), scaledPixels(20), QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    m_save = toolButton(ledBox, "toolButtonSave", tr("Save"));
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_save->setMinimumWidth(scaledPixels(60));
    second->addWidget(m_save, 0, 4);
    ledGrid->addLayout(second, 1, 0);
}

void CLPRRealPlayConfigWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

// Resolves the window number to its device and channel. The lookup takes int pointers while
// m_device is a long, hence the locals. They start at 0, so a lookup that fills in nothing leaves
// the page with device 0 and channel 0.
void CLPRRealPlayConfigWidget::readWndChannel()
{
    m_device = 0;
    m_channel = 0;
    int device = 0;
    int channel = 0;
    CGlobalLogic::Instance()->getWndChannelInfo(m_wndNo, &device, &channel);
    m_device = device;
    m_channel = channel;
}

void CLPRRealPlayConfigWidget::updateTitle()
{
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    QString title = tr("Unkown");
    // The length is limited by strnlen because a name that fills the whole field need not end in a
    // zero byte. The record is zeroed beforehand, and the fallback title stays when the lookup
    // returns 0 or less.
    if (CGlobalLogic::Instance()->getDeviceInfo(m_device, &info) > 0)
        title = QString::fromLocal8Bit(info.Name, int(strnlen(info.Name, sizeof info.Name)));
    m_groupBoxIP->setTitle(title);
}

// Binds the page to a video window. The device and channel must be resolved before the two reads,
// which are addressed with them; the answers later set the light and recognition lists.
void CLPRRealPlayConfigWidget::setWndNo(int window)
{
    m_wndNo = window;
    readWndChannel();
    m_requests.read(m_device, m_channel, TESRA_FUNC_LIGHT_CONTROL, m_light);
    m_requests.read(m_device, m_channel, TESRA_FUNC_RECOGNIZE_MODE, m_recognizeModeRecord);
    updateTitle();
}

// Another window's video is ignored. For this window the device may have changed, so it is looked
// up again and the title follows; the settings themselves are requested in setWndNo.
void CLPRRealPlayConfigWidget::onOpenVideoResult(int window, long)
{
    if (window != m_wndNo)
        return;
    readWndChannel();
    updateTitle();
}

// With device and channel back at 0, an answer still under way for the former camera no longer
// matches and is not shown.
void CLPRRealPlayConfigWidget::onCloseVideoResult(int window)
{
    if (window != m_wndNo)
        return;
    m_device = 0;
    m_channel = 0;
    m_groupBoxIP->setTitle(tr("Unkown"));
}

void CLPRRealPlayConfigWidget::onBtnLedConfig()
{
    // One dialog for the page's life; each opening is for the then current
    // device and channel.
    if (!m_configDialog) {
        m_configDialog = new CLprConfigDialog(this);
        m_configDialog->resize(scaledPixels(750), scaledPixels(540));
    }
    m_configDialog->setDeviceChannel(m_device, m_channel);
    m_configDialog->exec();
}

// Sends the whole m_light record, so a caller has to put both mode and level in place first.
void CLPRRealPlayConfigWidget::sendLightControl()
{
    m_requests.write(m_device, m_channel, TESRA_FUNC_LIGHT_CONTROL, m_light);
}

// True when the answer belongs to a write of this page and its device and channel are still the
// current ones. The take stands first in the condition, so it also runs for an answer from a
// camera the page has since left.
bool CLPRRealPlayConfigWidget::takeWrite(long device, int channel, int code)
{
    return m_requests.take(CPlateRequestBook::Write, device, channel, code) && device == m_device
        && channel == m_channel;
}

// The level can be chosen only in mode 1, Open, though it is sent with each mode. An index of -1
// means that the list shows nothing, and nothing is written.
void CLPRRealPlayConfigWidget::onLightModeChanged(int index)
{
    if (index < 0)
        return;
    m_lightLevel->setEnabled(index == 1);
    m_light.Mode = int8_t(m_lightMode->itemData(index).toInt());
    // A level the list cannot show goes back as read.
    if (m_lightLevel->currentIndex() >= 0)
        m_light.Level = int8_t(m_lightLevel->currentData().toInt());
    sendLightControl();
}

// The mode is taken from its list again, so the record sent matches what both lists show. If the
// mode list shows nothing, the mode last held in m_light goes out unchanged.
void CLPRRealPlayConfigWidget::onLightLevelChanged(int index)
{
    if (index < 0)
        return;
    if (m_lightMode->currentIndex() >= 0)
        m_light.Mode = int8_t(m_lightMode->currentData().toInt());
    m_light.Level = int8_t(m_lightLevel->itemData(index).toInt());
    sendLightControl();
}

void CLPRRealPlayConfigWidget::onUpdateGetLPRLightControl(long device, int channel, int, int result)
{
    const std::unique_ptr<char[]> answer
        = m_requests.take(CPlateRequestBook::Read, device, channel, TESRA_FUNC_LIGHT_CONTROL);
    // A failed read tells nothing.
    if (!answer || device != m_device || channel != m_channel || result <= 0)
        return;
    std::memcpy(&m_light, answer.get(), sizeof m_light);
    // The lists follow the device without writing its values back.
    const QSignalBlocker modeBlocker(m_lightMode);
    const QSignalBlocker levelBlocker(m_lightLevel);
    // A value missing from a list gives -1 and a blank selection. If the device reports level 12,
    // the level list goes blank, m_light keeps 12, and a later change of mode sends that 12 back.
    m_lightMode->setCurrentIndex(m_lightMode->findData(int(m_light.Mode)));
    m_lightLevel->setCurrentIndex(m_lightLevel->findData(int(m_light.Level)));
    // With the signals blocked, onLightModeChanged does not run, so the level list has to be
    // enabled or disabled here.
    m_lightLevel->setEnabled(m_lightMode->currentIndex() == 1);
}

// Takes the finished write from the request book; the result is not reported to the user.
void CLPRRealPlayConfigWidget::onUpdateSetLPRLightControl(long device, int channel, int code, int)
{
    takeWrite(device, channel, code);
}

// Writes at once, with no separate save step. The other bytes of the record go out as the last
// successful read left them.
void CLPRRealPlayConfigWidget::onRecognizeModeChanged(int index)
{
    if (index < 0)
        return;
    m_recognizeModeRecord.Mode = int8_t(m_recognizeMode->itemData(index).toInt());
    m_requests.write(m_device, m_channel, TESRA_FUNC_RECOGNIZE_MODE, m_recognizeModeRecord);
}

void CLPRRealPlayConfigWidget::onUpdateGetLPRRecognizeMode(long device, int channel, int, int result)
{
    const std::unique_ptr<char[]> answer
        = m_requests.take(CPlateRequestBook::Read, device, channel, TESRA_FUNC_RECOGNIZE_MODE);
    if (!answer || device != m_device || channel != m_channel || result <= 0)
        return;
    std::memcpy(&m_recognizeModeRecord, answer.get(), sizeof m_recognizeModeRecord);
    // Without the blocker, showing the mode just read would run onRecognizeModeChanged and write
    // it straight back to the device.
    const QSignalBlocker blocker(m_recognizeMode);
    m_recognizeMode->setCurrentIndex(m_recognizeMode->findData(int(m_recognizeModeRecord.Mode)));
}

void CLPRRealPlayConfigWidget::onUpdateSetLPRRecognizeMode(long device, int channel, int code, int)
{
    takeWrite(device, channel, code);
}

void CLPRRealPlayConfigWidget::onBtnRecognize()
{
    m_recognizeRecord.Trigger = 1;
    m_requests.write(m_device, m_channel, TESRA_FUNC_RECOGNIZE, m_recognizeRecord);
}

// Only the two known types change the caption and unit; with index -1 the former texts remain.
void CLPRRealPlayConfigWidget::onShowTypeChanged(int index)
{
    if (index == 0) {
        m_dataLabel->setText(tr("Free parking"));
        m_dataUnit->setText(tr("ge"));
    } else if (index == 1) {
        m_dataLabel->setText(tr("Amount"));
        m_dataUnit->setText(tr("yuan"));
    }
}

void CLPRRealPlayConfigWidget::onLineNoChanged(int) { }

// Both entries are checked before m_ledShow is touched, so a refused one leaves the record as it
// was and sends nothing. Spaces around a number are allowed; an empty text or one such as 10s is
// not.
void CLPRRealPlayConfigWidget::onBtnSaveLedShow()
{
    bool intervalOk = false;
    const int interval = m_interval->text().trimmed().toInt(&intervalOk);
    if (!intervalOk || interval < 0 || interval > 255) {
        showFancyMessage(tr("The interval must be 0 to 255 seconds"));
        return;
    }
    bool dataOk = false;
    // Parsed as 64 bits and then compared with the 32-bit limits, so 3000000000 is refused with
    // the message instead of being narrowed to another number in the cast below.
    const qlonglong data = m_data->text().trimmed().toLongLong(&dataOk);
    if (!dataOk || data < std::numeric_limits<int32_t>::min() || data > std::numeric_limits<int32_t>::max()) {
        showFancyMessage(tr("The data must be a whole number from -2147483648 to 2147483647"));
        return;
    }
    m_ledShow.ShowType = int8_t(m_showType->currentIndex());
    m_ledShow.LineNo = int8_t(m_lineNo->currentIndex() + 1);
    m_ledShow.Interval = uint8_t(interval);
    m_ledShow.Data = int32_t(data);
    m_requests.write(m_device, m_channel, TESRA_FUNC_LED_SHOW, m_ledShow);
}

void CLPRRealPlayConfigWidget::onUpdateGetLedShowConfig(long, int, int, int) { }

// A message appears only for a write made by this page for its current camera.
void CLPRRealPlayConfigWidget::onUpdateSetLedShowConfig(long device, int channel, int code, int result)
{
    if (!takeWrite(device, channel, code))
        return;
    showFancyMessage(result > 0 ? tr("Set Led Show Config Success") : tr("Set Led Show Config Failed"));
}

void CLPRRealPlayConfigWidget::onBtnOpenGate()
{
    m_openGateRecord.Open = 1;
    m_openGateRecord.Value = 0;
    m_requests.write(m_device, m_channel, TESRA_FUNC_OPEN_GATE, m_openGateRecord);
}

void CLPRRealPlayConfigWidget::onUpdateSetOpenGateConfig(long device, int channel, int code, int result)
{
    if (!takeWrite(device, channel, code))
        return;
    showFancyMessage(result > 0 ? tr("Open Gate Config Success") : tr("Open Gate Config Failed"));
}

// Does not open the dialog. It only requests a picture, and onCapturePictureByPlateFunction opens
// the dialog once the path arrives.
void CLPRRealPlayConfigWidget::onBtnSetArea()
{
    // Capture mode 1: a plate-function picture, into the library's own folder.
    CGlobalLogic::Instance()->captureByChannel(m_device, m_channel, 0, 1, nullptr);
}

// Creates the dialog on first use and keeps it for later pictures, with the page as its owner. The
// null area leaves the dialog's record untouched, so only the picture path is handed over. Device
// and channel are set before exec, because showing the dialog immediately sends a read addressed
// with them.
void CLPRRealPlayConfigWidget::onCapturePictureByPlateFunction(long, int, int, QString path)
{
    if (!m_areaDialog)
        m_areaDialog = new CLPRPlateAreaSetDialog(this);
    m_areaDialog->setDeviceChannel(m_device, m_channel);
    m_areaDialog->setAreaConfig(nullptr, path);
    // A picture that arrives while the dialog is open only replaces the one it shows.
    if (!m_areaDialog->isVisible())
        m_areaDialog->exec();
}

// Adds a row built from the picture's file name, where the third part between underscores is the
// time and the fourth the plate; a name ending in _AB123.jpg shows AB123. Further parts are
// ignored. Returns false, with the table unchanged, when there are fewer than four parts or the
// time is not valid. The same picture given twice makes two rows.
bool CLPRRealPlayConfigWidget::addPlateRecord(long device, const QString &picturePath)
{
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole text. The chop
    // assumes a four-character ending such as .jpg.
    QString name = picturePath.mid(picturePath.lastIndexOf(QLatin1Char('/')) + 1);
    name.chop(4);
    // Empty parts are kept so that the positions hold: a name with nothing between its first two
    // underscores still has its time at index 2.
    const QStringList parts = name.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() < 4)
        return false;
    // The format needs 17 digits: four for the year, two each for month, day, hour, minute and
    // second, and three for milliseconds. The milliseconds are not shown in the table.
    const QDateTime time = QDateTime::fromString(parts.at(2), QStringLiteral("yyyyMMddhhmmsszzz"));
    if (!time.isValid())
        return false;

    // Room is made before the insertion, so the table does not exceed kMaxPlateRows. New rows go
    // in at the top, which makes the last row the oldest. Names that cannot be read were turned
    // away above and push nothing out.
    while (m_model->rowCount() >= kMaxPlateRows)
        m_model->removeRow(m_model->rowCount() - 1);
    m_model->insertRow(0);

    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    QString deviceName = tr("Unkown");
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0)
        deviceName = QString::fromLocal8Bit(info.Name, int(strnlen(info.Name, sizeof info.Name)));
    const QString cells[] = { deviceName, time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), parts.at(3) };
    for (int column = 0; column < 3; ++column) {
        auto *item = new QStandardItem(cells[column]);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        item->setEditable(true);
        // The model takes ownership of the item. Although the item is editable, the view has its
        // edit triggers switched off, so clicks and keys do not start editing.
        m_model->setItem(0, column, item);
    }
    return true;
}
