/*
 * Edits a small record of four values through two combo boxes and two number fields. Showing the
 * page requests the record; the answer is copied into m_record and loadFromRecord puts it into the
 * fields. Apply checks the two numbers, writes the fields back into m_record and sends it, and the
 * answer to that only produces a message. The combo boxes are tied to the record by position, so
 * the order of their items is part of the data format. setDeviceChannel must be called before the
 * page is shown, since showEvent reads from the stored device and channel.
 */
#include "CLPRLedShowWidget.h"

#include "core/CGlobalLogic.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>
#include <limits>

CLPRLedShowWidget::CLPRLedShowWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(scaledPixels(623), scaledPixels(458));
    setWindowTitle(QStringLiteral("CLPRLedShowWidget"));
    setObjectName(QStringLiteral("CLPRLedShowWidget"));
    // The skin paints configuration pages on its main background.
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(15);
    grid->setContentsMargins(10, 10, 10, 10);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Gives an input its name and common size and returns it, so that it can be passed straight to
    // addWidget.
    auto input = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        w->setMinimumSize(scaledPixels(120), scaledPixels(20));
        return w;
    };
    QLabel *showType = label("labelShowType", tr("Show Type"));
    showType->setMinimumWidth(scaledPixels(100));
    grid->addWidget(showType, 0, 0);
    m_showType = new QComboBox(this);
    grid->addWidget(input(m_showType, "comboBoxShowType"), 0, 1);
    grid->addWidget(label("labelLineNo", tr("Line No")), 1, 0);
    m_lineNo = new QComboBox(this);
    grid->addWidget(input(m_lineNo, "comboBoxLineNo"), 1, 1);
    grid->addWidget(label("labelInterval", tr("Interval")), 2, 0);
    m_interval = new QLineEdit(this);
    grid->addWidget(input(m_interval, "lineEditInterval"), 2, 1);
    grid->addWidget(label("labelSecond", tr("s")), 2, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
    m_dataLabel = label("labelData", tr("Data"));
    grid->addWidget(m_dataLabel, 3, 0);
    m_data = new QLineEdit(this);
    grid->addWidget(input(m_data, "lineEditData"), 3, 1);
    m_dataUnit = label("labelData2", tr("ge"));
    grid->addWidget(m_dataUnit, 3, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    auto *buttons = new QGridLayout();
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->setSpacing(6);
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_apply->setMinimumSize(scaledPixels(75), scaledPixels(25));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttons->addWidget(m_apply, 0, 1);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addLayout(buttons, 5, 0, 1, 4);

    // Loading and saving use the position of an item, not the value attached to it. Position 0
    // stands for ShowType 0 and position 1 for ShowType 1, and a line number is its position plus
    // one, so a new item must keep to this.
    m_showType->addItem(tr("Free parking"), 0);
    m_showType->addItem(tr("Amount"), 1);
    m_lineNo->addItem(QStringLiteral("1"), 1);
    m_lineNo->addItem(QStringLiteral("2"), 2);
    // Adding the first item selects it, so the selection is cleared again: nothing is chosen until
    // a record has been read. The change signals are connected further down, so the captions keep
    // their first texts meanwhile.
    m_showType->setCurrentIndex(-1);
    m_lineNo->setCurrentIndex(-1);
    // Whole seconds 0-255: a longer or larger number cannot be typed.
    m_interval->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9]")), m_interval));
    // The limits are those of the int32_t that onBtnApply stores in Data, so negative numbers are
    // accepted too.
    m_data->setValidator(
        new QIntValidator(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), m_data));

    connect(m_apply, &QToolButton::clicked, this, &CLPRLedShowWidget::onBtnApply);
    // The skin styles common buttons by this name, given after the form named them.
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_showType, &QComboBox::currentIndexChanged, this, &CLPRLedShowWidget::onShowTypeChanged);
    connect(m_lineNo, &QComboBox::currentIndexChanged, this, &CLPRLedShowWidget::onLineNoChanged);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedShowConfig, this,
        &CLPRLedShowWidget::onUpdateGetLedShowConfig);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedShowConfig, this,
        &CLPRLedShowWidget::onUpdateSetLedShowConfig);
}

CLPRLedShowWidget::~CLPRLedShowWidget() = default;

// Only stores the target; the record is requested at the next show. A later answer for the
// previous device or channel is ignored by the answer slots.
void CLPRLedShowWidget::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

// Fits the caption and unit of the number field to the chosen type. With no selection, index -1,
// the previous texts stay.
void CLPRLedShowWidget::onShowTypeChanged(int index)
{
    if (index == 0) {
        m_dataLabel->setText(tr("Free parking"));
        m_dataUnit->setText(tr("ge"));
    } else if (index == 1) {
        m_dataLabel->setText(tr("Amount"));
        m_dataUnit->setText(tr("yuan"));
    }
}

void CLPRLedShowWidget::onLineNoChanged(int) { }

// Copies m_record into the fields. Selecting a type also runs onShowTypeChanged when the index
// changes, so the captions follow. A type other than 0 or 1 leaves the combo box empty.
void CLPRLedShowWidget::loadFromRecord()
{
    m_showType->setCurrentIndex(m_record.ShowType == 0 || m_record.ShowType == 1 ? m_record.ShowType : -1);
    m_lineNo->setCurrentIndex(
        m_record.LineNo - 1 >= 0 && m_record.LineNo - 1 < m_lineNo->count() ? m_record.LineNo - 1 : -1);
    m_interval->setText(QString::number(m_record.Interval));
    m_data->setText(QString::number(m_record.Data));
}

void CLPRLedShowWidget::onBtnApply()
{
    // The validators stop typing, not a text set otherwise: a value the record
    // cannot hold is refused instead of being wrapped (300 would go out as 44).
    // An empty field goes out as 0.
    bool ok = true;
    const QString intervalText = m_interval->text().trimmed();
    // toInt is skipped for an empty field, so ok keeps its true from above. The value stays an int
    // until the range has been checked.
    const int interval = intervalText.isEmpty() ? 0 : intervalText.toInt(&ok);
    if (!ok || interval < 0 || interval > 255) {
        showFancyMessage(tr("The interval must be 0-255 seconds."));
        return;
    }
    const QString dataText = m_data->text().trimmed();
    // ok is still true here, because a bad interval has already returned. toInt clears it for text
    // that is no number and for one that does not fit, such as 2147483648.
    const int data = dataText.isEmpty() ? 0 : dataText.toInt(&ok);
    if (!ok) {
        showFancyMessage(tr("The number must be a 32-bit integer."));
        return;
    }
    m_record.ShowType = int8_t(m_showType->currentIndex());
    m_record.LineNo = int8_t(m_lineNo->currentIndex() + 1);
    m_record.Interval = uint8_t(interval);
    m_record.Data = int32_t(data);
    m_requests.write(m_device, m_channel, TESRA_FUNC_LED_SHOW, m_record);
}

void CLPRLedShowWidget::onUpdateGetLedShowConfig(long device, int channel, int, int result)
{
    // The answer is taken before the target is compared, so one for a device or channel the page
    // has left is collected and then ignored. The buffer is freed when the function returns.
    const std::unique_ptr<char[]> answer
        = m_requests.take(CPlateRequestBook::Read, device, channel, TESRA_FUNC_LED_SHOW);
    if (!answer || device != m_device || channel != m_channel)
        return;
    // After a failed read the fields and m_record keep their earlier values.
    if (result <= 0) {
        showFancyMessage(tr("Get Led Show Config Failed"));
        return;
    }
    showFancyMessage(tr("Get Led Show Config Success"));
    std::memcpy(&m_record, answer.get(), sizeof m_record);
    loadFromRecord();
}

// Reports the outcome and nothing else. The fields and m_record keep the values that were sent,
// even if the device refused them.
void CLPRLedShowWidget::onUpdateSetLedShowConfig(long device, int channel, int, int result)
{
    if (!m_requests.take(CPlateRequestBook::Write, device, channel, TESRA_FUNC_LED_SHOW) || device != m_device
        || channel != m_channel)
        return;
    showFancyMessage(result > 0 ? tr("Set Led Show Config Success") : tr("Set Led Show Config Failed"));
}

void CLPRLedShowWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event, such as restoring a minimized window, must not start a read, because
    // its answer would replace what the user has typed.
    if (!event->spontaneous())
        m_requests.read(m_device, m_channel, TESRA_FUNC_LED_SHOW, m_record);
}
