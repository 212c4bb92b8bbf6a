/*
 * Fills a form of checkboxes and text fields from a camera's LED record and turns the form back
 * into that record. Showing the page sends a read; the answer is copied into m_record,
 * loadFromRecord ticks the boxes and collects the preview lines, and updatePreview hands those to
 * the two scrolling labels. Apply goes the other way through saveToRecord, after which the labels
 * change once the device has confirmed the write. m_direction selects the half of m_record that
 * both paths touch, so it must be set before either runs. setDeviceChannel has to come before the
 * page is shown, because showEvent uses the stored device and channel.
 */
#include "CLPRLedShowConfigWidget.h"

#include "CLprLedScreenLabel.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

namespace {

// The values are used in arithmetic: state * 2 is the first checkbox row of a state, and area()
// adds the state to m_direction * 2. They must stay 0 and 1.
enum { kIdle = 0, kBusy = 1 };
constexpr int kLastItem = 7; // custom text
// Entries per area of the record, and also the width of kOffered. It must equal kItems, because
// the constructor fills m_offered from kOffered by its byte size.
constexpr int kSlots = 8;

// Indexed by the item number that the record stores, so the order is fixed. The macro only marks
// the words for the translation tools; buildForm fetches the translation with tr.
const char *const kCaptions[] = { QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Time"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Veh Left"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Plate Code"), QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Welcome"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Veh Pay"), QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Veh Time"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Veh Period"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Custom") };

// Which items each direction and state offers: In Idle, Out Idle, In Busy, Out Busy.
constexpr int kOffered[4][kSlots] = {
    { 1, 1, 0, 0, 0, 0, 0, 1 },
    { 1, 0, 0, 0, 0, 0, 0, 1 },
    { 0, 0, 1, 1, 0, 0, 0, 0 },
    { 0, 0, 1, 0, 1, 1, 1, 0 },
};

} // namespace

CLPRLedShowConfigWidget::CLPRLedShowConfigWidget(QWidget *parent)
    : QWidget(parent)
    , m_record(std::make_unique<Tesra_LPRLedSetRecord>())
{
    // With zero bytes throughout, no entry is in use, so switching the direction before the first
    // answer simply shows empty lines.
    std::memset(m_record.get(), 0, sizeof(Tesra_LPRLedSetRecord));
    std::memcpy(m_offered, kOffered, sizeof m_offered);
    // The skin paints configuration pages on its main background.
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);
    // Must run before the connects below, since it creates the buttons they use.
    buildForm();
    connect(m_apply, &QToolButton::clicked, this, &CLPRLedShowConfigWidget::onBtnApply);
    connect(m_cancel, &QToolButton::clicked, this, &CLPRLedShowConfigWidget::onBtnCancel);
    // clicked follows the user's clicks and not setChecked, so switchDirection can check a radio
    // button without being called again.
    connect(m_in, &QRadioButton::clicked, this, &CLPRLedShowConfigWidget::onBtnRadioIn);
    connect(m_out, &QRadioButton::clicked, this, &CLPRLedShowConfigWidget::onBtnRadioOut);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedSetConfig, this,
        &CLPRLedShowConfigWidget::onUpdateGetLedSetConfig);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedSetConfig, this,
        &CLPRLedShowConfigWidget::onUpdateSetLedSetConfig);
    m_direction = 0;
    m_in->setChecked(true);
    // Checking the In button above does not emit clicked, so the items for In have to be shown and
    // hidden here directly.
    updateItemVisibility(0);
    m_cancel->hide();
    // The skin styles common buttons by this name, given after the form named them.
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
}

CLPRLedShowConfigWidget::~CLPRLedShowConfigWidget() = default;

void CLPRLedShowConfigWidget::buildForm()
{
    resize(scaledPixels(744), scaledPixels(490));
    setWindowTitle(QStringLiteral("CLPRLedShowConfigWidget"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_4"));
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);
    auto *audioLabel = new QLabel(tr("Audio Enable"), this);
    audioLabel->setObjectName(QStringLiteral("labelAudioEnable"));
    audioLabel->setMinimumWidth(scaledPixels(120));
    grid->addWidget(audioLabel, 0, 0);
    m_audio = new QCheckBox(this);
    m_audio->setObjectName(QStringLiteral("checkBoxAudio"));
    grid->addWidget(m_audio, 0, 2);
    auto *showLabel = new QLabel(tr("Led Show"), this);
    showLabel->setObjectName(QStringLiteral("label"));
    showLabel->setMinimumWidth(scaledPixels(120));
    grid->addWidget(showLabel, 1, 0);
    m_in = new QRadioButton(tr("In"), this);
    m_in->setObjectName(QStringLiteral("radioButtonIn"));
    m_in->setMinimumWidth(scaledPixels(75));
    grid->addWidget(m_in, 1, 2);
    m_out = new QRadioButton(tr("Out"), this);
    m_out->setObjectName(QStringLiteral("radioButtonOut"));
    m_out->setMinimumWidth(scaledPixels(75));
    grid->addWidget(m_out, 1, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 4);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 5);

    auto *show = new QGroupBox(tr("Led Show"), this);
    show->setObjectName(QStringLiteral("groupBox_3"));
    show->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *states = new QGridLayout(show);
    states->setObjectName(QStringLiteral("gridLayout_2"));
    states->setSpacing(10);
    auto *idle = new QGroupBox(tr("Idle"), show);
    idle->setObjectName(QStringLiteral("groupBoxIdle"));
    auto *busy = new QGroupBox(tr("Busy"), show);
    busy->setObjectName(QStringLiteral("groupBoxBusy"));
    states->addWidget(idle, 0, 0);
    states->addWidget(busy, 1, 0);
    grid->addWidget(show, 3, 0, 1, 5);

    auto *buttons = new QGridLayout();
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->setSpacing(10);
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_apply->setMinimumSize(scaledPixels(75), scaledPixels(25));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(scaledPixels(75), scaledPixels(25));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttons->addWidget(m_apply, 0, 1);
    buttons->addWidget(m_cancel, 0, 2);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    grid->addLayout(buttons, 4, 0, 1, 5);

    setObjectName(QStringLiteral("CLPRLedShowConfigWidget"));
    setMaximumSize(scaledPixels(720), scaledPixels(480));

    auto *mapper = new QSignalMapper(this);
    QWidget *rowWidgets[kRows] {};
    for (int r = 0; r < kRows; ++r) {
        // Rows 0 and 1 belong to Idle, rows 2 and 3 to Busy. Loading, saving and the preview lines
        // compute their index from this numbering.
        auto *row = new QWidget(r < 2 ? idle : busy);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *caption = new QLabel(r % 2 == 0 ? tr("First Line") : tr("Second Line"), row);
        caption->setFixedSize(scaledPixels(90), scaledPixels(25));
        h->addWidget(caption);
        for (int i = 0; i < kItems; ++i) {
            auto *box = new QCheckBox(tr(kCaptions[i]), row);
            box->setFixedSize(scaledPixels(80), scaledPixels(25));
            h->addWidget(box);
            m_boxes[r][i] = box;
            // The id packs row and item into one number: row 2, item 3 gives 2 * 8 + 3 = 19, which
            // onCheckClicked splits again.
            mapper->setMapping(box, r * kItems + i);
            connect(box, &QCheckBox::clicked, mapper, qOverload<>(&QSignalMapper::map));
        }
        m_custom[r] = new QLineEdit(row);
        m_custom[r]->setFixedSize(scaledPixels(90), scaledPixels(25));
        h->addWidget(m_custom[r]);
        // Hidden boxes take no space in the layout; the filler takes up the width they leave, so
        // the visible ones stay together on the left.
        auto *filler = new QWidget(row);
        filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        filler->setFixedHeight(scaledPixels(25));
        h->addWidget(filler);
        rowWidgets[r] = row;
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &CLPRLedShowConfigWidget::onCheckClicked);

    m_idlePreview = new CLprLedScreenLabel(idle);
    m_busyPreview = new CLprLedScreenLabel(busy);
    QGroupBox *groups[2] = { idle, busy };
    CLprLedScreenLabel *previews[2] = { m_idlePreview, m_busyPreview };
    // State s owns the rows s * 2 and s * 2 + 1; its preview sits to their right and spans both.
    for (int s = 0; s < 2; ++s) {
        previews[s]->setFixedSize(150, 80);
        auto *g = new QGridLayout(groups[s]);
        g->setSpacing(10);
        g->addWidget(rowWidgets[s * 2], 0, 0);
        g->addWidget(rowWidgets[s * 2 + 1], 1, 0);
        g->addWidget(previews[s], 0, 1, 2, 1);
    }
}

// Only stores the target and sends no request; the next show reads from it. Answers still under
// way for the previous device or channel no longer match and are dropped by the two answer slots.
void CLPRLedShowConfigWidget::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

// Returns the first of the kSlots entries for a state in the current direction. Out and Busy give
// 1 * 2 + 1 = 3. The areas are ordered differently from the rows of m_offered, where Out Idle is
// row 1 and not 2, so the two indexes must not be mixed.
Tesra_LPRLedItem *CLPRLedShowConfigWidget::area(int state)
{
    // Areas: In Idle, In Busy, Out Idle, Out Busy.
    return m_record->Areas[m_direction * 2 + state];
}

// Shows the items that m_offered grants to the direction, alike for both lines of a state. Hiding
// a box leaves its check mark alone, which is why storeEntry tests for hidden boxes itself.
void CLPRLedShowConfigWidget::updateItemVisibility(int direction)
{
    const int *idle = m_offered[direction == 0 ? 0 : 1];
    const int *busy = m_offered[direction == 0 ? 2 : 3];
    for (int i = 0; i < kItems; ++i) {
        m_boxes[0][i]->setVisible(idle[i] > 0);
        m_boxes[1][i]->setVisible(idle[i] > 0);
        m_boxes[2][i]->setVisible(busy[i] > 0);
        m_boxes[3][i]->setVisible(busy[i] > 0);
    }
    // A custom text field follows its Custom checkbox. By the table that is the case for Idle in
    // both directions and for Busy in neither.
    m_custom[0]->setVisible(idle[kLastItem] != 0);
    m_custom[1]->setVisible(idle[kLastItem] != 0);
    m_custom[2]->setVisible(busy[kLastItem] != 0);
    m_custom[3]->setVisible(busy[kLastItem] != 0);
}

// Keeps an item from being shown on both lines of the same state: checking it on one line clears
// it on the other. Custom is exempt because each line has its own text. Only clicks come through
// here, so a record that has an item on both lines is displayed as it is.
void CLPRLedShowConfigWidget::onCheckClicked(int id)
{
    if (id < 0 || id >= kRows * kItems)
        return;
    const int item = id % kItems;
    const int row = id / kItems;
    // Flipping the lowest bit swaps the two lines of a state: 0 with 1, and 2 with 3. For id 19
    // the row is 2 and the partner 3.
    const int partner = row ^ 1;
    if (m_boxes[row][item]->isChecked() && item != kLastItem)
        m_boxes[partner][item]->setChecked(false);
}

// Builds sample text for the preview. Apart from the clock and the custom text, the values are
// fixed examples, such as 999 places or 10 yuan, and do not come from the device. An unknown item
// gives an empty string.
QString CLPRLedShowConfigWidget::itemText(int item, const QString &customText)
{
    switch (item) {
    case 0: {
        const QDateTime now = QDateTime::currentDateTime();
        // One arg call fills the ten markers in a single pass, so a percent sign in a translation
        // is not taken for a marker. Numbers are not padded: five past nine ends in 9, Hour, 5,
        // Minute. The clock is read once, so the time stands still until the text is built again.
        return QStringLiteral("%1%2%3%4%5%6%7%8%9%10")
            .arg(QString::number(now.date().year()), tr("Year"), QString::number(now.date().month()), tr("Month"),
                QString::number(now.date().day()), tr("Day"), QString::number(now.time().hour()), tr("Hour"),
                QString::number(now.time().minute()), tr("Minute"));
    }
    case 1:
        return QStringLiteral("%1:%2").arg(tr("Free parking "), QStringLiteral("999"));
    case 2:
        return QStringLiteral("%1").arg(tr("Show Plate Code"));
    case 3:
        return QStringLiteral("%1").arg(tr("Welcome to Morvane"));
    case 4:
        return QStringLiteral("%1%2%3").arg(tr("Please Pay "), QStringLiteral("10"), tr(" yuan"));
    case 5:
        return QStringLiteral("%1%2%3").arg(tr("Stop Car for"), QStringLiteral("2"), tr(" hours"));
    case 6:
        return QStringLiteral("%1%2%3").arg(tr("Valid for "), QStringLiteral("30"), tr(" days"));
    case 7:
        return customText;
    default:
        return QString();
    }
}

void CLPRLedShowConfigWidget::appendPreviewText(int item, int line, int state, const QString &customText)
{
    QString &target = m_preview[state * 2 + (line == 1 ? 0 : 1)];
    if (!target.isEmpty())
        target += QLatin1Char(' ');
    target += itemText(item, customText);
}

// Mode 0 empties the collected strings but leaves the labels as they are, 1 hands the strings to
// the labels and starts scrolling, 2 restarts the scrolling with the text already there, and 3
// stops it. Other values do nothing.
void CLPRLedShowConfigWidget::updatePreview(int mode)
{
    switch (mode) {
    case 0:
        for (QString &text : m_preview)
            text.clear();
        break;
    case 1:
        m_idlePreview->stopScroll();
        m_idlePreview->setScreenText(m_preview[0], m_preview[1]);
        m_busyPreview->stopScroll();
        m_busyPreview->setScreenText(m_preview[2], m_preview[3]);
        Q_FALLTHROUGH();
    case 2:
        m_idlePreview->stopScroll();
        m_idlePreview->startScroll();
        m_busyPreview->stopScroll();
        m_busyPreview->startScroll();
        break;
    case 3:
        m_idlePreview->stopScroll();
        m_busyPreview->stopScroll();
        break;
    default:
        break;
    }
}

// Rebuilds the boxes, custom texts and preview strings from the two areas of the current
// direction. Whatever was in the form is lost. The labels are not touched; the caller follows up
// with updatePreview(1).
void CLPRLedShowConfigWidget::loadFromRecord()
{
    if (!m_record)
        return;
    for (auto &row : m_boxes) {
        for (QCheckBox *box : row)
            box->setChecked(false);
    }
    for (QLineEdit *edit : m_custom)
        edit->clear();
    updatePreview(0);
    for (int j = 0; j < kSlots; ++j) {
        for (int state : { kIdle, kBusy }) {
            const Tesra_LPRLedItem &entry = area(state)[j];
            // Item indexes m_boxes below, so an entry from the device with a number outside 0 to 7
            // has to be skipped, like an unused one.
            if (entry.InUse == 0 || entry.Item < 0 || entry.Item > kLastItem)
                continue;
            const int row = state * 2 + (entry.Line <= 1 ? 0 : 1);
            m_boxes[row][entry.Item]->setChecked(true);
            QString text;
            if (entry.Item == kLastItem) {
                text = RecordText::text(entry.Text, sizeof entry.Text);
                m_custom[row]->setText(text);
            }
            appendPreviewText(entry.Item, entry.Line, state, text);
        }
    }
}

// Writes one checked box into slot count of its state's area and returns the next free slot. A box
// that is hidden or unchecked, or an area that is already full, leaves the count and the record
// unchanged.
int CLPRLedShowConfigWidget::storeEntry(
    QCheckBox *box, Tesra_LPRLedItem &entry, int item, int count, int state, int line)
{
    // isHidden looks at the box's own flag and not at its parents, so an offered box still counts
    // while the page itself is not on screen.
    if (!box || box->isHidden() || !box->isChecked() || count >= kSlots)
        return count;
    entry.InUse = 1;
    entry.Item = int8_t(item);
    entry.Line = uint8_t(line);
    QString text;
    if (item == kLastItem) {
        text = m_custom[state * 2 + (line == 1 ? 0 : 1)]->text();
        RecordText::copy(entry.Text, sizeof entry.Text, text);
        // Read back from the entry so that the preview shows the text as cut to fit, not as typed.
        text = RecordText::text(entry.Text, sizeof entry.Text);
    }
    appendPreviewText(item, line, state, text);
    area(state)[count] = entry;
    return count + 1;
}

void CLPRLedShowConfigWidget::saveToRecord()
{
    updatePreview(0);
    int counts[2] = { 0, 0 };
    for (int i = 0; i < kItems; ++i) {
        Tesra_LPRLedItem entry;
        std::memset(&entry, 0, sizeof entry);
        counts[kIdle] = storeEntry(m_boxes[0][i], entry, i, counts[kIdle], kIdle, 1);
        counts[kIdle] = storeEntry(m_boxes[1][i], entry, i, counts[kIdle], kIdle, 2);
        counts[kBusy] = storeEntry(m_boxes[2][i], entry, i, counts[kBusy], kBusy, 1);
        counts[kBusy] = storeEntry(m_boxes[3][i], entry, i, counts[kBusy], kBusy, 2);
    }
    for (int state : { kIdle, kBusy }) {
        // Without this, entries left from a longer earlier list would stay in use and be sent
        // again.
        for (int j = counts[state]; j < kSlots; ++j)
            std::memset(&area(state)[j], 0, sizeof(Tesra_LPRLedItem));
    }
}

// saveToRecord collects new preview strings, but the labels keep their old text until
// onUpdateSetLedSetConfig reports success.
void CLPRLedShowConfigWidget::onBtnApply()
{
    m_record->AudioEnable = m_audio->isChecked() ? 1 : 0;
    saveToRecord();
    m_requests.write(m_device, m_channel, TESRA_FUNC_LED_SET, *m_record);
}

void CLPRLedShowConfigWidget::onBtnCancel()
{
    hide();
}

// Reloads the form from m_record for the other direction, so changes that were not applied are
// dropped. Choosing the current direction again returns early and keeps them.
void CLPRLedShowConfigWidget::switchDirection(int direction)
{
    (direction == 0 ? m_in : m_out)->setChecked(true);
    if (direction == m_direction)
        return;
    // Has to precede loadFromRecord, which finds its areas through m_direction.
    m_direction = direction;
    updateItemVisibility(direction);
    loadFromRecord();
    updatePreview(1);
    updatePreview(2);
}

void CLPRLedShowConfigWidget::onBtnRadioIn()
{
    switchDirection(0);
}

void CLPRLedShowConfigWidget::onBtnRadioOut()
{
    switchDirection(1);
}

void CLPRLedShowConfigWidget::onUpdateGetLedSetConfig(long device, int channel, int, int result)
{
    // take comes before the comparison with the current target, so an answer for a device or
    // channel the page has since left is still collected and then ignored. The buffer belongs to
    // this function and is freed on return.
    const std::unique_ptr<char[]> answer
        = m_requests.take(CPlateRequestBook::Read, device, channel, TESRA_FUNC_LED_SET);
    if (!answer || device != m_device || channel != m_channel)
        return;
    // A failed read leaves the record and the form as they were.
    if (result <= 0) {
        showFancyMessage(tr("Get Led Set Config Failed"));
        return;
    }
    showFancyMessage(tr("Get Led Set Config Success"));
    std::memcpy(m_record.get(), answer.get(), sizeof *m_record);
    m_audio->setChecked(m_record->AudioEnable != 0);
    loadFromRecord();
    updatePreview(1);
    updatePreview(2);
}

// Shows the strings that saveToRecord collected, now that the device has accepted them. After a
// failure the labels keep the old text, while the form and m_record keep the new settings.
void CLPRLedShowConfigWidget::onUpdateSetLedSetConfig(long device, int channel, int, int result)
{
    if (!m_requests.take(CPlateRequestBook::Write, device, channel, TESRA_FUNC_LED_SET) || device != m_device
        || channel != m_channel)
        return;
    if (result <= 0) {
        showFancyMessage(tr("Set Led Set Config Failed"));
        return;
    }
    showFancyMessage(tr("Set Led Set Config Success"));
    updatePreview(1);
    updatePreview(2);
}

void CLPRLedShowConfigWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Reading again then would overwrite changes not yet applied.
    if (!event->spontaneous())
        m_requests.read(m_device, m_channel, TESRA_FUNC_LED_SET, *m_record);
}

void CLPRLedShowConfigWidget::hideEvent(QHideEvent *event)
{
    // Stops the scrolling while the page is out of sight. After the next show it starts again when
    // the read has been answered successfully.
    updatePreview(3);
    QWidget::hideEvent(event);
}
