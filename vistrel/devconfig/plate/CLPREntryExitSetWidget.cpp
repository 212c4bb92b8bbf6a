/*
 * Shows and changes a plate camera's entry or exit mode and its name. Each time the page is shown,
 * showEvent requests the record; the answer fills m_record and then the two inputs. Apply goes the
 * other way, from the inputs into m_record and out as a write. m_requests remembers what was
 * asked, and both answer slots use it to pass over answers to requests made elsewhere.
 * setDeviceChannel sends nothing, so it has to be called before the page is shown.
 */
#include "CLPREntryExitSetWidget.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

CLPREntryExitSetWidget::CLPREntryExitSetWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(scaledPixels(684), scaledPixels(392));
    setWindowTitle(QStringLiteral("CLPREntryExitSetWidget"));
    setObjectName(QStringLiteral("CLPREntryExitSetWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(15);
    grid->setContentsMargins(20, 20, 20, 20);
    auto *modeLabel = new QLabel(tr("Camera Mode"), this);
    modeLabel->setObjectName(QStringLiteral("labelCameraMode"));
    grid->addWidget(modeLabel, 0, 0, 2, 1);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("comboBoxCameraMode"));
    m_mode->setMinimumWidth(scaledPixels(120));
    grid->addWidget(m_mode, 0, 1, 2, 1);
    grid->addItem(new QSpacerItem(412, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2, 2, 1);
    auto *nameLabel = new QLabel(tr("Camera Name"), this);
    nameLabel->setObjectName(QStringLiteral("labelCameraName"));
    grid->addWidget(nameLabel, 2, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("lineEditCameraName"));
    m_name->setMinimumWidth(scaledPixels(120));
    grid->addWidget(m_name, 2, 1);
    grid->addItem(new QSpacerItem(20, 237, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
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
    // The expanding spacers on both sides keep the button centred across the three columns.
    grid->addLayout(buttons, 4, 0, 1, 3);

    m_mode->clear();
    // The order of the entries is the record's coding: onBtnApply stores the index, not the item
    // data, so Entry has to stay at 0 and Exit at 1.
    m_mode->addItem(tr("Entry"), 0);
    m_mode->addItem(tr("Exit"), 1);
    m_mode->setCurrentIndex(0);

    connect(m_apply, &QToolButton::clicked, this, &CLPREntryExitSetWidget::onBtnApply);
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // CGlobalLogic is shared, so these signals also bring answers meant for others; the slots sort
    // them out.
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPREntryExitSetConfig, this,
        &CLPREntryExitSetWidget::onUpdateGetEntryExitSetConfig);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPREntryExitSetConfig, this,
        &CLPREntryExitSetWidget::onUpdateSetEntryExitSetConfig);
}

CLPREntryExitSetWidget::~CLPREntryExitSetWidget() = default;

void CLPREntryExitSetWidget::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

void CLPREntryExitSetWidget::onBtnApply()
{
    // Only the mode and the name are replaced; anything else in m_record goes out as the last
    // successful read left it.
    m_record.CameraMode = int8_t(m_mode->currentIndex());
    RecordText::copy(m_record.CameraName, sizeof m_record.CameraName, m_name->text());
    m_requests.write(m_device, m_channel, TESRA_FUNC_ENTRY_EXIT, m_record);
}

void CLPREntryExitSetWidget::onUpdateGetEntryExitSetConfig(long device, int channel, int, int result)
{
    // Taken before the device and channel are compared, so the entry of a request made for an
    // earlier device is released too, although its answer is not shown. A null result means the
    // request was not made by this page.
    const std::unique_ptr<char[]> answer
        = m_requests.take(CPlateRequestBook::Read, device, channel, TESRA_FUNC_ENTRY_EXIT);
    if (!answer || device != m_device || channel != m_channel)
        return;
    // On a failure m_record and the inputs keep their former values.
    if (result <= 0) {
        showFancyMessage(tr("Get Entry Exit Set Config Failed"));
        return;
    }
    showFancyMessage(tr("Get Entry Exit Set Config Success"));
    std::memcpy(&m_record, answer.get(), sizeof m_record);
    // A mode other than entry or exit selects nothing.
    m_mode->setCurrentIndex(m_record.CameraMode == 0 || m_record.CameraMode == 1 ? m_record.CameraMode : -1);
    m_name->setText(RecordText::text(m_record.CameraName, sizeof m_record.CameraName));
}

void CLPREntryExitSetWidget::onUpdateSetEntryExitSetConfig(long device, int channel, int, int result)
{
    // take() stands first in the condition so that it runs for every answer; behind the
    // comparisons, a write to a former device would stay in the book. The returned copy is freed
    // at once, since the inputs already show what was sent.
    if (!m_requests.take(CPlateRequestBook::Write, device, channel, TESRA_FUNC_ENTRY_EXIT) || device != m_device
        || channel != m_channel)
        return;
    showFancyMessage(result > 0 ? tr("Set Entry Exit Set Config Success") : tr("Set Entry Exit Set Config Failed"));
}

void CLPREntryExitSetWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reading then would overwrite input the user has not applied yet.
    if (event->type() == QEvent::Show && !event->spontaneous())
        m_requests.read(m_device, m_channel, TESRA_FUNC_ENTRY_EXIT, m_record);
}
