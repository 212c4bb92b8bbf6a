/*
 * Shows and edits one serial port record through five boxes. The constructor hands m_record to the
 * base class, builds the form and fills the lists; onUpdateConfig turns the record into
 * selections, and onSaveConfig turns the selections back into the same record before the base
 * class sends it. The two mirror each other: data bits are the index plus 5, stop bits the index
 * plus 1, parity the index itself, so a change to a list or its offset has to be made on both
 * sides.
 */
#include "cuartconfig.h"

#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStringDecoder>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const int kBaudRates[] = { 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 };

// A NUL-padded UTF-8 name field as text. A field without a NUL is read
// whole, except a last character the field had no room to hold whole.
QString nameText(const char *field)
{
    // The decoder is stateful: a sequence cut off at the end of the field stays in its state,
    // where QString::fromUtf8 would turn it into a replacement character.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(QByteArrayView(field, qsizetype(qstrnlen(field, UART_CONFIG_INFO::kNameSize))));
}

// The index of `value - offset` in a box of `count` items, -1 outside it.
int indexOf(int32_t value, int offset, int count)
{
    // The subtraction is done in 64 bits because a value near the lowest int32_t would overflow in
    // 32. With offset 5 and 4 items, 8 data bits give index 3, while 9 give 4 and so -1.
    const int64_t index = int64_t(value) - offset;
    return index >= 0 && index < count ? int(index) : -1;
}

} // namespace

cuartconfig::cuartconfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("cuartconfig"));
    setConfigBuffer(kConfigId, &m_record, kLength);
    buildForm();

    // These function names last until the first update for this page, which replaces them with the
    // device's own list; the other four lists stay fixed.
    m_function->addItems({ tr("None"), QStringLiteral("GPS"), tr("General"), tr("Ranging"), tr("Transparent") });
    for (int rate : kBaudRates)
        m_baudRate->addItem(QString::number(rate));
    m_dataBits->addItems({ QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8") });
    m_stopBits->addItems({ QStringLiteral("1"), QStringLiteral("2") });
    m_parity->addItems({ tr("None"), tr("Odd"), tr("Even"), tr("Mark"), tr("Space") });

    for (QToolButton *button : { m_apply, m_ok, m_cancel })
        button->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_ok, &QToolButton::clicked, this, &cuartconfig::onOK);
    connect(m_apply, &QToolButton::clicked, this, &cuartconfig::onApply);
    connect(m_cancel, &QToolButton::clicked, this, &cuartconfig::returnToMainPanel);
}

void cuartconfig::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaledPixels(20), scaledPixels(10), scaledPixels(10), scaledPixels(10));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 1);

    // The label is translated here through a variable, so the callers mark their literals with
    // QT_TR_NOOP for the translation tools to find them.
    auto row = [this, grid](int at, const char *label, const char *name, const char *labelName) {
        auto *text = new QLabel(tr(label), this);
        text->setObjectName(QLatin1String(labelName));
        grid->addWidget(text, at, 1);
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setFixedSize(scaledPixels(100), scaledPixels(22));
        grid->addWidget(box, at, 2);
        return box;
    };
    m_function = row(1, QT_TR_NOOP("Function"), "comboBoxFunction", "labelFunction");
    m_baudRate = row(2, QT_TR_NOOP("Baudrate"), "comboBoxBaudRate", "labelBaudRate");
    m_dataBits = row(3, QT_TR_NOOP("Data Bits"), "comboBoxDataBits", "labelDataBits");
    m_stopBits = row(4, QT_TR_NOOP("Stop Bits"), "comboBoxStopBits", "labelStopBits");
    m_parity = row(5, QT_TR_NOOP("Parity"), "comboBoxPartity", "labelParity");

    // Row 6 takes the spare height and column 3 the spare width, which keeps the buttons in the
    // bottom right corner.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 7, 3);

    m_apply = new QToolButton(this);
    m_apply->setText(tr("Apply"));
    m_ok = new QToolButton(this);
    m_ok->setText(tr("OK"));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    int column = 4;
    for (QToolButton *button : { m_apply, m_ok, m_cancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        grid->addWidget(button, 7, column++);
    }
}

void cuartconfig::showEvent(QShowEvent *event)
{
    CConfigPageBase::showEvent(event);
}

void cuartconfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;

    // A result of 0 disables the page's direct children except Cancel, so the operator can still
    // leave but cannot apply. The overlay is not touched here.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != m_cancel && child != overlay())
            child->setEnabled(nResult != 0);
    }

    // The list holds 100 names: a count beyond the record's room stops there.
    const int count = std::clamp<int32_t>(m_record->FunctionCount, 0, UART_CONFIG_INFO::kMaxFunctions);
    const QString current = nameText(m_record->Function);
    m_function->clear();
    int selected = -1;
    for (int i = 0; i < count; ++i) {
        const QString name = nameText(m_record->FunctionList[i]);
        m_function->addItem(name);
        // The loop does not stop at a match: of two entries with the same name, the last one is
        // selected.
        if (name == current)
            selected = i;
    }
    // This is needed for -1 too: the first item added to an empty box becomes current by itself,
    // and a save would then write that name over the one the device reported.
    m_function->setCurrentIndex(selected);

    // 9600 is found at index 3; 14400 is not listed and leaves the box without a selection, so a
    // save keeps the record's rate.
    const auto rate = std::find(std::begin(kBaudRates), std::end(kBaudRates), m_record->BaudRate);
    m_baudRate->setCurrentIndex(rate == std::end(kBaudRates) ? -1 : int(rate - std::begin(kBaudRates)));
    m_parity->setCurrentIndex(indexOf(m_record->Parity, 0, m_parity->count()));
    m_dataBits->setCurrentIndex(indexOf(m_record->DataBits, 5, m_dataBits->count()));
    m_stopBits->setCurrentIndex(indexOf(m_record->StopBits, 1, m_stopBits->count()));

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void cuartconfig::onSaveConfig()
{
    // A box without a selection shows a value it cannot hold (a rate it does
    // not list, a name the device does not offer): the record keeps it
    // rather than taking 0, -1 or the list's first name in its place.
    const int function = m_function->currentIndex();
    // Item and entry share an index because onUpdateConfig adds one item per entry, in order. The
    // bytes are copied from the record's own list and not from the box's text, so a name goes back
    // exactly as the device spelled it.
    if (function >= 0 && function < UART_CONFIG_INFO::kMaxFunctions)
        std::memcpy(m_record->Function, m_record->FunctionList[function], UART_CONFIG_INFO::kNameSize);
    if (m_baudRate->currentIndex() >= 0)
        m_record->BaudRate = m_baudRate->currentText().toInt();
    if (m_dataBits->currentIndex() >= 0)
        m_record->DataBits = m_dataBits->currentIndex() + 5;
    if (m_stopBits->currentIndex() >= 0)
        m_record->StopBits = m_stopBits->currentIndex() + 1;
    if (m_parity->currentIndex() >= 0)
        m_record->Parity = m_parity->currentIndex();
    // The base class comes last, as the record must hold the new values by then.
    CConfigPageBase::onSaveConfig();
}

void cuartconfig::onOK()
{
    // The page is left right after the save is started, without looking at a result.
    onApply();
    Q_EMIT returnToMainPanel();
}

void cuartconfig::onApply()
{
    onSaveConfig();
}
