/*
 * Edits the picture settings of one channel inside a raw device record that is read, changed in
 * place and written back whole. requestVideoColor starts a read, onGetDevConfig copies the answer
 * into m_record and fills the form, onApply puts the form's values back and posts the record, and
 * onDeviceConfigSaved closes the dialog on success. Fields without a control thus return to the
 * device as they were read. Buffers in use by the library are owned by m_reads and m_writes until
 * their answers come.
 */
#include "CVideoColorDlg.h"

#include "core/CGlobalLogic.h"
#include "ui/CSliderWithLabel.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Offsets of the fields the form edits; set B lies 60 bytes after set A.
constexpr int kFlip = 40;
constexpr int kMirror = 44;
// Field offsets are added to the base of a set: the hue of set B lies at 172 + 12 = 184. Set A
// belongs to the left column of sliders, set B to the right one.
constexpr int kSetA = 112;
constexpr int kSetB = 172;
constexpr int kBrightness = 0;
constexpr int kContrast = 4;
constexpr int kSaturation = 8;
constexpr int kHue = 12;
constexpr int kGain = 16;
constexpr int kAcutance = 24;
constexpr int kRight = 3; // device configuration

// Copies the bytes instead of casting the pointer, so the offset need not be aligned. No bound is
// checked: the caller must keep offset + 4 within the record.
int32_t readInt(const QByteArray &record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, sizeof value);
    return value;
}

void writeInt(QByteArray *record, int offset, int32_t value)
{
    std::memcpy(record->data() + offset, &value, sizeof value);
}

CSliderWithLabel *makeSlider(const char *name, int maximum, QWidget *parent)
{
    auto *slider = new CSliderWithLabel(parent);
    slider->setObjectName(QLatin1String(name));
    slider->setFixedSize(scaledPixels(150), scaledPixels(22));
    slider->setRange(0, maximum);
    return slider;
}

QLabel *makeLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CVideoColorDlg::CVideoColorDlg(QWidget *parent)
    : CDialogWidget(parent, tr("Video Color"))
    , m_record(kRecordSize, '\0')
{
    setupUi();
    retranslateUi();
    // OK doubles as the sign that m_record holds a device's settings: it is off here and in
    // requestVideoColor, and onGetDevConfig turns it on after a good answer.
    m_ok->setEnabled(false);
    connect(m_default, &QPushButton::clicked, this, &CVideoColorDlg::onDefault);
    connect(m_ok, &QToolButton::clicked, this, &CVideoColorDlg::onApply);
    connect(m_cancel, &QToolButton::clicked, this, &CVideoColorDlg::onCancel);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::deviceConfigUpdated, this, &CVideoColorDlg::onGetDevConfig);
    connect(logic, &CGlobalLogic::deviceConfigSaved, this, &CVideoColorDlg::onDeviceConfigSaved);
}

CVideoColorDlg::~CVideoColorDlg()
{
    // The library may still fill or read these after we are gone: leave them
    // to it rather than have it write into freed memory.
    for (Pending &pending : m_reads)
        (void)pending.buffer.release();
    for (Pending &pending : m_writes)
        (void)pending.buffer.release();
}

void CVideoColorDlg::setupUi()
{
    m_content = new QFrame(this);
    m_content->setObjectName(QStringLiteral("BoxDialog"));
    m_content->setFixedSize(scaledPixels(500), scaledPixels(450));
    addContentWidget(m_content);

    auto *form = new QWidget(m_content);
    form->setObjectName(QStringLiteral("CVideoColorDlg"));
    auto *frameBox = new QVBoxLayout(m_content);
    frameBox->setContentsMargins(0, 0, 0, 0);
    frameBox->addWidget(form);

    auto *outer = new QGridLayout(form);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setSpacing(20);
    outer->setContentsMargins(20, 20, 20, 20);

    auto *sliders = new QGridLayout;
    sliders->setObjectName(QStringLiteral("gridLayout"));
    sliders->setSpacing(20);
    QLabel *close = makeLabel("labelIrcutClose", form);
    QLabel *open = makeLabel("labelIrcutOpen", form);
    sliders->addWidget(close, 0, 1, Qt::AlignHCenter);
    sliders->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    sliders->addWidget(open, 0, 3, Qt::AlignHCenter);

    // The row number ties these two tables to the slot table below: entry 3 is labelHue, sliderHue
    // and the hue member. A new row needs the same place in all three, and a higher loop count.
    static const char *const kLabels[]
        = { "label", "labelContrast", "labelSaturation", "labelHue", "labelGain", "labelHA", "labelVA" };
    static const char *const kNames[]
        = { "sliderLight", "sliderContrast", "sliderSaturation", "sliderHue", "sliderGain", "sliderHA", "sliderVA" };
    for (int row = 0; row < 7; ++row) {
        sliders->addWidget(makeLabel(kLabels[row], form), row + 1, 0);
        // The last two rows stop at 15 because each is stored in four bits of the acutance field.
        const int maximum = row < 5 ? 100 : 15;
        for (int column = 0; column < 2; ++column) {
            const QByteArray name = QByteArray(kNames[row]) + QByteArray::number(column + 1);
            CSliderWithLabel *slider = makeSlider(name.constData(), maximum, form);
            // Grid row 0 holds the headings and grid column 2 the spacer, hence row + 1 and
            // columns 1 and 3.
            sliders->addWidget(slider, row + 1, column == 0 ? 1 : 3);
            CSliderWithLabel **slot[]
                = { &m_columns[column].light, &m_columns[column].contrast, &m_columns[column].saturation,
                      &m_columns[column].hue, &m_columns[column].gain, &m_columns[column].ha, &m_columns[column].va };
            *slot[row] = slider;
        }
    }
    outer->addLayout(sliders, 0, 0);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_2"));
    buttons->setSpacing(6);
    buttons->setHorizontalSpacing(20);
    auto *checks = new QHBoxLayout;
    checks->setObjectName(QStringLiteral("horizontalLayout"));
    checks->setSpacing(6);
    m_mirror = new QCheckBox(form);
    m_mirror->setObjectName(QStringLiteral("checkBoxMirror"));
    m_flip = new QCheckBox(form);
    m_flip->setObjectName(QStringLiteral("checkBoxFlip"));
    for (QCheckBox *box : { m_mirror, m_flip }) {
        box->setFixedSize(scaledPixels(80), scaledPixels(25));
        checks->addWidget(box);
    }
    checks->addStretch();
    buttons->addLayout(checks, 0, 0);
    m_default = new QPushButton(form);
    m_default->setObjectName(QStringLiteral("btnDefault"));
    m_ok = new QToolButton(form);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = new QToolButton(form);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_default, 0, 1);
    buttons->addWidget(m_ok, 0, 2);
    buttons->addWidget(m_cancel, 0, 3);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *> { m_default, m_ok, m_cancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        button->setObjectName(QStringLiteral("CommonToolButton"));
    }
    outer->addLayout(buttons, 2, 0);
}

void CVideoColorDlg::retranslateUi()
{
    // These labels have no members, so they are found by the object names given in setupUi. A name
    // that matches nothing is skipped silently and leaves its label empty.
    auto text = [this](const char *name, const char *source) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(tr(source));
    };
    text("labelIrcutClose", "IrcutClose");
    text("labelIrcutOpen", "IrcutOpen");
    text("label", "Brightness");
    text("labelContrast", "Contrast");
    text("labelSaturation", "Saturation");
    text("labelHue", "Hue");
    text("labelGain", "Gain");
    text("labelHA", "Horizontal Acutance");
    text("labelVA", "Vertical Acutance");
    m_mirror->setText(tr("Mirror"));
    m_flip->setText(tr("Flip"));
    m_default->setText(tr("Default"));
    m_ok->setText(tr("OK"));
    m_cancel->setText(tr("Cancel"));
}

// Starts a read and returns the library's result; the values arrive in onGetDevConfig. It may be
// called again while a read is out: m_latestRead then moves to the new buffer, and the older
// answer no longer reaches the form.
int CVideoColorDlg::requestVideoColor(long device, int channel)
{
    m_device = device;
    m_channel = channel;
    // Cleared, with OK switched off, so that settings of the previous channel cannot be saved to
    // the new one.
    m_record.fill('\0');
    m_ok->setEnabled(false);
    Pending pending { device, channel, std::make_unique<char[]>(kRecordSize) };
    std::memset(pending.buffer.get(), 0, kRecordSize);
    char *buffer = pending.buffer.get();
    const int result = CGlobalLogic::Instance()->getDeviceConfig(device, channel, kCommand, buffer, kRecordSize, -1);
    if (result > 0) {
        // Moving the entry into the list leaves the heap block at its address, so buffer still
        // identifies this read.
        m_latestRead = buffer;
        m_reads.push_back(std::move(pending));
    } else {
        // The refused read's buffer is freed on return. Resetting the mark also keeps answers to
        // older reads off the form, as m_device and m_channel have already changed.
        m_latestRead = nullptr;
    }
    return result;
}

void CVideoColorDlg::onGetDevConfig(long device, int channel, int command, const char *data, int, int result)
{
    if (command != kCommand)
        return;
    // Only the answers to our own reads, recognised by their buffer.
    const auto found
        = std::find_if(m_reads.begin(), m_reads.end(), [data](const Pending &p) { return p.buffer.get() == data; });
    if (found == m_reads.end() || found->device != device || found->channel != channel)
        return;
    // Worked out, and the bytes copied, before the erase below frees the buffer that data points
    // to.
    const bool latest = data == m_latestRead;
    if (latest && result > 0)
        std::memcpy(m_record.data(), data, kRecordSize);
    m_reads.erase(found);
    // A superseded read ends here: neither its values nor its failure concern the channel now
    // shown.
    if (!latest)
        return;
    m_latestRead = nullptr;
    if (result <= 0) {
        showFancyMessage(tr("Get Video Color Failed"));
        reject();
        return;
    }
    showRecord();
    m_ok->setEnabled(true);
}

void CVideoColorDlg::showRecord()
{
    for (int column = 0; column < 2; ++column) {
        const int base = column == 0 ? kSetA : kSetB;
        const Column &c = m_columns[column];
        c.light->setValue(readInt(m_record, base + kBrightness));
        c.contrast->setValue(readInt(m_record, base + kContrast));
        c.saturation->setValue(readInt(m_record, base + kSaturation));
        c.hue->setValue(readInt(m_record, base + kHue));
        c.gain->setValue(readInt(m_record, base + kGain));
        // One field holds both values, horizontal in bits 0 to 3 and vertical in bits 8 to 11. For
        // example, 3077 is 12 * 256 + 5, so the sliders show 5 and 12.
        const int32_t acutance = readInt(m_record, base + kAcutance);
        c.ha->setValue(acutance & 15);
        c.va->setValue((acutance >> 8) & 15);
    }
    m_mirror->setChecked(readInt(m_record, kMirror) != 0);
    m_flip->setChecked(readInt(m_record, kFlip) != 0);
}

// Overlays the controls on m_record and leaves its other fields alone, which is why a record must
// have been read first.
void CVideoColorDlg::readForm()
{
    for (int column = 0; column < 2; ++column) {
        const int base = column == 0 ? kSetA : kSetB;
        const Column &c = m_columns[column];
        writeInt(&m_record, base + kBrightness, c.light->value());
        writeInt(&m_record, base + kContrast, c.contrast->value());
        writeInt(&m_record, base + kSaturation, c.saturation->value());
        writeInt(&m_record, base + kHue, c.hue->value());
        writeInt(&m_record, base + kGain, c.gain->value());
        // The reverse of showRecord: 5 and 12 give 5 | 3072 = 3077.
        writeInt(&m_record, base + kAcutance, c.ha->value() | (c.va->value() << 8));
    }
    writeInt(&m_record, kFlip, m_flip->isChecked() ? 1 : 0);
    writeInt(&m_record, kMirror, m_mirror->isChecked() ? 1 : 0);
}

void CVideoColorDlg::onApply()
{
    // A disabled button sends no clicks, so this guards direct calls made before a record has
    // arrived.
    if (!m_ok->isEnabled())
        return;
    if (!CGlobalLogic::Instance()->getUserPower(kRight)) {
        showFancyMessage(tr("No Power!"));
        return;
    }
    readForm();
    // The write gets its own copy, so m_record can change while the library still uses these
    // bytes.
    Pending pending { m_device, m_channel, std::make_unique<char[]>(kRecordSize) };
    std::memcpy(pending.buffer.get(), m_record.constData(), kRecordSize);
    char *buffer = pending.buffer.get();
    if (CGlobalLogic::Instance()->setDeviceConfig(m_device, m_channel, kCommand, buffer, kRecordSize) > 0)
        m_writes.push_back(std::move(pending));
    else
        showFancyMessage(QStringLiteral("%1 nRet=%2").arg(tr("Save Fail")).arg(-1));
}

void CVideoColorDlg::onDeviceConfigSaved(long device, int channel, int command, int result)
{
    if (command != kCommand)
        return;
    // The save answer carries no buffer: the oldest write of the channel it
    // names is the one answered, and only our own writes count.
    const auto found = std::find_if(m_writes.begin(), m_writes.end(),
        [device, channel](const Pending &p) { return p.device == device && p.channel == channel; });
    if (found == m_writes.end())
        return;
    m_writes.erase(found);
    // The write is freed either way, but an answer for a channel no longer shown must not report
    // or close anything.
    if (device != m_device || channel != m_channel)
        return;
    // Zero counts as failure here. The dialog then stays open with the edits, and OK can be
    // pressed again.
    if (result > 0) {
        showFancyMessage(tr("Save Success !"));
        accept();
    } else {
        showFancyMessage(QStringLiteral("%1 nRet=%2").arg(tr("Save Fail")).arg(result));
    }
}

// Changes only the controls; nothing reaches the device until onApply. The two 8s would be stored
// as 8 | 2048 = 2056.
void CVideoColorDlg::onDefault()
{
    for (const Column &c : m_columns) {
        for (CSliderWithLabel *slider : { c.light, c.contrast, c.saturation, c.hue })
            slider->setValue(50);
        c.gain->setValue(0);
        c.ha->setValue(8);
        c.va->setValue(8);
    }
    m_mirror->setChecked(false);
    m_flip->setChecked(false);
}

// Nothing has to be undone, since edits stay in the controls until onApply.
void CVideoColorDlg::onCancel()
{
    reject();
}
